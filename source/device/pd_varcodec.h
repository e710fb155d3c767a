#pragma once
// How the rows of one map range turn into the block of register bytes that the device holds
// and back. The rows follow each other in address order, each taking the next DataSize x 2
// bytes; bytes stand in register order, and within a register the high byte comes first.
//
//   1 byte pair   DataValue = high x 10000 + low
//   2 word        DataValue = high x 256 + low, unsigned
//   3 long        four bytes, unsigned 32-bit, most significant first
//   4 single      four bytes, IEEE single, most significant first
//   5 two chars   DataStrValue = the two bytes as characters, DataValue = the word
//   6 text        DataStrValue = the DataSize x 2 bytes as characters, DataValue = 0
//
// Texts are bytes of the device's character set. A value that does not fit its type is refused
// with ERangeError that names the variable, and a block is decoded completely or not at all.
#include "pd_datastore.h"

#include <cstdint>
#include <span>
#include <vector>

using TByteBlock = std::vector<std::uint8_t>;

// The name of a data type as the register-map catalogue writes it ("32-bit Integer").
QString DataTypeName(int dataType);

// Decodes the row's value from its DataSize x 2 bytes. Text types set DataStrValue and DataValue;
// the numeric ones leave DataStrValue alone; an unknown type leaves the row unchanged.
void DecodeVariable(TRegisterVariable& row, std::span<const std::uint8_t> bytes);
// Appends the row's DataSize x 2 bytes.
void EncodeVariable(const TRegisterVariable& row, TByteBlock& bytes);

// Decodes the block into the rows and takes the shadow copies. The block must hold exactly the
// rows' bytes; on any failure no row is changed.
void DecodeRows(std::span<TRegisterVariable> rows, std::span<const std::uint8_t> bytes);
// The rows' bytes in order; nothing when a value does not fit (the exception says which).
TByteBlock EncodeRows(std::span<const TRegisterVariable> rows);
