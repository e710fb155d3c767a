#include "pd_modbusutils.h"

#include "Cp1252.h"

#include "Exceptions.h"
#include "Trace.h"
#include "pd_utils.h"

#include <QLocale>
#include <bit>
#include <cmath>

std::uint16_t Crc16Update(std::uint8_t Byte, std::uint16_t Crc)
{
    for (int i = 0; i < 8; ++i) {
        if ((Crc ^ Byte) & 1)
            Crc = std::uint16_t((Crc >> 1) ^ 0xA001);
        else
            Crc = std::uint16_t(Crc >> 1);
        Byte = std::uint8_t(Byte >> 1);
    }
    return Crc;
}

std::uint16_t Crc16(const QByteArray& Bytes)
{
    std::uint16_t crc = 0xFFFF;
    for (char c : Bytes)
        crc = Crc16Update(std::uint8_t(c), crc);
    return crc;
}

bool IsResponseCrcOK(const QByteArray& Bytes)
{
    const qsizetype n = Bytes.size();
    if (n < 3)
        return false;
    const std::uint16_t stored =
        std::uint16_t(std::uint8_t(Bytes[n - 1]) * 256 + std::uint8_t(Bytes[n - 2]));
    return Crc16(Bytes.left(n - 2)) == stored;
}

QByteArray AppendCrc16(const QByteArray& Frame)
{
    const std::uint16_t crc = Crc16(Frame);
    QByteArray out = Frame;
    out.append(char(crc & 0xFF));
    out.append(char(crc >> 8));
    return out;
}

float BytesToSingle(std::uint8_t B0, std::uint8_t B1, std::uint8_t B2, std::uint8_t B3)
{
    return std::bit_cast<float>(BytesToLongWord(B3, B2, B1, B0));
}

std::uint32_t BytesToLongWord(std::uint8_t B0, std::uint8_t B1, std::uint8_t B2, std::uint8_t B3)
{
    return std::uint32_t(B0) | std::uint32_t(B1) << 8 | std::uint32_t(B2) << 16 |
           std::uint32_t(B3) << 24;
}

std::uint32_t BytesToInt24(std::uint8_t B0, std::uint8_t B1, std::uint8_t B2)
{
    return std::uint32_t(B0) | std::uint32_t(B1) << 8 | std::uint32_t(B2) << 16;
}

std::uint16_t BytesToWord(std::uint8_t B0, std::uint8_t B1)
{
    return std::uint16_t(B0 | B1 << 8);
}

std::uint16_t DecimalPairToInt(int High, int Low)
{
    const long long value = (long long)High * 10000 + Low;
    if (value < 0 || value > 65535)
        throw Exception(QStringLiteral("Range check error"));
    return std::uint16_t(value);
}

QString BytesToText2(std::uint8_t B0, std::uint8_t B1)
{
    return QString(Cp1252Char(B0)) + Cp1252Char(B1);
}

namespace {
std::uint8_t entry(const TRzIntegerListExt& list, int index)
{
    return std::uint8_t(list.Items(index) & 0xFF);
}
} // namespace

float ListToSingleBE(const TRzIntegerListExt& List, int Index)
{
    return BytesToSingle(entry(List, Index), entry(List, Index + 1), entry(List, Index + 2),
                         entry(List, Index + 3));
}

std::uint16_t ListToWordBE(const TRzIntegerListExt& List, int Index)
{
    return std::uint16_t(entry(List, Index) << 8 | entry(List, Index + 1));
}

namespace {
void addBytes(TRzIntegerListExt& list, std::uint32_t value, int count, bool mostSignificantFirst)
{
    for (int i = 0; i < count; ++i) {
        const int shift = mostSignificantFirst ? 8 * (count - 1 - i) : 8 * i;
        list.Add(std::int32_t((value >> shift) & 0xFF));
    }
}
} // namespace

void AddSingleBE(TRzIntegerListExt& List, float Value)
{
    addBytes(List, std::bit_cast<std::uint32_t>(Value), 4, true);
}
void AddSingleLE(TRzIntegerListExt& List, float Value)
{
    addBytes(List, std::bit_cast<std::uint32_t>(Value), 4, false);
}
void AddLongBE(TRzIntegerListExt& List, std::int32_t Value)
{
    addBytes(List, std::uint32_t(Value), 4, true);
}
void AddLongLE(TRzIntegerListExt& List, std::int32_t Value)
{
    addBytes(List, std::uint32_t(Value), 4, false);
}
void AddInt24BE(TRzIntegerListExt& List, std::int32_t Value)
{
    addBytes(List, std::uint32_t(Value), 3, true);
}
void AddInt24LE(TRzIntegerListExt& List, std::int32_t Value)
{
    addBytes(List, std::uint32_t(Value), 3, false);
}
void AddWordBE(TRzIntegerListExt& List, std::uint16_t Value)
{
    addBytes(List, Value, 2, true);
}
void AddWordLE(TRzIntegerListExt& List, std::uint16_t Value)
{
    addBytes(List, Value, 2, false);
}
void AddByte(TRzIntegerListExt& List, std::uint8_t Value)
{
    List.Add(Value);
}
void AddDecimalPairBE(TRzIntegerListExt& List, std::int32_t Value)
{
    List.Add(Value / 10000);
    List.Add(Value % 10000);
}
void AddDecimalPairLE(TRzIntegerListExt& List, std::int32_t Value)
{
    List.Add(Value % 10000);
    List.Add(Value / 10000);
}

