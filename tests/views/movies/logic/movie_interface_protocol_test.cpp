// The main-screen movie's payloads and display texts: summary texts with missing and surplus
// fields, font sizes, the display's digits and annunciators, and the page table.
#include "movie_interface_layout.h"
#include "movie_interface_protocol.h"

#include <gtest/gtest.h>

using namespace MovieInterface;

namespace {
// This builds kSummaryTexts texts. Those before stFirstFontSize read "t<i>", and the rest are font
// sizes 6 + i % 8 (index 31 gives 13). The range 6 to 13 lies inside the 5 to 14 clamp, so every
// size reads back as sent.
QStringList fullTexts()
{
    QStringList t;
    for (int i = 0; i < kSummaryTexts; ++i)
        t << (i >= stFirstFontSize ? QString::number(6 + i % 8) : QStringLiteral("t%1").arg(i));
    return t;
}
} // namespace

// A summary that has received nothing shows "***" for each text and 14 for each font size.
TEST(MovieSummary, StartsAsTheViewResetsIt)
{
    const TMovieSummary s;
    EXPECT_FALSE(s.Received());
    for (int i = 0; i < stFirstFontSize; ++i)
        EXPECT_EQ(s.Text(i), "***") << i;
    for (int i = stFirstFontSize; i < kSummaryTexts; ++i)
        EXPECT_EQ(s.Text(i), "14") << i;
}

struct PayloadCase
{
    const char* name;
    bool full;
    int fields;   // how many texts the payload carries
    bool problem; // traced as a bad payload
};

class MovieSummaryPayload : public ::testing::TestWithParam<PayloadCase>
{
};

// Each case trims or pads a payload to c.fields texts. Texts the payload lacks show defaults,
// texts past the summary's end are dropped, and a wrong count is reported as a problem.
TEST_P(MovieSummaryPayload, MissingTextsShowStarsAndSurplusIsDropped)
{
    const PayloadCase& c = GetParam();
    // A full payload starts at text 0, and a real-time payload starts at kFirstRealTimeText.
    const int first = c.full ? 0 : kFirstRealTimeText;
    QStringList fields = fullTexts().mid(first);
    // Texts past c.fields are removed, and any shortfall is padded with "surplus" entries, which
    // must never appear in the summary.
    while (fields.size() > c.fields)
        fields.removeLast();
    while (fields.size() < c.fields)
        fields << "surplus";
    TMovieSummary s;
    // The device time is set first, so the test can check it survives an update that does not
    // carry it.
    s.SetDeviceTime("12/12/26 05:04:09 PM");
    const QString problem = c.full ? s.ApplyFullUpdate(JoinMoviePayload(fields))
                                   : s.ApplyRealTimeUpdate(JoinMoviePayload(fields));
    // A problem text is returned exactly when the payload's count is wrong, and an empty string
    // otherwise.
    EXPECT_EQ(!problem.isEmpty(), c.problem) << problem.toStdString();
    // Received turns true even after a bad payload.
    EXPECT_TRUE(s.Received());
    for (int i = 0; i < kSummaryTexts; ++i) {
        // f is the text's position inside the payload, negative for texts before its start.
        const int f = i - first;
        QString expected;
        // A text before the payload's start keeps what it had. A text the payload carries within
        // the summary's length takes its value. Any other text falls back to "14" for a size or
        // "***" otherwise.
        if (i < first)
            expected = i == stDeviceTime ? "12/12/26 05:04:09 PM" : "***";
        else if (f < c.fields && f < fullTexts().size() - first)
            expected = fullTexts()[i];
        else
            expected = i >= stFirstFontSize ? "14" : "***";
        EXPECT_EQ(s.Text(i), expected) << c.name << " text " << i;
    }
}

// A full payload is right at 40 texts and a real-time one at 33, so 40 - 33 = 7 texts precede the
// real-time part.
INSTANTIATE_TEST_SUITE_P(Payloads, MovieSummaryPayload,
                         ::testing::Values(PayloadCase{"full", true, 40, false},
                                           PayloadCase{"short", true, 12, true},
                                           PayloadCase{"empty", true, 0, true},
                                           PayloadCase{"long", true, 45, true},
                                           PayloadCase{"realtime", false, 33, false},
                                           PayloadCase{"realtime short", false, 20, true},
                                           PayloadCase{"realtime long", false, 40, true}),
                         [](const auto& info) {
                             // Test names may not contain spaces, so "realtime short" becomes
                             // "realtime_short".
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), ' ', '_');
                             return n;
                         });

