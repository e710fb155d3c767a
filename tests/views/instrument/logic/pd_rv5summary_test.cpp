#include "pd_rv5requests.h"
#include "pd_rv5summary.h"

#include <gtest/gtest.h>

#include <QMap>

#include <cmath>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// A configured device: gallons and gal/min with 1 and 2 decimals, analog and pulse outputs on.
class TSummaryTest : public ::testing::Test
{
  protected:
    QMap<QPair<int, int>, double> values{
        {{200, 1030}, 1},      {{200, 1031}, 1},      {{200, 1032}, 1},   {{200, 1033}, 1},
        {{200, 1034}, 2},      {{200, 1035}, 4},      {{200, 1036}, 2},   {{102, 1019}, 13},
        {{203, 1037}, 1},      {{203, 1038}, 1},      {{203, 1039}, 3},   {{204, 1052}, 42.5},
        {{1004, 1253}, 14.73}, {{1004, 1258}, 0},     {{1004, 1254}, 60}, {{1004, 1259}, 1},
        {{301, 1073}, 1},      {{301, 1074}, 1},      {{301, 1075}, 0},   {{301, 1076}, 250},
        {{502, 1138}, 12.5},   {{300, 1065}, 1},      {{300, 1066}, 5},   {{300, 1067}, 0},
        {{300, 1068}, 1},      {{503, 1116}, 1234.5}, {{503, 1117}, 60},  {{503, 1118}, 10.25},
        {{503, 1124}, 99},     {{700, 1343}, 5},      {{700, 1344}, 380}, {{700, 1341}, 10},
        {{700, 1342}, 10},     {{700, 1345}, 3},      {{700, 1346}, 1},   {{504, 1131}, 20},
        {{504, 1132}, 7.2},    {{504, 1133}, 3.6},
    };
    int stages = -1;
    MovieInterface::TSummaryTexts build()
    {
        TSummarySource s;
        s.Value = [this](int map, int var) -> std::optional<double> {
            const auto it = values.find({map, var});
            return it == values.end() ? std::nullopt : std::optional<double>(*it);
        };
        s.DeviceTime = QDateTime(QDate(2026, 3, 4), QTime(15, 6, 7));
        // Seven pixels a character at 14 points, proportionally smaller below.
        s.TextWidth = [](const QString& line, int size) { return int(line.size()) * size / 2; };
        return GenerateSummaryData(s, &stages);
    }
};

TEST_F(TSummaryTest, ConfiguredDeviceGivesEveryText)
{
    const MovieInterface::TSummaryTexts d = build();
    EXPECT_EQ(d[0], "1:00 PM");
    EXPECT_EQ(d[1], "42.500 pulses/gal");
    EXPECT_EQ(d[2], "4 seconds");
    EXPECT_EQ(d[3], "Med sensitivity");
    EXPECT_EQ(d[4], "OFF");
    EXPECT_EQ(d[5], "4mA = 0.0 gal/min\r20mA = 250.0 gal/min");
    EXPECT_EQ(d[6], "1 gal/pulse\r50 ms pulse duration");
    EXPECT_EQ(d[7], "1,234.5 gal");
    EXPECT_EQ(d[8], "60.00 gal/min");
    EXPECT_EQ(d[9], "10.2 gal");
    EXPECT_EQ(d[10], "99.0 gal");
    EXPECT_EQ(d[11], "9 unread, 384 max");
    EXPECT_EQ(d[12], "0 unread, 768 max");
    EXPECT_EQ(d[13], "2 unread, 345 max");
    EXPECT_EQ(d[14], "7.20 V");
    EXPECT_EQ(d[15], "3.60 V");
    EXPECT_EQ(d[16], "20.0 °C, 68.0 °F");
    EXPECT_EQ(d[17], "03/04/26 03:06:07 PM");
    EXPECT_EQ(d[18], "00012345");
    EXPECT_EQ(d[19], "");
    EXPECT_EQ(d[20], "006000");
    EXPECT_EQ(QStringList({d[21], d[22], d[23], d[24], d[25], d[26], d[27], d[28]}),
              QStringList({"GAL", "GAL", "MIN", "OFF", "OFF", "OFF", "1", "2"}));
    EXPECT_EQ(d[29], "[ Output: 12.500 mA ]");
    EXPECT_EQ(d[30], "[ Output: 1.000 Hz ]");
    // "4mA = 0.0 gal/min" has 17 characters: 17 x 14 / 2 = 119 fits 250; "20mA = 250.0 gal/min"
    // too.
    EXPECT_EQ(d[32], "14");
    EXPECT_EQ(stages, 16);
}

