// The device view's device work against the simulated RV-500, without widgets: the main screen's
// summary updates and their stale marks, the actions that write the device and the updates they
// queue, the caption and the serial number, and a view without a device.
#include "pd_rv5requests.h"

#include "Exceptions.h"
#include "SimDeviceFixture.h"
#include "dm_AccessQueue.h"
#include "hdr_modbus.h"
#include "modbus/ScriptedQueueUi.h"
#include "pd_rv5timings.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Records movie commands and view events as strings. Text width is six per character, so layout
// depends only on length.
class THost : public IRv5RequestsHost
{
  public:
    bool Shown = true;
    QStringList Movie;
    QStringList Events; // status, caption, wait box, way back
    void SendMovie(const QString& t) override { Movie << t; }
    bool SummaryShown() const override { return Shown; }
    void SetStatusText(const QString& t) override { Events << "status " + t; }
    void SetMainCaption(const QString& t) override { Events << "caption " + t; }
    void ShowWait(const QString& t) override { Events << "wait " + t; }
    void SetWaitMessage(const QString& t) override { Events << "wait " + t; }
    void HideWait() override { Events << "hide"; }
    int TextWidth(const QString& line, int) const override { return int(line.size()) * 6; }
    void ReturnToWelcome() override { Events << "welcome"; }
    void ConfigFileLoadStarts() override { Events << "load starts"; }
};

// A fault that keeps the simulated device silent.
TSimFault silence()
{
    TSimFault f;
    f.Kind = TSimFault::TKind::Silence;
    f.Requests = -1;
    return f;
}

class Rv5RequestsTest : public TSimDeviceTest
{
  protected:
    THost host;
    QObject view; // the owner the queue calls back
    std::unique_ptr<TdmAccessQueue> queue;
    std::unique_ptr<TRv5Requests> rv5;

    // The globals are set to match the simulated device at slave 1 and 9600 baud, so requests
    // reach it.
    void SetUp() override
    {
        startDevice(1, 9600, 0);
        ConnectedSlaveAddress = 1;
        DeviceBaud = NegotiatedBaud = 9600;
        OptimalTimeout = false;
        FixedTimeout = 500; // what the queue gives every request
        DeviceTypeText = QStringLiteral("RV-500");
        AppTitle = QStringLiteral("RVDESK");
        queue = std::make_unique<TdmAccessQueue>(master.get());
        // With the timer stopped, tests run the queue by calling tmrCheckQueueTimer themselves.
        queue->tmrCheckQueue.stop();
        rv5 = std::make_unique<TRv5Requests>(queue.get(), tier, appInfo.get(), host, &view);
        // Zero timings remove the navigation waits. TearDown restores the defaults so other tests
        // see the usual values.
        NavTimings() = TNavTimings{0, 0, 0, 0, 0};
    }
    void TearDown() override
    {
        // The requests are released before the queue they were built on.
        rv5.reset();
        queue.reset();
        NavTimings() = TNavTimings{};
        TSimDeviceTest::TearDown();
    }
    // Keys read as "SOURCE;OPERATION".
    QStringList pending() const { return queue->PendingKeys(); }
    // Queues the request as the view does and runs it, alone, as the queue's timer would.
    void run(TRv5Request id, void (TRv5Requests::*callback)())
    {
        // The flush leaves the one request alone on the queue; one timer tick then runs it.
        queue->FlushQueue();
        rv5->Request(id, [this, callback](QObject*, TQueueArgument&) { (rv5.get()->*callback)(); });
        ASSERT_EQ(queue->PendingCount(), 1);
        queue->tmrCheckQueueTimer();
    }
    bool movieSent(const QString& prefix) const
    {
        for (const QString& m : host.Movie)
            if (m.startsWith(prefix))
                return true;
        return false;
    }
};

