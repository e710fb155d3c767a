#include "pd_varcodec.h"

#include "Exceptions.h"
#include "Format.h"
#include "pd_devchars.h"
#include "pd_modbusutils.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

// Registers that a value of the type occupies; 0 for a text (its DataSize) or an unknown type.
int typeRegisters(int dataType)
{
    switch (dataType) {
    case rdtBytePair:
    case rdtWord:
    case rdtAscii2:
        return 1;
    case rdtLong:
    case rdtSingle:
        return 2;
    default:
        return 0;
    }
}

bool knownType(int dataType)
{
    return dataType >= rdtBytePair && dataType <= rdtText;
}

QString rowName(const TRegisterVariable& row)
{
    return Format(QStringLiteral("\"%s\" (map %d, register %d)"), row.VarName, row.MapID,
                  row.Address);
}

void checkSize(const TRegisterVariable& row)
{
    const int need = typeRegisters(row.DataType);
    if ((need && row.DataSize != need) || row.DataSize < 1)
        throw ERangeError(Format(QStringLiteral("%s has %d registers, which do not suit its data "
                                                "type %s."),
                                 rowName(row), row.DataSize, DataTypeName(row.DataType)));
}

[[noreturn]] void doesNotFit(const TRegisterVariable& row, const QString& valueText)
{
    throw ERangeError(Format(QStringLiteral("The value %s of %s does not fit its data type %s."),
                             valueText, rowName(row), DataTypeName(row.DataType)));
}

// The row's number, rounded to an integer (halves to even) within 0..max.
std::uint32_t integerValue(const TRegisterVariable& row, double max)
{
    if (!row.DataValue)
        throw ERangeError(Format(QStringLiteral("%s has no value to write."), rowName(row)));
    const double v = *row.DataValue;
    if (std::isnan(v))
        doesNotFit(row, QStringLiteral("NAN"));
    const double r = std::nearbyint(v);
    if (r < 0 || r > max)
        doesNotFit(row, TraceValueText(v));
    return std::uint32_t(r);
}

void appendBigEndian(TByteBlock& bytes, std::uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        bytes.push_back(std::uint8_t(value >> (8 * i)));
}

QByteArray textBytes(const TRegisterVariable& row, int size)
{
    const auto bytes = DeviceBytesFromText(row.DataStrValue);
    if (!bytes)
        throw ERangeError(Format(QStringLiteral("The text of %s holds a character that the device "
                                                "cannot store."),
                                 rowName(row)));
    QByteArray out = bytes->left(size);
    out.append(size - out.size(), '\0');
    return out;
}

} // namespace

QString DataTypeName(int dataType)
{
    switch (dataType) {
    case rdtBytePair:
        return QStringLiteral("Byte Pair");
    case rdtWord:
        return QStringLiteral("16-bit Integer");
    case rdtLong:
        return QStringLiteral("32-bit Integer");
    case rdtSingle:
        return QStringLiteral("Double (32-bit Float)");
    case rdtAscii2:
        return QStringLiteral("ASCII (2 char)");
    case rdtText:
        return QStringLiteral("Text");
    default:
        return Format(QStringLiteral("%d"), dataType);
    }
}

void DecodeVariable(TRegisterVariable& row, std::span<const std::uint8_t> b)
{
    if (!knownType(row.DataType))
        return;
    checkSize(row);
    if (b.size() < std::size_t(row.DataSize) * 2)
        throw ERangeError(Format(QStringLiteral("%s needs %d bytes, %d were read."), rowName(row),
                                 row.DataSize * 2, int(b.size())));
    switch (row.DataType) {
    case rdtBytePair:
        if (b[0] > 6)
            throw ERangeError(Format(QStringLiteral("The register of %s holds the byte pair %d, "
                                                    "%d, which does not fit its data type %s."),
                                     rowName(row), int(b[0]), int(b[1]),
                                     DataTypeName(row.DataType)));
        row.DataValue = b[0] * 10000.0 + b[1];
        break;
    case rdtWord:
        row.DataValue = b[0] * 256.0 + b[1];
        break;
    case rdtLong:
        row.DataValue = double(BytesToLongWord(b[3], b[2], b[1], b[0]));
        break;
    case rdtSingle:
        row.DataValue = double(BytesToSingle(b[0], b[1], b[2], b[3]));
        break;
    case rdtAscii2:
        row.DataStrValue = QString(DeviceCharFromByte(b[0])) + DeviceCharFromByte(b[1]);
        row.DataValue = b[0] * 256.0 + b[1];
        break;
    case rdtText:
        row.DataStrValue = DeviceTextFromBytes(
            QByteArray(reinterpret_cast<const char*>(b.data()), row.DataSize * 2));
        row.DataValue = 0;
        break;
    }
}

void EncodeVariable(const TRegisterVariable& row, TByteBlock& bytes)
{
    if (!knownType(row.DataType))
        throw ERangeError(
            Format(QStringLiteral("%s has the unknown data type %d."), rowName(row), row.DataType));
    checkSize(row);
    switch (row.DataType) {
    case rdtBytePair: {
        const std::uint32_t v = integerValue(row, 65535);
        if (v % 10000 > 255)
            doesNotFit(row, TraceValueText(row.DataValue));
        bytes.push_back(std::uint8_t(v / 10000));
        bytes.push_back(std::uint8_t(v % 10000));
        break;
    }
    case rdtWord:
        appendBigEndian(bytes, integerValue(row, 65535), 2);
        break;
    case rdtLong:
        appendBigEndian(bytes, integerValue(row, 4294967295.0), 4);
        break;
    case rdtSingle: {
        if (!row.DataValue)
            throw ERangeError(Format(QStringLiteral("%s has no value to write."), rowName(row)));
        const double v = *row.DataValue;
        if (std::isfinite(v) && std::abs(v) > double(std::numeric_limits<float>::max()))
            doesNotFit(row, TraceValueText(v));
        appendBigEndian(bytes, std::bit_cast<std::uint32_t>(float(v)), 4);
        break;
    }
    case rdtAscii2:
    case rdtText:
        for (char c : textBytes(row, row.DataSize * 2))
            bytes.push_back(std::uint8_t(c));
        break;
    }
}

void DecodeRows(std::span<TRegisterVariable> rows, std::span<const std::uint8_t> bytes)
{
    std::size_t need = 0;
    for (const TRegisterVariable& row : rows)
        need += std::size_t(std::max(row.DataSize, 0)) * 2;
    if (bytes.size() != need)
        throw ERangeError(Format(QStringLiteral("The map range needs %d bytes, but %d were read."),
                                 int(need), int(bytes.size())));
    std::vector<TRegisterVariable> decoded(rows.begin(), rows.end());
    std::size_t offset = 0;
    for (TRegisterVariable& row : decoded) {
        const std::size_t size = std::size_t(std::max(row.DataSize, 0)) * 2;
        DecodeVariable(row, bytes.subspan(offset, size));
        row.ShadowStrValue = row.DataStrValue;
        row.ShadowValue = row.DataValue;
        offset += size;
    }
    std::move(decoded.begin(), decoded.end(), rows.begin());
}

TByteBlock EncodeRows(std::span<const TRegisterVariable> rows)
{
    TByteBlock bytes;
    for (const TRegisterVariable& row : rows)
        EncodeVariable(row, bytes);
    return bytes;
}