TEST(MovieSummary, EmptyTextsAndLines)
{
    TMovieSummary s;
    QStringList t = fullTexts();
    t[stContractHour] = "";
    t[stAnalogOutput] = "";
    // Both "\r" and "\r\n" split a label into lines.
    t[stGasCorrection] = "corrected to\r14.73 psi A, 60.0 \u00b0F";
    t[stPulseOutput] = "1.00 gal/pulse\r\n50 ms pulse duration";
    s.ApplyFullUpdate(JoinMoviePayload(t));
    EXPECT_EQ(s.Label(stContractHour), "***") << "an empty text shows as missing";
    EXPECT_EQ(s.Label(stAnalogOutput), "") << "an output without a source shows nothing";
    EXPECT_EQ(s.LabelLines(stGasCorrection),
              (QStringList{"corrected to", "14.73 psi A, 60.0 \u00b0F"}));
    EXPECT_EQ(s.LabelLines(stPulseOutput), (QStringList{"1.00 gal/pulse", "50 ms pulse duration"}));
}

struct SizeCase
{
    const char* text;
    int size;
};
class MovieFontSize : public ::testing::TestWithParam<SizeCase>
{
};
// Sizes are clamped to 5 to 14, and surrounding spaces are accepted. Empty, star and non-numeric
// text, "nan" and "inf" give 14. "7.6" is truncated to 7.
TEST_P(MovieFontSize, ClampedToFiveToFourteen)
{
    EXPECT_EQ(ParseFontSize(GetParam().text), GetParam().size) << GetParam().text;
}
INSTANTIATE_TEST_SUITE_P(Sizes, MovieFontSize,
                         ::testing::Values(SizeCase{"14", 14}, SizeCase{"5", 5}, SizeCase{"9", 9},
                                           SizeCase{" 11 ", 11}, SizeCase{"0", 5},
                                           SizeCase{"-3", 5}, SizeCase{"4", 5}, SizeCase{"99", 14},
                                           SizeCase{"", 14}, SizeCase{"***", 14},
                                           SizeCase{"big", 14}, SizeCase{"nan", 14},
                                           SizeCase{"inf", 14}, SizeCase{"7.6", 7}));

TEST(MovieSummary, FontSizesBelongToTheirTexts)
{
    TMovieSummary s;
    QStringList t = fullTexts();
    // This is the text that each size field serves, in the payload's order.
    const int texts[] = {4, 5, 6, 29, 30, 7, 8, 9, 10};
    for (int i = 0; i < 9; ++i)
        t[stFirstFontSize + i] = QString::number(5 + i);
    s.ApplyFullUpdate(JoinMoviePayload(t));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(s.FontSize(texts[i]), 5 + i) << "text " << texts[i];
    EXPECT_EQ(s.FontSize(stContractHour), 14) << "texts without a size";
}

struct LcdCase
{
    const char* digits;
    const char* decimals;
    int cells;
    const char* shown;
};
class MovieLcdNumber : public ::testing::TestWithParam<LcdCase>
{
};
TEST_P(MovieLcdNumber, PointWhereTheDeviceHasIt)
{
    const LcdCase& c = GetParam();
    EXPECT_EQ(LcdNumberText(c.digits, c.decimals, c.cells), c.shown)
        << c.digits << " with " << c.decimals;
}
// Decimals put the point that many digits from the right. A count that is unparsable, negative or
// not below cells adds no point. Text that is not digits passes through unchanged. A longer number
// keeps its rightmost cells digits, so "1234567890" with 2 decimals becomes "345678.90".
INSTANTIATE_TEST_SUITE_P(
    Digits, MovieLcdNumber,
    ::testing::Values(
        LcdCase{"00012345", "1", 8, "0001234.5"}, LcdCase{"00012345", "0", 8, "00012345"},
        LcdCase{"00012345", "3", 8, "00012.345"}, LcdCase{"012345", "2", 6, "0123.45"},
        LcdCase{"OV RUN", "2", 6, "OV RUN"}, LcdCase{"NAN", "2", 6, "NAN"}, LcdCase{"", "2", 8, ""},
        LcdCase{"***", "1", 8, "***"}, LcdCase{"00012345", "x", 8, "00012345"},
        LcdCase{"00012345", "8", 8, "00012345"}, LcdCase{"00012345", "-1", 8, "00012345"},
        LcdCase{"1234567890", "0", 8, "34567890"}, LcdCase{"1234567890", "2", 8, "345678.90"},
        LcdCase{"1234567890", "8", 8, "34567890"}));