TEST_F(TSummaryTest, GasCorrectionAndUnitFlags)
{
    values[{200, 1030}] = 1 + 16 + 32; // gal, x1000, standard volume
    values[{200, 1032}] = 4 + 16;      // cf x1000
    values[{200, 1033}] = 2;
    const MovieInterface::TSummaryTexts d = build();
    EXPECT_EQ(d[4], "corrected to\r14.73 psi A, 60.0 °F");
    EXPECT_EQ(d[7], "1,234.5 x1000 std gal");
    EXPECT_EQ(d[8], "60.00 x1000 cf/hr");
    EXPECT_EQ(QStringList({d[21], d[22], d[23], d[24], d[25], d[26]}),
              QStringList({"GAL", "CF", "HR", "ON", "ON", "ON"}));
}

TEST_F(TSummaryTest, OutputsOffAndMultipoint)
{
    values[{301, 1073}] = 0;
    values[{300, 1065}] = 0;
    values[{203, 1037}] = 5;
    values[{200, 1036}] = 0;
    values[{200, 1035}] = 1;
    const MovieInterface::TSummaryTexts d = build();
    EXPECT_EQ(d[1], "Multipoint");
    EXPECT_EQ(d[2], "1 second");
    EXPECT_EQ(d[3], "Pulse input");
    EXPECT_EQ(d[5], "");
    EXPECT_EQ(d[6], "");
    EXPECT_EQ(d[29], "OFF");
    EXPECT_EQ(d[30], "OFF");
}

TEST_F(TSummaryTest, AnalogCurrentIsLimitedToItsRange)
{
    values[{502, 1138}] = 25;
    EXPECT_EQ(build()[29], "[ Output: 20.000 mA ]");
    values[{502, 1138}] = 0;
    EXPECT_EQ(build()[29], "[ Output: 4.000 mA ]");
}

// An erased device: every value NaN. The number fields show NaN, the rest "***", and none of
// it raises.
TEST_F(TSummaryTest, ErasedDeviceShowsNaNAndStars)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        *it = NaN;
    const MovieInterface::TSummaryTexts d = build();
    EXPECT_EQ(d[7], "read error - please retry"); // its unit cannot be made
    EXPECT_EQ(d[18], "");
    EXPECT_EQ(d[14], "NaN V");
    EXPECT_EQ(d[16], "NaN °C, NaN °F");
    EXPECT_EQ(d[0], "***");
    EXPECT_EQ(d[11], "***");
    EXPECT_EQ(d[21], "***");
    EXPECT_EQ(d[17], "03/04/26 03:06:07 PM");
    EXPECT_EQ(d[31], "14");
    EXPECT_LT(stages, 16);
}

// Only the live values NaN: the totals show "NaN" and the digits "NAN".
TEST_F(TSummaryTest, NaNTotalsAndRate)
{
    values[{503, 1116}] = NaN;
    values[{503, 1117}] = NaN;
    values[{503, 1118}] = NaN;
    const MovieInterface::TSummaryTexts d = build();
    EXPECT_EQ(d[7], "NaN");
    EXPECT_EQ(d[18], "NAN");
    EXPECT_EQ(d[8], "NaN");
    EXPECT_EQ(d[20], "NAN");
    EXPECT_EQ(d[9], "NaN");
    EXPECT_EQ(d[30], "[ Output: NaN ]");
    EXPECT_EQ(d[10], "99.0 gal"); // the others still show
}

