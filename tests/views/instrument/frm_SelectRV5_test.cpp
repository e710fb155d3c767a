/*
 * Drives the RV-500 device view against a simulated Modbus device, and also builds the view alone
 * without a device. TDeviceViewTest and TDeviceViewOnScreenTest load the view with a start action,
 * emit the movie's FSCommand signals and check four things: the commands logged back to the movie,
 * the status line, the access queue's pending keys, and the boxes or queue prompts raised.
 * TPanelTest registers the resource bundle and builds a bare view to check the slide-in panel's
 * size steps, menus, clock polls, page hooks and register maps. Several tests set shared globals
 * such as DirectAccessMode, G_RegisterTableVer, DatFile0Path and dmMain. TearDown or the test
 * itself resets them, so later tests start clean.
 */
#include "DeviceViewFixture.h"

#include "Screenshot.h"
#include "app/ui/ModalAnswer.h"
#include "dlg_HelpingHint.h"
#include "dm_Main.h"
#include "frm_SelectModbusRegisters.h"
#include "movie_interface_logic.h"
#include "pd_DevicePage.h"
#include "pd_modbusdevice.h"
#include "pd_slidepanel.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <atomic>

namespace {

} // namespace

// ---- loading for each start action ----

struct TStartCase
{
    // Lets gtest print a failing case as "start N" instead of the struct's raw bytes.
    friend void PrintTo(const TStartCase& c, std::ostream* os) { *os << "start " << c.sent; }
    qintptr sent;      // the start action the view is loaded with
    int expectedPage;  // what the view makes of it
    // The loop after settling checks each of the three autorun messages: it must arrive only when
    // it equals this value, so 0 means none of them may arrive.
    int postedMessage; // 0: none
};

// Reuses the device-view fixture, run once for each TStartCase listed in the instantiation below.
class DeviceViewStart : public TDeviceViewTest, public ::testing::WithParamInterface<TStartCase>
{
};

TEST_P(DeviceViewStart, LoadsReadsTheWellNameAndPreparesItsStartPage)
{
    const TStartCase c = GetParam();
    startSim();
    start(c.sent);
    ASSERT_TRUE(waitForLoadedView()) << boxTexts().join(" | ").toStdString();
    ASSERT_TRUE(waitFor([&] { return form->windowTitle() == "RV-500 Interface - Sim Well 7"; }))
        << form->windowTitle().toStdString();
    EXPECT_EQ(WellName, "Sim Well 7");
    TfrmSelectRV5* v = rv5();
    // Only start page 1 shows the register tab, so only that case may leave the movie hidden.
    EXPECT_TRUE(v->ShockwaveFlashEx->isVisible() || c.expectedPage == 1);
    ASSERT_TRUE(waitFor([&] { return v->windowTitle() == "RV-500 at address 1"; }));
    EXPECT_TRUE(dailyLog().contains("Slave Addr: 1, Baud: 9600"));
    // Page 0 plays the movie on the identification tab. Page 1 shows the register tab. Pages 2 and
    // 3 keep the identification tab but leave the movie stopped until the posted command readies
    // it.
    switch (c.expectedPage) {
    case 0:
        EXPECT_TRUE(v->ShockwaveFlashEx->IsPlaying());
        EXPECT_EQ(v->pgcMain->currentWidget(), v->tsIdentification);
        break;
    case 1:
        EXPECT_EQ(v->pgcMain->currentWidget(), v->tsConfigReg);
        break;
    default:
        EXPECT_FALSE(v->ShockwaveFlashEx->IsPlaying()) << "the page command readies the movie";
        EXPECT_EQ(v->pgcMain->currentWidget(), v->tsIdentification);
        break;
    }
    // Posted messages are delivered only when events run, so the check below waits 100 ms first.
    settle(100);
    // With saDownloadAllLogs, only WM_AUTORUNALLLOGS may be received. With saMainScreen or the raw
    // value 7, none of the three may be received.
    for (int msg : {WM_AUTORUNADVANCED, WM_AUTORUNALLLOGS, WM_AUTORUNNEWLOGS})
        EXPECT_EQ(messages.received.contains(msg), msg == c.postedMessage) << msg;
    EXPECT_TRUE(ui->boxes.empty()) << boxTexts().join(" | ").toStdString();
}

// The last case passes 7, a value outside the named start actions, and expects the same outcome as
// saMainScreen.
INSTANTIATE_TEST_SUITE_P(StartActions, DeviceViewStart,
                         ::testing::Values(TStartCase{saMainScreen, 0, 0},
                                           TStartCase{saAdvancedAccess, 1, WM_AUTORUNADVANCED},
                                           TStartCase{saDownloadAllLogs, 2, WM_AUTORUNALLLOGS},
                                           TStartCase{saDownloadNewLogs, 3, WM_AUTORUNNEWLOGS},
                                           TStartCase{7, 0, 0}),
                         [](const ::testing::TestParamInfo<TStartCase>& info) {
                             // Names each case from its sent value, e.g. "Start7". gtest needs
                             // these names to be unique, so two cases with the same value would
                             // clash.
                             return "Start" + std::to_string(info.param.sent);
                         });

