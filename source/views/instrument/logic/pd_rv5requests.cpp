/*
 * Builds the request table the access queue is fed from, and the device-access object that submits
 * those requests and runs their queued callbacks: the read after a load, the caption from the
 * device's well name, full and real-time summary updates, the confirmed clock and flow-total
 * actions, configuration file save and load, and the way back after advanced mode or the wizard.
 * Every submission goes through Request, which looks up the request's row and hands it to
 * SubmitRequestRow. Callbacks hold a QPointer and do nothing once the object is gone.
 * FFirstUpdatePending chooses between a full and a real-time update, FSummaryBusy stops an update
 * from running inside another, and FLive, fed by the master's answers, decides when the movie is
 * marked stale.
 */
#include "pd_rv5requests.h"

#include "Exceptions.h"
#include "Guarded.h"
#include "Trace.h"
#include "UiService.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "hdr_modbus.h"
#include "header.h"
#include "movie_interface_protocol.h"
#include "pd_dailylog.h"
#include "pd_deviceclock.h"
#include "pd_identitytexts.h"
#include "pd_middle_rv5_regmaps.h"
#include "pd_middletier.h"
#include "pd_modbus.h"
#include "pd_pendinglink.h"
#include "pd_rv5session.h"
#include "pd_rv5timings.h"
#include "pd_suimsg.h"
#include "pd_utils.h"
#include "pd_wellfolder.h"
#include "rzintlst_ext.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cmath>

using namespace MovieInterface;

