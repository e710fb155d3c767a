#include "Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

TEST(Wait, EventsRunWhileWaitingAndTheConditionEndsTheWait)
{
    bool fired = false;
    QTimer::singleShot(20, [&] { fired = true; });
    EXPECT_EQ(Wait::WaitUntil([&] { return fired; }, 5000), Wait::TWaitResult::Done);
}

TEST(Wait, ATimedWaitEndsNoEarlierThanItsDeadlineAndHandlesWhatIsPostedMeanwhile)
{
    for (const int ms : {0, 1, 7, 30}) {
        SCOPED_TRACE(ms);
        QElapsedTimer t;
        t.start();
        qint64 handledNs = -1;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { handledNs = t.nsecsElapsed(); },
            Qt::QueuedConnection);
        EXPECT_EQ(Wait::WaitUntil([] { return false; }, ms), Wait::TWaitResult::TimedOut);
        const qint64 endedNs = t.nsecsElapsed();
        EXPECT_GE(endedNs, qint64(ms) * 1000000);
        if (ms > 0) {
            EXPECT_GE(handledNs, 0) << "a posted event waited for the end of the wait";
        }
        QCoreApplication::processEvents();
    }
}

TEST(Wait, ShutdownEndsAWaitWithoutLimit)
{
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

TEST(Wait, AnOuterDeadlineThatPassesDuringANestedWaitDoesNotSpinIt)
{
    // The outer wait's alarm goes off while the inner one runs; the inner must go on sleeping
    // until its own event, not wake again and again on the outer's spent alarm.
    int innerLooks = 0;
    bool release = false;
    QTimer::singleShot(1, [&] {
        Wait::WaitUntil(
            [&] {
                ++innerLooks;
                return release;
            },
            5000);
    });
    QTimer::singleShot(60, [&] { release = true; });
    QElapsedTimer t;
    t.start();
    Wait::Sleep(5);
    EXPECT_TRUE(release);
    EXPECT_GE(t.nsecsElapsed(), 60000000);
    EXPECT_LT(innerLooks, 50);
}
