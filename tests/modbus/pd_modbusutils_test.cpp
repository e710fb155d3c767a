#include "Exceptions.h"
#include "pd_modbusutils.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

TEST(Crc16, KnownVectorsAndLowByteFirst)
{
    EXPECT_EQ(Crc16("123456789"), 0x4B37);
    EXPECT_EQ(Crc16(QByteArray()), 0xFFFF);
    EXPECT_EQ(AppendCrc16(QByteArray::fromHex("010300000001")).toHex(' '),
              QByteArray("01 03 00 00 00 01 84 0a"));
    // Crc16Update is one byte of the same computation.
    EXPECT_EQ(Crc16Update('1', 0xFFFF), Crc16("1"));
}

TEST(Crc16, ResponseCheck)
{
    const QByteArray good = QByteArray::fromHex("010302000A3843");
    EXPECT_EQ(AppendCrc16(good.left(5)), good);
    EXPECT_TRUE(IsResponseCrcOK(good));
    QByteArray bad = good;
    bad[3] = 0x0B;
    EXPECT_FALSE(IsResponseCrcOK(bad));
    EXPECT_FALSE(IsResponseCrcOK(QByteArray::fromHex("FFFF")));    // two bytes: never
    EXPECT_TRUE(IsResponseCrcOK(AppendCrc16(QByteArray(1, 'x')))); // three bytes suffice
}

TEST(ValueEncodings, BytesToValues)
{
    EXPECT_FLOAT_EQ(BytesToSingle(0x3F, 0x80, 0x00, 0x00), 1.0f);
    EXPECT_FLOAT_EQ(BytesToSingle(0xC2, 0x28, 0x00, 0x00), -42.0f);
    EXPECT_EQ(BytesToLongWord(0x78, 0x56, 0x34, 0x12), 0x12345678u);
    EXPECT_EQ(BytesToInt24(0x56, 0x34, 0x12), 0x123456u);
    EXPECT_EQ(BytesToWord(0x34, 0x12), 0x1234);
    EXPECT_EQ(DecimalPairToInt(3, 25), 30025);
    EXPECT_EQ(DecimalPairToInt(6, 5535), 65535);
    EXPECT_THROW(DecimalPairToInt(7, 0), Exception);
    EXPECT_EQ(BytesToText2('A', 'b'), QStringLiteral("Ab"));
    EXPECT_EQ(BytesToText2(0x80, 0xE9), QString::fromUtf8("\u20AC\u00E9")); // Windows-1252
}

