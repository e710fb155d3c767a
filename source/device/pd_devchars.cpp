#include "pd_devchars.h"

namespace {

// Characters of the bytes 0x80 to 0x9F; the five bytes the set leaves unassigned keep their
// own code, as the system's conversion does.
constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QChar DeviceCharFromByte(std::uint8_t byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return QChar(High[byte - 0x80]);
    return QChar(char16_t(byte));
}

std::optional<std::uint8_t> DeviceByteFromChar(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return std::uint8_t(c);
    for (int i = 0; i < 32; ++i)
        if (High[i] == c)
            return std::uint8_t(0x80 + i);
    return std::nullopt;
}

QString DeviceTextFromBytes(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes)
        text += DeviceCharFromByte(std::uint8_t(b));
    return text;
}

std::optional<QByteArray> DeviceBytesFromText(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar ch : text) {
        const auto b = DeviceByteFromChar(ch);
        if (!b)
            return std::nullopt;
        bytes += char(*b);
    }
    return bytes;
}
