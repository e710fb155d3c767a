#include "Exceptions.h"
#include "ScriptedUi.h"
#include "pd_devchars.h"
#include "pd_regcodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr bool Word = false;
constexpr bool Byte = true;
const double NaN = std::numeric_limits<double>::quiet_NaN();

bool Same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

TModbusRegisterRow RowOf(bool byteAddressed, int dataType)
{
    TModbusRegisterRow row;
    row.DataType = dataType;
    row.DataTypeStr = TdmMain::DataTypeInfo(
                          byteAddressed ? QStringLiteral("byte") : QStringLiteral("word"), dataType)
                          .Name;
    return row;
}

} // namespace

TEST(RegisterValues, DecodeInBothByteOrders)
{
    struct Case
    {
        bool byteAddr;
        int type;
        bool reversed;
        TRegisterBytes bytes;
        double value;
        QString text; // word-addressed maps
    };
    const Case cases[] = {
        {Word, 2, false, {0x12, 0x34}, 4660, QStringLiteral(u"\x12\x34")},
        {Word, 2, true, {0x12, 0x34}, 13330, QStringLiteral(u"\x34\x12")},
        {Byte, 2, false, {0x12, 0x34}, 13330, {}},
        {Byte, 2, true, {0x12, 0x34}, 4660, {}},
        {Word, 1, false, {0x03, 0x2D}, 30045, QStringLiteral(u"\x03-")},
        {Word, 1, true, {0x2D, 0x03}, 30045, QStringLiteral(u"\x03-")},
        {Word, 1, false, {0x06, 0xFF}, 60255, QStringLiteral(u"\x06ÿ")},
        {Word, 3, false, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0, QStringLiteral(u"ÿÿÿÿ")},
        {Word, 3, false, {0, 0, 0, 1}, 1, QStringLiteral(u"\0\0\0\x01")},
        {Word, 3, true, {0, 0, 0, 1}, 16777216, QStringLiteral(u"\x01\0\0\0")},
        {Word, 4, false, {0x42, 0xF6, 0xE9, 0x79}, double(123.456f), QStringLiteral(u"Böéy")},
        {Word, 4, true, {0x79, 0xE9, 0xF6, 0x42}, double(123.456f), QStringLiteral(u"Böéy")},
        {Word, 4, false, {0x7F, 0xC0, 0, 0}, NaN, QStringLiteral(u"\x7fÀ\0\0")},
        {Word, 5, false, {0x41, 0x42}, 16706, QStringLiteral("AB")},
        {Word, 5, true, {0x41, 0x42}, 16961, QStringLiteral("BA")},
        {Word, 5, false, {0x80, 0xE9}, 33001, QStringLiteral(u"€é")},
        {Byte, 1, false, {0xFF}, 255, {}},
        {Byte, 1, true, {0x00}, 0, {}},
        {Byte, 3, false, {1, 2, 3}, 0x030201, {}},
        {Byte, 3, true, {1, 2, 3}, 0x010203, {}},
        {Byte, 4, false, {1, 2, 3, 4}, 0x04030201, {}},
        {Byte, 4, true, {0xFF, 0xFF, 0xFF, 0xFF}, 4294967295.0, {}},
        {Byte, 5, false, {0x3F, 0x80, 0, 0}, 1.0, {}},
        {Byte, 5, true, {0, 0, 0x80, 0x3F}, 1.0, {}},
    };
    for (const Case& c : cases) {
        TModbusRegisterRow row = RowOf(c.byteAddr, c.type);
        row.DataValueText = QStringLiteral("keep");
        TRegisterBytes bytes(c.bytes.size() + 1, 0xEE); // the value stands at offset 1
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + 1);
        if (c.byteAddr)
            DecodeValue_ByteAddr(row, c.type, c.reversed, 1, bytes);
        else
            DecodeValue_WordAddr(row, c.type, c.reversed, 1, bytes);
        const QString what = QStringLiteral("%1 type %2%3 %4")
                                 .arg(c.byteAddr ? "byte" : "word")
                                 .arg(c.type)
                                 .arg(c.reversed ? " reversed" : "")
                                 .arg(BytesToHexPairs(c.bytes));
        ASSERT_TRUE(row.DataValue) << what.toStdString();
        EXPECT_TRUE(Same(*row.DataValue, c.value))
            << what.toStdString() << " gave " << *row.DataValue;
        EXPECT_EQ(row.DataHex, BytesToHexPairs(c.bytes)) << "hex stays in byte-list order";
        if (c.byteAddr) {
            EXPECT_EQ(row.DataValueText, "keep");
            EXPECT_FALSE(row.OldValue);
        } else {
            EXPECT_EQ(row.DataValueText, c.text) << what.toStdString();
            EXPECT_TRUE(row.OldValue && Same(*row.OldValue, c.value));
        }
    }
    EXPECT_EQ(BytesToHexPairs(TRegisterBytes{0x03, 0x2D}), "03 2d");
}

