#pragma once
// Free routines beside the Modbus master: the CRC-16 of Modbus RTU, register bytes to values and
// back in either byte order, hexadecimal texts for traces and messages, the baud-rate table, the
// transmission time of a byte, the device type's name and fixed-decimal number texts. None of
// them keeps state. BE: most significant byte first; LE: least significant byte first.
#include "rzintlst_ext.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// CRC-16 of Modbus RTU: reflected polynomial $A001, initial value $FFFF, no final exclusive-or,
// computed bit by bit.
std::uint16_t Crc16Update(std::uint8_t Byte, std::uint16_t Crc);
std::uint16_t Crc16(const QByteArray& Bytes);
// The frame's last two bytes hold the CRC of the bytes before them, low byte first.
bool IsResponseCrcOK(const QByteArray& Bytes);
// Frame with its CRC appended, low byte first.
QByteArray AppendCrc16(const QByteArray& Frame);

float BytesToSingle(std::uint8_t B0, std::uint8_t B1, std::uint8_t B2, std::uint8_t B3);
std::uint32_t BytesToLongWord(std::uint8_t B0, std::uint8_t B1, std::uint8_t B2, std::uint8_t B3);
std::uint32_t BytesToInt24(std::uint8_t B0, std::uint8_t B1, std::uint8_t B2);
std::uint16_t BytesToWord(std::uint8_t B0, std::uint8_t B1);
// High × 10000 + Low; a result above 65535 raises a range error.
std::uint16_t DecimalPairToInt(int High, int Low);
// Two characters of the device's 8-bit character set (Windows-1252).
QString BytesToText2(std::uint8_t B0, std::uint8_t B1);

float ListToSingleBE(const TRzIntegerListExt& List, int Index);
std::uint16_t ListToWordBE(const TRzIntegerListExt& List, int Index);

void AddSingleBE(TRzIntegerListExt& List, float Value);
void AddSingleLE(TRzIntegerListExt& List, float Value);
void AddLongBE(TRzIntegerListExt& List, std::int32_t Value);
void AddLongLE(TRzIntegerListExt& List, std::int32_t Value);
void AddInt24BE(TRzIntegerListExt& List, std::int32_t Value);
void AddInt24LE(TRzIntegerListExt& List, std::int32_t Value);
void AddWordBE(TRzIntegerListExt& List, std::uint16_t Value);
void AddWordLE(TRzIntegerListExt& List, std::uint16_t Value);
void AddByte(TRzIntegerListExt& List, std::uint8_t Value);
void AddDecimalPairBE(TRzIntegerListExt& List, std::int32_t Value);
void AddDecimalPairLE(TRzIntegerListExt& List, std::int32_t Value);

// Texts of two-digit pairs with one separator between pairs ("12 AB 34 CD").
float HexTextToSingleBE(const QString& S);
float HexTextToSingleLE(const QString& S);
std::uint32_t HexTextToLongBE(const QString& S);
std::uint32_t HexTextToLongLE(const QString& S);
std::uint32_t HexTextToInt24BE(const QString& S);
std::uint32_t HexTextToInt24LE(const QString& S);
std::uint16_t HexTextToWordBE(const QString& S);
std::uint16_t HexTextToWordLE(const QString& S);
std::uint8_t HexTextToByte(const QString& S);

// "01 03 02 00 0A": upper-case hexadecimal, one blank between bytes.
QString BytesToHexText(const QByteArray& Bytes);
QString ListToHexText(const TRzIntegerListExt& List);

// The supported baud rates; the position is the baud index of settings, dialogs and the device.
inline constexpr std::array<std::int32_t, 10> BaudRateTable = {300,  600,   1200,  2400,  4800,
                                                               9600, 19200, 38400, 57600, 115200};
// Ten bit times in ms for a listed baud rate, 0 for any other.
double MsPerByte(std::int32_t Baud);
// Index of Baud in BaudRateTable, -1 when it is not listed.
int BaudRateToIndex(std::int32_t Baud);
// Time of one character of bitsPerChar bits in ms, for any baud rate (0 for a rate below 1).
double CharTimeMs(std::int32_t Baud, int BitsPerChar = 10);

// "RV-500" for the product codes 64 and 128, "<Invalid ID>" for every other.
QString DeviceTypeName(int Code);

// Value rounded to 0..4 decimals (halves to even); other Decimals give the shortest text.
QString FormatFloatDecimals(double Value, int Decimals);
// Value cut toward zero after 0..4 decimals, optionally with digit grouping.
QString FormatFloatTruncated(double Value, int Decimals, bool ThousandsSeparators);
double IfNaN(double Value, double Fallback);

// Traces message with the bytes attached (hexadecimal after " | ").
void TraceBytes(const QString& message, const QByteArray& bytes);