namespace {

using H = TPlacement;
using F = TFirst;
using R = TRv5Request;

// Order follows TRv5Request.
constexpr TRv5RequestRow kRequests[] = {
    {R::ReadAfterLoadViewWatchdog, "MAIN", "READAFTERLOADVIEWWATCHDOG", 1, false, H::Front,
     F::Nothing, 0},
    {R::RefreshAppCaptionAfterLoad, "MAIN", "REFRESHAPPCAPTION", 1, true, H::Now, F::Nothing, 0},
    {R::RefreshAppCaptionLater, "MAIN", "REFRESHAPPCAPTION", 0, true, H::Append, F::Nothing, 1},
    {R::LaunchDialogFromMovie, "FLASH", "", 1, true, H::Append, F::SafeAbort, 0},
    {R::LaunchFlowArchive, "MAIN", "FA", 1, true, H::Append, F::Nothing, 4},
    {R::ShowHourlyLogs, "FLASH", "HA", 1, true, H::Append, F::Nothing, 0}, // opens Flow Archive
    {R::MovieRealTimeUpdate, "FLASH", "REALTIMEUPDATE", 1, true, H::Append, F::Nothing, 1},
    {R::MovieFullUpdate, "FLASH", "FULLUPDATE", 0, true, H::Append, F::Nothing, 1},
    {R::MovieTimerUpdate, "FLASH", "0", 0, true, H::Append, F::Nothing, 0},
    {R::RefreshFullUpdate, "MAIN", "FULLUPDATE", 1, true, H::Append, F::SafeAbort, 1},
    {R::ResetFlowTotal, "FLASH", "RESETFLOWTOTAL", 1, true, H::Append, F::Nothing, 0},
    {R::SyncClock, "FLASH", "SYNCCLOCK", 1, true, H::Append, F::Nothing, 0},
    {R::DialogOK, "", "OK", 1, true, H::Append, F::SafeAbort, 0},
    {R::DialogApply, "", "APPLY", 1, true, H::Append, F::SafeAbort, 0},
    {R::DialogCancel, "", "CANCEL", 1, false, H::Append, F::ImmediateAbort, 0},
    {R::DialogRefresh, "", "REFRESH", 1, true, H::Append, F::SafeAbort, 0},
    {R::EnterAdvancedModeAutorun, "AUTORUN", "ADVANCEDMODE", 1, false, H::Append, F::SafeAbort, 0},
    {R::EnterAdvancedMode, "MAIN", "ADVANCEDMODE", 1, false, H::Append, F::SafeAbort, 0},
    {R::ExitAdvancedMode, "MAIN", "EXITADVANCEDMODE", 1, false, H::Append, F::Nothing, 0},
    {R::AutorunGoToArchivePage, "AUTORUN", "AUTORUNGOTOARCHIVEPAGE", 1, false, H::Append,
     F::SafeAbort, 0},
    {R::ConfigWizard, "MAIN", "CONFIGWIZARD", 1, false, H::Append, F::SafeAbort, 0},
    {R::ProgramOptions, "MAIN", "PROGRAMOPTIONS", 1, false, H::Append, F::SafeAbort, 0},
    {R::LoadConfigFile, "MAIN", "LOADCONFIGFILE", 1, true, H::Append, F::SafeAbort, 0},
    {R::SaveConfigFile, "MAIN", "SAVECONFIGFILE", 1, true, H::Append, F::SafeAbort, 0},
    {R::SyncTime, "MAIN", "SYNCTIME", 1, true, H::Append, F::Nothing, 0},
    {R::ReturnToWelcome, "MAIN", "RETURNTOWELCOME", 1, false, H::Append, F::SafeAbort, 0},
    {R::WatchdogReturnToWelcome, "OPTIONS", "RETURNTOWELCOME", 1, false, H::Append, F::Flush, 0},
    {R::CloseBaudSession, "MAIN", "CLOSEBAUDSESSION", 0, false, H::Now, F::Nothing, 0},
    // The menu works while a request waits on the device: that request ends at its next turn;
    // the queue's busy state stays, so the reset runs only once it has returned.
    {R::ResetDisplay, "MAIN", "RESETDISPLAY", 1, false, H::Front, F::ImmediateAbort, 0},
    {R::PollAnalogLive, "MAIN", "POLLANALOGLIVE", 1, true, H::Append, F::Nothing, 0},
    {R::PollPulseLive, "MAIN", "POLLPULSELIVE", 1, true, H::Append, F::Nothing, 0},
    {R::GenerateSampleData, "MAIN", "GENERATESAMPLEDATA", 1, true, H::Append, F::Nothing, 0},
    {R::ClockFullUpdate, "MAIN", "FULLUPDATE", 0, true, H::Append, F::Nothing, 0},
    {R::ClockRealTimeUpdate, "MAIN", "REALTIMEUPDATE", 0, true, H::Append, F::Nothing, 0},
    {R::FlowFullUpdate, "MAIN", "FULLUPDATE", 1, true, H::Append, F::Nothing, 0},
    {R::FlowRealTimeUpdate, "MAIN", "REALTIMEUPDATE", 1, true, H::Append, F::Nothing, 0},
    {R::WizardFullUpdate, "MAIN", "FULLUPDATE", 0, true, H::Append, F::Nothing, 1},
    {R::WizardCancelledFullUpdate, "MAIN", "FULLUPDATE", 0, true, H::Append, F::Nothing, 0},
    {R::WizardCancelledRealTimeUpdate, "MAIN", "REALTIMEUPDATE", 0, true, H::Append, F::Nothing, 2},
    {R::LoadFullUpdate, "MAIN", "FULLUPDATE", 0, true, H::Append, F::Nothing, 1},
    {R::SampleFullUpdate, "MAIN", "FULLUPDATE", 1, true, H::Append, F::Nothing, 0},
    {R::SampleRealTimeUpdate, "MAIN", "REALTIMEUPDATE", 1, true, H::Append, F::Nothing, 0},
    {R::AdvancedExitFullUpdate, "MAIN", "FULLUPDATE", 0, true, H::Append, F::Nothing, 1},
};

// RequestRow below indexes the table by the enumeration's value, so a row out of place would hand
// back another request's row. The assert stops the build when RowsInEnumOrder reports the order
// broken, so a new request's row must go in at its enumeration position.
static_assert(RowsInEnumOrder(kRequests), "the request table follows the enumeration");

} // namespace

const TRv5RequestRow& RequestRow(TRv5Request Id)
{
    // There is no range check here: Id must be one of the table's rows.
    return kRequests[int(Id)];
}

// ---- the device-access object ----

