/*
 * Tests the text, token, stream, float-formatting and delay helpers with tables of inputs and
 * expected results, covering empty, malformed and boundary inputs. Each table records a behaviour
 * callers rely on, such as a failed hex parse giving 0 rather than an error.
 */
#include "pd_utils.h"

#include "SingleValues.h"

#include <QElapsedTimer>
#include <QTimer>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(Utils, HexText)
{
    // Accepts a trailing h or a leading $, keeps only the low 32 bits (123456789 gives 0x23456789,
    // ffffffff gives -1) and gives 0 for empty or invalid text.
    const std::pair<const char*, int> toInt[] = {{"1fh", 31},      {"$1F", 31},
                                                 {"1G", 0},        {"", 0},
                                                 {"H", 0},         {"$", 0},
                                                 {"ffffffff", -1}, {"123456789", 0x23456789},
                                                 {"$h", 0},        {"7FFFFFFF", 0x7FFFFFFF}};
    for (auto [text, value] : toInt)
        EXPECT_EQ(HexTextToInt(text), value) << text;
    // Surrounding spaces are ignored and a lone $ counts as hex, but the trailing-h form does not,
    // unlike in HexTextToInt.
    const std::pair<const char*, bool> isHex[] = {{"  $1F  ", true}, {"$", true}, {"1G", false},
                                                  {"H", false},      {"", false}, {"1fh", false},
                                                  {"ab", true}};
    for (auto [text, value] : isHex)
        EXPECT_EQ(IsHexText(text), value) << text;
}

TEST(Utils, TextHelpers)
{
    // Positions count from 1: TailFrom at 3 starts at c, FirstDelimiterPos finds the semicolon of
    // ab;c,d at 3 and gives 0 when there is none. TrimSpaces strips only spaces and leaves the
    // tabs.
    EXPECT_EQ(TailFrom("abcdef", 3), "cdef");
    EXPECT_EQ(TextBeforeChar("key=value", '='), "key");
    EXPECT_EQ(TextBeforeChar("novalue", '='), "");
    EXPECT_EQ(TextAfterChar("key=value=2", '='), "value=2");
    EXPECT_EQ(TextAfterChar("novalue", '='), "novalue");
    EXPECT_EQ(TrimSpaces("  \ta b\t  "), "\ta b\t");
    EXPECT_EQ(FirstDelimiterPos("ab;c,d", ",;"), 3);
    EXPECT_EQ(FirstDelimiterPos("abc", ","), 0);
    EXPECT_EQ(SafeFileName("Well 3/4: A"), "Well 3_4_ A");
    EXPECT_EQ(SafeFileName("a\\b\"c*d?e<f>g|h"), "a_b_c_d_e_f_g_h");
    EXPECT_EQ(ChooseVariant(false, 1, "x").toString(), "x");
}

TEST(Utils, Tokens)
{
    // Each call removes the token and the one delimiter after it, so a,,b gives a, then an empty
    // token, then b.
    QString s = "a,,b";
    EXPECT_EQ(NextToken(s, ","), "a");
    EXPECT_EQ(s, ",b");
    EXPECT_EQ(NextToken(s, ","), "");
    EXPECT_EQ(NextToken(s, ","), "b");
    EXPECT_TRUE(s.isEmpty());
    QString trailing = "ab,";
    EXPECT_EQ(NextToken(trailing, ","), "ab");
    EXPECT_TRUE(trailing.isEmpty()) << "the only delimiter being last ends the text";

    // A trailing delimiter adds no empty token (a,b, counts 2), while a lone comma counts 1 and
    // empty text 0.
    const std::pair<const char*, int> counts[] = {
        {"a,,b", 3}, {"a,b,", 2}, {"", 0}, {"abc", 1}, {",", 1}};
    for (auto [text, n] : counts)
        EXPECT_EQ(CountTokens(text, ","), n) << text;

    // Fields count from 0, an index past the last gives empty text, and any character of the
    // delimiter set splits.
    EXPECT_EQ(GetField("a,,b", ",", 2), "b");
    EXPECT_EQ(GetField("a,,b", ",", 1), "");
    EXPECT_EQ(GetField("a,,b", ",", 3), "");
    EXPECT_EQ(GetField("a;b,c", ",;", 1), "b");
}

TEST(Utils, StreamHelpers)
{
    // The needle must fit wholly inside the stream, and an empty needle is never found.
    const QByteArray stream = "line1\r\nline2\r\nend";
    EXPECT_EQ(FindTextInStream(stream, "line", 0), 0);
    EXPECT_EQ(FindTextInStream(stream, "line", 1), 7);
    EXPECT_EQ(FindTextInStream(stream, "end!", 0), -1) << "must lie wholly inside";
    EXPECT_EQ(FindTextInStream(stream, "", 0), -1);
    qint64 pos = 0;
    // The reader stops at the CR and moves past it only, so pos becomes 6 and each later line
    // begins with the LF; at the end pos is one beyond the size.
    EXPECT_EQ(ReadStreamLine(stream, pos), "line1");
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(ReadStreamLine(stream, pos), "\nline2") << "the LF begins the next line";
    EXPECT_EQ(ReadStreamLine(stream, pos), "\nend");
    EXPECT_EQ(pos, stream.size() + 1);
}

TEST(Utils, ASingleStandsForItsShortestDecimal)
{
    // For each table value, the shortest text matches, the widened double has the same digits, and
    // narrowing that double back gives the same text.
    for (const TSingleValue& v : kSingleValues) {
        EXPECT_EQ(ShortestSingleText(v.Single), v.Text) << v.Text;
        EXPECT_EQ(AllDigits(SingleAsDecimal(v.Single)), AllDigits(v.Decimal));
        EXPECT_EQ(ShortestSingleText(float(SingleAsDecimal(v.Single))), v.Text) << "narrows back";
    }
    // The ends of the range.
    const float largest = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    EXPECT_EQ(SingleAsDecimal(largest), 3.4028235e38);
    EXPECT_EQ(SingleAsDecimal(tiny), 1e-45);
    EXPECT_EQ(ShortestSingleText(float(SingleAsDecimal(tiny))), "1e-45");
    // The decimal of this single lies so close to the midpoint with its neighbour that its
    // nearest double narrows to the neighbour.
    const float nearMidpoint = std::bit_cast<float>(0x15ae43fdu);
    EXPECT_EQ(ShortestSingleText(nearMidpoint), "7.038531e-26");
    EXPECT_EQ(ShortestSingleText(float(SingleAsDecimal(nearMidpoint))), "7.038531e-26");
    // Fifteen significant digits of the widened double print the same short text.
    EXPECT_EQ(QString::number(SingleAsDecimal(nearMidpoint), 'g', 15), "7.038531e-26");
    // NaN and infinities pass through the widening and the text unchanged.
    EXPECT_TRUE(std::isnan(SingleAsDecimal(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(SingleAsDecimal(-std::numeric_limits<float>::infinity()),
              -std::numeric_limits<double>::infinity());
    EXPECT_EQ(ShortestSingleText(std::numeric_limits<float>::infinity()), "inf");
}

TEST(Utils, DelayWithMessagesKeepsEventsFlowing)
{
    // The flag can only be set if DelayWithMessages processes events while it waits; 30 ms is
    // longer than the 5 ms timer.
    bool fired = false;
    QTimer::singleShot(5, [&] { fired = true; });
    DelayWithMessages(30);
    EXPECT_TRUE(fired);
    DelayWithMessages(-5); // clamped, returns
}