// The summary spells its units as the pages and logs do (with "std "): the volume unit after the
// daily total, the rate unit after the analog output's ends. Only a unit or time base outside its
// list shows "***" rather than its number.
TEST_F(TSummaryTest, UnitCodesAreSpelledOutAndCodesOutsideTheirListsShowStars)
{
    const struct
    {
        int code;     // of the volume units, or of the rate units
        int timeBase; // -1: the volume text
        const char* unit;
    } cases[] = {
        {0, -1, "units"},
        {1, -1, "gal"},
        {2, -1, "bbl"},
        {3, -1, "m\u00B3"},
        {4, -1, "cf"},
        {5, -1, "L"},
        {16 + 3, -1, "x1000 m\u00B3"},
        {32 + 1, -1, "std gal"},
        {16 + 32 + 3, -1, "x1000 std m\u00B3"},
        {6, -1, nullptr},
        {15, -1, nullptr},
        {16 + 32 + 6, -1, nullptr},
        {1, 0, "gal/sec"},
        {2, 1, "bbl/min"},
        {4, 2, "cf/hr"},
        {32 + 5, 3, "std L/day"},
        {16 + 32 + 3, 3, "x1000 std m\u00B3/day"},
        {3, 4, nullptr},
        {6, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.timeBase);
        values[{200, 1030}] = 1;
        values[{200, 1032}] = 1;
        values[{200, 1033}] = 1;
        const QString unit = c.unit ? QString::fromUtf8(c.unit) : QString();
        if (c.timeBase < 0) {
            values[{200, 1030}] = c.code;
            EXPECT_EQ(build()[9], c.unit ? "10.2 " + unit : QString("***"));
        } else {
            values[{200, 1032}] = c.code;
            values[{200, 1033}] = c.timeBase;
            EXPECT_EQ(build()[5],
                      c.unit ? "4mA = 0.0 " + unit + "\r20mA = 250.0 " + unit : QString("***"));
        }
    }
    // Over every code and time base: six units, four time bases.
    for (int code = 0; code < 64; ++code) {
        SCOPED_TRACE(code);
        values[{200, 1030}] = code;
        EXPECT_EQ(build()[9] == "***", code % 16 >= 6);
        values[{200, 1030}] = 1;
        for (int timeBase = 0; timeBase <= 4; ++timeBase) {
            SCOPED_TRACE(timeBase);
            values[{200, 1032}] = code;
            values[{200, 1033}] = timeBase;
            EXPECT_EQ(build()[5] == "***", code % 16 >= 6 || timeBase >= 4);
        }
    }
}

// One bad value spoils only its own field.
TEST_F(TSummaryTest, EachTextCatchesItsOwnFailure)
{
    struct TCase
    {
        int map, var;
        double value;
        int field;
        QString shown;
    };
    const TCase cases[] = {
        {102, 1019, 24, 0, "***"},                         // contract hour beyond the list
        {200, 1036, 9, 3, "***"},                          // sensitivity beyond the list
        {300, 1066, 0, 30, "***"},                         // pulse duration 0
        {300, 1068, 0, 30, "***"},                         // scale factor 0 with a rate
        {700, 1343, 65535, 11, "***"},                     // erased head pointer
        {700, 1344, -1, 11, "***"},                        // tail before the ring
        {700, 1342, 768, 12, "***"},                       // tail one past the ring
        {503, 1116, 1e19, 7, "read error - please retry"}, // total beyond 64 bits
        {503, 1117, 1e30, 8, "read error - please retry"}, // rate beyond 64 bits
        {1004, 1258, 7, 4, "***"},                         // pressure unit beyond the list
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1;%2 = %3").arg(c.map).arg(c.var).arg(c.value).toStdString());
        const auto saved = values;
        values[{200, 1030}] = 33; // gas correction on, so no. 4 is made
        values[{c.map, c.var}] = c.value;
        const MovieInterface::TSummaryTexts d = build();
        EXPECT_EQ(d[size_t(c.field)], c.shown);
        for (int other : {1, 2, 9, 10, 14, 17})
            if (other != c.field) {
                EXPECT_NE(d[size_t(other)], "***") << other;
            }
        values = saved;
    }
}