namespace {

// Built from the globals DeviceTypeText and DeviceSerialNo. It is shown after each summary update
// that gets through, and after ExitAdvancedMode has read the serial number again.
QString detectedStatus()
{
    return DeviceTypeText + QStringLiteral(" detected - serial no. ") + DeviceSerialNo;
}

// Hides the wait box however the step ends.
struct THideWait
{
    IRv5RequestsHost& Host;
    // The destructor runs on a normal return and during unwinding alike, so the wait box comes
    // down even when the write or a delay throws. An exception from HideWait is swallowed, because
    // a destructor that throws while unwinding ends the program.
    ~THideWait()
    {
        try {
            Host.HideWait();
        } catch (...) {
        }
    }
};

// Ends a summary update the same way on every path: the movie's wait feedback stops unless the
// update's own command stopped it, and the busy flag is released.
struct TSummaryScope
{
    IRv5RequestsHost& Host;
    TBusyGuard Busy;
    // Set only once the update's own movie command has gone out; until then the destructor sends
    // kStopWait itself.
    bool Sent = false;
    ~TSummaryScope()
    {
        if (Sent)
            return;
        // Swallowed for the same reason as in THideWait: this destructor also runs while a failed
        // read unwinds.
        try {
            Host.SendMovie(kStopWait);
        } catch (...) {
        }
    }
};

} // namespace

TRv5Requests::TRv5Requests(TdmAccessQueue* Queue, TMiddleTier* Tier, TAppInfo* Settings,
                           IRv5RequestsHost& Host, QObject* Owner)
    : FQueue(Queue), FTier(Tier), FSettings(Settings), FHost(Host), FOwner(Owner)
{
    // Every request ends in the master, the view's and any other's: its complete answers are
    // what tells that the device still talks, whichever window asked.
    if (TpdModbus* master = FQueue ? FQueue->Master() : nullptr) {
        // Each complete answer and each exception answer stamps FLive with the current time,
        // whichever window's request caused it. readDevice later asks FLive whether to mark the
        // movie stale or fresh.
        FAnswerHeard = master->OnDataReceived.Listen(
            [this](QObject*, const QByteArray&) { FLive.Heard(Now()); });
        // A refusal is an answer too: the device is there.
        FRefusalHeard = master->OnExceptionAnswer.Listen([this](QObject*) { FLive.Heard(Now()); });
    }
}

void TRv5Requests::Request(TRv5Request Id, TQueueCallback Callback, std::optional<qintptr> Argument,
                           const QString& Source, const QString& Operation)
{
    const TRv5RequestRow& row = RequestRow(Id);
    // Without a queue the request is only traced, using the caller's Source and Operation in place
    // of the row's when they are given, and its callback never runs.
    if (!FQueue) {
        Trace::Send(QStringLiteral("No access queue for ") +
                    (Source.isEmpty() ? QString::fromLatin1(row.Source) : Source) + u';' +
                    (Operation.isEmpty() ? QString::fromLatin1(row.Operation) : Operation));
        return;
    }
    // A TQueueArgument is built only when the caller passed a value; otherwise an empty optional
    // is submitted.
    std::optional<TQueueArgument> argument;
    if (Argument)
        argument.emplace(*Argument);
    SubmitRequestRow(*FQueue, FOwner.data(), row, std::move(Callback), std::move(argument), Source,
                     Operation);
}

void TRv5Requests::RequestSummaryUpdate(TRv5Request Id, TSummaryUpdate Update,
                                        std::optional<qintptr> Argument)
{
    Request(
        Id,
        [self = QPointer<TRv5Requests>(this), Update](QObject*, TQueueArgument& arg) {
            // The callback may run after this object is destroyed; the QPointer turns that run
            // into nothing.
            if (!self)
                return;
            // The queued argument goes on as the update's wait-feedback argument (see
            // startWaitFeedback).
            if (Update == TSummaryUpdate::Full)
                self->Queued_UpdateSummaryFull(int(arg.Value()));
            else
                self->Queued_UpdateSummaryRealTime(int(arg.Value()));
        },
        Argument);
}

TRv5Requests::TLivePause::TLivePause(TRv5Requests& Device) : FDevice(Device)
{
    // Live updates are switched off for as long as the pause lives.
    FDevice.FHost.SendMovie(SwitchCommandText(kToggleLiveUpdates, false));
}

