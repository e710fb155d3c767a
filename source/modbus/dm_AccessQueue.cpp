/*
 * Holds device-access requests in a deque and runs them one at a time, either from a 200 ms timer
 * tick or at once through PerformAccess. Requests enter through makeItem and add, which apply the
 * duplicate rule. Each running request is a stack-held TRun linked through FRun, so a request run
 * from inside another's callback keeps its own abort and repeat flags, and DeviceBusy stays true
 * until every run has unwound. ProcessDeviceAccess sets the master's time-out and baud, keeps the
 * baud session alive and calls the form back. On a port or Modbus error, commFailure closes the
 * port, notifies the main window and acts on the prompt answer from the replaceable UI service.
 */
#include "dm_AccessQueue.h"

#include "Format.h"
#include "Guarded.h"
#include "ReplaceableService.h"
#include "Trace.h"
#include "UiService.h"
#include "app_info.h"
#include "hdr_modbus.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "pd_dailylog.h"
#include "pd_modbus.h"
#include "pd_modbusutils.h"
#include "pd_portsettings.h"
#include "pd_utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>

namespace {

// Used while no UI is installed: every failure prompt answers mrCancel, so the request simply
// ends, and no main window receives the failure messages.
class THeadlessQueueUi : public IAccessQueueUi
{
  public:
    int ShowCommProblem(const QStringList&) override { return mrCancel; }
    QObject* MainWindow() override { return nullptr; }
};

using TQueueUiService = TReplaceableService<IAccessQueueUi, THeadlessQueueUi>;

// The static timer starts on the first call, so values count from first use; only differences such
// as now() against LastAccess matter.
qint64 steadyMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Matches any operation containing WATCHDOG in any letter case.
bool isWatchdog(const QString& operation)
{
    return operation.contains(QStringLiteral("WATCHDOG"), Qt::CaseInsensitive);
}

// Names the failure in the trace and the prompt; a std::exception not derived from Exception is
// shown as "Exception".
const char* classNameOf(const std::exception& e)
{
    if (auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->className();
    return "Exception";
}

} // namespace

IAccessQueueUi& AccessQueueUi()
{
    return TQueueUiService::Current();
}

std::unique_ptr<IAccessQueueUi> SetAccessQueueUi(std::unique_ptr<IAccessQueueUi> ui)
{
    return TQueueUiService::Replace(std::move(ui));
}

// ---------------------------------------------------------------------------------------------
// Life cycle

TdmAccessQueue::TdmAccessQueue(TpdModbus* master, QObject* parent)
    : QObject(parent), Clock(steadyMs), FMaster(master)
{
    TRACE_METHOD("TdmAccessQueue.DataModuleCreate");
    MakeErrorTimeout = AppInfo && AppInfo->HasDebugKey(kSwitchMakeErrorTimeout);
    // Ten seconds back is older than SessionLifeMs (7500), so the first request that needs the
    // session reopens it instead of pinging it.
    LastAccess = now() - 10000;
    tmrCheckQueue.setInterval(200);
    connect(&tmrCheckQueue, &QTimer::timeout, this,
            [this] { guarded([this] { tmrCheckQueueTimer(); }); });
    tmrCheckQueue.start();
}

TdmAccessQueue::~TdmAccessQueue()
{
    TRACE_METHOD("TdmAccessQueue.DataModuleDestroy");
    tmrCheckQueue.stop();
    FRequests.clear(); // watchdogs too; their arguments go with them
}

TpdModbus* TdmAccessQueue::master() const
{
    // A null FMaster falls back to the global Modbus, which may itself be null, so every caller
    // checks the result.
    return FMaster ? FMaster : Modbus;
}

// Links itself in front of the current innermost run; the destructor restores it. Because runs
// live on the stack, they unwind in the reverse order of their creation.
TdmAccessQueue::TRun::TRun(TdmAccessQueue& queue, TQueueItem& item)
    : Queue(queue), Item(item), Outer(queue.FRun)
{
    queue.FRun = this;
}

TdmAccessQueue::TRun::~TRun()
{
    Queue.FRun = Outer;
    // Fired after FRun is restored, when a pending request may start on the next tick.
    if (Queue.OnPendingChanged)
        Queue.OnPendingChanged();
}

QString TdmAccessQueue::CurrentSource() const
{
    return FRun ? FRun->Item.Source : QString();
}

QString TdmAccessQueue::CurrentOperation() const
{
    return FRun ? FRun->Item.Operation : QString();
}

QStringList TdmAccessQueue::PendingKeys() const
{
    QStringList keys;
    for (const auto& item : FRequests)
        keys << item->Key();
    return keys;
}

// ---------------------------------------------------------------------------------------------
// Adding

bool TdmAccessQueue::IsDuplicateChecked(const QString& Source, const QString& Operation)
{
    struct TPair
    {
        const char16_t* Source;
        const char16_t* Operation;
    };
    static constexpr TPair kChecked[] = {
        {u"STARTUP", u"POLLEXPRESSCONNECT"},  {u"STARTUP", u"CONNECTDEVICEAT"},
        {u"STARTUP", u"PINGUNTILDISCONNECT"}, {u"FLASH", u"0"},
        {u"MAIN", u"POLLANALOGLIVE"},         {u"MAIN", u"POLLPULSELIVE"},
        {u"ADVANCED", u"AUTOPOLL"},
    };
    // The watchdog and the two update operations are checked whatever their source; other requests
    // only for the listed pairs. For example, ("MAIN", "POLLANALOGLIVE") is checked, but ("FLASH",
    // "1") is not.
    if (isWatchdog(Operation) || Operation == u"REALTIMEUPDATE" || Operation == u"FULLUPDATE")
        return true;
    return std::any_of(std::begin(kChecked), std::end(kChecked), [&](const TPair& p) {
        return Source == QStringView(p.Source) && Operation == QStringView(p.Operation);
    });
}

bool TdmAccessQueue::IsDuplicateRequest(const QString& Source, const QString& Operation) const
{
    // Pending requests match ignoring case, through the key; running ones must match
    // case-sensitively on both fields.
    const QString key = Source + u';' + Operation;
    for (const auto& item : FRequests)
        if (item->Key().compare(key, Qt::CaseInsensitive) == 0)
            return true;
    // Walks the whole nested chain, so a request that is waiting underneath another still counts
    // as running.
    for (const TRun* run = FRun; run; run = run->Outer)
        if (run->Item.Source == Source && run->Item.Operation == Operation)
            return true;
    return false;
}

std::unique_ptr<TQueueItem> TdmAccessQueue::makeItem(QObject* OwnerForm, const QString& Source,
                                                     const QString& Operation,
                                                     TQueueCallback Callback, int PromptOnError,
                                                     TQueueArgument Argument,
                                                     bool NeedsSession) const
{
    auto item = std::make_unique<TQueueItem>();
    item->OwnerForm = OwnerForm;
    // The QPointer becomes null when the owner is destroyed; ProcessDeviceAccess then skips the
    // callback.
    item->OwnerHandle = OwnerForm;
    item->Source = Source;
    item->Operation = Operation;
    item->Callback = std::move(Callback);
    item->PromptOnError = PromptOnError;
    item->Argument = std::move(Argument);
    item->NeedsSession = NeedsSession;
    return item;
}

void TdmAccessQueue::add(bool front, std::unique_ptr<TQueueItem> item)
{
    if (FClosing)
        return;
    // These references stay valid after the move below, because only the owning pointer moves, not
    // the item.
    const QString& source = item->Source;
    const QString& operation = item->Operation;
    if (front) {
        Trace::Send(Format(QStringLiteral("## AddToFrontOfQueue(%s, %s) at 0, p%d"), source,
                           operation, item->PromptOnError));
    } else {
        Trace::Send(Format(QStringLiteral("## AddToDeviceAccessQueue(%s, %s) at %d, p%d"), source,
                           operation, PendingCount(), item->PromptOnError));
    }
    // Front inserts check only watchdogs. A refused item is destroyed on return, which frees an
    // owned argument with it.
    const bool checked = front ? isWatchdog(operation) : IsDuplicateChecked(source, operation);
    if (checked && IsDuplicateRequest(source, operation)) {
        Trace::Send(QStringLiteral("==> Abort Add"));
        return;
    }
    if (front)
        FRequests.push_front(std::move(item));
    else
        FRequests.push_back(std::move(item));
    if (OnPendingChanged)
        OnPendingChanged();
}

void TdmAccessQueue::AddToDeviceAccessQueue(QObject* OwnerForm, const QString& Source,
                                            const QString& Operation, TQueueCallback Callback,
                                            int PromptOnError, TQueueArgument Argument,
                                            bool NeedsSession)
{
    add(false, makeItem(OwnerForm, Source, Operation, std::move(Callback), PromptOnError,
                        std::move(Argument), NeedsSession));
}

void TdmAccessQueue::AddToFrontOfQueue(QObject* OwnerForm, const QString& Source,
                                       const QString& Operation, TQueueCallback Callback,
                                       int PromptOnError, TQueueArgument Argument,
                                       bool NeedsSession)
{
    add(true, makeItem(OwnerForm, Source, Operation, std::move(Callback), PromptOnError,
                       std::move(Argument), NeedsSession));
}

// ---------------------------------------------------------------------------------------------
// Running

void TdmAccessQueue::tmrCheckQueueTimer()
{
    // A tick can arrive from a nested event loop while a request waits on the device; DeviceBusy
    // makes it do nothing.
    if (FClosing || DeviceBusy())
        return;
    // The guard below restarts the timer on every exit, including an exception from the callback,
    // unless the queue is closing.
    tmrCheckQueue.stop();
    struct TRestart
    {
        TdmAccessQueue& q;
        ~TRestart()
        {
            if (!q.FClosing)
                q.tmrCheckQueue.start();
        }
    } restart{*this};
    if (!FRequests.empty())
        Trace::Send(Format(QStringLiteral("(%s) =>> CheckQueueTimer"), QueueName));
    if (FRequests.empty() || FClosing)
        return;
    // Taking the item off the deque first means a flush or purge during its callback cannot
    // destroy it. It is declared before run, so run, which refers to it, is destroyed first.
    const std::unique_ptr<TQueueItem> item = std::move(FRequests.front());
    FRequests.pop_front();
    TRun run(*this, *item);
    Trace::Send(Format(QStringLiteral("(%s) =>> ProcessQueue: %s, %s"), QueueName, item->Source,
                       item->Operation));
    // Only a Retry answer sets RepeatAccess, so the same item runs again; any other outcome leaves
    // the loop.
    for (;;) {
        ProcessDeviceAccess(run);
        if (run.AbortAccess) {
            Trace::Send(QStringLiteral("FAbortAccess -> Exit timer event"));
            return;
        }
        if (!run.RepeatAccess)
            return;
    }
}

void TdmAccessQueue::PerformAccess(QObject* OwnerForm, const QString& Source,
                                   const QString& Operation, TQueueCallback Callback,
                                   int PromptOnError, TQueueArgument Argument, bool NeedsSession)
{
    if (FClosing)
        return;
    // The item never enters FRequests, so it gets no duplicate check and no flush or purge can
    // reach it.
    const std::unique_ptr<TQueueItem> item =
        makeItem(OwnerForm, Source, Operation, std::move(Callback), PromptOnError,
                 std::move(Argument), NeedsSession);
    TRun run(*this, *item);
    Trace::Send(
        Format(QStringLiteral("(%s) =>> PerformAccess: %s, %s"), QueueName, Source, Operation));
    for (;;) {
        ProcessDeviceAccess(run);
        if (run.AbortAccess) {
            Trace::Send(QStringLiteral("FAbortAccess -> raise EHMI_Abort"));
            // Thrown while run is still in scope; unwinding restores FRun and fires
            // OnPendingChanged.
            throw EHMI_Abort();
        }
        if (!run.RepeatAccess)
            return;
    }
}

void TdmAccessQueue::ProcessDeviceAccess(TRun& run)
{
    TQueueItem& item = run.Item;
    DiskLogFmt(QStringLiteral(">>> Access Queue: %s, %s"), item.Source, item.Operation);
    TRACE_METHOD("TdmAccessQueue.ProcessDeviceAccess");
    TpdModbus* m = master();
    // A stale abort must not end this request; but one meant for a Modbus call that is still
    // waiting below this one (this request runs inside its event loop) stays.
    if (m && m->ExchangeDepth() == 0)
        m->ClearAbortFlags();
    // Cleared on each pass, so a repeat needs a fresh Retry answer.
    run.RepeatAccess = false;
    try {
        const bool session = sessionInUse();
        const int linkBaud = session ? NegotiatedBaud : DeviceBaud;
        const int timeout = ResponseTimeout();
        if (m) {
            m->SetTimeout(timeout);
            m->SetBaud(linkBaud);
        }
        // The closing operations age the stamp, so the next request that needs a session reopens
        // it rather than pinging it.
        if (item.Operation == u"CLOSEBAUDSESSION" || item.Operation == u"CLOSESESSIONAUTO")
            AgeLastAccess(); // the session is about to end
        else if (item.NeedsSession && session && m)
            keepSession(timeout);
        // ShutdownQueue may have run during the session wait, since events keep flowing, so the
        // callback is suppressed.
        if (FClosing)
            return;
        // A destroyed owner's request is consumed without a callback.
        if (item.OwnerHandle && item.Callback)
            item.Callback(item.OwnerForm, item.Argument);
    } catch (const EModbusAbort& e) {
        Trace::Send(QStringLiteral("EModbusAbort: ") + e.message()); // the user aborted
    } catch (const ESerialPortError& e) {
        commFailure(run, e);
    } catch (const EModbusError& e) {
        commFailure(run, e);
    }
}

bool TdmAccessQueue::sessionInUse() const
{
    // A negative index means NegotiatedBaud is not a rate the session can use, so the device rate
    // applies.
    return BaudSessionOpen && !SessionsSuspended && BaudRateToIndex(NegotiatedBaud) >= 0;
}

int TdmAccessQueue::ResponseTimeout() const
{
    return ResponseTimeoutAt(sessionInUse() ? NegotiatedBaud : DeviceBaud, MakeErrorTimeout);
}

int TdmAccessQueue::OneExchangeBoundMs() const
{
    const int retries = master() ? master()->Retries() : 0;
    // For example, with 2 retries and a 500 ms time-out: (2 + 1) × 500 + 1000 = 2500 ms.
    return (retries + 1) * ResponseTimeout() + 1000;
}

void TdmAccessQueue::keepSession(int timeoutMs)
{
    TpdModbus& m = *master();
    bool reopen = true;
    // For example, with LastAccess at 1000 and now at 9000: 9000 < 8500 is false, so the session
    // is reopened without a ping.
    if (now() < LastAccess + SessionLifeMs) {
        try {
            // A ping that returns False without raising still counts as alive.
            m.PingBaudRateSession(ConnectedSlaveAddress, ConfigBlockRegister, NegotiatedBaud);
            reopen = false;
        } catch (const EModbusError& e) {
            Trace::Send(QStringLiteral("Session ping failed: ") + e.message());
        }
    }
    if (reopen)
        m.OpenBaudRateSessionWithTimeout(ConnectedSlaveAddress, CommandRegister,
                                         kCmdOpenBaudSession, BaudRateToIndex(NegotiatedBaud),
                                         DeviceBaud, NegotiatedBaud, timeoutMs + 500, m.Retries());
    // An exception from the reopen propagates to ProcessDeviceAccess's handlers and skips this
    // stamp.
    StampLastAccess();
}

void TdmAccessQueue::commFailure(TRun& run, const std::exception& e)
{
    const TQueueItem& item = run.Item;
    const QString className = QString::fromLatin1(classNameOf(e));
    const QString message = ExceptionMessage(e);
    Trace::SendError(className + QStringLiteral(": ") + message);
    if (TpdModbus* m = master()) {
        try {
            // An error while closing is traced, not thrown, so the notice and the prompt still
            // follow.
            m->Port()->comModbus().Close();
        } catch (const std::exception& closing) {
            Trace::SendError(QStringLiteral("Closing the port: ") + ExceptionMessage(closing));
        }
    }
    DelayWithMessages(100);
    SendMessage(AccessQueueUi().MainWindow(), WM_COMMFAILURE, 0, 0);
    // Without a prompt, the run is neither repeated nor aborted; the queue goes on with the next
    // request.
    if (item.PromptOnError == 0)
        return;
    DiskLogFmt(QStringLiteral("%s, %s"), item.Source, item.Operation);
    DiskLog(QStringLiteral("> ") + message);
    const int answer = AccessQueueUi().ShowCommProblem(
        {Format(QStringLiteral("%s, %s"), item.Source, item.Operation), QString(), className,
         message});
    // Cancel, or any other answer, ends this request only.
    switch (answer) {
    case mrRetry:
        Trace::Send(QStringLiteral("[Retry]"));
        run.RepeatAccess = true;
        break;
    case mrAbort:
        Trace::Send(QStringLiteral("[Abort]"));
        // Watchdogs survive the flush. AbortAccess makes PerformAccess throw EHMI_Abort and makes
        // the tick return.
        FlushQueue();
        run.RepeatAccess = false;
        run.AbortAccess = true;
        break;
    case mrNo:
        Trace::Send(QStringLiteral("[Quit]"));
        FlushQueue();
        run.RepeatAccess = false;
        // Posted rather than sent, so the close happens after this call stack unwinds.
        PostMessage(AccessQueueUi().MainWindow(), WM_CLOSE, 1, 0);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Aborting and dropping

void TdmAccessQueue::AbortAccess()
{
    SafeAbortCurrent();
    FlushQueue();
}

void TdmAccessQueue::SafeAbortCurrent()
{
    if (TpdModbus* m = master())
        m->SafeAbort();
    // Every request of this queue that is running (one inside another) ends; none of them
    // stops counting as running until it has unwound.
    for (TRun* run = FRun; run; run = run->Outer) {
        run->AbortAccess = true;
        run->RepeatAccess = false;
    }
}

void TdmAccessQueue::ImmediateAbortAccess()
{
    if (TpdModbus* m = master())
        m->ImmediateAbort();
    FlushQueue();
}

void TdmAccessQueue::FlushQueue()
{
    Trace::Send(QStringLiteral("## Flush Queue"));
    // Walks backwards, using the iterator that erase returns, so surviving watchdogs keep their
    // order.
    for (auto it = FRequests.end(); it != FRequests.begin();) {
        --it;
        if (isWatchdog((*it)->Operation)) {
            Trace::Send(
                Format(QStringLiteral("- skip flush for %s, %s"), (*it)->Source, (*it)->Operation));
            continue;
        }
        it = FRequests.erase(it);
    }
}

void TdmAccessQueue::ShutdownQueue()
{
    tmrCheckQueue.stop();
    FClosing = true;
    // Events already queued are handled with FClosing set, so a late tick starts nothing.
    QCoreApplication::processEvents();
}

void TdmAccessQueue::PurgeFromQueue(const QString& Source, const QString& Operation)
{
    Trace::Send(Format(QStringLiteral("## Purge From Queue: %s, %s"), Source, Operation));
    const QString key = Source + u';' + Operation;
    // An exact, case-sensitive key match, unlike the duplicate check. It affects only pending
    // requests, never a running one.
    std::erase_if(FRequests, [&](const auto& item) { return item->Key() == key; });
}

void TdmAccessQueue::PurgeRequestsOf(QObject* Owner)
{
    // Compares the raw pointer, so it works even after the owner is destroyed.
    std::erase_if(FRequests, [&](const auto& item) { return item->OwnerForm == Owner; });
}

void TdmAccessQueue::AgeLastAccess()
{
    // For example, a stamp at 20000 ages to 12500; at any later time, now < 12500 + 7500 is false,
    // so the session is reopened.
    LastAccess -= SessionLifeMs;
}

void TdmAccessQueue::StampLastAccess()
{
    LastAccess = now();
}
