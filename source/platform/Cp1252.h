#pragma once
// Windows-1252, the character set of the device's texts and of older settings files: Latin-1
// but for the bytes 0x80 to 0x9F. The five bytes the set leaves unassigned keep their own code,
// as the system's conversion does.
#include <QChar>

#include <cstdint>
#include <optional>

inline constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline QChar Cp1252Char(std::uint8_t byte)
{
    return QChar(byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : char16_t(byte));
}

// The byte of a character, nothing when the set has none.
inline std::optional<std::uint8_t> Cp1252Byte(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return std::uint8_t(c);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c)
            return std::uint8_t(0x80 + i);
    return std::nullopt;
}