TRv5Requests::TLivePause::~TLivePause()
{
    // A pause marked to stay leaves live updates off. Otherwise they come back only when the
    // setting asks for them, even if the guarded step threw.
    if (FStay)
        return;
    guarded([&] {
        if (FDevice.LiveUpdatesSetting())
            FDevice.FHost.SendMovie(SwitchCommandText(kToggleLiveUpdates, true));
    });
}

void TRv5Requests::AbortAccess()
{
    if (FQueue)
        FQueue->AbortAccess();
}

void TRv5Requests::ImmediateAbortAccess()
{
    if (FQueue)
        FQueue->ImmediateAbortAccess();
}

void TRv5Requests::FlushQueue()
{
    if (FQueue)
        FQueue->FlushQueue();
}

// FFirstUpdatePending is set when a full update starts and cleared only when it succeeds. So after
// a full update that threw, this queues a full update again rather than a real-time one.
void TRv5Requests::QueueSummaryUpdate(TRv5Request Full, TRv5Request RealTime)
{
    if (FFirstUpdatePending)
        RequestSummaryUpdate(Full, TSummaryUpdate::Full);
    else
        RequestSummaryUpdate(RealTime, TSummaryUpdate::RealTime);
}

TMiddleTier& TRv5Requests::tier() const
{
    // Callbacks that need the device fail with this exception, which the queue then handles,
    // instead of dereferencing a null tier.
    if (!FTier)
        throw Exception(QStringLiteral("No device connected"));
    return *FTier;
}

bool TRv5Requests::LiveUpdatesSetting() const
{
    // With no settings object, live updates count as on.
    return !FSettings || FSettings->Read(Settings::LiveUpdates);
}

void TRv5Requests::SetLiveUpdatesSetting(bool On)
{
    if (FSettings)
        FSettings->Write(Settings::LiveUpdates, On);
}

// ---- after load ----

void TRv5Requests::ReadDeviceAfterLoad()
{
    // The watchdog's callback acts only while this flag is still false, that is, if it runs before
    // both requests have been submitted and the flag set below. Run any later, it returns at once.
    FFirstReadDone = false;
    RequestOwn(TRv5Request::ReadAfterLoadViewWatchdog,
               &TRv5Requests::Queued_ReadAfterLoadViewWatchdog);
    // An abort of this read leaves the view here: the watchdog takes it back.
    RequestOwn(TRv5Request::RefreshAppCaptionAfterLoad, &TRv5Requests::Queued_RefreshAppCaption);
    FFirstReadDone = true;
}

void TRv5Requests::Queued_ReadAfterLoadViewWatchdog()
{
    TRACE_METHOD("TfrmSelectRV5.Queued_ReadAfterLoadViewWatchdog");
    if (FFirstReadDone)
        return;
    // When it does act, it queues a further request whose callback sends the host back to the
    // welcome screen, again skipped if this object is gone.
    Request(TRv5Request::WatchdogReturnToWelcome,
            [self = QPointer<TRv5Requests>(this)](QObject*, TQueueArgument&) {
                if (self)
                    self->FHost.ReturnToWelcome();
            });
}

QString TRv5Requests::ReadTextVariable(int MapID, int VarID, int Length) const
{
    // Empty without a tier, or when the store holds no such variable.
    if (!FTier)
        return {};
    const TRegisterVariable* row = FTier->FDataStore.Find(MapID, VarID);
    return row ? ::ReadTextVariable(row->DataStrValue, Length) : QString();
}

QString TRv5Requests::ReadDeviceWellName() const
{
    return PrintableWellName(ReadTextVariable(rvWellname.MapID, rvWellname.VarID, 20));
}

void TRv5Requests::Queued_RefreshAppCaption()
{
    TRACE_METHOD("TfrmSelectRV5.Queued_RefreshAppCaption");
    // The well name's map is read from the device before the store is consulted, so the caption
    // follows the device and not an older store value.
    tier().Read_MapRange(rvWellname.MapID);
    const QString name = ReadDeviceWellName();
    Trace::Send(QStringLiteral("> sWellName: ") + name);
    WellName = WellNameOrDefault(name);
    FHost.SetMainCaption(WellNameCaption(AppTitle, name));
}

