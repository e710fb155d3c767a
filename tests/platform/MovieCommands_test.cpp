// The movie command codec: command texts split at the semicolons outside parentheses, and the
// "|"-separated payloads whose last field's separator leaves no extra field.
#include "MovieCommands.h"

#include <gtest/gtest.h>

struct ParseCase
{
    const char* text;
    std::vector<TMovieCommand> expected;
};
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class MovieCommandParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(MovieCommandParse, SplitsAtTopLevelSemicolons)
{
    EXPECT_EQ(ParseMovieCommands(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MovieCommandParse,
    ::testing::Values(
        ParseCase{"SetLCD1(  OSTRA );ScrollLCD3(CLICK TO DETECT RV-500);",
                  {{"SetLCD1", "  OSTRA "}, {"ScrollLCD3", "CLICK TO DETECT RV-500"}}},
        ParseCase{"SetLCD1();SetLCD2();StopLCD3;SetLCD3();",
                  {{"SetLCD1", ""}, {"SetLCD2", ""}, {"StopLCD3", ""}, {"SetLCD3", ""}}},
        ParseCase{"StopWait;FullUpdate(a;b|x (y)|)",
                  {{"StopWait", ""}, {"FullUpdate", "a;b|x (y)|"}}},
        ParseCase{"ReturnToMainScreen", {{"ReturnToMainScreen", ""}}}, ParseCase{";; ;", {}},
        ParseCase{"", {}}, ParseCase{"SetLCD1(unclosed", {{"SetLCD1", "unclosed"}}},
        // The device view's texts.
        ParseCase{"SetBarPos(400);SC", {{"SetBarPos", "400"}, {"SC", ""}}},
        ParseCase{"SetBarPos(152);GoToFA", {{"SetBarPos", "152"}, {"GoToFA", ""}}},
        ParseCase{"DoPageExit(KF);StopWaitBitsSave",
                  {{"DoPageExit", "KF"}, {"StopWaitBitsSave", ""}}},
        ParseCase{"FadeButtons()", {{"FadeButtons", ""}}},
        ParseCase{"ClockUpdate(12/12/26 05:04:09 PM)", {{"ClockUpdate", "12/12/26 05:04:09 PM"}}},
        ParseCase{
            "StopWait;RealTimeUpdate(1,234.5 gal|Low (~20 mV)|[ Output: OFF ]|)",
            {{"StopWait", ""}, {"RealTimeUpdate", "1,234.5 gal|Low (~20 mV)|[ Output: OFF ]|"}}},
        ParseCase{"  StartWait ; StopWait ", {{"StartWait", ""}, {"StopWait", ""}}}));

struct PayloadCase
{
    const char* payload;
    QStringList fields;
};
void PrintTo(const PayloadCase& c, std::ostream* os)
{
    *os << '"' << c.payload << '"';
}

class MoviePayloadSplit : public ::testing::TestWithParam<PayloadCase>
{
};

TEST_P(MoviePayloadSplit, TheTrailingSeparatorEndsTheLastField)
{
    const QString payload = QString::fromUtf8(GetParam().payload);
    EXPECT_EQ(SplitMoviePayload(payload), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, MoviePayloadSplit,
    ::testing::Values(PayloadCase{"a|b|c|", {"a", "b", "c"}}, PayloadCase{"a|", {"a"}},
                      PayloadCase{"|", {""}}, PayloadCase{"", {}},
                      PayloadCase{"a||b|", {"a", "", "b"}}, PayloadCase{"a|b||", {"a", "b", ""}},
                      PayloadCase{"a|b", {"a", "b"}}, PayloadCase{" x | y |", {" x ", " y "}},
                      PayloadCase{"corrected to\r14.73 psi A|", {"corrected to\r14.73 psi A"}}));

TEST(MoviePayload, JoinAndSplitAreInverse)
{
    const QList<QStringList> lists{{}, {""}, {"", ""}, {"a"}, {"a", "", "b", ""}};
    for (const QStringList& fields : lists) {
        const QString payload = JoinMoviePayload(fields);
        EXPECT_EQ(payload.count(u'|'), fields.size());
        EXPECT_EQ(SplitMoviePayload(payload), fields) << payload.toStdString();
    }
    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty << QString::number(i);
    const auto commands =
        ParseMovieCommands("StopWait;FullUpdate(" + JoinMoviePayload(forty) + ")");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(SplitMoviePayload(commands[1].Argument), forty);
}

TEST(MovieCommandText, BracketsOnlyWhenNeededOrAsked)
{
    EXPECT_EQ(MovieCommandText("StopWait"), "StopWait");
    EXPECT_EQ(MovieCommandText("SetBarPos", "400"), "SetBarPos(400)");
    EXPECT_EQ(MovieCommandText("FadeButtons", "", true), "FadeButtons()");
}