TEST(SummaryRules, UnreadCounts)
{
    EXPECT_EQ(UnreadCount(5, 380, 384), 9);
    EXPECT_EQ(UnreadCount(7, 7, 384), 0);
    EXPECT_EQ(UnreadCount(300, 100, 768), 200);
    EXPECT_EQ(UnreadCount(0, 383, 384), 1);
    EXPECT_EQ(UnreadCount(384, 0, 384), std::nullopt);
    EXPECT_EQ(UnreadCount(0, 65535, 345), std::nullopt);
}

TEST(SummaryRules, DisplayDigits)
{
    EXPECT_EQ(RateDisplayDigits(123.456, 2), "012345");
    EXPECT_EQ(RateDisplayDigits(10000, 2), "OV RUN");
    EXPECT_EQ(RateDisplayDigits(9999.999, 2), "999999");
    EXPECT_EQ(RateDisplayDigits(NaN, 2), "NAN");
    EXPECT_EQ(RateDisplayDigits(1e30, 0), std::nullopt);
    EXPECT_EQ(TotalDisplayDigits("1,234.5"), "00012345");
    EXPECT_EQ(TotalDisplayDigits("123,456,789.12"), "45678912"); // modulo 10^8
    EXPECT_EQ(TotalDisplayDigits("10000000000000000000"), std::nullopt);
}