void TRv5Requests::RequestCaptionLater()
{
    RequestOwn(TRv5Request::RefreshAppCaptionLater, &TRv5Requests::Queued_RefreshAppCaption);
}

// ---- summary ----

void TRv5Requests::startWaitFeedback(int Argument)
{
    // Argument 1 always starts the wait feedback and Argument 2 never does; any other value starts
    // it only on a link below FeedbackBelowBaud. For example, Argument 0 on a slow link starts it,
    // and Argument 2 on the same link does not. processEvents lets the movie draw the feedback
    // before the blocking reads.
    if ((LinkBaud() < FeedbackBelowBaud && Argument != 2) || Argument == 1) {
        FHost.SendMovie(kStartWait);
        QCoreApplication::processEvents();
    }
}

void TRv5Requests::readMaps(std::initializer_list<int> Maps)
{
    // Maps are read in the order given; the first failure throws, and the maps after it are not
    // read.
    for (int map : Maps)
        tier().Read_MapRange(map);
}

template <class F> void TRv5Requests::readDevice(F&& Reads)
{
    // Only Modbus and serial-port errors reach this: they may mark the movie stale and refresh the
    // status text before the error is rethrown. Any other exception passes through without
    // touching FLive.
    auto failed = [this] {
        if (FLive.Failed(Now()))
            FHost.SendMovie(SwitchCommandText(kSetStale, true));
        FHost.SetStatusText(FLive.StatusText());
    };
    try {
        Reads();
    } catch (const EModbusError&) {
        failed();
        throw;
    } catch (const ESerialPortError&) {
        failed();
        throw;
    }
    // After reads that all went through, the stale mark is cleared only when FLive reports the
    // answer.
    if (FLive.Answered(Now()))
        FHost.SendMovie(SwitchCommandText(kSetStale, false));
}

void TRv5Requests::Queued_UpdateSummaryFull(int Argument)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_UpdateSummaryFull");
    // Returns at once when the summary is hidden, when no tier exists, or when an update is
    // already running. That last case can arise through the processEvents calls made during an
    // update.
    if (!FHost.SummaryShown() || FSummaryBusy || !FTier)
        return;
    TSummaryScope scope{FHost, TBusyGuard(FSummaryBusy)};
    FFirstUpdatePending = true;
    startWaitFeedback(Argument);
    // Reset to the initial texts before the reads, so a read that throws leaves FSummaryData at
    // those texts rather than half-updated.
    FSummaryData = MovieInterface::InitialSummaryTexts();
    readDevice([this] {
        readMaps({102, 200});
        // The period is sent only when the store has it and it is finite, rounded to the nearest
        // whole number: 2.6 is sent as "3".
        if (const auto period =
                FTier->FDataStore.LookupValue(rvT1SamplePeriod.MapID, rvT1SamplePeriod.VarID);
            period && std::isfinite(*period))
            FHost.SendMovie(MovieCommandText(kSetUpdatePeriod, QString::number(qRound64(*period))));
        readMaps({203, 204, 300, 301, 1004, 700, 502, 503, 504});
        // Called only after every map above has been read.
        FTier->SetRealTimeDelta();
    });
    FSummaryData = GenerateSummaryData();
    FHost.SetStatusText(detectedStatus());
    FHost.SendMovie(FullUpdateCommandText(FSummaryData));
    // Marking the scope sent keeps it from following this update's command with kStopWait.
    scope.Sent = true;
    // Cleared only here, so a full update that threw leaves the next queued update a full one.
    FFirstUpdatePending = false;
    QCoreApplication::processEvents();
}

