#pragma once
// The device view's device work without widgets. Every request the view puts on the access
// queue is one row of one table: source, operation, prompt on error, needs the baud session, how
// it is queued (appended, at the head, performed at once), what happens to the queue first
// (nothing, abort, immediate abort, flush) and its argument; nothing else decides these flags.
// TRv5Requests queues them and holds the callbacks that read or write the device: the after-load
// read and its watchdog, the well-name caption, the main screen's summary updates, the clock and
// the flow total, configuration files, the sample logs, the way out of advanced mode and the
// take-over of new link settings. It queues its own callbacks; the view's widgets implement
// IRv5RequestsHost.
#include "Event.h"
#include "pd_rv5livestatus.h"
#include "pd_rv5summary.h"
#include "pd_rv5texts.h"
#include "pd_viewrequests.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class TAppInfo;
class TdmAccessQueue;
class TMiddleTier;
class TPendingLink;

enum class TRv5Request {
    ReadAfterLoadViewWatchdog,
    RefreshAppCaptionAfterLoad,
    RefreshAppCaptionLater, // after the wizard, after leaving advanced mode
    LaunchDialogFromMovie,  // "FLASH", page code
    LaunchFlowArchive,      // "MAIN", "FA" (autorun downloads)
    ShowHourlyLogs,
    MovieRealTimeUpdate, // "FLASH", "REALTIMEUPDATE"
    MovieFullUpdate,     // "FLASH", "FULLUPDATE"
    MovieTimerUpdate,    // "FLASH", "0"
    RefreshFullUpdate,   // F5
    ResetFlowTotal,
    SyncClock,
    DialogOK,
    DialogApply,
    DialogCancel,
    DialogRefresh,
    EnterAdvancedModeAutorun,
    EnterAdvancedMode,
    ExitAdvancedMode,
    AutorunGoToArchivePage,
    ConfigWizard,
    ProgramOptions,
    LoadConfigFile,
    SaveConfigFile,
    SyncTime,
    ReturnToWelcome,
    WatchdogReturnToWelcome, // "OPTIONS", after flushing the queue
    CloseBaudSession,
    ResetDisplay, // the View menu's main screen, after the running request ended at once
    PollAnalogLive,
    PollPulseLive,
    GenerateSampleData,
    // The summary updates the view queues after its own actions, each with its own prompt and
    // argument (0 normal, 1 wait feedback always, 2 never).
    ClockFullUpdate,
    ClockRealTimeUpdate,
    FlowFullUpdate,
    FlowRealTimeUpdate,
    WizardFullUpdate,
    WizardCancelledFullUpdate,
    WizardCancelledRealTimeUpdate,
    LoadFullUpdate,
    SampleFullUpdate,
    SampleRealTimeUpdate,
    AdvancedExitFullUpdate,
};

using TRv5RequestRow = TRequestRow<TRv5Request>;

const TRv5RequestRow& RequestRow(TRv5Request Id);

// What the device work asks of the view's widgets.
class IRv5RequestsHost
{
  public:
    virtual ~IRv5RequestsHost() = default;
    // Sets the main-screen movie's command variable.
    virtual void SendMovie(const QString& Text) = 0;
    // Whether the main screen shows with the slide-in panel closed: summary updates run only
    // then.
    virtual bool SummaryShown() const = 0;
    virtual void SetStatusText(const QString& Text) = 0;
    // The main window's caption.
    virtual void SetMainCaption(const QString& Caption) = 0;
    // The wait box of a device action.
    virtual void ShowWait(const QString& Text) = 0;
    virtual void SetWaitMessage(const QString& Text) = 0;
    virtual void HideWait() = 0;
    // The width of a line of the movie's summary font in that point size, in pixels.
    virtual int TextWidth(const QString& Line, int PointSize) const = 0;
    // The view's way back to the welcome screen (the after-load watchdog's).
    virtual void ReturnToWelcome() = 0;
    // A configuration file's load starts: from here on the device's settings are the file's
    // to write, whatever the load comes to.
    virtual void ConfigFileLoadStarts() = 0;
};

class TRv5Requests : public QObject
{
    Q_OBJECT
  public:
    // owner: the view the queue calls back (its callbacks are dropped once it is gone). The
    // queue and the middle tier may be absent (a view shown alone): then nothing is queued and
    // the device callbacks say "No device connected".
    TRv5Requests(TdmAccessQueue* Queue, TMiddleTier* Tier, TAppInfo* Settings,
                 IRv5RequestsHost& Host, QObject* Owner);

    // Queues one request of the table: the queue aborted, cancelled or flushed first as the row
    // says, then the request appended, put at the head or performed at once. Source and
    // operation replace the row's where it leaves them open; without an argument the callback
    // gets the row's.
    void Request(TRv5Request Id, TQueueCallback Callback, std::optional<qintptr> Argument = {},
                 const QString& Source = {}, const QString& Operation = {});
    // The same with a callback of this object (Queued_ResetFlowTotal, ...), dropped once it is
    // gone.
    template <class TMember>
    void RequestOwn(TRv5Request Id, TMember Callback, std::optional<qintptr> Argument = {})
    {
        Request(Id, MemberCallback(this, Callback), Argument);
    }
    // One of the main screen's two summary updates, with the request's argument (0 normal, 1
    // wait feedback always, 2 never).
    enum class TSummaryUpdate { Full, RealTime };
    void RequestSummaryUpdate(TRv5Request Id, TSummaryUpdate Update,
                              std::optional<qintptr> Argument = {});
    // A summary update after an action of the view: the full one's row while the first update is
    // pending, else the real-time one's.
    void QueueSummaryUpdate(TRv5Request Full, TRv5Request RealTime);
    TdmAccessQueue* Queue() const { return FQueue; }
    // The queue's abort (the running request ends, the queue empties), its immediate abort (the
    // master stops at once) and its flush; nothing without a queue.
    void AbortAccess();
    void ImmediateAbortAccess();
    void FlushQueue();

