#include "pd_modbusframes.h"
#include "pd_modbusutils.h"

#include <gtest/gtest.h>

namespace {
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Feeds bytes one by one; returns the step results as letters: a(ppended), r(ejected),
// C(omplete), O(verflow).
QString feed(TResponseAssembler& a, const QByteArray& bytes, bool a16, bool echo,
             const QByteArray& request)
{
    QString trace;
    for (char c : bytes) {
        const auto step = a.Push(std::uint8_t(c), a16, echo, request);
        switch (step.Result) {
        case TResponseAssembler::TResult::Appended:
            trace += u'a';
            break;
        case TResponseAssembler::TResult::Rejected:
            trace += u'r';
            break;
        case TResponseAssembler::TResult::Complete:
            trace += u'C';
            break;
        case TResponseAssembler::TResult::Overflow:
            trace += u'O';
            break;
        }
    }
    return trace;
}
} // namespace

TEST(ModbusFrames, RequestLayouts)
{
    EXPECT_EQ(AppendCrc16(BuildReadRequest(1, 0x1234, 2)).toHex(' '),
              AppendCrc16(hex("010312340002")).toHex(' '));
    EXPECT_EQ(BuildReadRequest(300, 0, 1), hex("012C0300000001"));
    EXPECT_EQ(BuildReadRequest(65535, 65535, 125), hex("FFFF03FFFF007D"));
    EXPECT_EQ(BuildPresetRequest(1, 20001, 2, hex("EA600008")), hex("01104E21000204EA600008"));
    EXPECT_EQ(BuildPresetRequest(256, 1, 1, hex("1234")), hex("0100100001000102"
                                                              "1234"));
    EXPECT_EQ(ModbusAddressBytes(255), hex("FF"));
    EXPECT_EQ(ModbusAddressBytes(256), hex("0100"));
}

TEST(ModbusFrames, CompletionLengthsByFunctionCode)
{
    struct Case
    {
        int code;
        int byteCount; // the byte after the function code
        int length;    // one-byte address
        int lengthA16;
    };
    const Case cases[] = {{0x03, 4, 9, 10}, {0x03, 0, 5, 6},   {0x11, 7, 12, 13},
                          {0x10, 0, 8, 9},  {0x20, 0, 17, 18}, {0x55, 0, 5, 6},
                          {0xAA, 0, 5, 6},  {0xAB, 0, 5, 6},   {0xAC, 0, 5, 6}};
    for (const Case& c : cases) {
        for (bool a16 : {false, true}) {
            QByteArray bytes = a16 ? hex("012C") : hex("01");
            bytes.append(char(c.code));
            bytes.append(char(c.byteCount));
            const int length = a16 ? c.lengthA16 : c.length;
            while (bytes.size() < length + 3)
                bytes.append(char(0x11));
            TResponseAssembler a;
            const QString trace = feed(a, bytes.left(length), a16, false, {});
            EXPECT_EQ(trace, QString(length - 1, u'a') + u'C')
                << "code " << c.code << (a16 ? " A16" : "");
        }
    }
    // A function code outside the table never completes.
    TResponseAssembler a;
    EXPECT_EQ(feed(a, hex("018302ABCD"), false, false, {}), QStringLiteral("aaaaa"));
    EXPECT_EQ(FindResponseKind(0x03)->TraceName, std::string("ReadRegisters"));
    EXPECT_EQ(FindResponseKind(0x83), nullptr);
}

