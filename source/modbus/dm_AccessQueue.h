#pragma once
// The device access queue. Every operation that talks to the device is a request: a form names a
// source and an operation and hands over one of its methods; the queue runs one request at a
// time from its 200 ms timer (or at once, for PerformAccess), prepares the link before each one
// (baud rate, response time-out, the device's baud session), calls back unless the form is gone,
// and answers a communication failure, when the request asked for it, with the
// "Communication Problem" prompt (Retry, Abort, Quit). Since every Modbus wait keeps the event
// loop running, ticks, clicks and queue calls arrive while a request runs: the queue stays busy
// until the running request has unwound, and its duplicate rule keeps periodic requests from
// piling up.
#include "Exceptions.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <typeinfo>

class TpdModbus;

// What a request hands to its callback: a number (a page ordinal, a start action), or an object
// that the request owns (a change record, a list, a packet) and frees with itself, whether it ran,
// was flushed, purged or refused; or a caller's variable that PerformAccess fills (a result flag).
class TQueueArgument
{
  public:
    TQueueArgument() = default;
    TQueueArgument(qintptr value) : FValue(value) {} // NOLINT: numbers pass as they are
    template <class T> static TQueueArgument Owning(std::unique_ptr<T> object)
    {
        TQueueArgument a;
        a.FType = &typeid(T);
        a.FObject = std::shared_ptr<void>(std::move(object));
        return a;
    }
    qintptr Value() const { return FValue; }
    // The object or variable when it is a T; null otherwise.
    template <class T> T* Object() const
    {
        return FType && *FType == typeid(T) ? static_cast<T*>(FObject.get()) : nullptr;
    }

  private:
    qintptr FValue = 0;
    const std::type_info* FType = nullptr;
    std::shared_ptr<void> FObject;
};

// The callback: (Sender: the owner form, Arg: the request's argument).
using TQueueCallback = std::function<void(QObject* Sender, TQueueArgument& Arg)>;

// One request.
struct TQueueItem
{
    QObject* OwnerForm = nullptr;  // passed as Sender; compared, never used once it is gone
    QPointer<QObject> OwnerHandle; // null once the owner is gone
    QString Source;                // "MAIN", "FLASH", "STARTUP", ...
    QString Operation;             // "FULLUPDATE", "DOWNLOADALLHOURLYLOGS", ...
    TQueueCallback Callback;
    int PromptOnError = 0; // 1: a communication failure opens the prompt
    TQueueArgument Argument;
    bool NeedsSession = false; // the baud session is checked (and reopened) first
    QString Key() const { return Source + u';' + Operation; }
};

// What the queue needs of the user interface: the communication-problem prompt and the
// application's main window, which is sent WM_COMMFAILURE after a failure and posted WM_CLOSE
// with WParam 1 on Quit. The program installs its dialog; tests install a scripted prompt. The
// default answers Cancel and has no main window.
class IAccessQueueUi
{
  public:
    virtual ~IAccessQueueUi() = default;
    // Shows the detail lines (each may hold line breaks) and returns mrRetry, mrAbort, mrNo
    // (Quit) or mrCancel (closed otherwise).
    virtual int ShowCommProblem(const QStringList& Details) = 0;
    virtual QObject* MainWindow() = 0;
};
IAccessQueueUi& AccessQueueUi();
std::unique_ptr<IAccessQueueUi> SetAccessQueueUi(std::unique_ptr<IAccessQueueUi> ui);

class TdmAccessQueue : public QObject
{
    Q_OBJECT
  public:
    // master: the Modbus master the queue drives; null for the program's one (Modbus).
    explicit TdmAccessQueue(TpdModbus* master = nullptr, QObject* parent = nullptr);
    ~TdmAccessQueue() override;

    // Appends a request; the periodic ones (see IsDuplicateChecked) only when no such request
    // is pending or running.
    void AddToDeviceAccessQueue(QObject* OwnerForm, const QString& Source, const QString& Operation,
                                TQueueCallback Callback, int PromptOnError, TQueueArgument Argument,
                                bool NeedsSession);
    // Inserts a request before all pending ones (a watchdog only when none is pending).
    void AddToFrontOfQueue(QObject* OwnerForm, const QString& Source, const QString& Operation,
                           TQueueCallback Callback, int PromptOnError, TQueueArgument Argument,
                           bool NeedsSession);
    // Runs a request at once, outside the list, and returns when it is done; raises EHMI_Abort
    // when it was aborted. Nothing happens once the queue is shut down.
    void PerformAccess(QObject* OwnerForm, const QString& Source, const QString& Operation,
                       TQueueCallback Callback, int PromptOnError, TQueueArgument Argument,
                       bool NeedsSession);

