#pragma once
// The one wait primitive. Blocking device calls, DelayWithMessages, wait boxes and the access
// queue all wait through it: the event loop keeps running (timers, serial events, clicks), and
// the condition, the deadline and the shut-down flag are checked again after every event. A timed
// wait holds an absolute deadline on the monotonic clock and a kernel timer set to that moment
// wakes the loop, so the wait ends at its deadline to a fraction of a millisecond, never before.
#include <functional>

namespace Wait {

enum class TWaitResult { Done, TimedOut, ShutDown };

// Runs events until done() is true, timeoutMs have passed (a negative time-out waits without
// limit) or shut-down was requested. done() is checked before the first event too.
TWaitResult WaitUntil(const std::function<bool()>& done, int timeoutMs);

// Runs events for ms milliseconds (ends early on shut-down).
void Sleep(int ms);

// Set when the program is closing (a signal, the exit command): every wait returns at once.
void RequestShutdown();
bool ShutdownRequested();
void ResetShutdown(); // for tests

// Nesting depth of waits now running; a wait started inside another is nested.
int Depth();

} // namespace Wait
