// The K-factor page's logic: the multipoint sort, the order of its rules, the factor types the
// page can show, and the backup's date and time as the device stores them.
#include "pc_KFactor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// A quiet NaN stands for a blank cell in the cases below; the rules treat it as an empty entry,
// not as zero.
const double NaN = std::nan("");

// Fills rows from the front in list order; rows past the list stay value-initialised, so they read
// as frequency 0 and factor 0, the same as the rows the sort clears.
TKFactorRows rowsOf(std::initializer_list<TKFactorPoint> points)
{
    TKFactorRows rows{};
    int i = 0;
    for (const TKFactorPoint& p : points)
        rows[i++] = p;
    return rows;
}
} // namespace

// Each case compares all KFactorRowCount rows, so the cleared tail is checked as well as the
// sorted head. In the first case the count is 3: frequencies 100, 10 and 50 become 10, 50 and 100,
// each keeping its own factor, and row 3 ({7, 7}) becomes zero. In the last case a count of 1
// still sorts the first two rows, 5 and 4, into 4 then 5, and clears row 2.
TEST(KFactorLogic, MultipointRowsAreSortedByFrequencyAndTheRestBecomeZero)
{
    // These factors are exact in binary, so EXPECT_EQ can compare them without a tolerance after
    // the sort moves them.
    const double a = 11.5, b = 22.25, c = 33.125;
    struct TCase
    {
        TKFactorRows In;
        int Points;
        TKFactorRows Out;
    } cases[] = {
        {rowsOf({{100, a}, {10, b}, {50, c}, {7, 7}}), 3, rowsOf({{10, b}, {50, c}, {100, a}})},
        {rowsOf({{2, 1}, {1, 2}}), 2, rowsOf({{1, 2}, {2, 1}})},
        // Frequencies that differ by a millionth of a hertz keep their order by key.
        {rowsOf({{1.000002, 1}, {1.000001, 2}, {0, 3}}), 3,
         rowsOf({{0, 3}, {1.000001, 2}, {1.000002, 1}})},
        // A count of 1 (linear) still sorts two rows; a count past 12 sorts all twelve.
        {rowsOf({{5, 1}, {4, 2}, {3, 3}}), 1, rowsOf({{4, 2}, {5, 1}})},
    };
    for (const TCase& t : cases) {
        const TKFactorRows sorted = SortMultipointEntries(t.In, t.Points);
        for (int i = 0; i < KFactorRowCount; ++i) {
            EXPECT_EQ(sorted[i].Frequency, t.Out[i].Frequency) << "row " << i;
            EXPECT_EQ(sorted[i].Factor, t.Out[i].Factor) << "row " << i;
        }
    }
    // Frequencies run from 12 down to 1 with factor i, so after sorting with a count of 40 row 0
    // holds frequency 1 and row 11 holds frequency 12; no row is cleared.
    TKFactorRows twelve{};
    for (int i = 0; i < KFactorRowCount; ++i)
        twelve[i] = {double(KFactorRowCount - i), double(i)};
    const TKFactorRows all = SortMultipointEntries(twelve, 40);
    EXPECT_EQ(all[0].Frequency, 1);
    EXPECT_EQ(all[11].Frequency, 12);
}

