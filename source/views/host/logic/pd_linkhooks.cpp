/*
 * Holds the one table of link hooks, the Link wrappers that call it, and the code that fills it
 * from the global Modbus master and access queue. The table is a function-local static, so every
 * caller shares it from first use. ConnectLinkHooks writes lambdas into it that test the globals
 * Modbus and AccessQueue on each call, so a hook called after either is gone does nothing or
 * returns a default. The Link functions read the table at each call, so hooks set later reach
 * every caller without re-wiring. An unset hook does nothing or gives 0, false or 1000, and
 * PerformAccess then runs its callback directly.
 */
#include "pd_linkhooks.h"

#include "dm_AccessQueue.h"
#include "header.h"
#include "pd_modbus.h"

#include <vector>

TLinkHooks& LinkHooks()
{
    // Built on the first call; every Link wrapper and ConnectLinkHooks go through this one
    // instance.
    static TLinkHooks hooks;
    return hooks;
}

namespace Link {

namespace {
template <class F, class... Args> void call(const F& hook, Args&&... args)
{
    // Calling an empty std::function throws std::bad_function_call; this test turns an unset hook
    // into a no-op.
    if (hook)
        hook(std::forward<Args>(args)...);
}
} // namespace

void ImmediateAbortAccess()
{
    call(LinkHooks().ImmediateAbortAccess);
}

void PerformAccess(QObject* owner, const QString& source, const QString& operation,
                   const std::function<void()>& callback, bool promptOnError)
{
    // Without a queue hook the request's work still happens: the callback runs synchronously on
    // the caller's stack, with no prompt and no abort.
    if (LinkHooks().PerformAccess)
        LinkHooks().PerformAccess(owner, source, operation, callback, promptOnError);
    else if (callback)
        callback();
}

void ShutdownQueue()
{
    call(LinkHooks().ShutdownQueue);
}

void StampLastAccess()
{
    call(LinkHooks().StampLastAccess);
}

void PurgeRequestsOf(QObject* owner)
{
    call(LinkHooks().PurgeRequestsOf, owner);
}

void CloseSessionAuto()
{
    call(LinkHooks().CloseSessionAuto);
}

void ReleasePort()
{
    call(LinkHooks().ReleasePort);
}

int PortNumber()
{
    return LinkHooks().PortNumber ? LinkHooks().PortNumber() : 0;
}

bool RequestRunning()
{
    // False both when the hook is unset and when it reports no running request.
    return LinkHooks().RequestRunning && LinkHooks().RequestRunning();
}

int OneExchangeBoundMs()
{
    // The same 1000 the hook itself gives without a queue, so callers see one bound whether the
    // hook or the queue is missing.
    return LinkHooks().OneExchangeBoundMs ? LinkHooks().OneExchangeBoundMs() : 1000;
}

} // namespace Link

void ConnectLinkHooks()
{
    TLinkHooks& hooks = LinkHooks();
    // The main window's listeners: a new window replaces those of the one before, and
    // whoever else listens to the master keeps listening.
    hooks.HookStatusEvents = [](const TLinkStatusEvents& events) {
        // Static so the listener handles outlive this call; the clear comes before the Modbus
        // test, so a call with no master still drops the previous window's listeners.
        static std::vector<TListener> listeners;
        listeners.clear();
        if (!Modbus)
            return;
        // Adapts a plain handler to the master's event signature; an empty handler is captured as
        // it is and skipped when the event fires, so a window may leave any event unset.
        auto notify = [](std::function<void()> f) {
            return [f = std::move(f)](QObject*) {
                if (f)
                    f();
            };
        };
        listeners.push_back(Modbus->OnBeginWrite.Listen(notify(events.BeginWrite)));
        listeners.push_back(Modbus->OnBeginRead.Listen(notify(events.BeginRead)));
        // Both end events go to the one End handler, so the status bar gets an end after a write
        // and after a read alike.
        listeners.push_back(Modbus->OnEndWrite.Listen(notify(events.End)));
        listeners.push_back(Modbus->OnEndRead.Listen(notify(events.End)));
        // The sent bytes are ignored; only the fact that a frame went out reaches the handler.
        listeners.push_back(Modbus->OnDataTransmitted.Listen(
            [f = events.DataTransmitted](QObject*, const QByteArray&) {
                if (f)
                    f();
            }));
    };
    hooks.ImmediateAbortAccess = [] {
        if (AccessQueue)
            AccessQueue->ImmediateAbortAccess();
    };
    hooks.PerformAccess = [](QObject* owner, const QString& source, const QString& operation,
                             const std::function<void()>& callback, bool promptOnError) {
        if (!AccessQueue)
            return;
        // The queue's sender and argument are dropped by the wrapper; promptOnError becomes the
        // queue's 1 or 0.
        AccessQueue->PerformAccess(
            owner, source, operation,
            [callback](QObject*, TQueueArgument&) {
                if (callback)
                    callback();
            },
            promptOnError ? 1 : 0, 0, false);
    };
    hooks.ShutdownQueue = [] {
        if (AccessQueue)
            AccessQueue->ShutdownQueue();
    };
    hooks.StampLastAccess = [] {
        if (AccessQueue)
            AccessQueue->StampLastAccess();
    };
    hooks.PurgeRequestsOf = [](QObject* owner) {
        if (AccessQueue)
            AccessQueue->PurgeRequestsOf(owner);
    };
    hooks.CloseSessionAuto = [] {
        if (Modbus)
            Modbus->CloseSessionAuto(kExpressNode, CommandRegister, kCmdCloseBaudSession);
    };
    hooks.ReleasePort = [] {
        if (Modbus)
            Modbus->Port()->comModbus().Close();
    };
    hooks.PortNumber = [] { return Modbus ? Modbus->ComPort() : 0; };
    hooks.OneExchangeBoundMs = [] {
        return AccessQueue ? AccessQueue->OneExchangeBoundMs() : 1000;
    };
    // Busy when the queue reports its device busy or the master is inside an exchange (depth above
    // zero), so an exchange made outside the queue also counts.
    hooks.RequestRunning = [] {
        return (AccessQueue && AccessQueue->DeviceBusy()) ||
               (Modbus && Modbus->ExchangeDepth() > 0);
    };
}
