#include "pd_regcodec.h"

#include "Exceptions.h"
#include "Format.h"
#include "Trace.h"
#include "pd_devchars.h"
#include "pd_suimsg.h"
#include "pd_utils.h"

#include <QLocale>
#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr int tBytePair = 1;  // word-addressed
constexpr int tAscii = 5;     // word-addressed
constexpr int tByteFloat = 5; // byte-addressed
constexpr int tWordFloat = 4; // word-addressed

// Whether b0 is the most significant byte of the value.
bool MsbFirst(bool byteAddressed, int dataType, bool reversed)
{
    const bool normal = !byteAddressed || IsFloatRegisterType(byteAddressed, dataType);
    return normal != reversed;
}

QString TypeName(bool byteAddressed, int dataType)
{
    return TdmMain::DataTypeInfo(byteAddressed ? QStringLiteral("byte") : QStringLiteral("word"),
                                 dataType)
        .Name;
}

QString Number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::uint32_t Join(std::span<const std::uint8_t> bytes, bool msbFirst)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        v = (v << 8) | bytes[msbFirst ? i : bytes.size() - 1 - i];
    return v;
}

TRegisterBytes Split(std::uint32_t v, int count, bool msbFirst)
{
    TRegisterBytes bytes(std::size_t(count), 0);
    for (int i = 0; i < count; ++i)
        bytes[std::size_t(msbFirst ? count - 1 - i : i)] = std::uint8_t(v >> (8 * i));
    return bytes;
}

// The value rounded to the nearest integer, ties to even, if it lies in 0..max.
std::optional<std::uint32_t> RoundedIn(double value, double max)
{
    const double r = std::nearbyint(value);
    if (!(r >= 0 && r <= max))
        return std::nullopt;
    return std::uint32_t(r);
}

void Warn(const QString& detail)
{
    MsgWarning(QStringLiteral("Invalid Data Value!\r") + detail);
}

// A number as typed into a value column; a text that is none is refused with a warning.
std::optional<double> TypedNumber(const QString& typed)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(typed.trimmed(), &ok);
    if (!ok) {
        Warn(Format(QStringLiteral("\"%s\" is not a number."), typed));
        return std::nullopt;
    }
    return value;
}

void Apply(TModbusRegisterRow& row, const TDecodedValue& decoded, bool byteAddressed)
{
    row.DataValue = decoded.Value;
    row.DataHex = decoded.Hex.left(CatalogueWidth::DataHex);
    if (!byteAddressed)
        row.DataValueText = decoded.Text.left(CatalogueWidth::DataValueText);
}

// The bytes of a row's new value, decoded back into the row's three forms.
bool ApplyBytes(TModbusRegisterRow& row, bool byteAddressed, bool reversed,
                const TRegisterBytes& bytes)
{
    try {
        Apply(row, DecodeRegisterValue(byteAddressed, row.DataType, reversed, bytes),
              byteAddressed);
        return true;
    } catch (const ERangeError& e) {
        Warn(e.message());
        return false;
    }
}

bool ApplyNumber(TModbusRegisterRow& row, bool byteAddressed, bool reversed, double value)
{
    TRegisterBytes bytes;
    try {
        bytes = EncodeRegisterValue(byteAddressed, row.DataType, reversed, value);
    } catch (const ERangeError& e) {
        Warn(e.message());
        return false;
    }
    return ApplyBytes(row, byteAddressed, reversed, bytes);
}

void DecodeInto(TModbusRegisterRow& row, bool byteAddressed, int dataType, bool reversed,
                std::size_t offset, const TRegisterBytes& bytes)
{
    const std::size_t n = std::size_t(RegisterValueByteCount(byteAddressed, dataType));
    if (offset > bytes.size() || bytes.size() - offset < n)
        throw ERangeError(Format(QStringLiteral("%d bytes needed at offset %d of %d"), int(n),
                                 int(offset), int(bytes.size())));
    const TDecodedValue decoded =
        DecodeRegisterValue(byteAddressed, dataType, reversed, std::span(bytes).subspan(offset, n));
    Apply(row, decoded, byteAddressed);
    if (!byteAddressed)
        row.OldValue = decoded.Value;
}

std::optional<double> HexToValue(const QString& text, bool byteAddressed, int dataType,
                                 bool reversed)
{
    const auto bytes = HexPairsToBytes(text);
    if (!bytes || int(bytes->size()) != RegisterValueByteCount(byteAddressed, dataType))
        return std::nullopt;
    try {
        return DecodeRegisterValue(byteAddressed, dataType, reversed, *bytes).Value;
    } catch (const ERangeError&) {
        return std::nullopt;
    }
}

} // namespace