TEST(ModbusFrames, EchoRuleRejectsBytesThatCannotStartTheResponse)
{
    const QByteArray request = AppendCrc16(hex("010300000002"));
    const QByteArray requestA16 = AppendCrc16(hex("012C0300000002"));
    struct Case
    {
        const char* name;
        bool a16;
        const char* bytes;
        const char* steps;
    };
    const Case cases[] = {
        {"stray byte before the answer", false, "FF0103", "raa"},
        {"exception answer: 2nd byte drops both", false, "0183", "ar"},
        {"after a 2nd-byte reject the address starts anew", false, "01830103", "araa"},
        {"A16 first byte", false, "02", "r"},
        {"A16 2nd byte", true, "0101", "ar"},
        {"A16 3rd byte", true, "012C83", "aar"},
        {"A16 good start", true, "012C0304", "aaaa"},
    };
    for (const Case& c : cases) {
        TResponseAssembler a;
        EXPECT_EQ(feed(a, hex(c.bytes), c.a16, true, c.a16 ? requestA16 : request),
                  QString::fromLatin1(c.steps))
            << c.name;
    }
    // Outside a blocking call, or with nothing sent, the rule does not apply.
    TResponseAssembler a;
    EXPECT_EQ(feed(a, hex("FF83"), false, false, request), QStringLiteral("aa"));
    TResponseAssembler b;
    EXPECT_EQ(feed(b, hex("FF83"), false, true, {}), QStringLiteral("aa"));
    // The rejection reports which byte and what was sent.
    TResponseAssembler c;
    c.Push(0x01, false, true, request);
    const auto step = c.Push(0x83, false, true, request);
    EXPECT_EQ(step.RejectedPosition, 2);
    EXPECT_EQ(step.SentByte, 0x03);
    EXPECT_TRUE(c.Buffer().isEmpty());
}

TEST(ModbusFrames, BufferIsCappedAtOneFrame)
{
    // A $03 answer claiming 255 data bytes would need 260 bytes: it overflows at 256.
    QByteArray flood = hex("0103FF");
    flood.append(QByteArray(300, char(0x22)));
    for (bool a16 : {false, true}) {
        TResponseAssembler a;
        const QByteArray bytes = a16 ? hex("01") + flood : flood;
        int overflowAt = 0;
        for (int i = 0; i < bytes.size() && !overflowAt; ++i)
            if (a.Push(std::uint8_t(bytes[i]), a16, false, {}).Result ==
                TResponseAssembler::TResult::Overflow)
                overflowAt = i + 1;
        EXPECT_EQ(overflowAt, MaxFrameLength(a16));
    }
    // A frame of exactly the cap still completes.
    QByteArray full = hex("0103FB");
    full.append(QByteArray(253, char(0)));
    TResponseAssembler a;
    EXPECT_TRUE(feed(a, full, false, false, {}).endsWith(u'C'));
    EXPECT_EQ(full.size(), 256);
}

TEST(ModbusFrames, ResponseChecks)
{
    const QByteArray read3 = AppendCrc16(hex("010306000100020003"));
    const QByteArray read3A16 = AppendCrc16(hex("012C0306000100020003"));
    const QByteArray preset2 = AppendCrc16(hex("011000640002"));
    QByteArray badCrc = read3;
    badCrc[4] = 0x7F;
    using C = TModbusCheck;
    struct Case
    {
        const char* name;
        QByteArray response;
        bool read;
        bool a16;
        int count;
        std::optional<C> failed;
    };
    const Case cases[] = {
        {"good read", read3, true, false, 3, std::nullopt},
        {"good A16 read", read3A16, true, true, 3, std::nullopt},
        {"empty: time-out", {}, true, false, 3, C::Timeout},
        {"4 bytes: short, not byte count", hex("01030600"), true, false, 3, C::ShortResponse},
        {"partial: byte count", read3.left(8), true, false, 3, C::ByteCount},
        {"byte count 4 for 3 registers", AppendCrc16(hex("01030400010002")), true, false, 3,
         C::ReturnByteCount},
        {"bad CRC", badCrc, true, false, 3, C::Crc},
        {"one-byte form of an A16 answer", read3A16, true, false, 3, C::ByteCount},
        {"good preset", preset2, false, false, 2, std::nullopt},
        {"preset echoes 1 register", AppendCrc16(hex("011000640001")), false, false, 2,
         C::RegisterCount},
        {"preset 7 bytes", preset2.left(7), false, false, 2, C::ShortResponse},
        {"good A16 preset", AppendCrc16(hex("012C1000640002")), false, true, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        const TCheckParams p{c.a16, c.read ? 5 : 8, c.count};
        const auto failed = FirstFailedCheck(c.read ? std::span<const C>(ReadRegistersChecks)
                                                    : std::span<const C>(PresetRegistersChecks),
                                             c.response, p);
        EXPECT_EQ(failed, c.failed) << c.name;
    }
}