TEST(RegisterValues, DecodeFailuresLeaveTheRowAlone)
{
    TModbusRegisterRow row = RowOf(Word, 1);
    row.DataHex = QStringLiteral("old");
    EXPECT_THROW(DecodeValue_WordAddr(row, 1, false, 0, {0x07, 0x00}), ERangeError);
    EXPECT_THROW(DecodeValue_WordAddr(row, 4, false, 1, {0, 0, 0, 0}), ERangeError)
        << "a short reply";
    EXPECT_THROW(DecodeValue_WordAddr(row, 2, false, 9, {0, 0}), ERangeError);
    EXPECT_EQ(row.DataHex, "old");
    EXPECT_FALSE(row.DataValue);
}

TEST(RegisterValues, EncodeHexAndBackInBothByteOrders)
{
    struct Case
    {
        bool byteAddr;
        int type;
        std::vector<double> values;
    };
    const Case cases[] = {
        {Word, 1, {0, 255, 30045, 60255, 65535 - 5280}},
        {Word, 2, {0, 1, 4660, 65535}},
        {Word, 3, {0, 16777217, 4294967295.0}},
        {Word, 4, {0, -1.5, double(123.456f), NaN, std::numeric_limits<double>::infinity()}},
        {Word, 5, {0, 16706, 65535}},
        {Byte, 1, {0, 42, 255}},
        {Byte, 2, {0, 13330, 65535}},
        {Byte, 3, {0, 66051, 16777215}},
        {Byte, 4, {0, 16777217, 4294967295.0}},
        {Byte, 5, {0, 1.0, -0.25, NaN}},
    };
    for (const Case& c : cases)
        for (bool reversed : {false, true})
            for (double v : c.values) {
                const std::string what = std::to_string(c.type) +
                                         (c.byteAddr ? " byte " : " word ") + std::to_string(v) +
                                         (reversed ? " reversed" : "");
                TRegisterBytes bytes = {0xAA};
                if (c.byteAddr)
                    EncodeValue_ByteAddr(c.type, bytes, reversed, v);
                else
                    EncodeValue_WordAddr(c.type, bytes, reversed, v);
                ASSERT_EQ(int(bytes.size()), 1 + RegisterValueByteCount(c.byteAddr, c.type))
                    << what;
                const TRegisterBytes value(bytes.begin() + 1, bytes.end());
                const QString hex = c.byteAddr ? ValueToHexText_ByteAddr(c.type, reversed, v)
                                               : ValueToHexText_WordAddr(c.type, reversed, v);
                EXPECT_EQ(hex, BytesToHexPairs(value)) << what;
                const auto back = c.byteAddr ? HexTextToValue_ByteAddr(hex, c.type, reversed)
                                             : HexTextToValue_WordAddr(hex, c.type, reversed);
                ASSERT_TRUE(back) << what;
                EXPECT_TRUE(Same(*back, v)) << what;
                EXPECT_TRUE(Same(DecodeRegisterValue(c.byteAddr, c.type, reversed, value).Value, v))
                    << what;
            }
    // The orders themselves.
    EXPECT_EQ(ValueToHexText_WordAddr(2, false, 4660), "12 34");
    EXPECT_EQ(ValueToHexText_WordAddr(2, true, 4660), "34 12");
    EXPECT_EQ(ValueToHexText_ByteAddr(2, false, 4660), "34 12");
    EXPECT_EQ(ValueToHexText_ByteAddr(3, false, 0x010203), "03 02 01");
    EXPECT_EQ(ValueToHexText_ByteAddr(5, false, 1.0), "3f 80 00 00");
    EXPECT_EQ(ValueToHexText_WordAddr(4, true, 1.0), "00 00 80 3f");
    EXPECT_EQ(ValueToHexText_WordAddr(1, false, 30045), "03 2d");
    EXPECT_EQ(ValueToHexText_WordAddr(1, true, 30045), "2d 03");
    EXPECT_EQ(ValueToHexText_WordAddr(4, false, NaN), "7f c0 00 00");
    EXPECT_EQ(ValueToHexText_WordAddr(2, false, 2.5), "00 02") << "ties to even";
    EXPECT_EQ(ValueToHexText_WordAddr(2, false, 3.5), "00 04");
}

