#pragma once
// How the register editor turns register bytes into values and back: each value of a catalogue
// row is shown as a number (DataValue), as hexadecimal bytes (DataHex) and, in word-addressed
// maps, as characters (DataValueText). Bytes b0, b1, ... stand in byte-list order, that is in
// register order and high byte first within a register, as on the wire.
//
// Word-addressed maps take every type most significant byte first; byte-addressed maps take
// their integers least significant byte first and their float most significant byte first. The
// editor's "Reverse Decode Byte Order" turns each of these round, for decoding and encoding
// alike. The hex text of a value is always the bytes it is written as, so a hex edit, a number
// edit and a read from the device leave a row alike. Integer values are exact up to 2^32 - 1.
#include "dm_Main.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

using TRegisterBytes = std::vector<std::uint8_t>;

// Whether the type is the single-precision float of the addressing type.
bool IsFloatRegisterType(bool byteAddressed, int dataType);
// Bytes that a value of the type occupies (ERangeError outside 1..5).
int RegisterValueByteCount(bool byteAddressed, int dataType);

struct TDecodedValue
{
    double Value = 0;
    QString Hex;  // lower-case pairs in byte-list order
    QString Text; // the bytes as characters in the order of the value
};

// ERangeError when there are too few bytes or a byte pair joins above 65535.
TDecodedValue DecodeRegisterValue(bool byteAddressed, int dataType, bool reversed,
                                  std::span<const std::uint8_t> bytes);
// Integer types take the value rounded to the nearest integer (ties to even) and refuse one
// outside their range (also NaN) with ERangeError; a byte pair must be high x 10000 + low with
// low 0..255 and the whole 0..65535. The float type takes any single (NaN and infinities too)
// and refuses a finite value beyond its range.
TRegisterBytes EncodeRegisterValue(bool byteAddressed, int dataType, bool reversed, double value);

// "12 ab": every byte as two lower-case hex digits, one blank between.
QString BytesToHexPairs(std::span<const std::uint8_t> bytes);
// Blanks removed, an even number of hex digits left; nullopt otherwise (also for empty text).
std::optional<TRegisterBytes> HexPairsToBytes(const QString& text);

// The number as the editor shows it: integers without decimals, a float as the shortest text
// that reads back as the same single.
QString RegisterValueText(double value, bool byteAddressed, int dataType);

// The editor's operations, by the map's addressing type.
// Fills DataHex and DataValue from the bytes at the offset; word-addressed maps also fill
// DataValueText and OldValue. On a failure (ERangeError) the row is unchanged.
void DecodeValue_WordAddr(TModbusRegisterRow& row, int dataType, bool reversed, std::size_t offset,
                          const TRegisterBytes& bytes);
void DecodeValue_ByteAddr(TModbusRegisterRow& row, int dataType, bool reversed, std::size_t offset,
                          const TRegisterBytes& bytes);
// Append the value's bytes.
void EncodeValue_WordAddr(int dataType, TRegisterBytes& bytes, bool reversed, double value);
void EncodeValue_ByteAddr(int dataType, TRegisterBytes& bytes, bool reversed, double value);
QString ValueToHexText_WordAddr(int dataType, bool reversed, double value);
QString ValueToHexText_ByteAddr(int dataType, bool reversed, double value);
// nullopt when the text is not the type's bytes in hex.
std::optional<double> HexTextToValue_WordAddr(const QString& text, int dataType, bool reversed);
std::optional<double> HexTextToValue_ByteAddr(const QString& text, int dataType, bool reversed);

// The column in which the user last started editing.
enum class TEditedColumn {
    Hex,         // "Hex"
    DataValue,   // the visible "Data Value" column (number, or two characters on ASCII rows)
    HiddenValue, // the hidden number column: the typed number is stored, nothing is converted
    HiddenText,  // the hidden character column: the typed text is stored, nothing is converted
};

// Applies what the user typed to the row before it is posted: DataValue, DataHex and (word maps)
// DataValueText then describe the bytes that will be written. An edit of a hidden column changes
// that column's field only and leaves the range check of a number to the write. A text that is
// not a value of the row's type (in the hidden number column: not a number) is refused with a
// warning and leaves the row unchanged (returns false).
bool ValueBeforePost(TModbusRegisterRow& row, bool byteAddressed, bool reversed,
                     TEditedColumn column, const QString& typed);