TEST(ValueEncodings, AppendersAndReadersRoundTrip)
{
    struct Case
    {
        const char* name;
        std::function<void(TRzIntegerListExt&)> add;
        std::vector<int> bytes;
    };
    const std::vector<Case> cases = {
        {"SingleBE", [](auto& l) { AddSingleBE(l, 1.0f); }, {0x3F, 0x80, 0, 0}},
        {"SingleLE", [](auto& l) { AddSingleLE(l, 1.0f); }, {0, 0, 0x80, 0x3F}},
        {"LongBE", [](auto& l) { AddLongBE(l, 0x12345678); }, {0x12, 0x34, 0x56, 0x78}},
        {"LongLE", [](auto& l) { AddLongLE(l, 0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
        {"LongBE negative", [](auto& l) { AddLongBE(l, -2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"Int24BE", [](auto& l) { AddInt24BE(l, 0x123456); }, {0x12, 0x34, 0x56}},
        {"Int24LE", [](auto& l) { AddInt24LE(l, 0x123456); }, {0x56, 0x34, 0x12}},
        {"WordBE", [](auto& l) { AddWordBE(l, 0x1234); }, {0x12, 0x34}},
        {"WordLE", [](auto& l) { AddWordLE(l, 0x1234); }, {0x34, 0x12}},
        {"Byte", [](auto& l) { AddByte(l, 0xAB); }, {0xAB}},
        {"DecimalPairBE", [](auto& l) { AddDecimalPairBE(l, 30025); }, {3, 25}},
        {"DecimalPairLE", [](auto& l) { AddDecimalPairLE(l, 30025); }, {25, 3}},
    };
    for (const auto& c : cases) {
        TRzIntegerListExt list;
        list.Add(99); // appenders append
        c.add(list);
        std::vector<int> got(list.begin() + 1, list.end());
        EXPECT_EQ(got, c.bytes) << c.name;
    }
    TRzIntegerListExt list;
    AddSingleBE(list, -3.25f);
    AddWordBE(list, 0xBEEF);
    EXPECT_FLOAT_EQ(ListToSingleBE(list, 0), -3.25f);
    EXPECT_EQ(ListToWordBE(list, 4), 0xBEEF);
    EXPECT_THROW(ListToWordBE(list, 5), Exception);
}

TEST(ValueEncodings, HexTextDecoders)
{
    const QString text = QStringLiteral("12 AB 34 CD");
    EXPECT_EQ(HexTextToLongBE(text), 0x12AB34CDu);
    EXPECT_EQ(HexTextToLongLE(text), 0xCD34AB12u);
    EXPECT_EQ(HexTextToInt24BE(text), 0x12AB34u);
    EXPECT_EQ(HexTextToInt24LE(text), 0x34AB12u);
    EXPECT_EQ(HexTextToWordBE(text), 0x12AB);
    EXPECT_EQ(HexTextToWordLE(text), 0xAB12);
    EXPECT_EQ(HexTextToByte(text), 0x12);
    EXPECT_FLOAT_EQ(HexTextToSingleBE(QStringLiteral("3F 80 00 00")), 1.0f);
    EXPECT_FLOAT_EQ(HexTextToSingleLE(QStringLiteral("00 00 80 3F")), 1.0f);
    // An invalid pair: the float decoders take it as 0, the integer decoders give 0.
    EXPECT_FLOAT_EQ(HexTextToSingleBE(QStringLiteral("3F 80 ZZ 00")), 1.0f);
    EXPECT_EQ(HexTextToWordBE(QStringLiteral("12 ZZ")), 0);
    EXPECT_EQ(BytesToHexText(QByteArray::fromHex("0103020A")), QStringLiteral("01 03 02 0A"));
    EXPECT_EQ(ListToHexText({1, 3, 255}), QStringLiteral("01 03 FF"));
    EXPECT_EQ(BytesToHexText({}), QString());
}

TEST(BaudRates, TableIndexAndByteTimes)
{
    EXPECT_EQ(BaudRateToIndex(9600), 5);
    EXPECT_EQ(BaudRateToIndex(300), 0);
    EXPECT_EQ(BaudRateToIndex(115200), 9);
    EXPECT_EQ(BaudRateToIndex(14400), -1);
    EXPECT_DOUBLE_EQ(MsPerByte(9600), 1.042);
    EXPECT_DOUBLE_EQ(MsPerByte(115200), 0.0868);
    EXPECT_DOUBLE_EQ(MsPerByte(14400), 0);
    EXPECT_NEAR(CharTimeMs(9600, 10), 1.0417, 1e-4);
    EXPECT_EQ(CharTimeMs(0), 0);
}

TEST(DeviceType, Names)
{
    EXPECT_EQ(DeviceTypeName(64), QStringLiteral("RV-500"));
    EXPECT_EQ(DeviceTypeName(128), QStringLiteral("RV-500"));
    EXPECT_EQ(DeviceTypeName(192), QStringLiteral("<Invalid ID>"));
    EXPECT_EQ(DeviceTypeName(0), QStringLiteral("<Invalid ID>"));
}

TEST(NumberTexts, RoundedTruncatedAndGeneral)
{
    EXPECT_EQ(FormatFloatDecimals(12.999, 2), QStringLiteral("13.00"));
    EXPECT_EQ(FormatFloatTruncated(12.999, 2, false), QStringLiteral("12.99"));
    EXPECT_EQ(FormatFloatTruncated(12345.678, 1, true), QStringLiteral("12,345.6"));
    EXPECT_EQ(FormatFloatTruncated(-1.99, 0, false), QStringLiteral("-1"));
    EXPECT_EQ(FormatFloatDecimals(0.125, 2), QStringLiteral("0.12")); // half to even
    EXPECT_EQ(FormatFloatDecimals(0.375, 2), QStringLiteral("0.38"));
    EXPECT_EQ(FormatFloatDecimals(2.5, 0), QStringLiteral("2"));
    EXPECT_EQ(FormatFloatDecimals(-0.001, 2), QStringLiteral("0.00"));
    EXPECT_EQ(FormatFloatDecimals(1.5, 4), QStringLiteral("1.5000"));
    EXPECT_EQ(FormatFloatDecimals(12.25, 7), QStringLiteral("12.25"));
    EXPECT_EQ(FormatFloatDecimals(12.25, -1), QStringLiteral("12.25"));
    EXPECT_EQ(FormatFloatTruncated(12.999, 5, false), QStringLiteral("12.999"));
    EXPECT_EQ(IfNaN(std::numeric_limits<double>::quiet_NaN(), 0), 0);
    EXPECT_EQ(IfNaN(5, 0), 5);
}