TEST_F(Rv5RequestsTest, ActionsWriteTheDeviceOnlyWhenConfirmedAndQueueTheMatchingUpdate)
{
    struct TCase
    {
        const char* name;
        TRv5Request request;
        void (TRv5Requests::*action)();
        int answer;
        // The reset cases start with the first update pending. The clock cases first run a full
        // update, which clears that state.
        bool firstUpdatePending;
        const char* written; // the command word or register block written, empty for none
        const char* queued;  // the update left on the queue, empty for none
    };
    const TCase cases[] = {
        {"reset confirmed", TRv5Request::ResetFlowTotal, &TRv5Requests::Queued_ResetFlowTotal,
         mrYes, true, "=30000", "MAIN;FULLUPDATE"},
        {"reset declined", TRv5Request::ResetFlowTotal, &TRv5Requests::Queued_ResetFlowTotal, mrNo,
         true, "", ""},
        {"clock confirmed", TRv5Request::SyncClock, &TRv5Requests::Queued_SynchronizeClock, mrYes,
         false, " 10 ", "MAIN;REALTIMEUPDATE"},
        {"clock declined", TRv5Request::SyncClock, &TRv5Requests::Queued_SynchronizeClock, mrNo,
         false, "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.firstUpdatePending) {
            rv5->SetFirstUpdatePending();
        } else {
            // A full update ends the first update's wait.
            queue->FlushQueue();
            rv5->RequestSummaryUpdate(TRv5Request::RefreshFullUpdate,
                                      TRv5Requests::TSummaryUpdate::Full, 2);
            queue->tmrCheckQueueTimer();
            ASSERT_FALSE(rv5->FirstUpdatePending());
        }
        sim->ClearJournal();
        host.Events.clear();
        // The scripted prompt gives this answer to the confirmation; mrYes confirms.
        ui->answers.push_back(c.answer);
        run(c.request, c.action);
        // Only journal lines containing " 10 " are matched; written is searched within them.
        const QString writes = requests().filter(QStringLiteral(" 10 ")).join(u'|');
        if (*c.written) {
            EXPECT_TRUE(writes.contains(QString::fromLatin1(c.written))) << writes.toStdString();
            // A confirmed write ends with the wait box hidden.
            EXPECT_EQ(host.Events.last(), "hide") << host.Events.join(u'|').toStdString();
        } else {
            EXPECT_TRUE(writes.isEmpty()) << writes.toStdString();
            EXPECT_TRUE(host.Events.isEmpty());
        }
        // The reset leaves a full update queued, the clock sync a real-time update, and a declined
        // action leaves nothing.
        EXPECT_EQ(pending(), *c.queued ? QStringList{QString::fromLatin1(c.queued)} : QStringList{})
            << host.Events.join(u'|').toStdString();
    }
    // Across all four cases, only the confirmed reset reached the device.
    EXPECT_EQ(device().FlowTotalResets, 1);
}

TEST_F(Rv5RequestsTest, SummaryUpdatesMarkTheValuesStaleWhileTheDeviceIsSilent)
{
    host.Shown = false;
    rv5->Queued_UpdateSummaryFull(2);
    // With the main screen hidden, the update sends no request at all.
    EXPECT_TRUE(requests().isEmpty()) << "a hidden main screen reads nothing";

    host.Shown = true;
    rv5->Queued_UpdateSummaryFull(2);
    EXPECT_FALSE(rv5->FirstUpdatePending());
    EXPECT_TRUE(movieSent("SetUpdatePeriod("));
    // Once read, the first summary value no longer holds the "***" placeholder.
    EXPECT_NE(rv5->SummaryData()[0], "***");
    EXPECT_TRUE(host.Events.contains("status RV-500 detected - serial no. " + DeviceSerialNo));

    sim->InjectFault(silence());
    host.Movie.clear();
    host.Events.clear();
    // Under silence, the real-time update throws, marks the values stale, stops the wait, sets one
    // status line and clears SummaryBusy.
    EXPECT_THROW(rv5->Queued_UpdateSummaryRealTime(2), EModbusError);
    EXPECT_EQ(host.Movie, (QStringList{"SetStale(TRUE)", "StopWait"}));
    ASSERT_EQ(host.Events.size(), 1);
    EXPECT_TRUE(host.Events[0].startsWith("status No answer from the RV-500 since"));
    EXPECT_FALSE(rv5->SummaryBusy());

    sim->ClearFaults();
    host.Movie.clear();
    rv5->Queued_UpdateSummaryRealTime(2);
    ASSERT_FALSE(host.Movie.isEmpty());
    // The next successful read clears the stale mark before any other movie command.
    EXPECT_EQ(host.Movie[0], "SetStale(FALSE)");
    EXPECT_FALSE(rv5->LiveStatus().Stale());
}