TEST(RegisterValues, ValuesThatDoNotFitAreRefused)
{
    struct Case
    {
        bool byteAddr;
        int type;
        double value;
    };
    const Case cases[] = {
        {Word, 2, 70000}, {Word, 2, -1},           {Word, 2, NaN},      {Word, 5, 65536},
        {Word, 3, -0.6},  {Word, 3, 4294967296.0}, {Word, 1, 12345},    {Word, 1, 65535},
        {Word, 1, -1},    {Byte, 1, 256},          {Byte, 3, 16777216}, {Byte, 4, 4294967295.6},
        {Word, 4, 1e39},  {Byte, 5, -1e39},
    };
    for (const Case& c : cases) {
        TRegisterBytes bytes;
        EXPECT_THROW(c.byteAddr ? EncodeValue_ByteAddr(c.type, bytes, false, c.value)
                                : EncodeValue_WordAddr(c.type, bytes, false, c.value),
                     ERangeError)
            << c.type << " " << c.value;
        EXPECT_TRUE(bytes.empty());
    }
    try {
        ValueToHexText_WordAddr(2, false, 70000);
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.message(), "70000 does not fit the type \"16-bit Integer\" (0 to 65535)");
    }
}

TEST(RegisterValues, HexTextThatIsNotTheTypesBytesGivesNothing)
{
    EXPECT_EQ(HexTextToValue_WordAddr("1234", 2, false), 4660.0);
    EXPECT_EQ(HexTextToValue_WordAddr(" 12 3 4 ", 2, false), 4660.0);
    EXPECT_EQ(HexTextToValue_ByteAddr("2A", 1, false), 42.0);
    for (const char* text : {"", "123", "12 34 56", "zz zz", "0x12", "+1 23", "07 00"})
        EXPECT_FALSE(HexTextToValue_WordAddr(text, text == std::string("07 00") ? 1 : 2, false))
            << text;
}