    // The running request ends after its exchange in flight; the pending ones (but watchdogs)
    // are dropped.
    void AbortAccess();
    void SafeAbortCurrent();
    // The running request ends at its next turn of the event loop; the pending ones (but
    // watchdogs) are dropped.
    void ImmediateAbortAccess();
    // Drops every pending request but those whose operation contains "WATCHDOG".
    void FlushQueue();
    // For good: nothing is added, started or called back any more.
    void ShutdownQueue();
    // Drops every pending request with exactly this key.
    void PurgeFromQueue(const QString& Source, const QString& Operation);
    // Drops every pending request of this owner (a view that is being replaced).
    void PurgeRequestsOf(QObject* Owner);
    // The next request that needs the session reopens it, unless a frame is sent before.
    void AgeLastAccess();
    // A frame was sent: the session counts as fresh.
    void StampLastAccess();
    bool IsDuplicateRequest(const QString& Source, const QString& Operation) const;
    // Whether AddToDeviceAccessQueue checks this request for duplicates.
    static bool IsDuplicateChecked(const QString& Source, const QString& Operation);

    // The response time-out the queue sets before a request, for the link as it stands (the
    // session's rate or the device's, the bus delay and power mode, the settings).
    int ResponseTimeout() const;
    // The longest a request of one exchange waits on the device: each try's response time-out
    // (the master's retries and one), and a second for the frames and the event loop.
    int OneExchangeBoundMs() const;
    // The master every request runs on.
    TpdModbus* Master() const { return master(); }

    // A request is running (possibly waiting on the device).
    bool DeviceBusy() const { return FRun != nullptr; }
    bool Closing() const { return FClosing; }
    QString CurrentSource() const;
    QString CurrentOperation() const;
    // The pending requests' keys, in run order.
    QStringList PendingKeys() const;
    int PendingCount() const { return int(FRequests.size()); }

    // While set the link runs at DeviceBaud and no session is pinged or opened.
    bool SessionsSuspended = true;
    // Time of the last exchange with the device, on Clock.
    qint64 LastAccess = 0;
    QString QueueName;
    // "-MAKEERRORTIMEOUT": every response time-out is halved (read from the settings at
    // creation).
    bool MakeErrorTimeout = false;
    // Milliseconds, monotonic: a steady clock by default, a manual one in tests.
    std::function<qint64()> Clock;

    // Called when a request was added and when a running request ended: the moments a pending
    // request may become ready to run (the operations benchmark times its wait for the tick).
    std::function<void()> OnPendingChanged;

    QTimer tmrCheckQueue;
    // The timer's tick: starts at most one pending request.
    void tmrCheckQueueTimer();

    // A session older than this is reopened without a ping.
    static constexpr qint64 SessionLifeMs = 7500;

  private:
    // One running request: its flags belong to it, so a request that runs nested inside
    // another (PerformAccess from a callback) never clears or takes over the other's.
    struct TRun
    {
        TRun(TdmAccessQueue& queue, TQueueItem& item);
        ~TRun();
        TRun(const TRun&) = delete;
        TRun& operator=(const TRun&) = delete;
        TdmAccessQueue& Queue;
        TQueueItem& Item;
        TRun* Outer;
        bool AbortAccess = false;
        bool RepeatAccess = false;
    };

    void add(bool front, std::unique_ptr<TQueueItem> item);
    std::unique_ptr<TQueueItem> makeItem(QObject* OwnerForm, const QString& Source,
                                         const QString& Operation, TQueueCallback Callback,
                                         int PromptOnError, TQueueArgument Argument,
                                         bool NeedsSession) const;
    void ProcessDeviceAccess(TRun& run);
    // Pings the baud session, or reopens it when it is too old or the ping failed.
    void keepSession(int timeoutMs);
    // The link runs at the negotiated session rate.
    bool sessionInUse() const;
    // A failed exchange or port: the port closed, the main window told, the prompt answered.
    void commFailure(TRun& run, const std::exception& e);
    TpdModbus* master() const;
    qint64 now() const { return Clock(); }

    TpdModbus* FMaster;
    std::deque<std::unique_ptr<TQueueItem>> FRequests;
    TRun* FRun = nullptr; // the innermost running request
    bool FClosing = false;
};
