// The configuration pages' codecs: worked values, and device values the controls
// cannot show given back unchanged.
#include "pc_ModbusConfig.h"
#include "pc_NumberText.h"
#include "pc_OutputPages.h"
#include "pc_SystemConfig.h"
#include "pc_TurbineConfig.h"
#include "pc_WellsiteInfo.h"
#include "pd_configfile.h"

#include <gtest/gtest.h>

// Each case pairs a text with whether a minus sign is allowed. Surrounding spaces are trimmed, and
// a dot may lead or trail a digit but cannot stand alone. A minus is accepted only when the flag
// allows it and digits follow. Commas, exponents, a plus sign, inner spaces and non-ASCII digits
// are refused, so the result does not depend on the locale.
TEST(PageNumberText, StrictAndLocaleFree)
{
    struct Case
    {
        const char* text;
        bool negative;
        std::optional<double> value;
    } cases[] = {
        {"1.5", false, 1.5},  {" 12 ", false, 12},  {"0.", false, 0},   {".25", false, 0.25},
        {"1.2.3", false, {}}, {".", false, {}},     {"-", true, {}},    {"-", false, {}},
        {"-3.5", false, {}},  {"-3.5", true, -3.5}, {"1,5", false, {}}, {"1e5", false, {}},
        {"abc", false, {}},   {"", false, {}},      {"+1", false, {}},  {"1 2", false, {}},
        {"١٢", false, {}}, // Arabic-Indic digits are no digits here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // EXPECT_EQ on std::optional compares presence and value, so an empty case expects a
        // refusal, not zero.
        EXPECT_EQ(ParseDecimalText(QString::fromUtf8(c.text), c.negative), c.value);
    }
    // ParseIntegerText takes inclusive bounds: 65535 passes against a maximum of 65535, while
    // 65536 and 0 fall outside 1..65535. A decimal point is refused even when the value is whole,
    // and an 11-digit number is refused rather than wrapping.
    EXPECT_EQ(ParseIntegerText(QStringLiteral("65535"), 1, 65535), 65535);
    EXPECT_EQ(ParseIntegerText(QStringLiteral("65536"), 1, 65535), std::nullopt);
    EXPECT_EQ(ParseIntegerText(QStringLiteral("0"), 1, 65535), std::nullopt);
    EXPECT_EQ(ParseIntegerText(QStringLiteral("12.0"), 1, 65535), std::nullopt);
    EXPECT_EQ(ParseIntegerText(QStringLiteral("99999999999"), 0, 65535), std::nullopt);
}

// Firmware versions split at the hundreds: 107 shows as 1.07 and 1210 as 12.10. Dates come as MMYY
// with the year in the 2000s, so 307 is 03/2007. The serial joins a high and a low 16-bit word,
// 1×65536 + 2 = 65538, and two 0xFFFF words give 2^32 − 1 without going negative. The product
// revision 64 + 3 shows as "03", so the 64 does not appear in the text.
TEST(SystemConfigCodec, ReadOnlyTexts)
{
    EXPECT_EQ(ProductRevText(64 + 3), "03");
    EXPECT_EQ(FirmwareVersionText(107), "1.07");
    EXPECT_EQ(FirmwareVersionText(1210), "12.10");
    EXPECT_EQ(MonthYearDateText(1225), "12/2025");
    EXPECT_EQ(MonthYearDateText(307), "03/2007");
    EXPECT_EQ(SerialNumberText(0xFFFF, 0xFFFF), "4294967295");
    EXPECT_EQ(SerialNumberText(1, 2), "65538");
}