// Cell and Row are only compared when a fault is expected; in the cases with no message they are
// not read. 16777216 and 16777217 count as a duplicate because both round to 2^24 as a
// single-precision float, and 1e39 lies beyond the largest float, about 3.4e38. The 9.2e12 and
// 9.3e12 cases bracket the largest frequency the rules accept.
TEST(KFactorLogic, RulesRunRowByRowAndFocusTheCellAtFault)
{
    using C = TKFactorFault::TCell;
    struct TCase
    {
        const char* Name;
        bool Linear;
        double LinearFactor;
        TKFactorRows Rows;
        int Points;
        std::optional<QString> Message;
        C Cell;
        int Row;
    } cases[] = {
        {"linear zero", true, 0, {}, 2, LinearFactorMsg, C::Linear, 0},
        {"linear blank", true, NaN, {}, 2, LinearFactorMsg, C::Linear, 0},
        {"linear ok, table ignored", true, 1.5, {}, 2, std::nullopt, C::Linear, 0},
        {"ok", false, 0, rowsOf({{10, 1}, {20, 2}, {30, 3}}), 3, std::nullopt, C::Linear, 0},
        {"rows past the count are not checked", false, 0, rowsOf({{10, 1}, {20, 2}, {20, 0}}), 2,
         std::nullopt, C::Linear, 0},
        {"zero factor", false, 0, rowsOf({{10, 1}, {20, 0}}), 2, MultipointFactorMsg, C::Factor, 1},
        {"negative factor", false, 0, rowsOf({{10, -1}, {20, 1}}), 2, MultipointFactorMsg,
         C::Factor, 0},
        {"blank factor", false, 0, rowsOf({{10, NaN}, {20, 1}}), 2, MultipointFactorMsg, C::Factor,
         0},
        // Row 0's frequency equals row 2's: found when row 0 is checked, before row 1's factor.
        {"duplicate before a later bad factor", false, 0, rowsOf({{10, 1}, {20, 0}, {10, 3}}), 3,
         MultipointFrequencyMsg, C::Frequency, 2},
        // Row 0 passes; row 1's factor fails before its duplicate with row 2 is seen.
        {"bad factor before a later duplicate", false, 0, rowsOf({{5, 1}, {20, 0}, {20, 3}}), 3,
         MultipointFactorMsg, C::Factor, 1},
        {"duplicate focuses the other row", false, 0, rowsOf({{10, 1}, {30, 2}, {30, 3}}), 3,
         MultipointFrequencyMsg, C::Frequency, 2},
        {"same single is a duplicate", false, 0, rowsOf({{16777216, 1}, {16777217, 2}}), 2,
         MultipointFrequencyMsg, C::Frequency, 1},
        {"blank frequency", false, 0, rowsOf({{10, 1}, {NaN, 2}}), 2, FrequencyRangeMsg,
         C::Frequency, 1},
        {"negative frequency", false, 0, rowsOf({{-10, 1}, {10, 2}}), 2, FrequencyRangeMsg,
         C::Frequency, 0},
        {"key would overflow", false, 0, rowsOf({{10, 1}, {9.3e12, 2}}), 2, FrequencyRangeMsg,
         C::Frequency, 1},
        {"largest frequency", false, 0, rowsOf({{10, 1}, {9.2e12, 2}}), 2, std::nullopt, C::Linear,
         0},
        {"factor beyond a single", false, 0, rowsOf({{10, 1e39}, {20, 2}}), 2, FactorRangeMsg,
         C::Factor, 0},
    };
    for (const TCase& t : cases) {
        const auto fault = CheckKFactors(t.Linear, t.LinearFactor, t.Rows, t.Points);
        // ASSERT stops the test on a mismatch, so the dereference of t.Message below only runs
        // when a message was expected.
        ASSERT_EQ(fault.has_value(), t.Message.has_value()) << t.Name;
        if (!fault)
            continue;
        EXPECT_EQ(fault->Message, *t.Message) << t.Name;
        EXPECT_EQ(fault->Cell, t.Cell) << t.Name;
        EXPECT_EQ(fault->Row, t.Row) << t.Name;
    }
}

// Only whole counts from 1 to 12 give a point count; zero, 13, a negative value, NaN, 65535 and an
// empty optional all give none.
TEST(KFactorLogic, FactorTypesOutsideOneToTwelveAreRefused)
{
    EXPECT_EQ(KFactorPointCount(1.0), 1);
    EXPECT_EQ(KFactorPointCount(12.0), 12);
    EXPECT_EQ(KFactorPointCount(7.0), 7);
    for (std::optional<double> bad :
         {std::optional<double>(0.0), std::optional<double>(13.0), std::optional<double>(-1.0),
          std::optional<double>(NaN), std::optional<double>(65535.0), std::optional<double>()})
        EXPECT_FALSE(KFactorPointCount(bad).has_value());
}

// The date is month, day and two-digit year as MMDDYY digits: 3 July 2010 gives 7×10000 + 3×100 +
// 10 = 70310. The time is HHMMSS, so 14:05:09 gives 140509. Both pass through float here as the
// device holds them, and both are below 2^24, so they stay exact. The text uses a 12-hour clock
// with AM/PM and drops the seconds.
TEST(KFactorLogic, BackupDateAndTimeAsTheDeviceStoresThem)
{
    const QDateTime moment(QDate(2010, 7, 3), QTime(14, 5, 9));
    const TKFactorBackupStamp s = KFactorBackupStamp(moment);
    EXPECT_EQ(s.Date, 70310);
    EXPECT_EQ(s.Time, 140509);
    EXPECT_EQ(KFactorBackupText(float(s.Date), float(s.Time)),
              QStringLiteral("07/03/2010 02:05 PM"));
    EXPECT_EQ(KFactorBackupTimeText(moment), QStringLiteral("07/03/2010 02:05 PM"));

    struct TCase
    {
        float Date, Time;
        const char* Text;
    } cases[] = {
        {123199, 235959, "12/31/2099 11:59 PM"}, // two-digit years are 20yy
        {10100, 5, "01/01/2000 12:00 AM"},
        {float(NaN), 0, "< none >"},
        {float(NaN), float(NaN), "< none >"},
        {70310, float(NaN), "< none >"},
        {133110, 0, "< none >"},     // month 13
        {70310, 250000, "< none >"}, // hour 25
        {-70310, 0, "< none >"},
        {float(INFINITY), 0, "< none >"},
    };
    // A NaN in either part, an infinity, a negative date, month 13 or hour 25 give "< none >".
    // 10100 is 01/01/00, read as 2000, and a time of 5 is 00:00:05, shown as 12:00 AM.
    for (const TCase& t : cases)
        EXPECT_EQ(KFactorBackupText(t.Date, t.Time), QString::fromUtf8(t.Text)) << t.Date;
}
