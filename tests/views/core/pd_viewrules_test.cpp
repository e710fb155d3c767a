// The shared rules: slave addresses by firmware, and what a device text field may hold.
#include "pd_viewrules.h"

#include "pd_devchars.h"

#include <gtest/gtest.h>

// Versions are compared as whole hundredths after rounding, so 1.0599999999 counts as 106.
// FirmwareAbove is strict, and NaN is never above.
TEST(ViewRules, FirmwareComparesInHundredths)
{
    EXPECT_TRUE(FirmwareIs(1.06, 106));
    EXPECT_TRUE(FirmwareIs(QStringLiteral("1.06").toDouble(), 106));
    EXPECT_TRUE(FirmwareIs(1.0599999999, 106));
    EXPECT_FALSE(FirmwareIs(1.07, 106));
    EXPECT_TRUE(FirmwareAbove(1.06, 105));
    EXPECT_FALSE(FirmwareAbove(1.05, 105));
    EXPECT_FALSE(FirmwareAbove(std::nan(""), 105));
    // Of the cases shown, quiet address writes hold only for firmware 1.06 with the flag set.
    EXPECT_TRUE(QuietAddressWrites(1.06, true));
    EXPECT_FALSE(QuietAddressWrites(1.06, false));
    EXPECT_FALSE(QuietAddressWrites(1.07, true));
}

// The error depends on firmware and the extended flag. At 1.07, 252 and 64764 are reserved and 508
// is allowed with ext. At 1.06 with ext, 508 is reserved too. At 1.05 nothing is reserved, but the
// limit is 255 without ext and 300 is out of range with it. nullopt means the address is accepted.
TEST(ViewRules, SlaveAddressByFirmware)
{
    const auto reserved = std::optional<QString>(ReservedSlaveAddressMsg);
    const auto range = std::optional<QString>(SlaveAddressRangeMsg);
    const std::nullopt_t ok = std::nullopt;
    struct Case
    {
        double firmware;
        bool ext;
        int address;
        std::optional<QString> error;
    };
    const Case cases[] = {
        {1.07, false, 252, reserved}, {1.07, false, 64764, reserved}, {1.07, false, 253, ok},
        {1.07, false, 300, ok},       {1.07, true, 508, ok},          {1.07, true, 252, reserved},
        {1.06, true, 508, reserved},  {1.06, true, 252, reserved},    {1.06, true, 64764, reserved},
        {1.06, true, 253, ok},        {1.06, true, 300, ok},          {1.06, false, 252, reserved},
        {1.06, false, 508, ok},       {1.05, false, 255, ok},         {1.05, false, 256, range},
        {1.05, true, 252, ok},        {1.05, true, 300, range},       {0.0, false, 65535, range},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(c.firmware).arg(c.ext).arg(c.address).toStdString());
        EXPECT_EQ(SlaveAddressError(c.address, c.firmware, c.ext), c.error);
    }
}

