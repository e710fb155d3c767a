// The block codec of the register variable table, type by type.
#include "Exceptions.h"
#include "pd_varcodec.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TRegisterVariable row(int type, int size, std::optional<double> value = std::nullopt,
                      QString text = {}, int address = 100)
{
    TRegisterVariable r;
    r.VarID = address;
    r.MapID = 1;
    r.Address = address;
    r.VarName = QStringLiteral("Var %1").arg(address);
    r.DataType = type;
    r.DataSize = size;
    r.DataValue = value;
    r.DataStrValue = std::move(text);
    return r;
}

TByteBlock encode(const TRegisterVariable& r)
{
    TByteBlock b;
    EncodeVariable(r, b);
    return b;
}

TRegisterVariable decode(int type, int size, TByteBlock bytes)
{
    TRegisterVariable r = row(type, size, std::nullopt, QStringLiteral("kept"));
    DecodeVariable(r, bytes);
    return r;
}

} // namespace

TEST(VarCodec, WorkedValuesRoundTrip)
{
    struct Case
    {
        const char* name;
        int type, size;
        TByteBlock bytes;
        double value;
    };
    const Case cases[] = {
        {"byte pair 2,15", rdtBytePair, 1, {2, 15}, 20015},
        {"byte pair top", rdtBytePair, 1, {6, 255}, 60255},
        {"word", rdtWord, 1, {0x12, 0x34}, 0x1234},
        {"word top", rdtWord, 1, {0xFF, 0xFF}, 65535},
        {"long small", rdtLong, 2, {0, 0, 1, 2}, 258},
        {"long 2^31", rdtLong, 2, {0x80, 0, 0, 0}, 2147483648.0},
        {"long erased", rdtLong, 2, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0},
        {"single", rdtSingle, 2, {0x42, 0xF6, 0xE9, 0x79}, double(123.456f)},
        {"two chars", rdtAscii2, 1, {0x41, 0x42}, 16706},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRegisterVariable r = decode(c.type, c.size, c.bytes);
        ASSERT_TRUE(r.DataValue);
        EXPECT_EQ(*r.DataValue, c.value);
        EXPECT_EQ(r.DataStrValue,
                  c.type == rdtAscii2 ? QStringLiteral("AB") : QStringLiteral("kept"));
        EXPECT_EQ(encode(r), c.bytes);
    }
    // 123.456 as typed by a user goes out as the nearest single.
    EXPECT_EQ(encode(row(rdtSingle, 2, 123.456)), (TByteBlock{0x42, 0xF6, 0xE9, 0x79}));
    // An erased float reads as NaN and goes back as a NaN.
    const TRegisterVariable erased = decode(rdtSingle, 2, {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(std::isnan(*erased.DataValue));
    EXPECT_TRUE(std::isnan(*decode(rdtSingle, 2, encode(erased)).DataValue));
}

TEST(VarCodec, TextsArePaddedCutAndKeepTheirZeros)
{
    EXPECT_EQ(encode(row(rdtAscii2, 1, {}, QStringLiteral("A"))), (TByteBlock{65, 0}));
    EXPECT_EQ(encode(row(rdtAscii2, 1, {}, QStringLiteral("ABC"))), (TByteBlock{65, 66}));

    TByteBlock tenRegs = encode(row(rdtText, 10, {}, QStringLiteral("W\u00e9l")));
    TByteBlock expected{'W', 0xE9, 'l'};
    expected.resize(20, 0);
    EXPECT_EQ(tenRegs, expected);
    EXPECT_EQ(encode(row(rdtText, 1, {}, QStringLiteral("long text"))), (TByteBlock{'l', 'o'}));

    const TRegisterVariable back = decode(rdtText, 10, tenRegs);
    EXPECT_EQ(back.DataStrValue, QString(QStringLiteral("W\u00e9l")) + QString(17, QChar(0)));
    EXPECT_EQ(*back.DataValue, 0);
    EXPECT_EQ(encode(back), tenRegs);
    // The euro sign is byte 0x80 of the device's character set.
    EXPECT_EQ(decode(rdtAscii2, 1, {0x80, 0x20}).DataStrValue, QStringLiteral("\u20ac "));
}

TEST(VarCodec, AValueThatDoesNotFitIsRefusedByName)
{
    struct Case
    {
        const char* name;
        TRegisterVariable r;
        const char* says;
    };
    const Case cases[] = {
        {"word above", row(rdtWord, 1, 65536), "does not fit its data type 16-bit Integer"},
        {"word negative", row(rdtWord, 1, -1), "does not fit"},
        {"word NaN", row(rdtWord, 1, std::nan("")), "The value NAN of \"Var 100\""},
        {"long negative", row(rdtLong, 2, -1), "does not fit its data type 32-bit Integer"},
        {"long above", row(rdtLong, 2, 4294967296.0), "does not fit"},
        {"long NaN", row(rdtLong, 2, std::nan("")), "NAN"},
        {"long empty", row(rdtLong, 2), "has no value to write"},
        {"single empty", row(rdtSingle, 2), "has no value to write"},
        {"single beyond", row(rdtSingle, 2, 1e39), "does not fit"},
        {"pair low above 255", row(rdtBytePair, 1, 20300), "does not fit its data type Byte Pair"},
        {"text not storable", row(rdtText, 2, {}, QStringLiteral("\u4e2d")),
         "a character that the device cannot store"},
        {"size against type", row(rdtSingle, 1, 1.0), "do not suit its data type"},
        {"unknown type", row(9, 1, 1.0), "unknown data type 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            encode(c.r);
            ADD_FAILURE() << "accepted";
        } catch (const ERangeError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("(map 1, register 100)"))) << e.what();
        }
    }
    // Rounding to the nearest integer happens before the range check.
    EXPECT_EQ(encode(row(rdtWord, 1, 65534.6)), (TByteBlock{0xFF, 0xFF}));
    EXPECT_THROW(decode(rdtBytePair, 1, {7, 0}), ERangeError);
}