TEST(SummaryRules, PulseOutputFrequency)
{
    struct TCase
    {
        TPulseFrequencyInput in;
        std::optional<QString> text;
    };
    const TCase cases[] = {
        {{1, 1, 1, 1, 5, 60}, "1.000 Hz"},            // 60 gal/min at 1 gal/pulse
        {{1, 1, 1, 1, 5, 1200}, "10.000 Hz/caching"}, // 20 Hz above 10 Hz
        {{1, 1, 1, 0, 1, 10}, "10.000 Hz"},           // per second, fmax 50 Hz
        {{1, 1, 1, 2, 5, 3600}, "1.000 Hz"},          // per hour
        {{1, 1, 1, 3, 5, 86400}, "1.000 Hz"},         // per day
        {{1, 1 + 16, 1, 1, 5, 60000}, "1.000 Hz"},    // 1000 gal a pulse
        {{0, 1, 1, 1, 5, 0}, "0.000 Hz"},             // nothing flows, no scale: 0
        {{0, 1, 1, 1, 5, 60}, std::nullopt},          // a rate with no scale factor
        {{1, 1, 1, 1, 0, 60}, std::nullopt},          // no pulse duration
        {{1, 1, 1, 1, 5, NaN}, "NaN"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PulseOutputFrequency(c.in), c.text) << c.in.Rate << " " << c.in.Duration;
    // 1 bbl a pulse and a rate of 42 gal/min: one pulse a minute.
    const auto bbl = PulseOutputFrequency({1, 2, 1, 1, 5, 42 * 60});
    ASSERT_TRUE(bbl);
    EXPECT_EQ(*bbl, "1.000 Hz");
}

TEST(SummaryRules, FontFitting)
{
    auto width = [](const QString& line, int size) { return int(line.size()) * size; };
    EXPECT_EQ(FitFontSize("short", 250, width), 14);
    EXPECT_EQ(FitFontSize(QString(25, u'x'), 250, width), 10);
    EXPECT_EQ(FitFontSize("ab\r" + QString(25, u'x'), 250, width), 10); // the widest line
    EXPECT_EQ(FitFontSize(QString(100, u'x'), 250, width), 5);          // never below 5
}

TEST(SummaryRules, InitialAndCommands)
{
    MovieInterface::TSummaryTexts d = MovieInterface::InitialSummaryTexts();
    EXPECT_EQ(d[0], "***");
    EXPECT_EQ(d[30], "***");
    EXPECT_EQ(d[31], "14");
    EXPECT_EQ(d[39], "14");
    for (int i = 0; i < MovieInterface::kSummaryTexts; ++i)
        d[size_t(i)] = QString::number(i);
    QString all, live;
    for (int i = 0; i < MovieInterface::kSummaryTexts; ++i)
        all += QString::number(i) + "|";
    for (int i = 7; i < MovieInterface::kSummaryTexts; ++i)
        live += QString::number(i) + "|";
    EXPECT_EQ(MovieInterface::FullUpdateCommandText(d), "StopWait;FullUpdate(" + all + ")");
    EXPECT_EQ(MovieInterface::RealTimeUpdateCommandText(d),
              "StopWait;RealTimeUpdate(" + live + ")");
    EXPECT_EQ(ClockUpdateCommand(QDateTime(QDate(2026, 12, 31), QTime(0, 5, 9))),
              "ClockUpdate(12/31/26 12:05:09 AM)");
}

TEST(ViewCaption, WellNameAndInstrumentCaption)
{
    EXPECT_EQ(WellNameCaption("RV-500 Interface", "Sim Well 7"), "RV-500 Interface - Sim Well 7");
    EXPECT_EQ(WellNameCaption("T", ""), "T - <No Well Name>");
    EXPECT_EQ(WellNameCaption("T", "  \x01\t\r "), "T - <No Well Name>");
    EXPECT_EQ(WellNameCaption("T", "Well\x07 9\n"), "T - Well 9");
    EXPECT_EQ(ReadTextVariable(QString(20, QChar(0xFF)), 20), "");
    EXPECT_EQ(ReadTextVariable("North" + QString(QChar(0xFF)) + "junk", 20), "North");
    EXPECT_EQ(ReadTextVariable("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 20), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(InstrumentCaption("RV-500", true, 17), "RV-500 at address 17");
    EXPECT_EQ(InstrumentCaption("RV-500", false, 17), "RV-500 - < no connection >");
}

} // namespace

#include "pd_slidepanel.h"

namespace {

TEST(SlidePanel, PlaceFollowsTheMovieTransform)
{
    EXPECT_EQ(SlideInPosition({792, 516}), QPoint(112, 54));
    // Twice the width: the movie is twice as high and centred vertically.
    EXPECT_EQ(SlideInPosition({1584, 1132}), QPoint(224, 50 + 108));
    // A page wider than the movie's aspect: the movie is taller than the page.
    EXPECT_EQ(SlideInPosition({800, 480}), QPoint(113, -20 + 55)); // halves to even
}

TEST(SlidePanel, AnimationSteps)
{
    const auto ow = OpeningWidthSteps();
    ASSERT_EQ(ow.size(), 23u);
    EXPECT_EQ(ow.front(), QSize(40, 33));
    EXPECT_EQ(ow[21], QSize(670, 33)); // the last step overshoots, then the full width
    EXPECT_EQ(ow.back(), QSize(653, 33));
    const auto oh = OpeningHeightSteps();
    EXPECT_EQ(oh.front(), QSize(653, 53));
    EXPECT_EQ(oh.back(), QSize(653, 418));
    // 33 + 20 x 15 = 333 leaves 85: steps of 15 to 423, then 418.
    EXPECT_EQ(oh[14], QSize(653, 333));
    EXPECT_EQ(oh[15], QSize(653, 348));
    EXPECT_EQ(oh[oh.size() - 2], QSize(653, 423));
    const auto ch = ClosingHeightSteps();
    EXPECT_EQ(ch.front(), QSize(653, 378));
    EXPECT_EQ(ch.back(), QSize(653, 33));
    for (const QSize& s : ch)
        EXPECT_GE(s.height(), 33);
    const auto cw = ClosingWidthSteps();
    EXPECT_EQ(cw.front(), QSize(613, 33));
    EXPECT_EQ(cw.back(), QSize(10, 33));
    EXPECT_EQ(cw.size(), 17u);
}

} // namespace
