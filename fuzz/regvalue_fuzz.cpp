// Register values from device bytes: the editor's decoding by addressing type and byte order,
// and the data store's decoding of variables and of whole blocks. Each ends with a value or an
// error of its own; a decoded value encodes back to the bytes it came from where the type
// allows it, and a failed block decode changes no row.
//
// Input: byte 0 the data type, byte 1 the switches (byte-addressed, reversed), byte 2 a data
// size, byte 3 the row count; the rest are the register bytes.
#include "Exceptions.h"
#include "FuzzSupport.h"
#include "pd_regcodec.h"
#include "pd_varcodec.h"

#include <cmath>

#include <vector>

namespace {
void fuzzEditor(int dataType, bool byteAddressed, bool reversed, const TRegisterBytes& bytes)
{
    try {
        const TDecodedValue v = DecodeRegisterValue(byteAddressed, dataType, reversed, bytes);
        const int n = RegisterValueByteCount(byteAddressed, dataType);
        if (n > int(bytes.size()))
            FuzzFail("decoded from too few bytes");
        if (v.Hex != BytesToHexPairs(std::span(bytes).first(size_t(n))))
            FuzzFail("hex text is not the bytes decoded");
        if (std::isfinite(v.Value)) {
            // Integers and finite singles encode back to the bytes they came from.
            const TRegisterBytes again =
                EncodeRegisterValue(byteAddressed, dataType, reversed, v.Value);
            if (again != TRegisterBytes(bytes.begin(), bytes.begin() + n))
                FuzzFail("a value does not encode back to its bytes");
        }
        (void)RegisterValueText(v.Value, byteAddressed, dataType);
    } catch (const ERangeError&) {
    }
    TModbusRegisterRow row;
    row.DataHex = QStringLiteral("keep");
    for (std::size_t offset : {std::size_t(0), std::size_t(1), bytes.size()}) {
        try {
            if (byteAddressed)
                DecodeValue_ByteAddr(row, dataType, reversed, offset, bytes);
            else
                DecodeValue_WordAddr(row, dataType, reversed, offset, bytes);
        } catch (const ERangeError&) {
        }
    }
}

void fuzzStore(int dataType, int dataSize, int rows, const std::vector<std::uint8_t>& bytes)
{
    TRegisterVariable one;
    one.DataType = dataType;
    one.DataSize = dataSize;
    try {
        if (bytes.size() >= size_t(2 * dataSize))
            DecodeVariable(one, std::span(bytes).first(size_t(2 * dataSize)));
    } catch (const ERangeError&) {
    }
    std::vector<TRegisterVariable> list(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        list[size_t(i)].DataType = (dataType + i) % 8;
        list[size_t(i)].DataSize = 1 + (dataSize + i) % 4;
        list[size_t(i)].DataStrValue = QStringLiteral("before");
    }
    try {
        DecodeRows(list, bytes);
    } catch (const ERangeError&) {
        for (const TRegisterVariable& r : list)
            if (r.DataStrValue != QStringLiteral("before") || r.ShadowValue)
                FuzzFail("a failed block decode changed a row");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzApp();
    TFuzzInput in(data, size);
    const int dataType = in.Byte() % 8; // 1..5 are types; the others must be refused
    const std::uint8_t switches = in.Byte();
    const int dataSize = in.Byte() % 130;
    const int rows = in.Byte() % 8;
    const QByteArray rest = in.Rest();
    const std::vector<std::uint8_t> bytes(rest.begin(), rest.end());
    fuzzEditor(dataType, switches & 1, switches & 2, bytes);
    fuzzStore(dataType, dataSize, rows, bytes);
    return 0;
}