TEST(VarCodec, ARangeDecodesInAddressOrderAndAllOrNothing)
{
    TDataStore store;
    // Appended out of order; the table keeps the map's rows in address order.
    for (TRegisterVariable r : {row(rdtWord, 1, {}, {}, 106), row(rdtSingle, 2, {}, {}, 100),
                                row(rdtText, 4, {}, {}, 102)})
        store.Append(r);
    const TByteBlock block{0x3F, 0x80, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0, 7};
    DecodeRows(store.Range(1), block);
    const auto rows = store.Range(1);
    EXPECT_EQ(*rows[0].DataValue, 1.0);
    EXPECT_EQ(rows[1].DataStrValue, QStringLiteral("abcdefgh"));
    EXPECT_EQ(*rows[2].DataValue, 7);
    for (const TRegisterVariable& r : rows) {
        EXPECT_EQ(r.ShadowValue, r.DataValue);
        EXPECT_EQ(r.ShadowStrValue, r.DataStrValue);
    }
    EXPECT_EQ(EncodeRows(store.Range(1)), block);

    // A short block and a value that cannot be decoded both leave every row as it was.
    EXPECT_THROW(DecodeRows(store.Range(1), TByteBlock(block.begin(), block.end() - 2)),
                 ERangeError);
    store.Range(1)[2].DataType = rdtBytePair;
    TByteBlock bad = block;
    bad[0] = 0x40;
    bad[12] = 9;
    EXPECT_THROW(DecodeRows(store.Range(1), bad), ERangeError);
    EXPECT_EQ(*store.Range(1)[0].DataValue, 1.0);

    // A row of a type the table does not know keeps its value but takes its shadow.
    TDataStore odd;
    TRegisterVariable unknown = row(9, 1, 5.0);
    unknown.DataStrValue = QStringLiteral("x");
    odd.Append(unknown);
    DecodeRows(odd.Range(1), TByteBlock{1, 2});
    EXPECT_EQ(*odd.Range(1)[0].ShadowValue, 5.0);
    EXPECT_EQ(odd.Range(1)[0].ShadowStrValue, QStringLiteral("x"));
}