TEST(MovieLcd, AnnunciatorsFromTheUnitTexts)
{
    TMovieSummary s;
    QStringList t = fullTexts();
    t[stTotalDigits] = "00012345";
    t[stRateDigits] = "012345";
    t[stVolumeUnit] = "BBL";
    t[stRateUnit] = "M3";
    t[stTimeBase] = "HR";
    t[stGasOn] = "ON";
    t[stVolumeX1000] = "ON";
    t[stRateX1000] = "OFF";
    t[stVolumeDecimals] = "1";
    t[stRateDecimals] = "2";
    s.ApplyFullUpdate(JoinMoviePayload(t));
    // The first content is the two numbers pointed by 1 and 2 decimals, the three unit texts, then
    // gas correction on, volume x1000 on and rate x1000 off.
    EXPECT_EQ(LcdContent(s),
              (TLcdContent{"0001234.5", "0123.45", "BBL", "M3", "HR", true, true, false}));
    // "OFF", an unknown unit word and an empty text each leave their annunciator blank.
    t[stVolumeUnit] = "OFF";
    t[stRateUnit] = "gallons";
    t[stTimeBase] = "";
    t[stGasOn] = "OFF";
    s.ApplyFullUpdate(JoinMoviePayload(t));
    const TLcdContent c = LcdContent(s);
    EXPECT_EQ(c.VolumeUnit, "");
    EXPECT_EQ(c.RateUnit, "");
    EXPECT_EQ(c.TimeBase, "");
    EXPECT_FALSE(c.GasCorrection);
}

TEST(MoviePages, CodesAndBarPositions)
{
    const std::pair<const char*, int> table[] = {{"SC", 400}, {"MC", 364}, {"WI", 329},
                                                 {"TC", 294}, {"KF", 258}, {"AO", 223},
                                                 {"PO", 187}, {"FA", 152}, {"UE", 116}};
    for (const auto& [code, pos] : table) {
        // Looking a page up by code and by bar position must give the same index, and its stored
        // BarPos must match the table.
        const auto byCode = PageIndexOfCode(code);
        ASSERT_TRUE(byCode) << code;
        EXPECT_EQ(PageIndexOfBarPos(pos), byCode) << code;
        EXPECT_EQ(MoviePages()[size_t(*byCode)].BarPos, pos);
    }
    // HA is a button code but not a page, and position 0 matches no page.
    EXPECT_FALSE(PageIndexOfCode("HA"));
    EXPECT_FALSE(PageIndexOfBarPos(0));
}

TEST(MovieLayout, DialogButtonsLieOutsideThePanelAreaAndBarButtonsBesideIt)
{
    // Every button must lie inside the design area. Dialog and bar buttons must keep out of the
    // panel area, and no two buttons may overlap.
    for (const TMovieButton& b : MovieButtons()) {
        EXPECT_TRUE(QRectF(QPointF(0, 0), kDesignSize).contains(b.Rect)) << b.Code.toStdString();
        if (b.Group == TButtonGroup::Dialog || b.Group == TButtonGroup::Bar) {
            EXPECT_FALSE(b.Rect.intersects(kPanelArea)) << b.Code.toStdString();
        }
        for (const TMovieButton& other : MovieButtons())
            if (&other != &b) {
                EXPECT_FALSE(b.Rect.intersects(other.Rect)) << b.Code.toStdString();
            }
    }
    EXPECT_EQ(kPanelArea, QRectF(QPointF(112, 54), QPointF(765, 472)));
}

TEST(MovieProtocol, TheViewsCommandTexts)
{
    // A page's command is SetBarPos with its position, then its code. A code that is no page gives
    // an empty text.
    EXPECT_EQ(PageCommandText("SC"), "SetBarPos(400);SC");
    EXPECT_EQ(PageCommandText("UE"), "SetBarPos(116);UE");
    EXPECT_EQ(PageCommandText("HA"), "");
    QStringList texts;
    for (int i = 0; i < kSummaryTexts; ++i)
        texts << QString::number(i);
    const QString full = FullUpdateCommandText(texts);
    EXPECT_TRUE(full.startsWith("StopWait;FullUpdate(0|1|2|"));
    // With 40 texts numbered 0 to 39, the payload ends in "|" before the closing parenthesis.
    EXPECT_TRUE(full.endsWith("|38|39|)"));
    // The real-time text starts at text 7, after the first seven texts.
    EXPECT_EQ(RealTimeUpdateCommandText(texts).left(34), "StopWait;RealTimeUpdate(7|8|9|10|1");
    // What the view builds, the movie takes back whole.
    TMovieSummary s;
    const auto commands = ParseMovieCommands(full);
    ASSERT_EQ(commands.size(), 2u);
    // Parsing the view's own command text gives StopWait and the update, and both payloads apply
    // with no problem.
    EXPECT_EQ(s.ApplyFullUpdate(commands[1].Argument), "");
    EXPECT_EQ(s.Text(39), "39");
    EXPECT_EQ(
        s.ApplyRealTimeUpdate(ParseMovieCommands(RealTimeUpdateCommandText(texts))[1].Argument),
        "");
}