// The position mirrors the device value as 31 minus it, limited to 0..31: 15 shows at 16 and 40 at
// 0. The meter fits position / 2 + 1 in integer division, so 16 gives 9 and 31 gives 16.
// ContrastFromPosition hands back the held value while the slider stays at that value's own
// position, which keeps 40 even though it shows at 0.
TEST(SystemConfigCodec, ContrastAndKeyLock)
{
    struct Case
    {
        int device, position, meter;
    } cases[] = {{0, 31, 16}, {31, 0, 1}, {15, 16, 9}, {40, 0, 1}, {1, 30, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(ContrastPosition(c.device), c.position);
        EXPECT_EQ(ContrastMeterLevel(c.position), c.meter);
        EXPECT_EQ(ContrastFromPosition(c.position, c.device), c.device); // untouched: kept
    }
    // Once the slider is moved, the position is mirrored again: position 1 gives 30 and position
    // 31 gives 0, whatever was held.
    EXPECT_EQ(ContrastFromPosition(1, 40), 30);
    EXPECT_EQ(ContrastFromPosition(31, 5), 0);

    // Key-lock codes show as four digits with leading zeros, and typed text of at most four
    // digits, zero included, is taken as it stands.
    EXPECT_EQ(KeyLockCodeText(7), "0007");
    EXPECT_EQ(KeyLockCodeFromText(QStringLiteral("0007"), 7), 7);
    EXPECT_EQ(KeyLockCodeFromText(QStringLiteral("9999"), 7), 9999);
    EXPECT_EQ(KeyLockCodeFromText(QStringLiteral("0000"), 7), 0);
    EXPECT_EQ(KeyLockCodeFromText(QStringLiteral("12"), 7), 12);
    // Five digits pass only when they are the held code's own text, so a held code above 9999
    // survives an untouched field; the same text with another held code is refused below.
    EXPECT_EQ(KeyLockCodeFromText(QStringLiteral("12345"), 12345), 12345); // device's own text
    for (const char* bad : {"12345", "", "-1", "12a4", "1.5"})
        EXPECT_EQ(KeyLockCodeFromText(QString::fromLatin1(bad), 7), std::nullopt) << bad;

    // A tick gives 1 whether 1 or 0 was held; clearing it turns 1 into 0 but keeps a held value
    // the box cannot show, such as 2.
    EXPECT_EQ(CheckFlagFromUI(true, 1), 1);
    EXPECT_EQ(CheckFlagFromUI(true, 0), 1);
    EXPECT_EQ(CheckFlagFromUI(false, 1), 0);
    EXPECT_EQ(CheckFlagFromUI(false, 2), 2); // shown unchecked, kept
}

// Positions follow the index up to 4, whatever the power. Index 5 takes two positions, 6 for power
// 0 and 5 for power 1, and indices above 5 move up one, so 6 sits at 7 and 9 at 10. Giving back
// the position of the held pair returns that pair unchanged.
TEST(ModbusConfigCodec, BaudPowerAndTenMs)
{
    struct Case
    {
        int index, power, position;
    } cases[] = {{5, 0, 6}, {5, 1, 5}, {0, 1, 0}, {4, 0, 4}, {9, 0, 10}, {6, 1, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << "/" << c.power);
        EXPECT_EQ(BaudPosition({c.index, c.power}), c.position);
        EXPECT_EQ(BaudFromPosition(c.position, {c.index, c.power}), (TBaudPower{c.index, c.power}));
    }
    // With no held pair, a position gives the pair a fresh pick stores: 6 is index 5 in high
    // power, 5 is index 5 in low power, 10 is index 9 in high power and 2 is index 2 in low power.
    EXPECT_EQ(BaudFromPosition(6), (TBaudPower{5, HighPowerMode}));
    EXPECT_EQ(BaudFromPosition(5), (TBaudPower{5, LowPowerMode}));
    EXPECT_EQ(BaudFromPosition(10), (TBaudPower{9, HighPowerMode}));
    EXPECT_EQ(BaudFromPosition(2), (TBaudPower{2, LowPowerMode}));
    // An index the table does not have is shown at the end and kept until the user moves.
    EXPECT_EQ(BaudPosition({12, 0}), 10);
    EXPECT_EQ(BaudFromPosition(10, {12, 0}), (TBaudPower{12, 0}));
    // An index outside the table has rate 0, while index 5 is 9600 baud.
    EXPECT_EQ(BaudRateOfIndex(12), 0);
    EXPECT_EQ(BaudRateOfIndex(5), 9600);
    // There is one label per position, so the control's entries and the codec's BaudPositions
    // agree.
    EXPECT_EQ(BaudPositionLabels().size(), BaudPositions);

    // Bus delay 35 ms is stored as 3 and shown as 30.
    EXPECT_EQ(TenMsFromSpin(35, 5), 3);
    // The device counts tens of milliseconds: 3 shows as 30, and 65535 shows as 655350, which
    // still fits an int. A stored 0 shows as 10.
    EXPECT_EQ(TenMsSpinValue(3), 30);
    EXPECT_EQ(TenMsSpinValue(0), 10);
    // TenMsFromSpin keeps a held 0 while the spin shows the 10 it was given for it. Other values
    // are divided by 10 with the remainder dropped, so 20 gives 2 and 35 gives 3.
    EXPECT_EQ(TenMsFromSpin(10, 0), 0); // the device's 0 shown as 10 stays 0
    EXPECT_EQ(TenMsFromSpin(20, 0), 2);
    EXPECT_EQ(TenMsSpinValue(65535), 655350);

    // A typed duration becomes the multiple of 10 the device will store.
    const std::pair<int, int> snapped[] = {{15, 10},   {10, 10},         {19, 10}, {35, 30},
                                           {500, 500}, {655359, 655350}, {5, 10}};
    // SnapToTenMs rounds down to a multiple of 10 but not below 10, so 5 and 19 both give 10 and
    // 655359 gives 655350. The second check runs the snapped value through the device form with a
    // held 0 and back again. For 10 that is 0 and then 10, so the spin ends on the value the
    // device stores.
    for (const auto& [typed, stored] : snapped) {
        EXPECT_EQ(SnapToTenMs(typed), stored) << typed;
        EXPECT_EQ(TenMsSpinValue(TenMsFromSpin(SnapToTenMs(typed), 0)), stored) << typed;
    }
}

TEST(WellsiteCodec, FieldsPaddedWithFF)
{
    // Builds a run of n 0xFF bytes, the padding of an unused part of a text.
    const auto ff = [](int n) { return QByteArray(n, char(0xFF)); };
    TWellsiteTexts fields;
    fields[0] = QStringLiteral("Acme");
    fields[1] = QStringLiteral("Well 7");
    fields[4] = QStringLiteral("T-1");
    fields[5] = QString(34, u'L');
    fields[9] = QStringLiteral("note \u20ac"); // the euro sign is byte $80
    // Each of the four texts is WellsiteTextLength bytes, 64 as texts[2] shows, and a short field
    // is padded with 0xFF to its width. Field 0 takes the first 20 bytes of text 0 and field 1 the
    // next 20. Field 4 takes 10 bytes at offset 20 of text 1, and field 5 the 34 bytes after it,
    // filled here with no padding. Field 9 fills text 3.
    const auto texts = WellsiteBuffersFromFields(fields);
    for (const QByteArray& t : texts)
        EXPECT_EQ(t.size(), WellsiteTextLength);
    EXPECT_EQ(texts[0], "Acme" + ff(16) + "Well 7" + ff(14) + ff(24));
    EXPECT_EQ(texts[1], ff(20) + "T-1" + ff(7) + QByteArray(34, 'L'));
    EXPECT_EQ(texts[2], ff(64));
    EXPECT_EQ(texts[3], "note \x80" + ff(58));
    // Decoding the built buffers gives the same fields back, the euro sign included.
    EXPECT_EQ(WellsiteFieldsFromBuffers(texts), fields);

    // Erased device texts ($FF, which ReadConfigText turns into zeros) show empty; a zero or an
    // $FF ends a field.
    TWellsiteBuffers erased{ff(64), QByteArray(65, '\0'), ff(64), ff(64)};
    // The zero after "SN1" ends field 7 at offset 20 of text 2. "abc" at offset 40 is ended by the
    // 0xFF that follows it, giving field 8.
    erased[2].replace(20, 4, QByteArray("SN1\0", 4));
    erased[2].replace(40, 3, "abc");
    const auto shown = WellsiteFieldsFromBuffers(erased);
    EXPECT_EQ(shown[7], "SN1");
    EXPECT_EQ(shown[8], "abc");
    EXPECT_EQ(shown[0], "");
    EXPECT_EQ(shown[3], "");
    EXPECT_EQ(shown[9], "");

    // Only the texts whose fields changed are rebuilt.
    auto edited = fields;
    edited[4] = QStringLiteral("T-2");
    // Field 4 lies in text 1, so changing it marks only text 1, and equal fields mark none.
    EXPECT_EQ(WellsiteTextsChanged(fields, edited),
              (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(WellsiteTextsChanged(fields, fields), (std::array<bool, 4>{}));

    // The edited field survives a rebuild and decode as well.
    EXPECT_EQ(WellsiteFieldsFromBuffers(WellsiteBuffersFromFields(edited)), edited);
}

// A CR LF stays two bytes, so 32 line breaks fill exactly 64 bytes and pass, while 63 letters and
// one break make 65 bytes and are refused. A lone LF or a tab is refused. Field 4 takes 10
// characters and refuses 11.
TEST(WellsiteCodec, OnlyChangedFieldsAreCheckedAndTheRefusalNamesTheField)
{
    const QString crlf = QStringLiteral("\r\n");
    // A note with line breaks goes to the device as typed, CR LF and all.
    TWellsiteTexts noted;
    noted[9] = "one" + crlf + "two";
    EXPECT_EQ(WellsiteBuffersFromFields(noted)[3], "one\r\ntwo" + QByteArray(56, char(0xFF)));
    EXPECT_EQ(WellsiteFieldsFromBuffers(WellsiteBuffersFromFields(noted))[9], noted[9]);

    struct Case
    {
        int field;
        QString held, edited;
        bool refused;
    } cases[] = {
        {9, "", "one" + crlf + "two", false},
        {9, "", crlf.repeated(32), false},
        {9, "", QString(63, u'n') + crlf, true},
        {9, "", QString(65, u'n'), true},
        {9, "", QStringLiteral("lone\nLF"), true},
        {9, "", QStringLiteral("a\tb"), true},
        {9, QStringLiteral("held\nLF"), QStringLiteral("held\nLF"), false}, // unchanged
        {3, "", QStringLiteral("\u00ff"), true},
        {3, "", QStringLiteral("\u4e2d"), true},
        {3, "", QStringLiteral("a\tb"), true},
        {4, "", QString(11, u'x'), true},
        {4, "", QString(10, u'x'), false},
        {0, QStringLiteral("Ac\u0001me"), QStringLiteral("Ac\u0001me"), false}, // unchanged
        {0, QStringLiteral("Ac\u0001me"), QStringLiteral("Ac\u0001me!"), true},
    };
    // Only a field whose edited text differs from the held one is checked. A held field with a
    // bare LF or a control character passes while untouched, and it is refused once a character is
    // added.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.edited.toStdString());
        TWellsiteTexts device, edited;
        device[size_t(c.field)] = c.held;
        edited[size_t(c.field)] = c.edited;
        // Another field the device holds broken stays out of the check while unchanged.
        const int other = c.field == 9 ? 8 : 9;
        device[size_t(other)] = edited[size_t(other)] = QStringLiteral("x\ty");
        // The result is the index of the refused field, or none.
        EXPECT_EQ(FirstInvalidWellsiteField(device, edited),
                  c.refused ? std::optional<int>(c.field) : std::nullopt);
    }

    // A carriage return splits the heading from the rule. The field's name and its length limit
    // follow from the index: 4 names the tag and 9 the user note.
    EXPECT_EQ(WellsiteFieldMessage(4), "Invalid Data Value!\rTag Name: at most 10 characters of "
                                       "the device's character set (no control characters, not "
                                       "\"\u00ff\").");
    EXPECT_EQ(WellsiteFieldMessage(9),
              "Invalid Data Value!\rUser Note: at most 64 characters of the device's character "
              "set, a line break counting as two (no other control characters, not \"\u00ff\").");
    // An empty well name reads as "NO_WELLNAME", while the caption shows "<No Well Name>" after
    // the application name and " - ".
    EXPECT_EQ(WellNameOrDefault({}), "NO_WELLNAME");
    EXPECT_EQ(WellCaptionText(QStringLiteral("RVDESK"), {}), "RVDESK - <No Well Name>");
    EXPECT_EQ(WellCaptionText(QStringLiteral("RVDESK"), QStringLiteral("W7")), "RVDESK - W7");
}

// Volume decimals show at 4 minus the count and rate decimals at 3 minus the count, both limited
// to 0..3. A volume count of 0 would be 4 and shows at 3, and 9 shows at 0 in both. Giving back
// the held value's own position returns the held value, so 0 and 9 survive an untouched control.
TEST(TurbineCodec, DecimalsUnitsAmplifier)
{
    // A volume-decimal count of 0 shows at position 3 and stays 0 until the user moves.
    struct Case
    {
        int device, volumePosition, ratePosition;
    } cases[] = {{0, 3, 3}, {1, 3, 2}, {2, 2, 1}, {3, 1, 0}, {4, 0, 0}, {9, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        EXPECT_EQ(VolumeDecimalPosition(c.device), c.volumePosition);
        EXPECT_EQ(RateDecimalPosition(c.device), c.ratePosition);
        EXPECT_EQ(VolumeDecimalFromPosition(c.volumePosition, c.device), c.device);
        EXPECT_EQ(RateDecimalFromPosition(c.ratePosition, c.device), c.device);
    }
    // A moved position is converted again: volume position 3 is 1 decimal and position 2 is 2,
    // while rate position 0 is 3 decimals.
    EXPECT_EQ(VolumeDecimalFromPosition(2, 0), 2);
    EXPECT_EQ(VolumeDecimalFromPosition(3, 2), 1);
    EXPECT_EQ(RateDecimalFromPosition(0, 1), 3);
    // The samples take a position. Volume position 0 shows four decimals among eight digits and
    // position 3 shows one. Rate position 0 shows three decimals among six digits, and position 3
    // shows none, ending in the point.
    EXPECT_EQ(VolumeDecimalSample(0), "0000.0000");
    EXPECT_EQ(VolumeDecimalSample(3), "0000000.0");
    EXPECT_EQ(RateDecimalSample(0), "000.000");
    EXPECT_EQ(RateDecimalSample(3), "000000.");

    // The cutoff is a float, so 1 followed by 39 zeros, beyond the largest float, is refused, as
    // is a negative value.
    EXPECT_EQ(ParseLowFlowCutoff(QStringLiteral("2.25")), 2.25f);
    EXPECT_EQ(ParseLowFlowCutoff(QStringLiteral("1") + QString(39, u'0')), std::nullopt);
    EXPECT_EQ(ParseLowFlowCutoff(QStringLiteral("-1")), std::nullopt);
    // A calculation period of 0 shows as 1 and stays 0 while the spin still shows that 1; 2 is
    // taken as it is.
    EXPECT_EQ(CalcPeriodSpinValue(0), 1);
    EXPECT_EQ(CalcPeriodFromSpin(1, 0), 0);
    EXPECT_EQ(CalcPeriodFromSpin(2, 0), 2);

    // Code 0 means no turbine input. Code 2 shows the input on with sensitivity 1, and {true, 0}
    // stores 1, one above the sensitivity. With the input off the sensitivity is dropped and 0 is
    // stored.
    EXPECT_EQ(AmplifierToUI(2).TurbineInput, true);
    EXPECT_EQ(AmplifierToUI(2).Sensitivity, 1);
    EXPECT_EQ(AmplifierToUI(0).TurbineInput, false);
    EXPECT_EQ(AmplifierFromUI({false, 2}), 0);
    EXPECT_EQ(AmplifierFromUI({true, 0}), 1);
    EXPECT_EQ(AmplifierFromUI(AmplifierToUI(7)), 7); // outside the list, kept
}

TEST(OutputPagesCodec, MaxFrequencyAndFlow)
{
    // The text fits 500 divided by the argument with two decimals, so 500 / 30 gives 16.67. A 0
    // gives an empty text.
    EXPECT_EQ(MaxOutputFrequencyText(10), "Max. output frequency: 50.00 Hz");
    EXPECT_EQ(MaxOutputFrequencyText(30), "Max. output frequency: 16.67 Hz");
    EXPECT_EQ(MaxOutputFrequencyText(0), "");
    EXPECT_EQ(AnalogUpdateRateNote(5),
              "Note: The 4-20 mA update rate is equal to the calculation period (5 sec).");

    // Scale factor 1 gal, rate unit bbl per minute: 1 x 50 x 0.02380952381 x 60.
    const auto bblMin = MaxFlowRateValue(1.0, 10, 1, 2, 1);
    // The value is 71.4286, shown with three decimals as 71.429 and followed by the unit text.
    ASSERT_TRUE(bblMin);
    EXPECT_EQ(MaxFlowRateText(bblMin, MaxFlowRateUnitsText(1, 2, 1)), "71.429 bbl/min");
    // The x1000 word comes from the rate code, the standard word from the volume code.
    EXPECT_EQ(MaxFlowRateUnitsText(0x21, 0x13, 3), "x1000 Standard m³/day");
    EXPECT_EQ(MaxFlowRateUnitsText(0x11, 0x23, 0), "m³/sec");
    // x1000 volume and x1000 rate cancel; litres per second.
    EXPECT_NEAR(*MaxFlowRateValue(2.0, 100, 0x11, 0x15, 0), 2 * 5 * 3.785411784, 1e-3);
    // Cubic metres in, gallons per day out.
    EXPECT_NEAR(*MaxFlowRateValue(1.0, 1000, 3, 1, 3), 0.5 / 0.003785411784 * 86400, 1.0);

    struct Bad
    {
        int duration, volume, rate, timeBase;
    } bad[] = {{0, 1, 1, 0}, {-10, 1, 1, 0}, {10, 6, 1, 0}, {10, 1, 15, 0}, {10, 1, 1, 4}};
    // A duration of zero or below, volume code 6, rate code 15 and time base 4 all give no value,
    // which MaxFlowRateText turns into the error text.
    for (const Bad& b : bad)
        EXPECT_EQ(MaxFlowRateValue(1.0, b.duration, b.volume, b.rate, b.timeBase), std::nullopt);
    EXPECT_EQ(MaxFlowRateText(std::nullopt, QStringLiteral("gal/sec")), "*** Calc Error ***");

    // With the check off, 1 and 1 pass; with it on they are refused, while 0 and 1 are accepted. A
    // pulse scale factor is only checked when enabled, and then it must be above zero: 0.001
    // passes, 0 and −1 do not.
    EXPECT_TRUE(AnalogRatesValid(false, 1, 1));
    EXPECT_FALSE(AnalogRatesValid(true, 1, 1));
    EXPECT_TRUE(AnalogRatesValid(true, 0, 1));
    EXPECT_TRUE(PulseScaleFactorValid(false, 0));
    EXPECT_FALSE(PulseScaleFactorValid(true, 0));
    EXPECT_FALSE(PulseScaleFactorValid(true, -1));
    EXPECT_TRUE(PulseScaleFactorValid(true, 0.001));
}