// ---- the well name ----

TEST_F(TDeviceViewTest, CaptionWithoutAWellName)
{
    struct TCase
    {
        QByteArray stored;
        QString caption;
        QString wellName;
    };
    // Each stored block is 20 bytes, the 10 registers written below. An all-0xFF block or one of
    // only control characters and spaces gives NO_WELLNAME. The 0x07 inside "Pad\x07 12" is
    // dropped, leaving "Pad 12".
    const TCase cases[] = {
        {QByteArray(20, char(0xFF)), "RV-500 Interface - <No Well Name>", "NO_WELLNAME"},
        {QByteArray("\x01\x02\t  ") + QByteArray(15, char(0xFF)),
         "RV-500 Interface - <No Well Name>", "NO_WELLNAME"},
        {QByteArray("Pad\x07 12") + QByteArray(13, char(0xFF)), "RV-500 Interface - Pad 12",
         "Pad 12"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        startSim();
        sim->WithDevice(
            [&](TSimDevice& d) { SimSetText(d.Registers(), address(1007, 1347), 10, c.stored); });
        start();
        ASSERT_TRUE(waitForLoadedView());
        EXPECT_TRUE(waitFor([&] { return form->windowTitle() == c.caption; }))
            << form->windowTitle().toStdString();
        EXPECT_EQ(WellName, c.wellName);
        // Tearing down and setting up again gives each case a fresh simulator and form inside one
        // test.
        TearDown();
        SetUp();
    }
}

// ---- the movie bridge ----

TEST_F(TDeviceViewTest, MainScreenSummaryFollowsTheDeviceAndIgnoresCommandsOffTheMainScreen)
{
    startSim();
    start();
    ASSERT_TRUE(waitForLoadedView());
    TfrmSelectRV5* v = rv5();
    // The register holding the float that the summary shows in field 7.
    const int total = address(503, 1116);
    sim->WithDevice([&](TSimDevice& d) { SimSetFloat(d.Registers(), total, 1234.5f); });

    // The movie's timer: the first update is a full one, with the clock before it.
    v->ShockwaveFlashEx->ClearCommandLog();
    // Emitting the signal takes the same path as the movie's own update tick.
    emit v->ShockwaveFlashEx->FSCommand("Flash_Update", "0");
    ASSERT_TRUE(waitFor([&] { return movieWasSent("FullUpdate("); }))
        << movieLog().join("\n").toStdString();
    EXPECT_TRUE(movieLog().first().startsWith("ClockUpdate("));
    EXPECT_TRUE(movieWasSent("SetUpdatePeriod("));
    EXPECT_FALSE(v->Device().FirstUpdatePending());
    EXPECT_FALSE(v->Device().SummaryBusy());
    // Fields 0 to 17 (18 in all) must each hold a value, not the "***" placeholder.
    for (int i = 0; i <= 17; ++i)
        EXPECT_NE(v->Device().SummaryData()[size_t(i)], "***") << i;
    // 1234.5 is shown with a thousands separator as "1,234.5".
    EXPECT_TRUE(v->Device().SummaryData()[7].startsWith("1,234.5"))
        << v->Device().SummaryData()[7].toStdString();
    EXPECT_EQ(form->spStatus->text(), "RV-500 detected - serial no. 123456");

    // The device's total changes: the next tick is a real-time update that shows it.
    sim->WithDevice([&](TSimDevice& d) { SimSetFloat(d.Registers(), total, 5000.25f); });
    v->ShockwaveFlashEx->ClearCommandLog();
    emit v->ShockwaveFlashEx->FSCommand("Flash_Update", "0");
    ASSERT_TRUE(waitFor([&] { return movieWasSent("RealTimeUpdate("); }));
    EXPECT_TRUE(v->Device().SummaryData()[7].startsWith("5,000.2"))
        << v->Device().SummaryData()[7].toStdString();
    // The first update is no longer pending, so this tick sends a real-time update and never a
    // full one.
    EXPECT_FALSE(movieWasSent("FullUpdate("));

    // Off the main screen nothing the movie raises is answered.
    settle(300);
    v->pgcMain->setCurrentWidget(v->tsConfigReg);
    v->ShockwaveFlashEx->ClearCommandLog();
    // One command of each kind the main screen handles, raised while the register tab shows.
    for (const auto& [command, argument] : {std::pair{"Flash_Update", "0"},
                                            {"Button_Click", "FULLUPDATE"},
                                            {"Button_Click", "SC"},
                                            {"Flash_Update", "READY"},
                                            {"Change_Setting", "LIVEUPDATES_OFF"}})
        emit v->ShockwaveFlashEx->FSCommand(command, argument);
    // None of them may queue a request, call the movie or write the LiveUpdates setting. The
    // default of true makes an unwritten setting read as true.
    EXPECT_TRUE(AccessQueue->PendingKeys().isEmpty())
        << AccessQueue->PendingKeys().join(" ").toStdString();
    EXPECT_TRUE(movieLog().isEmpty());
    EXPECT_TRUE(info->ReadBool("Application", "LiveUpdates", true));

    // Back on the main screen they are.
    v->pgcMain->setCurrentWidget(v->tsIdentification);
    emit v->ShockwaveFlashEx->FSCommand("Flash_Update", "READY");
    // READY is answered only by starting the update timer, and it arms a new full update.
    EXPECT_EQ(movieLog(), QStringList{"StartUpdateTimer(4)"});
    EXPECT_TRUE(v->Device().FirstUpdatePending());
    emit v->ShockwaveFlashEx->FSCommand("Change_Setting", "LIVEUPDATES_OFF");
    EXPECT_FALSE(info->ReadBool("Application", "LiveUpdates", true));
    EXPECT_FALSE(v->actLiveUpdates->isChecked());
    emit v->ShockwaveFlashEx->FSCommand("Flash_Update", "GETLIVEUPDATES");
    // GETLIVEUPDATES reports the setting just turned off back to the movie.
    EXPECT_EQ(movieLog().last(), "SetLiveUpdates(FALSE)");
    emit v->ShockwaveFlashEx->FSCommand("Flash_Version", "movie_interface 3.2");
    // Only the word after the movie's name is kept as the version.
    EXPECT_EQ(DeviceFlashVersion, "3.2");
    emit v->ShockwaveFlashEx->FSCommand("Button_Click", "KF");
    // A movie button click is queued under the key "FLASH;KF".
    EXPECT_EQ(AccessQueue->PendingKeys(), QStringList{"FLASH;KF"});
}

// The device stops answering while the main screen shows: the timer's updates fail without a
// box or a prompt, and the values are marked as no longer live until it answers again.
TEST_F(TDeviceViewTest, TheMainScreenMarksItsValuesWhileTheDeviceDoesNotAnswer)
{
    startSim();
    start();
    ASSERT_TRUE(waitForLoadedView());
    TfrmSelectRV5* v = rv5();
    TMovieHost* movie = v->ShockwaveFlashEx;
    ASSERT_TRUE(waitFor([&] { return movieWasSent("FullUpdate("); }));
    ASSERT_TRUE(waitFor([&] { return movieWasSent("RealTimeUpdate("); })) << "live updates run";
    // The period in milliseconds is the movie's UpdatePeriod variable times PeriodUnitMs.
    const int period = movie->GetVariable("UpdatePeriod").toInt() * MovieTiming().PeriodUnitMs;
    ASSERT_GT(period, 0);
    EXPECT_EQ(movie->GetVariable("Stale"), "0");

    // Silences the device from this request on.
    sim->InjectFault({TSimFault::TKind::Silence, -1, 0, 0, {}});
    const QTime silentFrom = QTime::currentTime();
    // The movie's Stale flag must be set within two update periods.
    ASSERT_TRUE(waitFor([&] { return movie->GetVariable("Stale") == "1"; }, 2 * period));
    const QString status = form->spStatus->text();
    ASSERT_TRUE(status.startsWith("No answer from the RV-500 since ")) << status.toStdString();
    // The last 8 characters of the status hold the time as HH:mm:ss.
    const QTime since = QTime::fromString(status.right(8), "HH:mm:ss");
    // The last answer came at most one period before the silence (whole seconds shown).
    EXPECT_TRUE(since.isValid() && since <= silentFrom &&
                since >= silentFrom.addMSecs(-period - 1000))
        << status.toStdString();

    sim->ClearFaults();
    ASSERT_TRUE(waitFor([&] { return movie->GetVariable("Stale") == "0"; }, 2 * period));
    EXPECT_EQ(form->spStatus->text(), "RV-500 detected - serial no. 123456");
    EXPECT_TRUE(ui->boxes.empty()) << boxTexts().join(" | ").toStdString();
    // Recovery is silent too: no message box and no queue prompt.
    EXPECT_TRUE(queueUi->shown.empty());
}

// The device answered a page's reads after the main screen's last; when it falls silent, the
// status line names the last of them.
TEST_F(TDeviceViewOnScreenTest, TheTimeOfTheLastAnswerIsThatOfAnyRequest)
{
    startSim();
    start();
    ASSERT_TRUE(waitForLoadedView());
    TfrmSelectRV5* v = rv5();
    // A fixed clock, handed to the device through Now, makes the status time exact.
    QDateTime now(QDate(2026, 3, 4), QTime(9, 0, 0));
    v->Device().Now = [&] { return now; };
    ASSERT_TRUE(waitFor([&] { return movieWasSent("StartUpdateTimer") && idle(); }));
    v->ShockwaveFlashEx->ClearCommandLog();
    v->actRefreshSummary->trigger();
    ASSERT_TRUE(waitFor([&] { return movieWasSent("FullUpdate(") && idle(); }));

    // The clock steps from 09:00 for the main screen's update to 09:02 for opening the page. The
    // two refreshes follow at 09:04 and 09:06.
    now = now.addSecs(120);
    v->actPages[dpModbusConfig]->trigger();
    ASSERT_TRUE(waitFor([&] { return pageOpen(dpModbusConfig) && idle(); }));
    for (int i = 0; i < 2; ++i) {
        now = now.addSecs(120);
        // Counts the refresh log lines before triggering, so the wait sees a new line rather than
        // an old one.
        const int refreshed = dailyLog().count("-Refresh dpModbusConfig");
        v->dxbPageRefresh->trigger();
        ASSERT_TRUE(waitFor(
            [&] { return dailyLog().count("-Refresh dpModbusConfig") > refreshed && idle(); }));
    }

    // A refusal is an answer too, though the Refresh fails for it.
    now = now.addSecs(120);
    // 09:08: the device refuses with an exception reply. That still counts as its last answer.
    TSimFault refusal;
    refusal.Kind = TSimFault::TKind::ExceptionReply;
    refusal.Value = 4;
    sim->InjectFault(refusal);
    // The queue's prompt for the failed refresh is answered with abort.
    queueUi->answers = {mrAbort};
    v->dxbPageRefresh->trigger();
    ASSERT_TRUE(waitFor([&] { return !queueUi->shown.empty() && idle(); }));

    // 09:14: the silence begins. The main screen's own last answer was at 09:00, yet the status
    // must name 09:08, the refusal.
    now = now.addSecs(360);
    TSimFault silence;
    silence.Requests = -1; // every request from now on
    sim->InjectFault(silence);
    v->dxbPageCancel->trigger();
    // Cancel returns to the main screen, whose timer then meets the silence.
    ASSERT_TRUE(waitFor([&] { return mainScreen(); }));
    ASSERT_TRUE(waitFor([&] { return v->ShockwaveFlashEx->GetVariable("Stale") == "1"; }));
    EXPECT_EQ(form->spStatus->text(), "No answer from the RV-500 since 09:08:00");
    // Only the refusal's prompt was shown; the silence on the main screen adds none.
    EXPECT_EQ(queueUi->shown.size(), 1u);
}

TEST_F(TDeviceViewTest, ThePagesButtonsPlayTheButtonOverSound)
{
    startSim();
    start();
    ASSERT_TRUE(waitForLoadedView());
    // Every push button under the panel's page control, enabled or not.
    const QList<QPushButton*> buttons = rv5()->pgcUIDialog->findChildren<QPushButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    for (QPushButton* b : buttons) {
        SCOPED_TRACE(b->objectName().toStdString());
        ui->sounds.clear();
        // Each button is enabled for the check and then restored, so later tests see its first
        // state.
        const bool enabled = b->isEnabled();
        b->setEnabled(true);
        // A mouse-enter at local point (2,2) with its matching global position.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), b->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(b, &enter);
        EXPECT_EQ(ui->sounds, std::vector<QString>{"wavButtonOver"});
        b->setEnabled(false);
        QApplication::sendEvent(b, &enter);
        // The second enter, on the disabled button, must add no second sound.
        EXPECT_EQ(ui->sounds.size(), 1u) << "a disabled button is quiet";
        b->setEnabled(enabled);
    }
}

// An erased device answers NaN everywhere: the summary still goes out, with "***" and "NaN"
// where a text cannot be made, and no box on the tick.
TEST_F(TDeviceViewTest, AnErasedLiveBlockGivesStarsAndNoErrorBox)
{
    startSim();
    start();
    ASSERT_TRUE(waitForLoadedView());
    TfrmSelectRV5* v = rv5();
    sim->WithDevice([&](TSimDevice& d) {
        // Fills 40 registers from the summary block's start, and six words of a second block, with
        // all-ones words.
        for (int a = address(503, 1116); a < address(503, 1116) + 40; ++a)
            d.Registers().Set(a, 0xFFFF);
        for (int a = address(700, 1341); a <= address(700, 1346); ++a)
            d.Registers().Set(a, 0xFFFF);
    });
    v->ShockwaveFlashEx->ClearCommandLog();
    emit v->ShockwaveFlashEx->FSCommand("Button_Click", "FULLUPDATE");
    ASSERT_TRUE(waitFor([&] { return movieWasSent("FullUpdate("); }));
    // Field 7 gives "NaN" and field 18 "NAN", in different case. Field 11 cannot be made into text
    // and shows "***". Field 0 must still get a text.
    EXPECT_EQ(v->Device().SummaryData()[7], "NaN");
    EXPECT_EQ(v->Device().SummaryData()[18], "NAN");
    EXPECT_EQ(v->Device().SummaryData()[11], "***");
    EXPECT_NE(v->Device().SummaryData()[0], "***");
    EXPECT_TRUE(ui->boxes.empty()) << boxTexts().join(" | ").toStdString();
}

// ---- the first read and the way back ----

TEST_F(TDeviceViewTest, AnAbortedFirstReadReturnsToTheWelcomeScreenThroughTheWatchdog)
{
    startSim();
    // The well-name block goes unanswered once the view has taken over.
    const int wellBlock = address(1007, 1347);
    // The shared_ptr keeps the flag alive in the handler's copy after this scope ends. The atomic
    // lets the message callback and the read handler use it without a data race.
    auto viewLoaded = std::make_shared<std::atomic<bool>>(false);
    messages.OnMessage = [viewLoaded](int msg) {
        if (msg == WM_AFTERLOADVIEW)
            *viewLoaded = true;
    };
    sim->WithDevice([&](TSimDevice& d) {
        // Replaces the simulator's handler for Modbus function 0x03, Read Holding Registers.
        d.SetFunctionHandler(0x03, [wellBlock, viewLoaded](TSimDevice& dev, const TSimRequest& r) {
            // The PDU holds the function code in byte 0, the start address in bytes 1-2 and the
            // count in bytes 3-4, both big-endian. For example, bytes 04 0F gives start 1039.
            const int start = std::uint8_t(r.Pdu[1]) << 8 | std::uint8_t(r.Pdu[2]);
            const int count = std::uint8_t(r.Pdu[3]) << 8 | std::uint8_t(r.Pdu[4]);
            // Goes silent only once the view has loaded, and only for a read whose range covers
            // the well-name block. All other reads use the stored registers.
            if (*viewLoaded && start <= wellBlock && wellBlock < start + count)
                return TSimReply::Silent();
            return SimStoredRead(dev, r);
        });
    });
    // Asks the fixture to open a baud session, so its close can be checked on the way back.
    openBaudSession = true;
    queueUi->answers = {mrAbort};
    start();
    ASSERT_TRUE(waitFor([&] { return !queueUi->shown.empty(); }));
    // The prompt for the failed read names the queued key.
    EXPECT_TRUE(queueUi->shown[0][0].contains("MAIN, REFRESHAPPCAPTION"));
    ASSERT_TRUE(waitFor([&] { return welcome() != nullptr; })) << "back through the watchdog";
    EXPECT_FALSE(BaudSessionOpen);
    const auto words = commandWords();
    EXPECT_NE(std::find(words.begin(), words.end(), kCmdCloseBaudSession), words.end())
        << "the session was closed";
    // Aborting leaves the view through the watchdog, which closes the session and marks the form
    // as returned.
    EXPECT_TRUE(form->ReturnedFromView);
}

TEST_F(TDeviceViewTest, ReturnToWelcomeClosesTheSession)
{
    startSim();
    openBaudSession = true;
    start();
    ASSERT_TRUE(waitForLoadedView());
    ASSERT_TRUE(BaudSessionOpen);
    EXPECT_EQ(rv5()->actFileReturnToSplash->shortcut(), QKeySequence("Ctrl+Shift+Home"));
    rv5()->actFileReturnToSplash->trigger();
    ASSERT_TRUE(waitFor([&] { return welcome() != nullptr; }));
    EXPECT_FALSE(BaudSessionOpen);
    // The close is the last command sent to the device.
    EXPECT_EQ(commandWords().back(), kCmdCloseBaudSession);
    EXPECT_TRUE(std::find(ui->sounds.begin(), ui->sounds.end(), "wavDisconnect") !=
                ui->sounds.end());
}

// ---- the slide-in panel ----

class TPanelTest : public TTempDirTest
{
  protected:
    // The resource bundle next to the test executable holds the view's movie and data files.
    const QString bundle = QCoreApplication::applicationDirPath() + "/rvdeskr.rcc";
    std::unique_ptr<TfrmSelectRV5> view;
    std::vector<QSize> steps;
    void SetUp() override
    {
        ASSERT_TRUE(QResource::registerResource(bundle));
        // A 1 ms pause between panel steps keeps the slide animation fast in tests.
        InstrumentTimings().PanelPauseMs = 1;
        view = AssembleDeviceView(TInstrumentServices{});
        view->FormCreate();
        view->resize(MovieDesignSize);
        view->show();
        QCoreApplication::processEvents();
        // Installed after show, so only explicit opens and closes record their steps.
        view->OnPanelStep = [this](const QSize& s) { steps.push_back(s); };
    }
    void TearDown() override
    {
        view->FormDestroy();
        view.reset();
        // Clears the global data module pointer and the shared declarations, and restores the
        // default timings, so the next test starts clean.
        dmMain = nullptr;
        ResetSharedDeclarations();
        InstrumentTimings() = TInstrumentTimings{};
        QResource::unregisterResource(bundle);
    }
    // The fold expression appends each list in argument order, e.g. width steps then height steps.
    template <class... V> static std::vector<QSize> joined(const V&... lists)
    {
        std::vector<QSize> all;
        (all.insert(all.end(), lists.begin(), lists.end()), ...);
        return all;
    }
};

TEST_F(TPanelTest, OpensAndClosesInItsStepsAtTheMoviesPageArea)
{
    ASSERT_EQ(view->tsIdentification->size(), MovieDesignSize);
    // Counts the nested open, to prove it ran during the animation and still left the steps
    // unchanged.
    int nested = 0;
    view->OnPanelStep = [&](const QSize& s) {
        steps.push_back(s);
        if (steps.size() == 3) {
            view->OpenUIPanel(); // a second open while one runs: nothing
            ++nested;
        }
    };
    view->OpenUIPanel();
    EXPECT_EQ(nested, 1);
    // Opening runs the width steps and then the height steps. Closing runs them in reverse order:
    // height first, then width.
    EXPECT_EQ(steps, joined(OpeningWidthSteps(), OpeningHeightSteps()));
    // At the movie's design size the full panel lands at (112, 54).
    EXPECT_EQ(view->pnlUIDialog->geometry(), QRect(QPoint(112, 54), PanelFullSize));
    EXPECT_TRUE(view->Navigation().PanelOpen());
    EXPECT_FALSE(view->FOpening);

    steps.clear();
    view->OnPanelStep = [this](const QSize& s) { steps.push_back(s); };
    view->CloseUIPanel();
    EXPECT_EQ(steps, joined(ClosingHeightSteps(), ClosingWidthSteps()));
    EXPECT_FALSE(view->pnlUIDialog->isVisible());
    steps.clear();
    // A close on a closed panel records no steps.
    view->CloseUIPanel(); // closed already: nothing
    EXPECT_TRUE(steps.empty());

    // A larger window: the panel follows the movie's transform.
    view->resize(1100, 700);
    QCoreApplication::processEvents();
    view->OpenUIPanel();
    // After resizing, the panel's position comes from SlideInPosition for the new tab size.
    EXPECT_EQ(view->pnlUIDialog->pos(), SlideInPosition(view->tsIdentification->size()));
}

TEST_F(TPanelTest, AnOpenDuringClosingStopsTheClosingWhereItStands)
{
    view->OpenUIPanel();
    steps.clear();
    bool reopened = false;
    view->OnPanelStep = [&](const QSize& s) {
        steps.push_back(s);
        // Reopens once, at the fourth step of closing. The panel must end open at full size with
        // FClosing cleared.
        if (!reopened && view->FClosing && steps.size() == 4) {
            reopened = true;
            view->OpenUIPanel();
        }
    };
    view->CloseUIPanel();
    EXPECT_TRUE(reopened);
    EXPECT_TRUE(view->Navigation().PanelOpen());
    EXPECT_TRUE(view->pnlUIDialog->isVisible());
    EXPECT_EQ(view->pnlUIDialog->size(), PanelFullSize);
    EXPECT_FALSE(view->FClosing);
}

TEST_F(TPanelTest, MenusShortcutsAndMinimumSize)
{
    EXPECT_EQ(view->minimumSize(), MovieDesignSize);
    EXPECT_EQ(view->actRefreshSummary->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(view->actQuickConfig->shortcut(), QKeySequence("Ctrl+Shift+W"));
    EXPECT_EQ(view->actModbusStats->shortcut(), QKeySequence("Ctrl+Shift+M"));
    EXPECT_EQ(view->dxbPageOK->shortcut(), QKeySequence("Ctrl+Alt+O"));
    // The Actions and Testing menus are hidden, yet they still appear in the select menu's list
    // below.
    EXPECT_FALSE(view->mnuActions->menuAction()->isVisible());
    EXPECT_FALSE(view->mnuTesting->menuAction()->isVisible());
    QStringList menus;
    for (QAction* a : view->dxSelectBarManager.SelectMenu->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Options", "&View", "&Help", "Actions", "Testing"}));
    EXPECT_TRUE(view->dxSelectBarManager.SelectToolbar->actions().isEmpty());
    // Without a device the caption says so.
    view->actUIUpdateUpdate();
    EXPECT_EQ(view->windowTitle(), "RV-500 - < no connection >");
}

// ---- the hint dialog ----

TEST(HelpingHint, OneBoxThatClosesWithOK)
{
    // Each call returns the same dialog until FreeHelpingHintDialog releases it.
    TdlgHelpingHint* d = dlgHelpingHint();
    EXPECT_EQ(d, dlgHelpingHint());
    EXPECT_EQ(d->windowTitle(), " Hint");
    EXPECT_EQ(d->size(), TdlgHelpingHint::ClientSize);
    EXPECT_EQ(d->lblTitle->text(), "Quick Reference for navigating in data grids:");
    EXPECT_TRUE(d->lblHint->text().startsWith("To zoom in: click and drag"));
    EXPECT_TRUE(d->btnOK->isDefault());
    // Clicking OK makes Execute return true. Closing the dialog another way makes it return false.
    ClickInNextModal<QPushButton>("btnOK");
    EXPECT_TRUE(d->Execute());
    AnswerNextModal([](QWidget* w) { w->close(); });
    EXPECT_FALSE(d->Execute());
    FreeHelpingHintDialog();
}

// ---- screenshots ----

TEST_F(TDeviceViewTest, ScreenshotLiveMainScreenPanelAndHint)
{
    // Runs only when screenshots are enabled.
    SKIP_UNLESS_SCREENSHOTS();
    ASSERT_NO_FATAL_FAILURE(startSimForPictures());
    start();
    ASSERT_TRUE(waitForLoadedView());
    TfrmSelectRV5* v = rv5();
    // After the movie's intro it asks for its first fill itself.
    ASSERT_TRUE(waitFor([&] { return v->ShockwaveFlashEx->GetVariable("Ready") == "1"; }));
    ASSERT_TRUE(waitFor([&] { return movieWasSent("FullUpdate("); }));
    settle(800);
    SaveScreenshot(*form, "device_main_screen");
    bool saved = false;
    // Saves one picture, at the first step at least 200 pixels high.
    v->OnPanelStep = [&](const QSize& s) {
        if (!saved && s.height() >= 200) {
            saved = true;
            SaveScreenshot(*form, "device_panel_half_open");
        }
    };
    v->OpenUIPanel();
    // Cleared so no later step calls the lambda, which refers to the local saved.
    v->OnPanelStep = nullptr;
    AnswerNextModal([](QWidget* w) {
        SaveScreenshot(*w, "device_hint_dialog");
        w->close();
    });
    dlgHelpingHint()->Execute();
    FreeHelpingHintDialog();
}

// ---- register maps, clock polls ----

TEST_F(TPanelTest, RegisterMapsLoadFromTheVersionsFile)
{
    TdmMain catalogue;
    // The catalogue is passed as the third service, without a queue.
    auto v = std::make_unique<TfrmSelectRV5>(TInstrumentServices{nullptr, nullptr, &catalogue});
    v->FormCreate();
    // No file exists for version 5, so LoadRegisterMaps throws and leaves the maps unloaded.
    G_RegisterTableVer = 5;
    try {
        v->LoadRegisterMaps();
        ADD_FAILURE() << "no file for version 5";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Missing register map file: ");
    }
    EXPECT_FALSE(v->FRegisterMapsLoaded);
    G_RegisterTableVer = 0;
    // Version 0 reads the bundle's copy of the data file.
    DatFile0Path = QStringLiteral(":/RT_RCDATA/DATFILE_0"); // the bundle's copy
    v->LoadRegisterMaps();
    EXPECT_TRUE(v->FRegisterMapsLoaded);
    EXPECT_FALSE(catalogue.MapList().empty());
    EXPECT_FALSE(catalogue.ModbusRegisters().empty());
    v->FormDestroy();
    // Destroying the form leaves no changed flag in the catalogue.
    EXPECT_EQ(catalogue.ChangedFlagCount(), 0);
    ResetSharedDeclarations();
}

TEST_F(TPanelTest, TheClockPollsTheOutputTestPagesWhileThePanelIsOpen)
{
    TdmAccessQueue queue;
    auto v = std::make_unique<TfrmSelectRV5>(TInstrumentServices{&queue});
    v->FormCreate();
    // The analog output test page is shown, but the panel is closed, so the tick queues no poll.
    v->pgcUIDialog->setCurrentWidget(v->PageTab(dpTestAnalogOutput));
    v->tmrClockUpdateTimer();
    EXPECT_TRUE(queue.PendingKeys().isEmpty()) << "the panel is closed";
    v->Navigation().SetPanelOpen(true);
    v->tmrClockUpdateTimer();
    // The second tick on the same page queues nothing new while POLLANALOGLIVE is pending. The
    // pulse page then adds its own key.
    v->tmrClockUpdateTimer(); // refused while one is pending
    v->pgcUIDialog->setCurrentWidget(v->PageTab(dpTestPulseOutput));
    v->tmrClockUpdateTimer();
    EXPECT_EQ(queue.PendingKeys(), (QStringList{"MAIN;POLLANALOGLIVE", "MAIN;POLLPULSELIVE"}));
    // Shut down so the hooks part runs without queued requests.
    queue.ShutdownQueue();
    // The page whose sheet shows gets the device's time, through its hooks.
    struct TClockPage : TRv5PageHooks
    {
        std::vector<QDateTime>& Shown;
        explicit TClockPage(std::vector<QDateTime>& shown) : Shown(shown) {}
        void ShowDeviceTime(const QDateTime& time) override { Shown.push_back(time); }
    };
    std::vector<QDateTime> shown;
    // Hooks for the system configuration page record each device time they are handed.
    v->Navigation().SetPageHooks(dpSystemConfig, std::make_unique<TClockPage>(shown));
    v->tmrClockUpdateTimer();
    EXPECT_TRUE(shown.empty()) << "not while another sheet shows";
    v->pgcUIDialog->setCurrentWidget(v->PageTab(dpSystemConfig));
    v->tmrClockUpdateTimer();
    ASSERT_EQ(shown.size(), 1u);
    // The shown time carries today's date.
    EXPECT_EQ(shown[0].date(), QDate::currentDate());
    v->FormDestroy();
}

TEST_F(TPanelTest, RefreshAndLiveUpdateActions)
{
    TdmAccessQueue queue;
    auto v = std::make_unique<TfrmSelectRV5>(TInstrumentServices{&queue});
    v->FormCreate();
    v->actRefreshSummary->trigger();
    // Refresh summary queues a full update under "MAIN;FULLUPDATE".
    EXPECT_EQ(queue.PendingKeys(), QStringList{"MAIN;FULLUPDATE"});
    ASSERT_TRUE(v->actLiveUpdates->isChecked());
    v->actLiveUpdates->trigger();
    // Each trigger flips live updates and sends the new state to the movie.
    EXPECT_EQ(v->ShockwaveFlashEx->CommandLog().last(), "ToggleLiveUpdates(FALSE)");
    v->actLiveUpdates->trigger();
    EXPECT_EQ(v->ShockwaveFlashEx->CommandLog().last(), "ToggleLiveUpdates(TRUE)");
    queue.ShutdownQueue();
    v->FormDestroy();
}

// Reached by Direct Access: no device read, and start page 1 shows the register tab at once.
TEST_F(TPanelTest, DirectAccessReadsNothingAfterLoad)
{
    TdmAccessQueue queue;
    auto v = std::make_unique<TfrmSelectRV5>(TInstrumentServices{&queue});
    v->FormCreate();
    // The global set here is reset at the end of the test.
    DirectAccessMode = true;
    v->DoAfterLoadView(1);
    EXPECT_TRUE(queue.PendingKeys().isEmpty());
    EXPECT_TRUE(v->FDeviceLoaded);
    EXPECT_EQ(v->pgcMain->currentWidget(), v->tsConfigReg);
    queue.ShutdownQueue();
    v->FormDestroy();
    ResetSharedDeclarations();
}

namespace {
// A page that records which of its hooks ran.
class TRecordingPage : public TDevicePage
{
  public:
    // Passes the table and accessors on to TDevicePage. The log is only pointed to, not owned.
    TRecordingPage(TPageTable table, TValueAccessors& values, QStringList* log)
        : TDevicePage(std::move(table), values), FLog(log)
    {
    }

  protected:
    void OnSetupDialog() override { *FLog << "SetupDialog"; }
    void OnUpdatePageControls() override { *FLog << "UpdatePageControls"; }
    void OnValidateDialog() override { *FLog << "ValidateDialog"; }

  private:
    QStringList* FLog;
};
} // namespace

// The page hooks reach the page installed for that page, and only it.
TEST_F(TPanelTest, PageHooksDispatchToTheirPage)
{
    TMiddleTier tier(1);
    TValueAccessors values(tier);
    QStringList log;
    TPageTable table;
    table.Page = dpKFactor;
    // Created with new; the parent check below shows it becomes a child of the page's tab.
    auto* page = new TRecordingPage(table, values, &log);
    view->SetPage(dpKFactor, page);
    TRv5Navigation& nav = view->Navigation();
    nav.SetPageHooks(dpKFactor, *page, *page);
    EXPECT_EQ(page->parentWidget(), view->PageTab(dpKFactor));
    nav.CallPageHook(dpKFactor, &TRv5PageHooks::SetupDialog);
    nav.CallPageHook(dpKFactor, &TRv5PageHooks::ValidateDialog);
    // Hooks for a page that has none installed, or for out-of-range page 99, do nothing.
    nav.CallPageHook(dpSystemConfig, &TRv5PageHooks::SetupDialog); // no page there: nothing
    nav.CallPageHook(TUIDialogPage(99), &TRv5PageHooks::UpdatePageControls);
    view->pgcUIDialog->setCurrentWidget(view->PageTab(dpKFactor));
    // The idle update calls UpdatePageControls only on the page whose tab shows.
    view->actUIUpdateUpdate(); // the idle update refreshes the shown page's controls
    // Exactly these three hooks, in this order, reached the page.
    EXPECT_EQ(log, (QStringList{"SetupDialog", "ValidateDialog", "UpdatePageControls"}));
}

// Loaded for Advanced Access, the register map editor fills the register tab; its way back
// returns to the main screen.
TEST_F(TPanelTest, AdvancedAccessPutsTheRegisterEditorOnItsTab)
{
    TdmMain catalogue;
    dmMain = &catalogue;
    // Copies the bundled data file into the temp directory, where the view reads it.
    QFile bundled(":/RT_RCDATA/DATFILE_0");
    ASSERT_TRUE(bundled.open(QIODevice::ReadOnly));
    writeFile("rvdesk_0.dat", bundled.readAll());
    DatFile0Path = path("rvdesk_0.dat");
    G_RegisterTableVer = 0;
    // No queue behind the view: the after-load read goes nowhere.
    SendMessage(view.get(), WM_AFTERLOADVIEW, 0, saAdvancedAccess);
    QCoreApplication::sendPostedEvents(view.get());
    auto* editor = qobject_cast<Tfrmselectmodbusregisters*>(view->FRegisterEditor.data());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(view->pgcMain->currentWidget(), view->tsConfigReg);
    EXPECT_EQ(editor->parentWidget(), view->tsConfigReg);
    EXPECT_EQ(editor->FOwnerView, view.get());
    // View mode 2 is the mode the editor takes when loaded for Advanced Access.
    EXPECT_EQ(editor->ViewMode(), 2);
    // The bundled data file holds 29 register maps.
    EXPECT_EQ(catalogue.MapList().size(), 29u);
    ASSERT_TRUE(editor->actReturnToDeviceScreen->isEnabled());
    editor->actReturnToDeviceScreen->trigger();
    // The editor's way back posts to the view, so posted events must run before the tab check.
    QCoreApplication::sendPostedEvents(view.get());
    EXPECT_EQ(view->pgcMain->currentWidget(), view->tsIdentification);
    view->FormDestroy();
    dmMain = nullptr;
    ResetSharedDeclarations();
}
