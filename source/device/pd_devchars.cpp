#include "pd_devchars.h"

#include "Cp1252.h"

QChar DeviceCharFromByte(std::uint8_t byte)
{
    return Cp1252Char(byte);
}

std::optional<std::uint8_t> DeviceByteFromChar(QChar ch)
{
    return Cp1252Byte(ch);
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