void TRv5Requests::Queued_UpdateSummaryRealTime(int Argument)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_UpdateSummaryRealTime");
    if (!FHost.SummaryShown() || FSummaryBusy || !FTier)
        return;
    TSummaryScope scope{FHost, TBusyGuard(FSummaryBusy)};
    startWaitFeedback(Argument);
    // Reads fewer maps than the full update and leaves FFirstUpdatePending as it is.
    readDevice([this] { readMaps({200, 300, 301, 700, 502, 503, 504}); });
    FSummaryData = GenerateSummaryData();
    FHost.SetStatusText(detectedStatus());
    FHost.SendMovie(RealTimeUpdateCommandText(FSummaryData));
    scope.Sent = true;
    QCoreApplication::processEvents();
}

MovieInterface::TSummaryTexts TRv5Requests::GenerateSummaryData() const
{
    TSummarySource source;
    const TDataStore* store = FTier ? &FTier->FDataStore : nullptr;
    // Without a tier every value comes back empty.
    source.Value = [store](int map, int var) -> std::optional<double> {
        return store ? store->LookupValue(map, var) : std::nullopt;
    };
    source.DeviceTime = DeviceTime();
    source.TextWidth = [this](const QString& line, int size) {
        return FHost.TextWidth(line, size);
    };
    return ::GenerateSummaryData(source);
}

// ---- device actions ----

// The main screen's device actions: asked first, then written under a wait box, a pause for
// the device to act and another before it is read again; the queue's pending updates are
// dropped as stale and one update that shows the result follows.
struct TRv5Requests::TConfirmedAction
{
    const char* Question;
    const char* LogLine;
    const char* WaitText;
    void (TMiddleTier::*Write)();
    const char* Sound;
    int WriteSettleMs;
    const char* ReadText;
    int ReadSettleMs;
    TRv5Request Full, RealTime;
};

void TRv5Requests::confirmedAction(const TConfirmedAction& a)
{
    // When the user declines, nothing is written and no update is queued.
    if (!MsgConfirm(QString::fromUtf8(a.Question)))
        return;
    // Taken before the log line and the wait box, so with no device the action throws before
    // either happens.
    TMiddleTier& t = tier();
    DiskLog(QString::fromUtf8(a.LogLine));
    FHost.ShowWait(QString::fromUtf8(a.WaitText));
    // Created only after the wait box is shown, so it hides a box that is really up.
    THideWait hide{FHost};
    (t.*a.Write)();
    UI().PlaySound(QString::fromUtf8(a.Sound));
    DelayWithMessages(a.WriteSettleMs);
    FHost.SetWaitMessage(QString::fromUtf8(a.ReadText));
    DelayWithMessages(a.ReadSettleMs);
    if (FQueue)
        FQueue->AbortAccess();
    // Picks a full update while an earlier full update has not finished (see QueueSummaryUpdate).
    QueueSummaryUpdate(a.Full, a.RealTime);
}

void TRv5Requests::Queued_SynchronizeClock()
{
    TRACE_METHOD("TfrmSelectRV5.Queued_SynchronizeClock");
    confirmedAction({"Synchronize the device clock to computer time?", "Synchronize Clock",
                     "Synchronizing Clock", &TMiddleTier::SyncToComputerTime, "wavSendData",
                     NavTimings().ClockSettleMs, "Reading Current Time", NavTimings().ClockSettleMs,
                     TRv5Request::ClockFullUpdate, TRv5Request::ClockRealTimeUpdate});
}

void TRv5Requests::Queued_SyncToComputerTime()
{
    TRACE_METHOD("TfrmSelectRV5.Queued_SyncToComputerTime");
    // Unlike Queued_SynchronizeClock, this writes at once, with no question, no wait box and no
    // update afterwards.
    TMiddleTier& t = tier();
    UI().PlaySound(QStringLiteral("wavSendData"));
    t.SyncToComputerTime();
}

void TRv5Requests::Queued_ResetFlowTotal()
{
    TRACE_METHOD("TfrmSelectRV5.Queued_ResetFlowTotal");
    confirmedAction({"Do you wish to clear the accumulated flow total in the device?",
                     "Reset Flow Total", "Resetting Total", &TMiddleTier::ResetFlowTotal,
                     "wavBtnOK", NavTimings().FlowResetSettleMs, "Reading Current Total",
                     NavTimings().FlowReadSettleMs, TRv5Request::FlowFullUpdate,
                     TRv5Request::FlowRealTimeUpdate});
}