    // --- After load ---
    // Queues the watchdog at the head and reads the well name for the caption at once.
    void ReadDeviceAfterLoad();
    void Queued_ReadAfterLoadViewWatchdog();
    void Queued_RefreshAppCaption();
    // The caption again, after the device may have changed (wizard, advanced mode).
    void RequestCaptionLater();
    bool FirstReadDone() const { return FFirstReadDone; }

    // --- Summary ---
    // Argument: 0 normal, 1 wait feedback always, 2 wait feedback never.
    void Queued_UpdateSummaryFull(int Argument);
    void Queued_UpdateSummaryRealTime(int Argument);
    MovieInterface::TSummaryTexts GenerateSummaryData() const;
    const MovieInterface::TSummaryTexts& SummaryData() const { return FSummaryData; }
    bool SummaryBusy() const { return FSummaryBusy; }
    // The next update must be a full one (the device's settings may have changed).
    bool FirstUpdatePending() const { return FFirstUpdatePending; }
    void SetFirstUpdatePending() { FFirstUpdatePending = true; }
    // The user switched live updates back on: the next timer update is a full one.
    bool TakeLiveUpdatesResumed() { return std::exchange(FLiveUpdatesResumed, false); }
    void SetLiveUpdatesResumed() { FLiveUpdatesResumed = true; }
    const TRv5LiveStatus& LiveStatus() const { return FLive; }
    // The wall clock the live status takes its times from (tests set it).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    // [Application] LiveUpdates (on when not set).
    bool LiveUpdatesSetting() const;
    // Live updates off while the device is busy with a long transfer or a dialog of its own,
    // back on as the setting says however it ends (unless the view is leaving).
    class TLivePause
    {
      public:
        explicit TLivePause(TRv5Requests& Device);
        ~TLivePause();
        TLivePause(const TLivePause&) = delete;
        TLivePause& operator=(const TLivePause&) = delete;
        void StayPaused() { FStay = true; }

      private:
        TRv5Requests& FDevice;
        bool FStay = false;
    };
    void SetLiveUpdatesSetting(bool On);

    // --- Device actions ---
    void Queued_SynchronizeClock();
    void Queued_SyncToComputerTime();
    void Queued_ResetFlowTotal();
    void Queued_SaveConfigFile();
    // True when the file's configuration went into the device; then ConfigFileLoaded hears of
    // it.
    bool Queued_LoadConfigFile();
    // Told the serial number of the device a configuration file was loaded into (the assembly
    // tells the wizard).
    std::function<void(const QString&)> ConfigFileLoaded;
    // The Testing menu's sample logs, written by the middle tier; the summary follows.
    void Queued_GenerateSampleData();
    // Back on the main screen from advanced mode: the serial number read again, the queue
    // flushed, the caption and a full summary update queued, live updates on as the setting says.
    void ExitAdvancedMode();
    // The wizard ended: the queue flushed and, when it completed, the caption and a full update
    // queued (it wrote settings the summary shows); when cancelled without live updates, one
    // update.
    void ConfigWizardDone(bool Completed);
    // Takes over what a page write left pending (address, baud rate, power mode) into the
    // connected device's settings and the middle tier.
    void ApplyCommSettings(TPendingLink& Pending);

    // --- Device texts ---
    // A text variable of the device's table, as the pages cut their fields from it.
    QString ReadTextVariable(int MapID, int VarID, int Length) const;
    // The well name of the device's table (map 1007), printable text only.
    QString ReadDeviceWellName() const;

  private:
    struct TConfirmedAction;
    void confirmedAction(const TConfirmedAction& Action);
    TMiddleTier& tier() const;
    // The wait feedback of an update: on slow links unless the request declines it.
    void startWaitFeedback(int Argument);
    void readMaps(std::initializer_list<int> Maps);
    // An update's reads: when they fail, the values shown are marked as no longer live before
    // the failure goes on to the queue; when they succeed, the marks go.
    template <class F> void readDevice(F&& Reads);

    TdmAccessQueue* FQueue;
    TMiddleTier* FTier;
    TAppInfo* FSettings;
    IRv5RequestsHost& FHost;
    QPointer<QObject> FOwner;
    bool FFirstReadDone = false;
    bool FFirstUpdatePending = true;
    bool FLiveUpdatesResumed = false;
    bool FSummaryBusy = false;
    MovieInterface::TSummaryTexts FSummaryData = MovieInterface::InitialSummaryTexts();
    TRv5LiveStatus FLive;
    TListener FAnswerHeard;
    TListener FRefusalHeard;
};
