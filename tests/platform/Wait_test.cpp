#include "Wait.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Wait, EventsRunWhileWaitingAndTheConditionEndsTheWait)
{
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    EXPECT_EQ(Wait::WaitUntil([&] { return fired; }, 5000), Wait::TWaitResult::Done);
}

TEST(Wait, DeadlineAndShutdownEndTheWait)
{
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(Wait::WaitUntil([] { return false; }, 30), Wait::TWaitResult::TimedOut);
    EXPECT_GE(t.elapsed(), 29);

    QTimer::singleShot(10, [] { Wait::RequestShutdown(); });
    EXPECT_EQ(Wait::WaitUntil([] { return false; }, -1), Wait::TWaitResult::ShutDown);
    Wait::ResetShutdown();
}

TEST(Wait, NestedWaitsEachSeeTheirOwnCondition)
{
    int depthSeen = 0;
    bool inner = false;
    QTimer::singleShot(5, [&] {
        depthSeen = Wait::Depth();
        Wait::WaitUntil([&] { return inner; }, 2000);
    });
    QTimer::singleShot(15, [&] { inner = true; });
    Wait::Sleep(40);
    EXPECT_EQ(depthSeen, 1);
    EXPECT_TRUE(inner);
    EXPECT_EQ(Wait::Depth(), 0);
}