bool IsFloatRegisterType(bool byteAddressed, int dataType)
{
    return dataType == (byteAddressed ? tByteFloat : tWordFloat);
}

int RegisterValueByteCount(bool byteAddressed, int dataType)
{
    const TDataTypeInfo& type = TdmMain::DataTypeInfo(
        byteAddressed ? QStringLiteral("byte") : QStringLiteral("word"), dataType);
    return byteAddressed ? type.Size : type.Size * 2;
}

TDecodedValue DecodeRegisterValue(bool byteAddressed, int dataType, bool reversed,
                                  std::span<const std::uint8_t> bytes)
{
    const std::size_t n = std::size_t(RegisterValueByteCount(byteAddressed, dataType));
    if (bytes.size() < n)
        throw ERangeError(Format(QStringLiteral("The type \"%s\" needs %d bytes, %d given"),
                                 TypeName(byteAddressed, dataType), int(n), int(bytes.size())));
    bytes = bytes.first(n);
    TDecodedValue d;
    d.Hex = BytesToHexPairs(bytes);
    const bool msb = MsbFirst(byteAddressed, dataType, reversed);
    if (!byteAddressed && dataType == tBytePair) {
        const int high = reversed ? bytes[1] : bytes[0];
        const int low = reversed ? bytes[0] : bytes[1];
        const int v = high * 10000 + low;
        if (v > 65535)
            throw ERangeError(Format(
                QStringLiteral("The byte pair %d, %d joins to %d, above 65535"), high, low, v));
        d.Value = v;
    } else if (IsFloatRegisterType(byteAddressed, dataType)) {
        d.Value = double(std::bit_cast<float>(Join(bytes, msb)));
    } else {
        d.Value = double(Join(bytes, msb));
    }
    for (std::size_t i = 0; i < n; ++i)
        d.Text += DeviceCharFromByte(bytes[reversed ? n - 1 - i : i]);
    return d;
}

TRegisterBytes EncodeRegisterValue(bool byteAddressed, int dataType, bool reversed, double value)
{
    const int n = RegisterValueByteCount(byteAddressed, dataType);
    const bool msb = MsbFirst(byteAddressed, dataType, reversed);
    if (IsFloatRegisterType(byteAddressed, dataType)) {
        if (std::isfinite(value) && std::abs(value) > double(std::numeric_limits<float>::max()))
            throw ERangeError(Format(QStringLiteral("%s does not fit the type \"%s\""),
                                     Number(value), TypeName(byteAddressed, dataType)));
        return Split(std::bit_cast<std::uint32_t>(float(value)), n, msb);
    }
    if (!byteAddressed && dataType == tBytePair) {
        const auto v = RoundedIn(value, 65535);
        if (!v || *v % 10000 > 255)
            throw ERangeError(Format(QStringLiteral("%s is no byte pair: the value is high x "
                                                    "10000 + low, with low 0 to 255 and the "
                                                    "whole 0 to 65535"),
                                     Number(value)));
        const auto high = std::uint8_t(*v / 10000);
        const auto low = std::uint8_t(*v % 10000);
        return reversed ? TRegisterBytes{low, high} : TRegisterBytes{high, low};
    }
    const double max = std::ldexp(1.0, 8 * n) - 1;
    const auto v = RoundedIn(value, max);
    if (!v)
        throw ERangeError(Format(QStringLiteral("%s does not fit the type \"%s\" (0 to %s)"),
                                 Number(value), TypeName(byteAddressed, dataType), Number(max)));
    return Split(*v, n, msb);
}

QString BytesToHexPairs(std::span<const std::uint8_t> bytes)
{
    QStringList pairs;
    for (std::uint8_t b : bytes)
        pairs << QStringLiteral("%1").arg(uint(b), 2, 16, QLatin1Char('0'));
    return pairs.join(u' ');
}

std::optional<TRegisterBytes> HexPairsToBytes(const QString& text)
{
    QString digits = text;
    digits.remove(u' ');
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return std::nullopt;
    const auto digit = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    };
    TRegisterBytes bytes;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int high = digit(digits[i]);
        const int low = digit(digits[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(std::uint8_t(high * 16 + low));
    }
    return bytes;
}

QString RegisterValueText(double value, bool byteAddressed, int dataType)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (!IsFloatRegisterType(byteAddressed, dataType))
        return QString::number(value, 'f', 0);
    return ShortestSingleText(float(value));
}