// A field is allowed only if it fits the width and each character can be stored. The kept text
// drops the characters that cannot be stored and then cuts at the width. Accented letters and the
// euro stay; tab, CR, LF, U+00FF, DEL, U+0081 and kanji go.
TEST(ViewRules, DeviceTextFields)
{
    struct Case
    {
        QString text;
        int width;
        bool allowed;
        QString kept;
    };
    const QString euro = QStringLiteral("\u20AC");
    const Case cases[] = {
        {QStringLiteral("A<B"), 20, true, QStringLiteral("A<B")},
        {QStringLiteral("Caf\u00E9 ") + euro, 20, true, QStringLiteral("Caf\u00E9 ") + euro},
        {QStringLiteral("12345678901"), 10, false, QStringLiteral("1234567890")},
        {QStringLiteral("tab\there"), 20, false, QStringLiteral("tabhere")},
        {QStringLiteral("line\r\nbreak"), 20, false, QStringLiteral("linebreak")},
        {QStringLiteral("y\u00FFy"), 20, false, QStringLiteral("yy")},         // the filler byte
        {QStringLiteral("kanji \u6F22"), 20, false, QStringLiteral("kanji ")}, // not in the set
        {QStringLiteral("del\u007F"), 20, false, QStringLiteral("del")},
        {QStringLiteral("c1\u0081"), 20, false, QStringLiteral("c1")}, // undefined in the set
        {QString(), 20, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(IsDeviceFieldText(c.text, c.width), c.allowed);
        EXPECT_EQ(DeviceFieldText(c.text, c.width), c.kept);
    }
}

// PaddedDeviceField encodes the text (the euro as byte 0x80), fills the rest of the width with
// 0xFF and cuts at the width. DeviceFieldFromBytes decodes up to the first 0xFF or zero byte.
TEST(ViewRules, FieldsArePaddedWithTheFillerAndReadUpToIt)
{
    const QByteArray stored = PaddedDeviceField(QStringLiteral("A<B"), 20);
    EXPECT_EQ(stored, QByteArray("A<B") + QByteArray(17, char(0xFF)));
    EXPECT_EQ(PaddedDeviceField(QStringLiteral("\u20AC1"), 4), QByteArray("\x80"
                                                                          "1\xFF\xFF",
                                                                          4));
    EXPECT_EQ(PaddedDeviceField(QStringLiteral("much too long"), 4), QByteArray("much"));
    EXPECT_EQ(DeviceFieldFromBytes(stored), QStringLiteral("A<B"));
    EXPECT_EQ(DeviceFieldFromBytes(QByteArray(20, char(0xFF))), QString());
    EXPECT_EQ(DeviceFieldFromBytes(QByteArray("Well\0junk", 9)), QStringLiteral("Well"));
    EXPECT_EQ(DeviceFieldFromBytes(QByteArray("\x80uro", 4)), QStringLiteral("\u20ACuro"));
}

// Accepts only digits with at most one point, including a bare leading or trailing point and zero.
// Empty text, a lone point, signs, commas, spaces, exponents and "nan" give nullopt.
TEST(ViewRules, PositiveNumbersAreReadInTheCLocale)
{
    const std::pair<QString, std::optional<double>> cases[] = {
        {QStringLiteral("14.73"), 14.73},      {QStringLiteral("0"), 0.0},
        {QStringLiteral(".5"), 0.5},           {QStringLiteral("5."), 5.0},
        {QStringLiteral(""), std::nullopt},    {QStringLiteral("."), std::nullopt},
        {QStringLiteral("-1"), std::nullopt},  {QStringLiteral("+1"), std::nullopt},
        {QStringLiteral("1,5"), std::nullopt}, {QStringLiteral("1.2.3"), std::nullopt},
        {QStringLiteral(" 1"), std::nullopt},  {QStringLiteral("1e3"), std::nullopt},
        {QStringLiteral("nan"), std::nullopt}, {QStringLiteral("1,000.5"), std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParsePositiveNumber(text), value) << text.toStdString();
}

// A CR LF pair is a line break and takes two bytes against the limit; a lone CR or LF is dropped.
// If a break does not fit, it is dropped whole: 63 x's plus CR LF would be 65 bytes, so only the
// 63 x's are kept.
TEST(ViewRules, MemoKeepsLineBreaksAsCrLf)
{
    struct Case
    {
        QString text; // as the device keeps it
        int bytes;
        bool allowed;
        QString kept;
    };
    const QString crlf = QStringLiteral("\r\n");
    const Case cases[] = {
        {"one" + crlf + "two", 64, true, "one" + crlf + "two"},
        {crlf.repeated(32), 64, true, crlf.repeated(32)},
        {QString(63, u'x') + crlf, 64, false, QString(63, u'x')}, // a break is never split
        {QString(64, u'x'), 64, true, QString(64, u'x')},
        {QString(65, u'x'), 64, false, QString(64, u'x')},
        {QStringLiteral("lone\rCR"), 64, false, QStringLiteral("loneCR")},
        {QStringLiteral("lone\nLF"), 64, false, QStringLiteral("loneLF")},
        {QStringLiteral("\n\r"), 64, false, QString()},
        {QStringLiteral("tab\there"), 64, false, QStringLiteral("tabhere")},
        {QStringLiteral("y\u00FFy"), 64, false, QStringLiteral("yy")},
        {QStringLiteral("\u20AC") + crlf, 64, true, QStringLiteral("\u20AC") + crlf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(IsDeviceMemoText(c.text, c.bytes), c.allowed);
        EXPECT_EQ(DeviceMemoText(c.text, c.bytes), c.kept);
    }
    // "a", CR, LF and "b" fill four bytes, and the other four of the eight are 0xFF.
    EXPECT_EQ(PaddedDeviceMemo("a" + crlf + "b", 8), QByteArray("a\r\nb\xFF\xFF\xFF\xFF"));
    // MemoDeviceText writes each LF as CR LF. MemoEditorText turns CR LF, a lone CR and a lone LF
    // each into one LF. MemoDeviceBytes counts "a\nb" as 4 because the break becomes two bytes.
    EXPECT_EQ(MemoDeviceText(QStringLiteral("a\nb\n")), "a" + crlf + "b" + crlf);
    EXPECT_EQ(MemoEditorText("a" + crlf + "b\rc\nd"), QStringLiteral("a\nb\nc\nd"));
    EXPECT_EQ(MemoDeviceBytes(QStringLiteral("a\nb")), 4);
}

// Only the text inserted between before and after is filtered, and it is cut so that the device
// form fits 64 bytes; the text that was already there stays, even a held U+0001. The cursor is the
// editor position just after the kept insertion. For example, "ab" to "a\tb" drops the tab and
// leaves the cursor at 1.
TEST(ViewRules, TypedMemoKeepsWhatTheDeviceCanStore)
{
    struct Case
    {
        QString before, after; // the editor's text, "\n" a line break
        QString text;
        int cursor;
    };
    const QString x62(62, u'x');
    const Case cases[] = {
        {"", "Line 1\nLine 2", "Line 1\nLine 2", 13},
        {"ab", "a\tb", "ab", 1},                       // a pasted tab
        {"ab", "a\u00FF\u6F22\u20ACb", "a\u20ACb", 2}, // filler, no byte, euro
        {x62, x62 + "yz", x62 + "yz", 64},             // exactly 64 bytes
        {x62, x62 + "yzw", x62 + "yz", 64},            // cut at 64
        {x62, x62 + "\n", x62 + "\n", 63},             // a break takes two bytes
        {x62 + "y", x62 + "y\n", x62 + "y", 63},       // and is not split
        {x62 + "ab", x62 + "PASTE", x62 + "PA", 64},   // a paste over "ab"
        {"a\u0001b", "a\u0001bc", "a\u0001bc", 4},     // held text stays as it was
        {"abc", "ac", "ac", 1},                        // a deletion
        {"a\nb", "a\n\tb", "a\nb", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.before + " -> " + c.after).toStdString());
        // The x62 cases show the byte count: 62 plus "\n" is 64 bytes, so it is kept with the
        // cursor at 63, while 63 plus "\n" would be 65, so the break is dropped.
        const TMemoEdit kept = TypedMemoText(c.before, c.after, 64);
        EXPECT_EQ(kept.Text, c.text);
        EXPECT_EQ(kept.Cursor, c.cursor);
    }
}