TEST(RegisterValues, Edits)
{
    struct Case
    {
        bool byteAddr;
        int type;
        TEditedColumn column;
        QString typed;
        bool reversed;
        std::optional<double> value; // when accepted
        QString hex;
        QString text;
        QString warning; // when refused: the text after "Invalid Data Value!\r"
    };
    using C = TEditedColumn;
    const Case cases[] = {
        {Byte, 1, C::Hex, "2A", false, 42, "2a", "", {}},
        {Word, 2, C::Hex, "0A0B", false, 2571, "0a 0b", "\x0a\x0b", {}},
        {Word, 2, C::Hex, "0A0B", true, 2826, "0a 0b", "\x0b\x0a", {}},
        {Word, 5, C::DataValue, "AB", false, 16706, "41 42", "AB", {}},
        {Word, 5, C::DataValue, "AB", true, 16706, "42 41", "AB", {}},
        {Word, 5, C::DataValue, "A", false, 16640, "41 00", "A", {}},
        {Word, 5, C::DataValue, "", false, 0, "00 00", "", {}},
        {Word, 5, C::DataValue, u"€é"_qs, false, 33001, "80 e9", u"€é"_qs, {}},
        {Word, 3, C::DataValue, "4294967295", false, 4294967295.0, "ff ff ff ff", "ÿÿÿÿ", {}},
        {Word, 3, C::DataValue, "16777217", false, 16777217, "01 00 00 01", u"\x01\0\0\x01"_qs, {}},
        {Word, 4, C::DataValue, "0.1", false, double(0.1f), "3d cc cc cd", "=ÌÌÍ", {}},
        {Word, 2, C::DataValue, " 42 ", false, 42, "00 2a", u"\0*"_qs, {}},
        // The hidden columns store what was typed in their own field: no characters as a number.
        {Word, 5, C::HiddenValue, "12", false, 12, "", "", {}},
        {Word, 5, C::HiddenText, "12", false, {}, "", "12", {}},
        {Word, 2, C::DataValue, "1-2", false, 0, {}, {}, "\"1-2\" is not a number."},
        {Word, 4, C::DataValue, "1.2.3", false, 0, {}, {}, "\"1.2.3\" is not a number."},
        {Word, 2, C::DataValue, "", false, 0, {}, {}, "\"\" is not a number."},
        {Word, 2, C::DataValue, "1,000", false, 0, {}, {}, "\"1,000\" is not a number."},
        {Word,
         2,
         C::DataValue,
         "70000",
         false,
         0,
         {},
         {},
         "70000 does not fit the type \"16-bit Integer\" (0 to 65535)"},
        {Word,
         1,
         C::DataValue,
         "12345",
         false,
         0,
         {},
         {},
         "12345 is no byte pair: the value is high x 10000 + low, with low 0 to 255 and the "
         "whole 0 to 65535"},
        {Word,
         5,
         C::DataValue,
         "ABC",
         false,
         0,
         {},
         {},
         "Only 2 ASCII characters allowed for this data type."},
        {Word,
         5,
         C::DataValue,
         u"Ā"_qs,
         false,
         0,
         {},
         {},
         u"\"Ā\" holds a character the device cannot store."_qs},
        {Word,
         2,
         C::Hex,
         "12 34 56",
         false,
         0,
         {},
         {},
         "The type \"16-bit Integer\" takes 2 hex pairs."},
        {Word, 2, C::Hex, "", false, 0, {}, {}, "Hex values must follow the format HHHH or HH HH."},
        {Word,
         1,
         C::Hex,
         "07 00",
         false,
         0,
         {},
         {},
         "The byte pair 7, 0 joins to 70000, above 65535"},
    };
    for (const Case& c : cases) {
        TScopedScriptedUi ui;
        TModbusRegisterRow row = RowOf(c.byteAddr, c.type);
        row.OldValue = 5;
        const TModbusRegisterRow before = row;
        const bool accepted = ValueBeforePost(row, c.byteAddr, c.reversed, c.column, c.typed);
        const std::string what = c.typed.toStdString() + " type " + std::to_string(c.type);
        EXPECT_EQ(accepted, c.warning.isEmpty()) << what;
        EXPECT_EQ(row.OldValue, 5.0) << "an edit is no read";
        if (accepted) {
            EXPECT_TRUE(ui->boxes.empty()) << what;
            EXPECT_EQ(row.DataValue, c.value) << what;
            EXPECT_EQ(row.DataHex, c.hex) << what;
            EXPECT_EQ(row.DataValueText, c.text) << what;
        } else {
            ASSERT_EQ(ui->boxes.size(), 1u) << what;
            EXPECT_EQ(ui->boxes[0].request.caption, "Warning");
            EXPECT_EQ(ui->boxes[0].request.text, "Invalid Data Value!\r" + c.warning) << what;
            EXPECT_EQ(row.DataValue, before.DataValue);
            EXPECT_EQ(row.DataHex, before.DataHex);
        }
    }
}

TEST(RegisterValues, NumbersAsShown)
{
    EXPECT_EQ(RegisterValueText(double(123.456f), Word, 4), "123.456");
    EXPECT_EQ(RegisterValueText(double(0.1f), Byte, 5), "0.1");
    EXPECT_EQ(RegisterValueText(4294967295.0, Word, 3), "4294967295");
    EXPECT_EQ(RegisterValueText(NaN, Word, 4), "NaN");
}

TEST(DeviceCharacters, EveryByteHasItsCharacterAndBack)
{
    for (int b = 0; b < 256; ++b) {
        const QChar ch = DeviceCharFromByte(std::uint8_t(b));
        EXPECT_EQ(DeviceByteFromChar(ch), std::optional<std::uint8_t>(std::uint8_t(b))) << b;
    }
    EXPECT_EQ(DeviceCharFromByte(0x80), QChar(0x20AC));
    EXPECT_EQ(DeviceBytesFromText(u"a€"_qs), QByteArray("a\x80"));
    EXPECT_FALSE(DeviceBytesFromText(u"Ā"_qs));
}