void DecodeValue_WordAddr(TModbusRegisterRow& row, int dataType, bool reversed, std::size_t offset,
                          const TRegisterBytes& bytes)
{
    DecodeInto(row, false, dataType, reversed, offset, bytes);
}

void DecodeValue_ByteAddr(TModbusRegisterRow& row, int dataType, bool reversed, std::size_t offset,
                          const TRegisterBytes& bytes)
{
    DecodeInto(row, true, dataType, reversed, offset, bytes);
}

void EncodeValue_WordAddr(int dataType, TRegisterBytes& bytes, bool reversed, double value)
{
    const TRegisterBytes b = EncodeRegisterValue(false, dataType, reversed, value);
    bytes.insert(bytes.end(), b.begin(), b.end());
}

void EncodeValue_ByteAddr(int dataType, TRegisterBytes& bytes, bool reversed, double value)
{
    const TRegisterBytes b = EncodeRegisterValue(true, dataType, reversed, value);
    bytes.insert(bytes.end(), b.begin(), b.end());
}

QString ValueToHexText_WordAddr(int dataType, bool reversed, double value)
{
    return BytesToHexPairs(EncodeRegisterValue(false, dataType, reversed, value));
}

QString ValueToHexText_ByteAddr(int dataType, bool reversed, double value)
{
    return BytesToHexPairs(EncodeRegisterValue(true, dataType, reversed, value));
}

std::optional<double> HexTextToValue_WordAddr(const QString& text, int dataType, bool reversed)
{
    return HexToValue(text, false, dataType, reversed);
}

std::optional<double> HexTextToValue_ByteAddr(const QString& text, int dataType, bool reversed)
{
    return HexToValue(text, true, dataType, reversed);
}

bool ValueBeforePost(TModbusRegisterRow& row, bool byteAddressed, bool reversed,
                     TEditedColumn column, const QString& typed)
{
    // A hidden column shows one field only: what is typed there is that field's new content and
    // no other form follows it. The number meets its type's range when it is written.
    if (column == TEditedColumn::HiddenValue) {
        Trace::Send(QStringLiteral("FLastEditingFieldIndex = dbgSelectMainDataValue.Index"));
        const auto value = TypedNumber(typed);
        if (!value)
            return false;
        row.DataValue = *value;
        return true;
    }
    if (column == TEditedColumn::HiddenText) {
        Trace::Send(QStringLiteral("FLastEditingFieldIndex = dbgSelectMainDataValueText.Index"));
        row.DataValueText = typed;
        return true;
    }
    if (row.DataType < 1 || row.DataType > 5) {
        Warn(Format(QStringLiteral("Data type %d is not 1 to 5."), row.DataType));
        return false;
    }
    if (column == TEditedColumn::Hex) {
        Trace::Send(QStringLiteral("FLastEditingFieldIndex = dbgSelectMainDataHex.Index"));
        const auto bytes = HexPairsToBytes(typed);
        if (!bytes) {
            Warn(QStringLiteral("Hex values must follow the format HHHH or HH HH."));
            return false;
        }
        const int n = RegisterValueByteCount(byteAddressed, row.DataType);
        if (int(bytes->size()) != n) {
            Warn(Format(QStringLiteral("The type \"%s\" takes %d hex pairs."), row.DataTypeStr, n));
            return false;
        }
        return ApplyBytes(row, byteAddressed, reversed, *bytes);
    }
    if (!byteAddressed && row.DataType == tAscii) {
        Trace::Send(
            QStringLiteral("FLastEditingFieldIndex = dbgSelectMainDataValueWrapper.Index ASCII"));
        if (typed.size() > 2) {
            Warn(QStringLiteral("Only 2 ASCII characters allowed for this data type."));
            return false;
        }
        const auto chars = DeviceBytesFromText(typed);
        if (!chars) {
            Warn(
                Format(QStringLiteral("\"%s\" holds a character the device cannot store."), typed));
            return false;
        }
        const int first = chars->size() > 0 ? std::uint8_t(chars->at(0)) : 0;
        const int second = chars->size() > 1 ? std::uint8_t(chars->at(1)) : 0;
        if (!ApplyNumber(row, byteAddressed, reversed, first * 256 + second))
            return false;
        row.DataValueText = typed;
        return true;
    }
    Trace::Send(QStringLiteral("FLastEditingFieldIndex = dbgSelectMainDataValueWrapper.Index REG"));
    const auto value = TypedNumber(typed);
    return value && ApplyNumber(row, byteAddressed, reversed, *value);
}
