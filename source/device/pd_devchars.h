#pragma once
// The device's character set (Windows-1252): texts in device registers and in the register-map
// data files are bytes of this set. Every byte has a character, and every such character has its
// byte back, so a text read from the device can be written back unchanged.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

QChar DeviceCharFromByte(std::uint8_t byte);
// nullopt for a character the device cannot store.
std::optional<std::uint8_t> DeviceByteFromChar(QChar ch);

QString DeviceTextFromBytes(const QByteArray& bytes);
// nullopt when a character cannot be stored.
std::optional<QByteArray> DeviceBytesFromText(const QString& text);