TEST_F(Rv5RequestsTest, CaptionAndSerialNumberComeFromTheDevice)
{
    rv5->Queued_RefreshAppCaption();
    // The caption is the application title, " - ", then the well name read from the device.
    EXPECT_EQ(host.Events, QStringList{"caption RVDESK - Sim Well 7"});
    EXPECT_EQ(WellName, "Sim Well 7");

    DeviceSerialNo.clear();
    sim->WithDevice([](TSimDevice& d) {
        // Two registers set to 1 and 2 give the serial number 1 × 65536 + 2 = 65538.
        d.Registers().Set(32788, 1);
        d.Registers().Set(32789, 2);
    });
    // Leaving advanced mode rereads the serial number, sets the first update pending, queues a
    // caption refresh and a full update, and turns live updates on.
    rv5->ExitAdvancedMode();
    EXPECT_EQ(DeviceSerialNo, "65538");
    EXPECT_TRUE(host.Events.contains("status RV-500 detected - serial no. 65538"));
    EXPECT_TRUE(rv5->FirstUpdatePending());
    EXPECT_EQ(pending(), (QStringList{"MAIN;REFRESHAPPCAPTION", "MAIN;FULLUPDATE"}));
    EXPECT_EQ(host.Movie.last(), "ToggleLiveUpdates(TRUE)");
}

TEST_F(Rv5RequestsTest, TheWatchdogTakesTheViewBackOnlyWhenTheFirstReadDidNotFinish)
{
    // Before the first read is done, the watchdog queues the way back to the welcome page.
    rv5->Queued_ReadAfterLoadViewWatchdog();
    EXPECT_EQ(pending(), QStringList{"OPTIONS;RETURNTOWELCOME"});
    queue->FlushQueue();

    rv5->ReadDeviceAfterLoad();
    EXPECT_TRUE(rv5->FirstReadDone());
    EXPECT_EQ(host.Events, QStringList{"caption RVDESK - Sim Well 7"});
    // After the first read, the watchdog is queued again instead, and it keeps requeuing itself.
    EXPECT_EQ(pending(), QStringList{"MAIN;READAFTERLOADVIEWWATCHDOG"});
    rv5->Queued_ReadAfterLoadViewWatchdog();
    EXPECT_EQ(pending(), QStringList{"MAIN;READAFTERLOADVIEWWATCHDOG"});
}