namespace {
// The pair at position k (0-based): characters 1, 4, 7 and 10 of the text.
QString pair(const QString& s, int k)
{
    return s.mid(3 * k, 2);
}

std::uint32_t joinedPairs(const QString& s, int count, bool firstMostSignificant)
{
    QString digits = QStringLiteral("$");
    for (int i = 0; i < count; ++i)
        digits += pair(s, firstMostSignificant ? i : count - 1 - i);
    return std::uint32_t(HexTextToInt(digits));
}

float hexSingle(const QString& s, bool firstMostSignificant)
{
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = std::uint8_t(HexTextToInt(pair(s, i)) & 0xFF);
    return firstMostSignificant ? BytesToSingle(b[0], b[1], b[2], b[3])
                                : BytesToSingle(b[3], b[2], b[1], b[0]);
}
} // namespace

float HexTextToSingleBE(const QString& S)
{
    return hexSingle(S, true);
}
float HexTextToSingleLE(const QString& S)
{
    return hexSingle(S, false);
}
std::uint32_t HexTextToLongBE(const QString& S)
{
    return joinedPairs(S, 4, true);
}
std::uint32_t HexTextToLongLE(const QString& S)
{
    return joinedPairs(S, 4, false);
}
std::uint32_t HexTextToInt24BE(const QString& S)
{
    return joinedPairs(S, 3, true);
}
std::uint32_t HexTextToInt24LE(const QString& S)
{
    return joinedPairs(S, 3, false);
}
std::uint16_t HexTextToWordBE(const QString& S)
{
    return std::uint16_t(joinedPairs(S, 2, true));
}
std::uint16_t HexTextToWordLE(const QString& S)
{
    return std::uint16_t(joinedPairs(S, 2, false));
}
std::uint8_t HexTextToByte(const QString& S)
{
    return std::uint8_t(joinedPairs(S, 1, true));
}

QString BytesToHexText(const QByteArray& Bytes)
{
    return QString::fromLatin1(Bytes.toHex(' ').toUpper());
}

QString ListToHexText(const TRzIntegerListExt& List)
{
    QString out;
    for (std::int32_t v : List) {
        if (!out.isEmpty())
            out += u' ';
        out += QString::number(std::uint32_t(v), 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}

double MsPerByte(std::int32_t Baud)
{
    static constexpr double kMs[10] = {33.333, 16.667, 8.333,  4.167,  2.083,
                                       1.042,  0.5208, 0.2604, 0.1736, 0.0868};
    const int index = BaudRateToIndex(Baud);
    return index < 0 ? 0.0 : kMs[index];
}

int BaudRateToIndex(std::int32_t Baud)
{
    int found = -1;
    for (int i = 0; i < int(BaudRateTable.size()); ++i)
        if (BaudRateTable[size_t(i)] == Baud)
            found = i;
    return found;
}

double CharTimeMs(std::int32_t Baud, int BitsPerChar)
{
    return Baud < 1 ? 0.0 : 1000.0 * BitsPerChar / Baud;
}

QString DeviceTypeName(int Code)
{
    return Code == 64 || Code == 128 ? QStringLiteral("RV-500") : QStringLiteral("<Invalid ID>");
}

namespace {
QLocale numberLocale(bool grouped)
{
    QLocale locale;
    locale.setNumberOptions(grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    return locale;
}

QString generalText(double value)
{
    return numberLocale(false).toString(value, 'g', QLocale::FloatingPointShortest);
}

constexpr double kPow10[5] = {1, 10, 100, 1000, 10000};
} // namespace

QString FormatFloatDecimals(double Value, int Decimals)
{
    if (Decimals < 0 || Decimals > 4 || !std::isfinite(Value))
        return generalText(Value);
    double rounded = std::nearbyint(Value * kPow10[Decimals]) / kPow10[Decimals];
    if (rounded == 0)
        rounded = 0; // no "-0.00"
    return numberLocale(false).toString(rounded, 'f', Decimals);
}

QString FormatFloatTruncated(double Value, int Decimals, bool ThousandsSeparators)
{
    if (Decimals < 0 || Decimals > 4 || !std::isfinite(Value))
        return generalText(Value);
    const float cut = float(std::trunc(Value * kPow10[Decimals]) / kPow10[Decimals]);
    double shown = cut;
    if (shown == 0)
        shown = 0;
    return numberLocale(ThousandsSeparators).toString(shown, 'f', Decimals);
}

double IfNaN(double Value, double Fallback)
{
    return std::isnan(Value) ? Fallback : Value;
}

void TraceBytes(const QString& message, const QByteArray& bytes)
{
    if (Trace::Enabled())
        Trace::Send(message + QStringLiteral(" | ") + BytesToHexText(bytes));
}
