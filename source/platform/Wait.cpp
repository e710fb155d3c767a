#include "Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace Wait {
namespace {
bool gShutdown = false;
int gDepth = 0;

struct DepthGuard
{
    DepthGuard() { ++gDepth; }
    ~DepthGuard() { --gDepth; }
};
} // namespace

TWaitResult WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    DepthGuard depth;
    const QDeadlineTimer deadline =
        timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                      : QDeadlineTimer(std::chrono::milliseconds(timeoutMs), Qt::PreciseTimer);
    // A precise single-shot timer wakes the loop at the deadline; every other event wakes it too.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    QObject::connect(&wake, &QTimer::timeout, [] {});
    if (timeoutMs >= 0)
        wake.start(timeoutMs);
    for (;;) {
        if (done && done())
            return TWaitResult::Done;
        if (gShutdown)
            return TWaitResult::ShutDown;
        if (deadline.hasExpired())
            return TWaitResult::TimedOut;
        if (!QCoreApplication::instance())
            return TWaitResult::TimedOut; // nothing could ever change the condition
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void Sleep(int ms)
{
    WaitUntil(nullptr, ms < 0 ? 0 : ms);
}

void RequestShutdown()
{
    gShutdown = true;
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] {}, Qt::QueuedConnection); // wake a waiting loop
}

bool ShutdownRequested()
{
    return gShutdown;
}

void ResetShutdown()
{
    gShutdown = false;
}

int Depth()
{
    return gDepth;
}

} // namespace Wait