// Each request reaches the queue as its row says: where it goes and what the queue does first,
// whether the baud session is kept alive before it, and whether a link failure brings up the
// communication-problem prompt.
TEST_F(Rv5RequestsTest, EachRequestReachesTheQueueAsItsRowSays)
{
    const auto noop = [](QObject*, TQueueArgument&) {};
    // Three requests already waiting, so each row shows where its request lands among them.
    const QStringList waiting{"FLASH;0", "MAIN;SYNCTIME", "MAIN;FLOWLOGSDOWNLOADWATCHDOG"};
    struct TPlace
    {
        TRv5Request id;
        QStringList pending;
        // ranAtOnce: the callback ran without a queue entry. safeAbort and immediateAbort: the
        // abort flag the request raised on the master.
        bool ranAtOnce, safeAbort, immediateAbort;
    } const places[] = {
        {TRv5Request::ReadAfterLoadViewWatchdog,
         QStringList{"MAIN;READAFTERLOADVIEWWATCHDOG"} + waiting, false, false, false},
        {TRv5Request::RefreshAppCaptionAfterLoad, waiting, true, false, false},
        {TRv5Request::ResetFlowTotal, waiting + QStringList{"FLASH;RESETFLOWTOTAL"}, false, false,
         false},
        {TRv5Request::EnterAdvancedMode,
         {"MAIN;FLOWLOGSDOWNLOADWATCHDOG", "MAIN;ADVANCEDMODE"},
         false,
         true,
         false},
        {TRv5Request::DialogCancel,
         {"MAIN;FLOWLOGSDOWNLOADWATCHDOG", "7;CANCEL"},
         false,
         false,
         true},
        {TRv5Request::ResetDisplay,
         {"MAIN;RESETDISPLAY", "MAIN;FLOWLOGSDOWNLOADWATCHDOG"},
         false,
         false,
         true},
        {TRv5Request::WatchdogReturnToWelcome,
         {"MAIN;FLOWLOGSDOWNLOADWATCHDOG", "OPTIONS;RETURNTOWELCOME"},
         false,
         false,
         false},
    };
    // The watchdogs stay when the queue is flushed.
    const auto emptyQueue = [&] {
        // FlushQueue keeps the watchdogs, so they are purged by name and the abort flags are
        // cleared.
        queue->FlushQueue();
        queue->PurgeFromQueue("MAIN", "FLOWLOGSDOWNLOADWATCHDOG");
        queue->PurgeFromQueue("MAIN", "READAFTERLOADVIEWWATCHDOG");
        master->ClearAbortFlags();
    };
    for (const TPlace& c : places) {
        SCOPED_TRACE(RequestRow(c.id).Operation);
        emptyQueue();
        for (const QString& key : waiting)
            queue->AddToDeviceAccessQueue(&view, key.section(';', 0, 0), key.section(';', 1), noop,
                                          1, 0, false);
        bool ran = false;
        // A row with an empty Source gets "7" as its source, which is why DialogCancel shows up as
        // "7;CANCEL".
        rv5->Request(
            c.id, [&](QObject*, TQueueArgument&) { ran = true; }, {},
            RequestRow(c.id).Source[0] ? QString() : QStringLiteral("7"));
        EXPECT_EQ(pending(), c.pending);
        EXPECT_EQ(ran, c.ranAtOnce);
        EXPECT_EQ(master->SafeAbortRequested, c.safeAbort);
        EXPECT_EQ(master->ImmediateAbortRequested, c.immediateAbort);
    }
    emptyQueue();

    // An open baud session: the requests that need it are preceded by a ping, the others go
    // straight to their callback. A link failure brings up the prompt only where the row asks.
    struct TFlags
    {
        TRv5Request id;
        bool pinged, prompted;
    } const flags[] = {
        {TRv5Request::ReadAfterLoadViewWatchdog, false, true},
        {TRv5Request::RefreshAppCaptionAfterLoad, true, true},
        {TRv5Request::MovieRealTimeUpdate, true, true},
        {TRv5Request::MovieFullUpdate, true, false},
        {TRv5Request::ClockRealTimeUpdate, true, false},
        {TRv5Request::CloseBaudSession, false, false},
    };
    // Opens a baud session so requests that need it are preceded by a ping.
    queue->SessionsSuspended = false;
    BaudSessionOpen = true;
    for (const TFlags& c : flags) {
        SCOPED_TRACE(RequestRow(c.id).Operation);
        queue->StampLastAccess();
        sim->ClearJournal();
        // Whether frames were already in the journal when the callback ran. Left unset when the
        // request was queued rather than run at once; one timer tick then runs it.
        std::optional<bool> framesBefore;
        rv5->Request(c.id,
                     [&](QObject*, TQueueArgument&) { framesBefore = !requests().isEmpty(); });
        if (!framesBefore)
            queue->tmrCheckQueueTimer();
        ASSERT_TRUE(framesBefore.has_value());
        EXPECT_EQ(*framesBefore, c.pinged);
    }
    queue->SessionsSuspended = true;
    BaudSessionOpen = false;

    // Swaps in a scripted communication-problem prompt; the previous one is restored after the
    // loop.
    auto scripted = std::make_unique<TScriptedQueueUi>();
    TScriptedQueueUi* prompt = scripted.get();
    auto previous = SetAccessQueueUi(std::move(scripted));
    for (const TFlags& c : flags) {
        SCOPED_TRACE(RequestRow(c.id).Operation);
        prompt->shown.clear(); // answered Cancel: the request ends
        // Each callback times out, as a link failure would.
        rv5->Request(c.id, [](QObject*, TQueueArgument&) {
            throw EModbusTimeout(QStringLiteral("time-out"));
        });
        if (!pending().isEmpty())
            queue->tmrCheckQueueTimer();
        // The prompt shows only for rows that ask for it. Either way, nothing is left on the
        // queue.
        EXPECT_EQ(prompt->shown.size(), c.prompted ? 1u : 0u);
        EXPECT_TRUE(pending().isEmpty());
    }
    SetAccessQueueUi(std::move(previous));
}

TEST(Rv5RequestsAlone, WithoutADeviceTheActionsSaySoAndNothingIsQueued)
{
    TScopedScriptedUi ui;
    THost host;
    // Built with no queue, tier, app info or owner, as a view without a device.
    TRv5Requests device(nullptr, nullptr, nullptr, host, nullptr);
    const std::function<void()> actions[] = {
        [&] { device.Queued_RefreshAppCaption(); }, [&] { device.Queued_SaveConfigFile(); },
        [&] { device.Queued_LoadConfigFile(); }, [&] { device.Queued_GenerateSampleData(); },
        [&] { device.Queued_SyncToComputerTime(); }};
    for (const auto& action : actions) {
        try {
            action();
            // Reached only if the action returned instead of throwing.
            ADD_FAILURE() << "no failure";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), "No device connected");
        }
    }
    EXPECT_TRUE(host.Movie.isEmpty()) << "live updates are left alone without a device";
    // With no device, the full update neither reads nor throws, and the live-updates setting stays
    // on.
    device.Queued_UpdateSummaryFull(0); // nothing to read: no update, no failure
    EXPECT_TRUE(device.LiveUpdatesSetting());
}

} // namespace