void TRv5Requests::Queued_SaveConfigFile()
{
    TRACE_METHOD("TfrmSelectRV5.Queued_SaveConfigFile");
    TMiddleTier& t = tier();
    // Live updates stay off while the file is saved and come back when the pause ends, even if the
    // save throws.
    TLivePause pause(*this);
    t.SaveConfigFileAs();
}

bool TRv5Requests::Queued_LoadConfigFile()
{
    TRACE_METHOD("TfrmSelectRV5.Queued_LoadConfigFile");
    TMiddleTier& t = tier();
    FHost.ConfigFileLoadStarts();
    bool loaded = false;
    {
        // The pause ends at this block's close, before the queue is aged and the update is
        // requested.
        TLivePause pause(*this);
        loaded = t.LoadConfigFile();
    }
    // The device restarted: the next request opens the baud session again, and the summary
    // shows the loaded configuration.
    if (FQueue)
        FQueue->AgeLastAccess();
    // Requested whether or not the load went through; the callback fires only for a load that went
    // through and only when one is set.
    RequestSummaryUpdate(TRv5Request::LoadFullUpdate, TSummaryUpdate::Full);
    if (loaded && ConfigFileLoaded)
        ConfigFileLoaded(DeviceSerialNo);
    return loaded;
}

void TRv5Requests::Queued_GenerateSampleData()
{
    TRACE_METHOD("TfrmSelectRV5.Queued_GenerateSampleData");
    tier().GenerateSampleData();
    QueueSummaryUpdate(TRv5Request::SampleFullUpdate, TRv5Request::SampleRealTimeUpdate);
}

void TRv5Requests::ExitAdvancedMode()
{
    // The serial number is read directly with a blocking call, outside the queue. It is taken only
    // when the read succeeds with exactly four bytes, as two words high byte first: bytes 1, 2, 3,
    // 4 give the words 258 and 772.
    if (Modbus) {
        TRzIntegerListExt bytes;
        if (Modbus->ReadRegisters_Blocking(ConnectedSlaveAddress, kSerialNumberRegister, 2,
                                           &bytes) &&
            bytes.Count() == 4) {
            DeviceSerialNo =
                SerialNumberText((bytes[0] << 8) | bytes[1], (bytes[2] << 8) | bytes[3]);
            FHost.SetStatusText(detectedStatus());
        }
    }
    // Requests still pending are dropped before the caption and the full update are queued.
    if (FQueue)
        FQueue->FlushQueue();
    RequestCaptionLater();
    // The register editor may have changed any setting the summary shows, and a real-time
    // update reads none of the configuration maps: the next update must be a full one.
    FFirstUpdatePending = true;
    RequestSummaryUpdate(TRv5Request::AdvancedExitFullUpdate, TSummaryUpdate::Full);
    // The movie's live updates were switched off on the way in.
    if (LiveUpdatesSetting())
        FHost.SendMovie(SwitchCommandText(kToggleLiveUpdates, true));
}

void TRv5Requests::ConfigWizardDone(bool Completed)
{
    if (FQueue)
        FQueue->FlushQueue();
    // After a cancel with live updates on, nothing is queued here; with them off, one update is
    // queued, a full one only if an earlier full update has not finished.
    if (Completed) {
        RequestCaptionLater();
        // The wizard wrote settings the summary shows; with live updates on, the movie's ticks
        // would only ask for real-time updates, which read none of the configuration maps.
        FFirstUpdatePending = true;
        RequestSummaryUpdate(TRv5Request::WizardFullUpdate, TSummaryUpdate::Full);
    } else if (!LiveUpdatesSetting()) {
        QueueSummaryUpdate(TRv5Request::WizardCancelledFullUpdate,
                           TRv5Request::WizardCancelledRealTimeUpdate);
    }
}

void TRv5Requests::ApplyCommSettings(TPendingLink& Pending)
{
    TRACE_METHOD("TfrmSelectCustomInstrument.ApplyCommSettings");
    // FTier is passed as it is, null included, and processEvents follows the take-over.
    TakeOverPendingLink(Pending, FTier);
    QCoreApplication::processEvents();
}
