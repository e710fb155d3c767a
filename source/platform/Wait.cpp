#include "Wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>
#include <sys/timerfd.h>
#include <unistd.h>

namespace Wait {
namespace {
bool gShutdown = false;
int gDepth = 0;

struct DepthGuard
{
    DepthGuard() { ++gDepth; }
    ~DepthGuard() { --gDepth; }
};

std::int64_t monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Wakes the event loop at an absolute moment on the monotonic clock. The kernel's timer fires
// to the microsecond, where a Qt timer's wake is rounded to the loop's millisecond poll time-out
// and comes late by a fraction of a millisecond, once per wait: a frame's pre-send delay paid it
// on every exchange. The timer's descriptor is read (and its notifier switched off) as soon as it
// fires, so a wait nested inside this one never sees it ready again: no busy loop.
class TDeadlineAlarm
{
  public:
    explicit TDeadlineAlarm(std::int64_t deadlineNs)
    {
        FFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (FFd < 0) {
            startFallback(deadlineNs);
            return;
        }
        itimerspec at{};
        at.it_value.tv_sec = time_t(deadlineNs / 1000000000);
        at.it_value.tv_nsec = long(deadlineNs % 1000000000);
        if (at.it_value.tv_sec == 0 && at.it_value.tv_nsec == 0)
            at.it_value.tv_nsec = 1; // all zero would disarm the timer
        if (timerfd_settime(FFd, TFD_TIMER_ABSTIME, &at, nullptr) != 0) {
            close(FFd);
            FFd = -1;
            startFallback(deadlineNs);
            return;
        }
        FNotifier = std::make_unique<QSocketNotifier>(FFd, QSocketNotifier::Read);
        QObject::connect(FNotifier.get(), &QSocketNotifier::activated, [this] {
            std::uint64_t expirations = 0;
            while (read(FFd, &expirations, sizeof expirations) < 0 && errno == EINTR) {
            }
            FNotifier->setEnabled(false);
        });
    }
    ~TDeadlineAlarm()
    {
        FNotifier.reset(); // before its descriptor goes
        if (FFd >= 0)
            close(FFd);
    }
    TDeadlineAlarm(const TDeadlineAlarm&) = delete;
    TDeadlineAlarm& operator=(const TDeadlineAlarm&) = delete;

  private:
    // Without a descriptor to spare, a precise Qt timer still ends the wait, if a little late.
    void startFallback(std::int64_t deadlineNs)
    {
        FFallback = std::make_unique<QTimer>();
        FFallback->setTimerType(Qt::PreciseTimer);
        FFallback->setSingleShot(true);
        QObject::connect(FFallback.get(), &QTimer::timeout, [] {});
        const std::int64_t leftNs = deadlineNs - monotonicNs();
        FFallback->start(int(std::max<std::int64_t>(0, (leftNs + 999999) / 1000000)));
    }

    int FFd = -1;
    std::unique_ptr<QSocketNotifier> FNotifier;
    std::unique_ptr<QTimer> FFallback;
};
} // namespace

TWaitResult WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    DepthGuard depth;
    const std::int64_t deadlineNs =
        timeoutMs < 0 ? -1 : monotonicNs() + std::int64_t(timeoutMs) * 1000000;
    std::unique_ptr<TDeadlineAlarm> alarm;
    for (;;) {
        if (done && done())
            return TWaitResult::Done;
        if (gShutdown)
            return TWaitResult::ShutDown;
        if (deadlineNs >= 0 && monotonicNs() >= deadlineNs)
            return TWaitResult::TimedOut;
        if (!QCoreApplication::instance())
            return TWaitResult::TimedOut; // nothing could ever change the condition
        // Armed only when the loop must sleep: a condition met at once costs no system call.
        if (deadlineNs >= 0 && !alarm)
            alarm = std::make_unique<TDeadlineAlarm>(deadlineNs);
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
