/*
 * Drives one TRv5LiveStatus through fixed sequences of Answered, Failed and Heard calls and checks
 * three things after each call: its return value (whether the stale marks came or went), Stale(),
 * and the status line. The status line names the time of the last thing heard from the device, or
 * the first failure when nothing was heard yet. It is empty once an answer arrives.
 */
#include "pd_rv5livestatus.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every time falls on one fixed date, so only the clock part matters; the status line shows only
// hh:mm:ss.
QDateTime at(int h, int m, int s)
{
    return QDateTime(QDate(2026, 3, 4), QTime(h, m, s));
}

} // namespace

TEST(Rv5LiveStatus, FailuresMarkTheValuesUntilTheDeviceAnswersAgain)
{
    // One call: answered picks Answered or Failed, and changed is the return value that call must
    // give.
    struct TStep
    {
        bool answered;
        QDateTime time;
        bool changed; // the marks come or go with this step
        QString status;
    };
    struct TCase
    {
        const char* name;
        std::vector<TStep> steps;
    };
    // In the second case, the failures at 09:00:08 and 09:00:12 both name 09:00:04, the last
    // answer. A later failure names 09:00:16, the answer that cleared the marks.
    const TCase cases[] = {
        {"answers only", {{true, at(9, 0, 0), false, ""}, {true, at(9, 0, 4), false, ""}}},
        {"silent after an answer: since the last answer, not the failures",
         {{true, at(9, 0, 4), false, ""},
          {false, at(9, 0, 8), true, "No answer from the RV-500 since 09:00:04"},
          {false, at(9, 0, 12), false, "No answer from the RV-500 since 09:00:04"},
          {true, at(9, 0, 16), true, ""},
          {false, at(21, 5, 9), true, "No answer from the RV-500 since 09:00:16"}}},
        {"never answered: since the first failure",
         {{false, at(14, 2, 3), true, "No answer from the RV-500 since 14:02:03"},
          {false, at(14, 2, 7), false, "No answer from the RV-500 since 14:02:03"},
          {true, at(14, 2, 11), true, ""},
          {false, at(14, 2, 15), true, "No answer from the RV-500 since 14:02:11"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRv5LiveStatus status;
        EXPECT_FALSE(status.Stale());
        for (const TStep& s : c.steps) {
            SCOPED_TRACE(s.time.toString().toStdString());
            // Only the first failure after an answer, or the first answer after a failure, returns
            // true. Repeated calls of the same kind return false.
            EXPECT_EQ(s.answered ? status.Answered(s.time) : status.Failed(s.time), s.changed);
            // After every step the values are stale exactly when the last call was a failure.
            EXPECT_EQ(status.Stale(), !s.answered);
            EXPECT_EQ(status.StatusText(), s.status);
        }
    }
}

// An answer to any other request (a page's, the register editor's) moves the time the status
// line names; only a summary update that reads the device takes the marks away.
TEST(Rv5LiveStatus, AnswersToOtherRequestsMoveTheTimeAndLeaveTheMarks)
{
    TRv5LiveStatus status;
    status.Answered(at(9, 0, 0));
    // Heard clears nothing and sets nothing stale, but the failure at 09:05 names 09:03:00 rather
    // than the 09:00 answer.
    status.Heard(at(9, 3, 0));
    EXPECT_FALSE(status.Stale());
    EXPECT_TRUE(status.Failed(at(9, 5, 0)));
    EXPECT_EQ(status.StatusText(), "No answer from the RV-500 since 09:03:00");
    // Heard while stale moves the named time to 09:06:00, yet Stale stays true.
    status.Heard(at(9, 6, 0));
    EXPECT_TRUE(status.Stale());
    EXPECT_EQ(status.StatusText(), "No answer from the RV-500 since 09:06:00");
    // A second failure returns false and does not move the time back to 09:07.
    EXPECT_FALSE(status.Failed(at(9, 7, 0)));
    EXPECT_EQ(status.StatusText(), "No answer from the RV-500 since 09:06:00");
    EXPECT_TRUE(status.Answered(at(9, 8, 0)));
    EXPECT_EQ(status.StatusText(), "");

    // With no Answered yet, the Heard time (14:00:00) is named, not the failure at 14:02.
    TRv5LiveStatus never; // no summary update has read the device yet
    never.Heard(at(14, 0, 0));
    never.Failed(at(14, 2, 0));
    EXPECT_EQ(never.StatusText(), "No answer from the RV-500 since 14:00:00");
}
