// The shared lists and unit texts: every index the device may hold, inside and outside the lists.
#include "pd_viewlists.h"

#include <gtest/gtest.h>

using namespace ViewLists;
using namespace Qt::StringLiterals;

// ItemOrRaw returns the list item when the index is inside the list and otherwise the index as
// decimal text; IndexInList returns the index only when it is inside.
TEST(ViewLists, ItemsAndGuardedLookups)
{
    // Twenty-four 12-hour labels: index 0 is midnight as "12:00 AM" and index 12 is noon as "12:00
    // PM".
    EXPECT_EQ(ContractHours().size(), 24);
    EXPECT_EQ(ContractHours().front(), QStringLiteral("12:00 AM"));
    EXPECT_EQ(ContractHours().at(11), QStringLiteral("11:00 AM"));
    EXPECT_EQ(ContractHours().at(12), QStringLiteral("12:00 PM"));
    EXPECT_EQ(ContractHours().back(), QStringLiteral("11:00 PM"));
    EXPECT_EQ(FactorUnits().at(3), QStringLiteral("pulses/m\u00B3"));
    EXPECT_EQ(TemperatureUnits().at(3), QStringLiteral("\u00B0R"));

    struct Case
    {
        const QStringList& list;
        int index;
        QString expected;
    };
    // The cases sit on each list's edges: VolumeUnits holds indexes 0 to 5, PressureUnits 0 to 3,
    // and Sensitivities index 3 is already outside.
    const Case cases[] = {
        {VolumeUnits(), 0, QStringLiteral("units")},
        {VolumeUnits(), 5, QStringLiteral("L")},
        {VolumeUnits(), 6, QStringLiteral("6")},
        {VolumeUnits(), -1, QStringLiteral("-1")},
        {TimeBases(), 3, QStringLiteral("/day")},
        {TimeBases(), 65535, QStringLiteral("65535")},
        {ContractHours(), 24, QStringLiteral("24")},
        {Sensitivities(), 3, QStringLiteral("3")},
        {PressureUnits(), 3, QStringLiteral("inH2O")},
        {PressureUnits(), 4, QStringLiteral("4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ItemOrRaw(c.list, c.index), c.expected);
    }
    EXPECT_EQ(IndexInList(TimeBases(), 3), 3);
    EXPECT_EQ(IndexInList(TimeBases(), 4), std::nullopt);
    EXPECT_EQ(IndexInList(TimeBases(), -1), std::nullopt);
}

// A unit code holds a volume index in its low bits, with 0x10 adding "x1000" and 0x20 adding the
// standard word. TStdWord chooses how that word is spelled: "std" in a summary, "Standard" on a
// page label and "Std" in a log caption. For example, 0x33 gives "x1000 std m³".
TEST(ViewLists, UnitTextsKeepTheirOwnStandardWord)
{
    struct Case
    {
        int code, timeBase;
        QString summaryVolume, pageRate, logCaption;
    };
    const Case cases[] = {
        {1, 0, QStringLiteral("gal"), QStringLiteral("gal/sec"),
         QStringLiteral("Flow Volume (gal)")},
        {0x10 | 3, 3, QStringLiteral("x1000 m\u00B3"), QStringLiteral("x1000 m\u00B3/day"),
         QStringLiteral("Flow Volume (x1000 m\u00B3)")},
        {0x30 | 3, 3, QStringLiteral("x1000 std m\u00B3"),
         QStringLiteral("x1000 Standard m\u00B3/day"),
         QStringLiteral("Flow Volume (x1000 Std m\u00B3)")},
        {0x20 | 4, 1, QStringLiteral("std cf"), QStringLiteral("Standard cf/min"),
         QStringLiteral("Flow Volume (Std cf)")},
        // A unit index outside the list and a time base outside its list: the raw numbers.
        {0x0C, 7, QStringLiteral("12"), QStringLiteral("12/7"), QStringLiteral("Flow Volume (12)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(VolumeUnitsText(c.code, TStdWord::Summary), c.summaryVolume);
        EXPECT_EQ(RateUnitsText(c.code, c.timeBase, TStdWord::PageLabel), c.pageRate);
        EXPECT_EQ(FlowVolumeCaption(c.code), c.logCaption);
    }
    // With no flags and an empty unit text, the composed text is empty and no word is added.
    EXPECT_EQ(UnitsText(false, false, TStdWord::LogCaption, QString()), QString());
}

// DisplayUnitCode maps indexes 1 to 5 to short codes and everything else, including 0 and 6 to 15,
// to "OFF". Time bases 0 to 3 map to SEC, MIN, HR and DAY; any other value maps to "OFF".
TEST(ViewLists, DisplayCodesAndFactorSuffixes)
{
    const std::pair<int, QString> units[] = {
        {0, u"OFF"_s}, {1, u"GAL"_s}, {2, u"BBL"_s},  {3, u"M3"_s},         {4, u"CF"_s},
        {5, u"LIT"_s}, {6, u"OFF"_s}, {15, u"OFF"_s}, {0x30 | 5, u"LIT"_s}, // flags above bit 3
                                                                            // ignored
    };
    for (const auto& [code, text] : units)
        EXPECT_EQ(DisplayUnitCode(code), text) << code;
    const std::pair<int, QString> bases[] = {{0, u"SEC"_s}, {1, u"MIN"_s}, {2, u"HR"_s},
                                             {3, u"DAY"_s}, {4, u"OFF"_s}, {-1, u"OFF"_s}};
    for (const auto& [code, text] : bases)
        EXPECT_EQ(DisplayTimeBaseCode(code), text) << code;
    // FactorUnitSuffix gives a leading-space suffix for indexes 1 to 5 and an empty string for 0
    // and 6.
    EXPECT_EQ(FactorUnitSuffix(0), QString());
    EXPECT_EQ(FactorUnitSuffix(1), QStringLiteral(" pulses/gal"));
    EXPECT_EQ(FactorUnitSuffix(5), QStringLiteral(" pulses/L"));
    EXPECT_EQ(FactorUnitSuffix(6), QString());
}

// ComposeUnitCode replaces only the low index bits with the pick and sets or clears bit 4 from the
// x1000 box. Bit 5 and any higher bits are kept. For example, 0x33 with pick 1 and no x1000 gives
// 0x20 | 0x01 = 0x21. Picks of 16, 65535 and -1 leave the old index unchanged.
TEST(ViewLists, ComposingAUnitCodeNeverSpillsIntoTheFlags)
{
    struct Case
    {
        int current;
        std::optional<int> picked;
        bool x1000;
        int expected;
    };
    const Case cases[] = {
        {0x00, 3, true, 0x13},
        {0x33, 1, false, 0x21},            // bit 5 kept, bit 4 from the check box
        {0x2C, std::nullopt, false, 0x2C}, // an index outside the list, nothing picked: unchanged
        {0x2C, std::nullopt, true, 0x3C},
        {0x21, 65535, false, 0x21}, // never written as 65535
        {0x21, 16, false, 0x21},    // nor into bit 4
        {0x21, -1, false, 0x21},
        {0xC1, 2, false, 0xC2}, // unknown high bits kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(ComposeUnitCode(c.current, c.picked, c.x1000), c.expected);
    }
}

// DisplayDecimals clamps the stored count to 0..4 and drops a fraction (2.5 shows as 2); NaN and a
// missing value show 0. Of the listed values, only 0, 3 and 4 are valid.
TEST(ViewLists, DecimalCountsFromTheDevice)
{
    const double nan = std::nan("");
    struct Case
    {
        std::optional<double> stored;
        int shown;
        bool valid;
    };
    const Case cases[] = {{0.0, 0, true},  {3.0, 3, true},           {4.0, 4, true},
                          {5.0, 4, false}, {-1.0, 0, false},         {65535.0, 4, false},
                          {nan, 0, false}, {std::nullopt, 0, false}, {2.5, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(-99));
        EXPECT_EQ(DisplayDecimals(c.stored), c.shown);
        EXPECT_EQ(IsValidDecimals(c.stored), c.valid);
    }
    // The pattern has one zero per decimal after the point; 9 is clamped to four.
    EXPECT_EQ(DecimalFormat(0), QStringLiteral("0"));
    EXPECT_EQ(DecimalFormat(3), QStringLiteral("0.000"));
    EXPECT_EQ(DecimalFormat(9), QStringLiteral("0.0000"));
}
