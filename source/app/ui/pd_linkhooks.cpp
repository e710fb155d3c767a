#include "pd_linkhooks.h"

TLinkHooks& LinkHooks()
{
    static TLinkHooks hooks;
    return hooks;
}

namespace Link {

namespace {
template <class F, class... Args> void call(const F& hook, Args&&... args)
{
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

} // namespace Link
