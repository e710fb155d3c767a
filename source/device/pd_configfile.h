#pragma once
// Configuration files (".rv5"): the device's EEPROM configuration image behind a 14-byte header.
//
//   offset 0   14 bytes   "RV-500 HDT 001", no terminator, no length
//   offset 14  2 x N      the N registers from 32800 upward, high byte first
//
// N comes from the device: its EEPROM header register LOG_HourlyLogs counts the bytes from the
// EEPROM start to the end of the image, so N = value / 2 - 32. An RV-500 never has more than
// 384 registers of configuration (the image ends where the hourly log ring begins); an erased
// header (65535) or a small value would make every transfer meaningless, so such a size is
// refused before anything moves. Within the image word 1 is register 32801 and word 2 the
// firmware version (hundreds major, last two digits minor).
#include "Exceptions.h"

#include <QByteArray>
#include <QString>

inline constexpr char ConfigFileHeader[] = "RV-500 HDT 001";
constexpr int ConfigFileHeaderSize = 14;
constexpr int ConfigImageStart = 32800;
constexpr int ConfigImageMaxRegisters = 384;
constexpr int ConfigBufferSize = 1025;
// The largest file that can hold a configuration of any RV-500.
constexpr int ConfigFileMaxSize = ConfigFileHeaderSize + 2 * ConfigImageMaxRegisters;
constexpr int ConfigWordUnitId = 1;   // register 32801
constexpr int ConfigWordFirmware = 2; // register 32802

// A configuration that cannot be transferred; the message is the one for the user.
RV_DECLARE_EXCEPTION(EConfigFileError, Exception);

extern const QString ConfigSizeMessage;          // the file is too short, or too long
extern const QString ConfigCompatibilityMessage; // the header is not ours

// N for the value of the configuration size register; EConfigFileError unless N is 1..384.
int ConfigImageRegisters(int sizeRegisterValue);

// "%d.%2.2d" of (value div 100, value mod 100).
QString FirmwareVersionText(int value);

// The image word at index (high byte first).
int ConfigImageWord(const QByteArray& image, int index);
void SetConfigImageWord(QByteArray& image, int index, int value);

// Header and image as the file holds them.
QByteArray ConfigFileBytes(const QByteArray& image);
// The image of N registers in a file's bytes, checked in the order the user meets the problems:
// a short header, a foreign header, a short image, a file too long for any configuration.
// EConfigFileError with the size or the compatibility message.
QByteArray ConfigImageFromFileBytes(const QByteArray& fileBytes, int registers);

// Writes the file through a temporary file that replaces the old one only when complete, so a
// failure leaves any earlier file as it was. EInOutError naming the file and the reason.
void WriteConfigFile(const QString& fileName, const QByteArray& image);
// Reads at most ConfigFileMaxSize + 1 bytes, enough to tell a file that is too long.
// EInOutError when the file cannot be read.
QByteArray ReadConfigFileHead(const QString& fileName);
