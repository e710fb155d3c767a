// The device view's navigation on the simulated RV-500, as a user drives it: pages opened by
// their View menu commands and closed by OK, Cancel and the reset, with their daily-log lines;
// a failed OK answered with Abort, and not written again after another writer; a page that opens
// on Retry; the clock and the flow total; configuration files; the log start pages; advanced mode
// in and out; Clear EEPROM from the options; the web site. (The ways out of an output test are in
// frm_SelectRV5_outputexit_test.cpp.)
#include "NavigationFixture.h"

#include "ModalScript.h"
#include "Screenshot.h"
#include "WaitBoxes.h"
#include "device/LogSimFixture.h"
#include "dlg_ProgramOptions.h"
#include "dlg_QuickConfigRV5.h"
#include "dm_Logs.h"
#include "dm_Main.h"
#include "frm_LogPages.h"
#include "movie_interface.h"
#include "movie_interface_layout.h"
#include "pd_identitytexts.h"
#include "pd_logpagehooks.h"
#include "pd_logtrendchart.h"
#include "pd_middle_rv5.h"
#include "pd_middle_rv5_maint.h"
#include "pd_middletier.h"
#include "pd_modbusdevice.h"
#include "pd_rv5timings.h"
#include "pd_wellfolder.h"
#include "pg_KFactorPagesInstall.h"
#include "pg_OutputTest.h"
#include "sim_logs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <bit>
#include <optional>

namespace {

// A page that reads and writes the device's communications map, leaving new link settings
// for the frame to take over, as the communications-port page does.
class TLinkPage : public TRv5PageHooks
{
  public:
    explicit TLinkPage(TfrmSelectRV5& view) : V(view) {}
    void GetDeviceData() override { MiddleTier->Read_MapRange(101); }
    void GetUIData() override
    {
        // The power mode a change, so that taking it over shows.
        V.Navigation().RecordPendingLink(5, 19200, PowerMode == 0 ? 1 : 0);
    }
    void PutDeviceData() override { MiddleTier->Write_MapRange(101); }

  private:
    TfrmSelectRV5& V;
};

// The communications page as the user fills it in: a new slave address, written with the map.
class TAddressPage : public TRv5PageHooks
{
  public:
    TAddressPage(TfrmSelectRV5& view, int address) : V(view), Address(address) {}
    void GetDeviceData() override { MiddleTier->Read_MapRange(101); }
    void GetUIData() override
    {
        MiddleTier->FDataStore.SetValue(101, 1009, Address);
        V.Navigation().RecordPendingLink(Address, -1, -1);
    }
    void PutDeviceData() override { MiddleTier->Write_MapRange(101); }

  private:
    TfrmSelectRV5& V;
    int Address;
};

} // namespace

// ---- pages ----

TEST_F(TNavigationTest, EachPageOpensByItsBarCommandAndClosesByOKCancelOrReset)
{
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    int i = 0;
    for (const TPageSpec& p : PageActions()) {
        ASSERT_TRUE(waitFor([&] { return v->actPages[p.Page]->isEnabled(); })) << p.Name;
        v->actPages[p.Page]->trigger();
        ASSERT_TRUE(waitFor([&] { return pageOpen(p.Page); })) << p.Name;
        EXPECT_EQ(v->pgcUIDialog->currentWidget(), v->PageTab(p.Page))
            << p.Name << ": the panel shows the page's own sheet";
        EXPECT_TRUE(movieLog().contains(PageActionCommand(p.Page))) << p.Name;
        EXPECT_TRUE(waitFor(
            [&] {
                return !v->actPages[dpSystemConfig]->isEnabled() &&
                       v->actPages[p.Page]->isChecked();
            },
            2000))
            << "no page action while a page is open; the open page's action ticked";
        const QString name = TUIDialogPageName(p.Page);
        switch (i++ % 3) {
        case 0:
            v->dxbPageOK->trigger();
            ASSERT_TRUE(waitFor([&] { return mainScreen(); })) << p.Name;
            EXPECT_TRUE(dailyLog().contains("OK " + name)) << p.Name;
            break;
        case 1:
            v->dxbPageCancel->trigger();
            ASSERT_TRUE(waitFor([&] { return mainScreen(); })) << p.Name;
            EXPECT_TRUE(dailyLog().contains("Cancel " + name)) << p.Name;
            break;
        default:
            v->actResetDisplay->trigger();
            ASSERT_TRUE(waitFor([&] { return mainScreen(); })) << p.Name;
            EXPECT_TRUE(movieLog().contains("ReturnToMainScreen"));
            break;
        }
        EXPECT_TRUE(dailyLog().contains("Open " + name)) << p.Name;
        ASSERT_TRUE(waitFor([&] { return idle(); }));
    }
    EXPECT_TRUE(ui->boxes.empty()) << boxTexts().join(" | ").toStdString();
}

TEST_F(TNavigationTest, AFailedOKAnsweredWithAbortLeavesTheLinkSettingsUnchanged)
{
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    v->Navigation().SetPageHooks(dpModbusConfig, std::make_unique<TLinkPage>(*v));
    v->actPages[dpModbusConfig]->trigger();
    ASSERT_TRUE(waitFor([&] { return pageOpen(dpModbusConfig); }));
    ASSERT_TRUE(waitFor([&] { return idle(); }));

    const int powerMode = PowerMode;
    const int beforeOK = movieLog().size();
    queueUi->answers = {mrAbort};
    sim->InjectFault({TSimFault::TKind::Silence, -1});
    v->dxbPageOK->trigger();
    ASSERT_TRUE(waitFor([&] { return !queueUi->shown.empty(); })) << "the queue's prompt";
    sim->ClearFaults();
    ASSERT_TRUE(waitFor([&] { return mainScreen() && idle(); }));
    EXPECT_EQ(ConnectedSlaveAddress, 1);
    EXPECT_EQ(DeviceBaud, 9600);
    EXPECT_EQ(PowerMode, powerMode);
    // The failed OK still closed the panel and left the page, stopping the wait bits.
    const QStringList afterOK = movieLog().mid(beforeOK);
    EXPECT_TRUE(afterOK.contains("FadeButtons(MC)")) << afterOK.join(" | ").toStdString();
    const QStringList exits = afterOK.filter("DoPageExit(MC)");
    ASSERT_EQ(exits.size(), 1) << afterOK.join(" | ").toStdString();
    EXPECT_TRUE(exits[0].contains("StopWaitBitsSave") && exits[0].contains("StopWaitBitsRead"))
        << exits[0].toStdString();
    EXPECT_FALSE(dailyLog().contains("OK dpModbusConfig"));

    // Another page applied afterwards takes over nothing of the aborted write.
    v->actPages[dpWellsiteInfo]->trigger();
    ASSERT_TRUE(waitFor([&] { return pageOpen(dpWellsiteInfo); }));
    v->dxbPageApply->trigger();
    ASSERT_TRUE(waitFor([&] { return dailyLog().contains("-Apply dpWellsiteInfo"); }));
    EXPECT_EQ(ConnectedSlaveAddress, 1);
    EXPECT_EQ(DeviceBaud, 9600);
    EXPECT_EQ(PowerMode, powerMode);
    EXPECT_TRUE(dailyLog().contains("Slave Addr: 1, Baud: 9600"));
}

// A new slave address answers from the next request on, two-byte ones included, and the
// device is reached there to set the old one back.
TEST_F(TNavigationTest, ANewSlaveAddressIsTakenOverAndCanBeSetBack)
{
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    for (const int address : {999, 1}) {
        SCOPED_TRACE(address);
        v->Navigation().SetPageHooks(dpModbusConfig, std::make_unique<TAddressPage>(*v, address));
        ASSERT_TRUE(waitFor([&] { return mainScreen() && idle(); }));
        v->actPages[dpModbusConfig]->trigger();
        ASSERT_TRUE(waitFor([&] { return pageOpen(dpModbusConfig) && idle(); }));
        v->dxbPageOK->trigger();
        ASSERT_TRUE(waitFor([&] { return mainScreen() && idle(); }));
        EXPECT_TRUE(queueUi->shown.empty());
        EXPECT_EQ(ConnectedSlaveAddress, address);
        int node = 0;
        sim->WithDevice([&](TSimDevice& d) { node = d.SlaveAddress; });
        EXPECT_EQ(node, address);
        // The main screen reads the device at its new address.
        v->ShockwaveFlashEx->ClearCommandLog();
        v->actRefreshSummary->trigger();
        EXPECT_TRUE(waitFor([&] { return movieWasSent("FullUpdate(") && idle(); }));
        EXPECT_TRUE(queueUi->shown.empty());
    }
    EXPECT_TRUE(dailyLog().contains("Slave Addr: 999, Baud: 9600"));
    EXPECT_TRUE(ui->boxes.empty()) << boxTexts().join(" | ").toStdString();
}

// The user clicks another page in the movie's bar while a page is open and the device does not
// answer: after Abort the panel, the bar's button and the title band all stay on the page shown,
// which is not read again.
TEST_F(TNavigationTest, APageThatFailsToOpenLeavesTheMovieOnThePageShown)
{
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    v->actPages[dpTurbineConfig]->trigger();
    ASSERT_TRUE(waitFor([&] { return pageOpen(dpTurbineConfig) && idle(); }));
    const QString title = movie().Logic().PageTitle();
    const auto bar = movie().Logic().BarPage();
    ASSERT_TRUE(title.contains("TURBINE")) << title.toStdString();

    sim->InjectFault({TSimFault::TKind::Deaf, -1});
    queueUi->OnPrompt = [&] { sim->ClearFaults(); };
    queueUi->answers = {mrAbort};
    clickMovie("KF"); // the K-factor button of the movie's bar
    ASSERT_TRUE(waitFor([&] { return !queueUi->shown.empty() && idle(); }));
    EXPECT_TRUE(pageOpen(dpTurbineConfig));
    EXPECT_EQ(v->PageSheetOnShow(), dpTurbineConfig);
    EXPECT_EQ(movie().Logic().PageTitle(), title);
    EXPECT_EQ(movie().Logic().BarPage(), bar);
    EXPECT_EQ(dailyLog().count("Open dpTurbineConfig"), 1) << "not opened again";
    EXPECT_FALSE(dailyLog().contains("Open dpKFactor"));
    // The page shown still works: OK writes it and closes it.
    v->dxbPageOK->trigger();
    ASSERT_TRUE(waitFor([&] { return mainScreen() && idle(); }));
    EXPECT_TRUE(dailyLog().contains("OK dpTurbineConfig"));
    EXPECT_EQ(queueUi->shown.size(), 1u);
}

// ---- a page that opens on Retry ----

namespace {

struct TOpenOnRetryCase
{
    bool overAnotherPage; // else from the main screen
    bool retry;           // else Abort
};
void PrintTo(const TOpenOnRetryCase& c, std::ostream* os)
{
    *os << (c.overAnotherPage ? "over Turbine Input" : "from the main screen") << '/'
        << (c.retry ? "Retry" : "Abort");
}

} // namespace

class TOpenOnRetryTest : public TNavigationTest,
                         public ::testing::WithParamInterface<TOpenOnRetryCase>
{
};

// The device misses the page's read once; the user answers the prompt. A page that opens on
// Retry shows itself in the movie as a clicked one does: its bar button marked, its title in the
// band, its four buttons under it. After Abort the movie stays on what the panel shows.
TEST_P(TOpenOnRetryTest, ThePageThatOpensIsTheOneTheMovieNames)
{
    const TOpenOnRetryCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    const TMovieInterfaceLogic& logic = movie().Logic();
    // What the movie shows of a page opened by a plain click.
    const auto shownAfterClick = [&](TUIDialogPage page) {
        EXPECT_TRUE(waitFor([&] { return v->actPages[page]->isEnabled() && idle(); }));
        v->actPages[page]->trigger();
        EXPECT_TRUE(waitFor([&] { return pageOpen(page) && idle(); }));
        return std::pair{logic.PageTitle(), logic.BarPage()};
    };
    const auto kfactor = shownAfterClick(dpKFactor);
    v->dxbPageCancel->trigger();
    ASSERT_TRUE(waitFor([&] { return mainScreen() && idle(); }));
    std::pair<QString, std::optional<int>> before{QStringLiteral("MAIN SCREEN"), std::nullopt};
    if (c.overAnotherPage)
        before = shownAfterClick(dpTurbineConfig);
    ASSERT_EQ(logic.PageTitle(), before.first);

    sim->InjectFault({TSimFault::TKind::Deaf, -1});
    queueUi->OnPrompt = [&] { sim->ClearFaults(); };
    queueUi->answers = {c.retry ? mrRetry : mrAbort};
    clickMovie("KF");
    ASSERT_TRUE(waitFor([&] { return !queueUi->shown.empty() && idle(); }));
    ASSERT_EQ(queueUi->shown.size(), 1u);
    if (c.retry) {
        ASSERT_TRUE(waitFor([&] { return pageOpen(dpKFactor) && idle(); }));
        EXPECT_EQ(v->PageSheetOnShow(), dpKFactor);
        EXPECT_EQ(logic.PageTitle(), kfactor.first);
        EXPECT_EQ(logic.BarPage(), kfactor.second);
        for (const char* button : {"REFRESH", "APPLY", "OK", "CANCEL"})
            EXPECT_TRUE(logic.ButtonActive(QString::fromLatin1(button))) << button;
        // OK writes the page the screen names.
        v->dxbPageOK->trigger();
        ASSERT_TRUE(waitFor([&] { return mainScreen() && idle(); }));
        EXPECT_TRUE(dailyLog().contains("OK dpKFactor"));
    } else {
        EXPECT_TRUE(waitFor([&] { return idle(); }));
        EXPECT_EQ(logic.PageTitle(), before.first);
        EXPECT_EQ(logic.BarPage(), before.second);
        EXPECT_EQ(v->Navigation().CurrentPage(), c.overAnotherPage ? dpTurbineConfig : dpMain);
    }
    EXPECT_EQ(queueUi->shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(, TOpenOnRetryTest,
                         ::testing::Values(TOpenOnRetryCase{false, true},
                                           TOpenOnRetryCase{false, false},
                                           TOpenOnRetryCase{true, true},
                                           TOpenOnRetryCase{true, false}));

// ---- a failed OK and another writer ----

namespace {

enum class TOtherWriter { Wizard, ConfigFile, AdvancedMode };
void PrintTo(TOtherWriter w, std::ostream* os)
{
    static const char* const names[] = {"wizard", "configuration file", "advanced mode"};
    *os << names[int(w)];
}

} // namespace

class TStaleRetryTest : public TNavigationTest, public ::testing::WithParamInterface<TOtherWriter>
{
};

// Pulse Output's duration goes from 500 to 600 ms, the write is not heard and the user answers
// Abort. Another writer then sets the duration; OK from the Actions menu afterwards writes
// nothing: the page's 600 ms are stale.
TEST_P(TStaleRetryTest, AFailedOKIsNotWrittenAgainAfterAnotherWriter)
{
    const TOtherWriter writer = GetParam();
    if (writer == TOtherWriter::AdvancedMode)
        withRegisterMaps();
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    const int duration = address(300, 1066); // tens of milliseconds
    sim->SetRegisters(duration, {50});
    const QString file = path("before.rv5");
    if (writer == TOtherWriter::ConfigFile) {
        auto* tier = static_cast<TMiddle_RVDESK*>(MiddleTier);
        tier->Pauses.BeforeClockSync = 1;
        tier->Pauses.AfterReset = 1;
        sim->WithDevice([](TSimDevice& d) { d.Rv500.ResetSilenceMs = 1; });
        ASSERT_TRUE(waitFor([&] { return idle(); }));
        ui->inputs = {file};
        v->actSaveConfigFile->trigger();
        ASSERT_TRUE(waitFor([&] { return QFile::exists(file) && idle(); }));
    }

    v->actPages[dpPulseOutput]->trigger();
    ASSERT_TRUE(waitFor([&] { return pageOpen(dpPulseOutput) && idle(); }));
    auto* spin = v->findChild<QSpinBox*>("spnPO_PulseDuration");
    ASSERT_TRUE(spin);
    ASSERT_EQ(spin->value(), 500);
    spin->setValue(600);
    sim->InjectFault({TSimFault::TKind::Deaf, -1});
    queueUi->OnPrompt = [&] { sim->ClearFaults(); };
    queueUi->answers = {mrAbort};
    v->dxbPageOK->trigger();
    ASSERT_TRUE(waitFor([&] { return !queueUi->shown.empty() && mainScreen() && idle(); }));
    ASSERT_EQ(v->Navigation().FailedOKPage(), dpPulseOutput) << "a retry is pending";
    ASSERT_EQ(sim->Register(duration), 50);

    int expected = 80;
    bool wizardRan = false;
    switch (writer) {
    case TOtherWriter::Wizard:
        v->ConfigWizard = [&] {
            sim->SetRegisters(duration, {80});
            wizardRan = true;
            return true;
        };
        ASSERT_TRUE(waitFor([&] { return v->actQuickConfig->isEnabled() && idle(); }));
        v->actQuickConfig->trigger();
        ASSERT_TRUE(waitFor([&] { return wizardRan && idle(); }));
        break;
    case TOtherWriter::ConfigFile:
        expected = 50;
        ui->inputs = {file};
        v->actLoadConfigFile->trigger();
        ASSERT_TRUE(waitFor([&] { return dailyLog().contains("Load") && idle(); }));
        break;
    case TOtherWriter::AdvancedMode:
        v->actModbusRegistersMenu->trigger();
        ASSERT_TRUE(
            waitFor([&] { return v->pgcMain->currentWidget() == v->tsConfigReg && idle(); }));
        sim->SetRegisters(duration, {80});
        v->actExitAdvancedMode->trigger();
        ASSERT_TRUE(waitFor([&] { return v->pgcMain->currentWidget() == v->tsIdentification; }));
        break;
    }
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    EXPECT_EQ(v->Navigation().FailedOKPage(), dpMain);
    sim->ClearJournal();
    v->dxbPageOK->trigger(); // Ctrl+Alt+O on the main screen
    // The OK request waits for the queue's tick: the checks follow once it has run.
    ASSERT_TRUE(waitFor([&] { return drained(); }));
    EXPECT_EQ(sim->Register(duration), expected);
    int writes = 0;
    for (const TSimJournalEntry& e : sim->Journal(TSimJournalEntry::TKind::Request))
        if (const int function = std::uint8_t(e.Bytes[1]); function == 0x06 || function == 0x10)
            ++writes;
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(dailyLog().contains("OK dpPulseOutput"));
    EXPECT_EQ(queueUi->shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(, TStaleRetryTest,
                         ::testing::Values(TOtherWriter::Wizard, TOtherWriter::ConfigFile,
                                           TOtherWriter::AdvancedMode));

// ---- a failed write of the communications page, answered ----

namespace {

enum class TLinkChange { Address, Baud, Power };
enum class TLinkAnswer {
    Retry,           // the prompt's Retry once the device hears again
    Abort,           // the prompt's Abort
    AgainAfterAbort, // Abort, then the same button from the Actions menu
};
struct TLinkRetryCase
{
    bool ok; // OK, else Apply
    TLinkChange change;
    TLinkAnswer answer;
};
void PrintTo(const TLinkRetryCase& c, std::ostream* os)
{
    static const char* const changes[] = {"address", "baud", "power"};
    static const char* const answers[] = {"Retry", "Abort", "AgainAfterAbort"};
    *os << (c.ok ? "OK" : "Apply") << '/' << changes[int(c.change)] << '/'
        << answers[int(c.answer)];
}

// Where a device's link stands: slave address, baud rate, power mode.
struct TLinkState
{
    int Address = 0;
    int Baud = 0;
    int Power = 0;
    bool operator==(const TLinkState&) const = default;
};
std::ostream& operator<<(std::ostream& os, const TLinkState& s)
{
    return os << "address " << s.Address << ", " << s.Baud << " baud, power mode " << s.Power;
}

} // namespace

class TLinkRetryTest : public TNavigationTest, public ::testing::WithParamInterface<TLinkRetryCase>
{
  protected:
    TLinkState deviceLink()
    {
        TLinkState s;
        sim->WithDevice([&](TSimDevice& d) { s = {d.SlaveAddress, d.Rv500.ConfiguredBaud, 0}; });
        s.Power = sim->Register(address(101, 1007));
        return s;
    }
    static TLinkState programLink() { return {ConnectedSlaveAddress, DeviceBaud, PowerMode}; }
    // The next read, the open page's or the main screen's, reaches the device with no prompt.
    void expectTheNextRequestReachesTheDevice()
    {
        const size_t prompts = queueUi->shown.size();
        if (pageOpen(dpModbusConfig)) {
            const int refreshed = dailyLog().count("-Refresh dpModbusConfig");
            rv5()->dxbPageRefresh->trigger();
            EXPECT_TRUE(waitFor(
                [&] { return dailyLog().count("-Refresh dpModbusConfig") > refreshed && idle(); }));
        } else {
            rv5()->ShockwaveFlashEx->ClearCommandLog();
            rv5()->actRefreshSummary->trigger();
            EXPECT_TRUE(waitFor([&] { return movieWasSent("FullUpdate(") && idle(); }));
        }
        EXPECT_EQ(queueUi->shown.size(), prompts);
    }
};

// The device does not hear the page's write; the technician mends the line at the prompt. Retry
// writes what the page's controls hold and the program follows the device there; Abort leaves
// both where they were; the same button pressed again later writes and follows.
TEST_P(TLinkRetryTest, TheProgramFollowsWhatTheRetriedWriteCarried)
{
    const TLinkRetryCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    const TLinkState before = deviceLink();
    ASSERT_EQ(programLink(), before);
    ASSERT_EQ(before, (TLinkState{1, 9600, PowerMode}));

    v->actPages[dpModbusConfig]->trigger();
    ASSERT_TRUE(waitFor([&] { return pageOpen(dpModbusConfig) && idle(); }));
    TLinkState wanted = before;
    auto* slider = v->findChild<QSlider*>("trkMC_BaudRate");
    ASSERT_TRUE(slider);
    switch (c.change) {
    case TLinkChange::Address:
        v->findChild<QLineEdit*>("edtMC_SlaveAddress")->setText("7");
        wanted.Address = 7;
        break;
    case TLinkChange::Baud:
        slider->setValue(7); // 19200 baud, which takes high power mode
        wanted.Baud = 19200;
        wanted.Power = 0;
        break;
    case TLinkChange::Power:
        // 9600 baud either way: position 5 in low power mode, 6 in high.
        slider->setValue(before.Power == 1 ? 6 : 5);
        wanted.Power = before.Power == 1 ? 0 : 1;
        break;
    }
    QAction* button = c.ok ? v->dxbPageOK : v->dxbPageApply;

    sim->InjectFault({TSimFault::TKind::Deaf, -1});
    queueUi->OnPrompt = [&] { sim->ClearFaults(); };
    queueUi->answers = {c.answer == TLinkAnswer::Retry ? mrRetry : mrAbort};
    button->trigger();
    ASSERT_TRUE(waitFor([&] { return !queueUi->shown.empty() && idle(); }));
    ASSERT_EQ(queueUi->shown.size(), 1u);
    if (c.ok)
        EXPECT_TRUE(waitFor([&] { return mainScreen(); }));
    else
        EXPECT_TRUE(pageOpen(dpModbusConfig)) << "Apply leaves the panel open";

    if (c.answer == TLinkAnswer::Abort) {
        EXPECT_EQ(deviceLink(), before);
        EXPECT_EQ(programLink(), before);
    } else {
        if (c.answer == TLinkAnswer::AgainAfterAbort) {
            EXPECT_EQ(deviceLink(), before);
            EXPECT_EQ(programLink(), before);
            button->trigger();
            ASSERT_TRUE(waitFor([&] { return deviceLink() == wanted && idle(); })) << deviceLink();
            EXPECT_EQ(queueUi->shown.size(), 1u);
        }
        EXPECT_EQ(deviceLink(), wanted);
        EXPECT_EQ(programLink(), wanted);
        EXPECT_TRUE(dailyLog().contains(QStringLiteral("Slave Addr: %1, Baud: %2, Power: %3")
                                            .arg(wanted.Address)
                                            .arg(wanted.Baud)
                                            .arg(wanted.Power)));
        if (c.ok) {
            EXPECT_TRUE(dailyLog().contains("OK dpModbusConfig"));
        }
    }
    expectTheNextRequestReachesTheDevice();
    EXPECT_EQ(programLink(), deviceLink());
}

INSTANTIATE_TEST_SUITE_P(
    , TLinkRetryTest, ::testing::ValuesIn([] {
        std::vector<TLinkRetryCase> cases;
        for (bool ok : {true, false})
            for (TLinkChange change : {TLinkChange::Address, TLinkChange::Baud, TLinkChange::Power})
                for (TLinkAnswer answer :
                     {TLinkAnswer::Retry, TLinkAnswer::Abort, TLinkAnswer::AgainAfterAbort})
                    cases.push_back({ok, change, answer});
        return cases;
    }()));

// ---- clock and flow total ----

TEST_F(TNavigationTest, ClockAndFlowTotalAfterTheirQuestions)
{
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    const int clockAt = SimLogRegisters(0).Clock;
    ASSERT_TRUE(waitFor([&] { return idle(); }));

    // No: nothing reaches the device.
    ui->answers = {mrNo};
    v->ShockwaveFlashExFSCommand("Button_Click", "SYNCCLOCK");
    ASSERT_TRUE(waitFor([&] { return ui->boxes.size() == 1 && idle(); }));
    EXPECT_EQ(writesAt(clockAt), 0);

    ui->answers = {mrYes};
    v->ShockwaveFlashExFSCommand("Button_Click", "SYNCCLOCK");
    ASSERT_TRUE(waitFor([&] { return writesAt(clockAt) == 1 && idle(); }));
    EXPECT_EQ(ui->boxes.back().request.text, "Synchronize the device clock to computer time?");
    EXPECT_TRUE(dailyLog().contains("Synchronize Clock"));
    EXPECT_FALSE(v->dlgWaitBox->IsShown());

    ui->answers = {mrYes};
    v->ShockwaveFlashExFSCommand("Button_Click", "RESETFLOWTOTAL");
    ASSERT_TRUE(waitFor([&] { return device().FlowTotalResets == 1 && idle(); }));
    EXPECT_EQ(ui->boxes.back().request.text,
              "Do you wish to clear the accumulated flow total in the device?");
    EXPECT_TRUE(dailyLog().contains("Reset Flow Total"));
    EXPECT_FALSE(v->dlgWaitBox->IsShown());
}

// ---- configuration files ----

TEST_F(TNavigationTest, AConfigurationSavedLoadsBackAndSavesTheSameBytes)
{
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    auto* tier = static_cast<TMiddle_RVDESK*>(MiddleTier);
    tier->Pauses.BeforeClockSync = 1;
    tier->Pauses.AfterReset = 1;
    sim->WithDevice([](TSimDevice& d) { d.Rv500.ResetSilenceMs = 1; }); // back at once
    const QString first = path("first.rv5"), second = path("second.rv5");
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    const qsizetype moviesBefore = movieLog().size();

    ui->inputs = {first};
    v->actSaveConfigFile->trigger();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(first) && idle(); }));
    ui->inputs = {first};
    v->actLoadConfigFile->trigger();
    ASSERT_TRUE(waitFor([&] { return dailyLog().contains("Load") && idle(); }));
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    ui->inputs = {second};
    v->actSaveConfigFile->trigger();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(second) && idle(); }))
        << boxTexts().join(" | ").toStdString() << dailyLog().right(1500).toStdString();
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
    // Each of the three file operations pauses the live updates and resumes them at its end.
    QStringList toggles;
    static const QRegularExpression toggle(QStringLiteral("ToggleLiveUpdates\\((TRUE|FALSE)\\)"));
    for (const QString& sent : movieLog().mid(moviesBefore))
        for (const QRegularExpressionMatch& m : toggle.globalMatch(sent))
            toggles << m.captured(1);
    EXPECT_EQ(toggles, QStringList({"FALSE", "TRUE", "FALSE", "TRUE", "FALSE", "TRUE"}));

    // A folder that cannot be written: the error names the path, no file is left.
    const QString bad = path("no such folder/x.rv5");
    ui->inputs = {bad};
    const size_t boxes = ui->boxes.size();
    v->actSaveConfigFile->trigger();
    ASSERT_TRUE(waitFor([&] { return ui->boxes.size() > boxes && idle(); }));
    EXPECT_TRUE(ui->boxes.back().request.text.contains(bad))
        << boxTexts().join(" | ").toStdString();
    EXPECT_FALSE(QFile::exists(bad));
}

// A loaded configuration is what the device runs with after its reset, and the main screen
// shows it: contract hour and K-factor taken from the file. The configuration wizard no longer
// counts the device as reset.
TEST_F(TNavigationTest, ALoadedConfigurationShowsOnTheMainScreen)
{
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    auto* tier = static_cast<TMiddle_RVDESK*>(MiddleTier);
    tier->Pauses.BeforeClockSync = 1;
    tier->Pauses.AfterReset = 1;
    sim->WithDevice([](TSimDevice& d) { d.Rv500.ResetSilenceMs = 1; });
    const QString file = path("edited.rv5");
    ASSERT_TRUE(waitFor([&] { return movieWasSent("FullUpdate(") && idle(); }));
    ASSERT_EQ(v->Device().SummaryData()[0], "8:00 AM");
    ui->inputs = {file};
    v->actSaveConfigFile->trigger();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(file) && idle(); }));

    // The image after the 14-byte header, a register in two bytes, high byte first.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const auto put = [&](int imageWord, std::uint16_t value) {
        bytes[14 + 2 * imageWord] = char(value >> 8);
        bytes[15 + 2 * imageWord] = char(value & 0xFF);
    };
    // Where the device keeps them in its image: the system block from word 0, the turbine
    // input and K-factor block from word 17.
    const int hourWord = 10014 - 10001, factorWord = 17 + 12036 - 12001;
    ASSERT_EQ(std::uint8_t(bytes[15 + 2 * hourWord]), 8);
    put(hourWord, 11);
    const std::uint32_t factor = std::bit_cast<std::uint32_t>(912.5f);
    put(factorWord, std::uint16_t(factor >> 16));
    put(factorWord + 1, std::uint16_t(factor));
    f.seek(0);
    f.write(bytes);
    f.close();

    // The wizard had reset this device and another one: the loaded file ends the first's reset.
    struct TWizardScope
    {
        ~TWizardScope() { FreeQuickConfigDialog(); }
    } wizardScope;
    TQuickConfigDevice& wizard = GetQuickConfigDialog().Device();
    wizard.Resets().Remember({DeviceSerialNo}, path("config100703140509.rv5"));
    wizard.Resets().Remember({"654321"}, path("config100703140510.rv5"));
    ui->inputs = {std::nullopt}; // the file prompt cancelled: nothing went in
    v->actLoadConfigFile->trigger();
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    EXPECT_TRUE(wizard.Resets().Backup({DeviceSerialNo}));

    v->ShockwaveFlashEx->ClearCommandLog();
    ui->inputs = {file};
    v->actLoadConfigFile->trigger();
    ASSERT_TRUE(waitFor([&] { return dailyLog().contains("Load") && idle(); }));
    EXPECT_TRUE(waitFor([&] { return movieWasSent("FullUpdate(") && idle(); }));
    EXPECT_FALSE(wizard.Resets().Backup({DeviceSerialNo}));
    EXPECT_TRUE(wizard.Resets().Backup({"654321"}));
    EXPECT_EQ(device().Resets, 1);
    EXPECT_EQ(v->Device().SummaryData()[0], "11:00 AM");
    EXPECT_TRUE(v->Device().SummaryData()[1].startsWith("912.500"))
        << v->Device().SummaryData()[1].toStdString();
    EXPECT_TRUE(queueUi->shown.empty());
}

// ---- the log start pages ----

// The flow archive page's hooks that note the autorun downloads instead of running them.
class TNotedDownloads : public TRv5PageHooks
{
  public:
    explicit TNotedDownloads(QStringList& downloads) : FDownloads(downloads) {}
    bool QueueLogRequest(const QString& operation) override
    {
        FDownloads << operation;
        return true;
    }

  private:
    QStringList& FDownloads;
};

TEST_F(TNavigationTest, TheLogStartPagesQueueTheArchivePageThenTheDownloadsInOrder)
{
    QStringList downloads;
    ViewClasses().DeviceView.Create = [&, assemble = ViewClasses().DeviceView.Create] {
        std::unique_ptr<TfrmSelectBase> view = assemble();
        static_cast<TfrmSelectRV5&>(*view).Navigation().SetPageHooks(
            dpFlowArchive, std::make_unique<TNotedDownloads>(downloads));
        return view;
    };
    startSim();
    start(saDownloadNewLogs);
    // Records of an earlier download in the middle tier's tables: the autorun starts from none.
    for (TLogTable* t :
         {&MiddleTier->FDailyLogs, &MiddleTier->FHourlyLogs, &MiddleTier->FUserEvents}) {
        TLogRow row = t->NewRow();
        t->Put(row, "RECORD_NO", 1);
        t->Append(std::move(row));
    }
    ASSERT_TRUE(waitForLoadedView());
    ASSERT_TRUE(waitFor([&] { return pageOpen(dpFlowArchive); }));
    EXPECT_EQ(downloads, (QStringList{"DOWNLOADNEWDAILYLOGS", "DOWNLOADNEWHOURLYLOGS",
                                      "DOWNLOADNEWEVENTLOGS", "AUTODOWNLOADWATCHDOG"}));
    EXPECT_TRUE(MiddleTier->FDailyLogs.IsEmpty());
    EXPECT_TRUE(MiddleTier->FHourlyLogs.IsEmpty());
    EXPECT_TRUE(MiddleTier->FUserEvents.IsEmpty());
    const QString log = dailyLog();
    const int goTo = log.indexOf("AUTORUN, AUTORUNGOTOARCHIVEPAGE");
    const int fa = log.indexOf("MAIN, FA");
    EXPECT_GE(goTo, 0);
    EXPECT_GT(fa, goTo);
    EXPECT_TRUE(movieWasSent("SetBarPos(152)"));
    EXPECT_TRUE(log.contains("Open dpFlowArchive"));
}

TEST_F(TNavigationTest, TheLogStartPagesDownloadThroughTheViewsLogPages)
{
    TdmLogs logs; // the downloads' progress box
    startSim();
    start(saDownloadAllLogs);
    ASSERT_TRUE(waitForLoadedView());
    ASSERT_TRUE(waitFor([&] { return pageOpen(dpFlowArchive) && idle(); }));
    ASSERT_TRUE(waitFor([&] { return dailyLog().contains("MAIN, FLOWLOGSDOWNLOADWATCHDOG"); }));
    const QString log = dailyLog();
    int at = log.indexOf("MAIN, FA");
    for (const char* op : {"MAIN, DOWNLOADALLDAILYLOGS", "MAIN, DOWNLOADALLHOURLYLOGS",
                           "MAIN, DOWNLOADALLEVENTLOGS", "MAIN, FLOWLOGSDOWNLOADWATCHDOG"}) {
        const int next = log.indexOf(op, at);
        EXPECT_GT(next, at) << op;
        at = next;
    }
    // The device's rings hold nothing: each log is saved all the same, its titles alone.
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    const QDir well(info->DataDir + WellFolderName("Sim Well 7"));
    for (const char* file : {"*_D.csv", "*_H.csv", "*_E.csv"})
        EXPECT_EQ(well.entryList({file}, QDir::Files).size(), 1) << file;
    EXPECT_TRUE(ui->boxes.empty()) << boxTexts().join(" | ").toStdString();
}

TEST_F(TNavigationTest, TheLogStartPagesLeaveUnsavedLogsUnreadOnTheDevice)
{
    TdmLogs logs; // the downloads' progress box
    startSim();
    fillFlowRings(3, 0);
    setting("Archive", "AlwaysMarkAsRead", "1");
    start(saDownloadNewLogs);
    // Files where the well's folder would be: no autosave can write.
    for (const QString& well : {QStringLiteral("Sim Well 7"), QString()}) {
        QFile blocker(info->DataDir + WellFolderName(well));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(waitForLoadedView());
    ASSERT_TRUE(waitFor([&] { return dailyLog().contains("MAIN, FLOWLOGSDOWNLOADWATCHDOG"); }));
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    EXPECT_EQ(boxTexts().filter("stay unread on the device").size(), 2)
        << boxTexts().join(" | ").toStdString();
    // The event ring held nothing new: its empty log could not be saved either, and says so.
    EXPECT_EQ(boxTexts().filter("could not be saved").size(), 3);
    sim->WithDevice([](TSimDevice& d) {
        EXPECT_EQ(TSimLogs::Tail(d, TSimRing::Daily), 0);
        EXPECT_EQ(TSimLogs::Tail(d, TSimRing::Hourly), 0);
    });
    EXPECT_FALSE(dailyLog().contains("MAIN, MARKALLDAILYASREAD"));
    EXPECT_FALSE(dailyLog().contains("MAIN, MARKALLHOURLYASREAD"));
}

// ---- advanced mode ----

// The main screen's HOURLY LOG button, clicked on the movie: Flow Archive opens as from its
// action, its hourly grid in front; the page opened from its action still shows the daily grid.
TEST_F(TNavigationTest, TheHourlyLogButtonOpensFlowArchiveOnItsHourlyLog)
{
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    auto* tabs = v->findChild<QTabWidget*>("pgcFA_Logs");
    ASSERT_NE(tabs, nullptr);
    const auto currentTab = [&] { return tabs->tabText(tabs->currentIndex()); };

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(waitFor([&] { return idle() && v->actPages[dpFlowArchive]->isEnabled(); }));
        const int daily = dailyLog().count("Open dpFlowArchive");
        v->ShockwaveFlashEx->ClearCommandLog();
        clickMovie("HA");
        ASSERT_TRUE(waitFor([&] { return pageOpen(dpFlowArchive) && idle(); })) << round;
        EXPECT_EQ(currentTab(), "Hourly Logs") << round;
        EXPECT_EQ(v->pgcUIDialog->currentWidget(), v->PageTab(dpFlowArchive));
        EXPECT_TRUE(movieLog().contains(ArchiveBarCommand())) << "the bar moves to Flow Archive";
        EXPECT_EQ(movie().GetVariable("BarPage"), "FA");
        EXPECT_EQ(dailyLog().count("Open dpFlowArchive"), daily + 1) << "the page read the device";
        settle(100); // the focus posted after the opening leaves the tab where it is
        EXPECT_EQ(currentTab(), "Hourly Logs");
        EXPECT_TRUE(v->findChild<QWidget*>("dbgHourlyLogs")->isVisible());

        // The page's OK button of the movie is live, as after any opening.
        if (round == 0)
            v->dxbPageCancel->trigger();
        else
            clickMovie("OK");
        ASSERT_TRUE(waitFor([&] { return mainScreen() && idle(); })) << round;

        ASSERT_TRUE(waitFor([&] { return v->actPages[dpFlowArchive]->isEnabled(); }));
        v->actPages[dpFlowArchive]->trigger();
        ASSERT_TRUE(waitFor([&] { return pageOpen(dpFlowArchive) && idle(); }));
        settle(100);
        EXPECT_EQ(currentTab(), "Daily Logs") << "an opening from the action shows the daily log";
        v->dxbPageCancel->trigger();
        ASSERT_TRUE(waitFor([&] { return mainScreen() && idle(); }));
    }
    EXPECT_TRUE(ui->boxes.empty()) << boxTexts().join(" | ").toStdString();
}

TEST_F(TNavigationTest, AdvancedModeInAndOutResumesLiveUpdatesAndReadsTheSerialNumber)
{
    withRegisterMaps();
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    sim->SetRegisters(kSerialNumberRegister, {0x0001, 0x0002});
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    v->actModbusRegistersMenu->trigger();
    ASSERT_TRUE(waitFor([&] { return v->pgcMain->currentWidget() == v->tsConfigReg && idle(); }));
    ASSERT_TRUE(waitFor([&] { return v->FRegisterEditor != nullptr; }))
        << boxTexts().join(" | ").toStdString();
    EXPECT_TRUE(movieWasSent("ToggleLiveUpdates(FALSE)"));
    EXPECT_TRUE(dailyLog().contains("Enter Advanced Mode"));
    v->actUIUpdate->trigger();
    EXPECT_TRUE(v->actExitAdvancedMode->isVisible());
    EXPECT_FALSE(v->actPages[dpSystemConfig]->isEnabled());
    SaveScreenshot(*form, "nav_advanced_mode");

    const int before = movieLog().size();
    v->actExitAdvancedMode->trigger();
    ASSERT_TRUE(waitFor([&] { return v->pgcMain->currentWidget() == v->tsIdentification; }));
    ASSERT_TRUE(waitFor([&] { return dailyLog().contains("Exit Advanced Mode") && idle(); }));
    EXPECT_EQ(DeviceSerialNo, "65538");
    EXPECT_TRUE(statusTexts.filter("detected - serial no. 65538").size() > 0)
        << statusTexts.join(" | ").toStdString();
    EXPECT_TRUE(movieLog().mid(before).contains("ToggleLiveUpdates(TRUE)"));
    EXPECT_TRUE(ui->boxes.empty()) << boxTexts().join(" | ").toStdString();
}

// ---- wizard ----

TEST_F(TNavigationTest, TheWizardRunsWithLiveUpdatesPausedAndRefreshesTheCaptionWhenDone)
{
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    QStringList seen;
    bool completed = true;
    v->ConfigWizard = [&] {
        seen = movieLog();
        return completed;
    };
    ASSERT_TRUE(waitFor([&] { return v->actQuickConfig->isEnabled() && idle(); }));
    v->actQuickConfig->trigger();
    ASSERT_TRUE(waitFor([&] { return !seen.isEmpty() && idle(); }));
    EXPECT_EQ(seen.last(), "ToggleLiveUpdates(FALSE)");
    EXPECT_EQ(movieLog().last(), "ToggleLiveUpdates(TRUE)");
    EXPECT_TRUE(waitFor([&] {
        const QString log = dailyLog();
        return log.lastIndexOf("MAIN, REFRESHAPPCAPTION") > log.indexOf("MAIN, CONFIGWIZARD");
    })) << dailyLog().right(800).toStdString();
}

// Settings the program itself changed on the device show on the main screen at once, whether
// live updates run or not: the wizard's K-factor and the register editor's contract hour.
TEST_F(TNavigationTest, TheMainScreenShowsWhatTheWizardAndTheRegisterEditorWrote)
{
    withRegisterMaps();
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    ASSERT_TRUE(waitFor([&] { return movieWasSent("FullUpdate(") && idle(); }));
    ASSERT_TRUE(v->Device().SummaryData()[1].startsWith("850.250"))
        << v->Device().SummaryData()[1].toStdString();
    ASSERT_EQ(v->Device().SummaryData()[0], "8:00 AM");
    const int kFactor = address(204, 1052);
    const int contractHour = address(102, 1019);
    for (const bool live : {true, false}) {
        SCOPED_TRACE(live ? "live updates on" : "live updates off");
        info->WriteBool("Application", "LiveUpdates", live);
        const float factor = live ? 900.0f : 950.0f;
        v->ConfigWizard = [&] {
            sim->WithDevice([&](TSimDevice& d) { SimSetFloat(d.Registers(), kFactor, factor); });
            return true;
        };
        v->ShockwaveFlashEx->ClearCommandLog();
        ASSERT_TRUE(waitFor([&] { return v->actQuickConfig->isEnabled() && idle(); }));
        v->actQuickConfig->trigger();
        EXPECT_TRUE(waitFor([&] { return movieWasSent("FullUpdate(") && idle(); }));
        EXPECT_TRUE(v->Device().SummaryData()[1].startsWith(QString::number(factor, 'f', 3)))
            << v->Device().SummaryData()[1].toStdString();

        const int hour = live ? 10 : 11;
        v->actModbusRegistersMenu->trigger();
        ASSERT_TRUE(
            waitFor([&] { return v->pgcMain->currentWidget() == v->tsConfigReg && idle(); }));
        sim->SetRegisters(contractHour, {std::uint16_t(hour)});
        v->ShockwaveFlashEx->ClearCommandLog();
        v->actExitAdvancedMode->trigger();
        ASSERT_TRUE(waitFor([&] { return v->pgcMain->currentWidget() == v->tsIdentification; }));
        EXPECT_TRUE(waitFor([&] { return movieWasSent("FullUpdate(") && idle(); }));
        EXPECT_EQ(v->Device().SummaryData()[0], QStringLiteral("%1:00 AM").arg(hour));
    }
    EXPECT_TRUE(ui->boxes.empty()) << boxTexts().join(" | ").toStdString();
}

// ---- web site ----

TEST_F(TNavigationTest, SampleDataIsWrittenAsOneQueuedRequestWhileLiveUpdatesRun)
{
    TdmLogs logs; // the progress box of the sample data
    startSim();
    openBaudSession = true; // a baud session, kept alive by the queue
    start();
    ASSERT_TRUE(waitForLoadedView());
    ASSERT_TRUE(waitFor([&] { return movieWasSent("StartUpdateTimer"); }));
    ASSERT_TRUE(BaudSessionOpen);
    TfrmSelectRV5* v = rv5();
    auto* tier = static_cast<TMiddle_RVDESK*>(MiddleTier);
    tier->Pauses = {0, 0, 0, 0};
    sim->WithDevice([](TSimDevice& d) { d.Rv500.ResetSilenceMs = 0; });
    ASSERT_TRUE(v->Device().LiveUpdatesSetting());
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    ui->boxes.clear();
    ui->answers = {mrYes};
    v->actGenerateSampleData->trigger();
    // The menu item only queues the work: nothing asked yet, nothing sent.
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_TRUE(AccessQueue->PendingKeys().contains("MAIN;GENERATESAMPLEDATA"));
    ASSERT_TRUE(waitFor([&] { return device().Resets == 1 && idle(); }, 180000))
        << boxTexts().join(" | ").toStdString();
    ASSERT_TRUE(waitFor([&] { return boxTexts().contains(SampleDataDoneMessage); }));
    // The main screen's updates waited their turn: no failed write, no problem prompt.
    for (const QString& text : boxTexts())
        EXPECT_FALSE(text.contains("Error")) << text.toStdString();
    EXPECT_TRUE(queueUi->shown.empty());
    // The summary shows the device after the reset.
    const auto updatedAfter = [&] {
        const QString log = dailyLog();
        const int at = log.indexOf("MAIN, GENERATESAMPLEDATA");
        return at >= 0 && (log.indexOf("MAIN, REALTIMEUPDATE", at) > at ||
                           log.indexOf("MAIN, FULLUPDATE", at) > at);
    };
    EXPECT_TRUE(waitFor(updatedAfter)) << dailyLog().right(2000).toStdString();
}

TEST_F(TNavigationTest, TheWebSiteOpensOnlyHttpAndHttps)
{
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    QList<QUrl> opened;
    v->OnOpenUrl = [&](const QUrl& u) { opened << u; };
    for (const char* address : {"www.example.com", "ftp://example.com", "HTTPS://example.com"}) {
        AppInfo->WriteString("Application", "WebsiteURL", address);
        v->actTolmarkWebsite->trigger();
    }
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(), "http://www.example.com");
    EXPECT_EQ(opened[1].scheme().toLower(), "https");
}

// ---- screenshots ----

// The page the picture shows opens in the panel from its action, on the view as the welcome
// screen leaves it; the picture itself is a tool.
TEST_F(TNavigationTest, APageOpensInThePanelFromItsAction)
{
    ASSERT_NO_FATAL_FAILURE(startView(true));
    rv5()->actPages[dpModbusConfig]->trigger();
    ASSERT_TRUE(waitFor([&] { return pageOpen(dpModbusConfig) && idle(); }));
}

TEST_F(TNavigationTest, ScreenshotPageOpenInThePanel)
{
    SKIP_UNLESS_SCREENSHOTS();
    ASSERT_NO_FATAL_FAILURE(startView(true));
    rv5()->actPages[dpModbusConfig]->trigger();
    ASSERT_TRUE(waitFor([&] { return pageOpen(dpModbusConfig) && idle(); }));
    settle(200);
    SaveScreenshot(*form, "nav_page_open");
}

// The manual's daily-log and hourly-trend pictures (panel_daily_grid, panel_hourly_trend): the
// device holds what a meter in service logs and the logs come down as the start page's download
// brings them.
TEST_F(TNavigationTest, ScreenshotLogGridsInThePanel)
{
    SKIP_UNLESS_SCREENSHOTS();
    TdmLogs logs; // the downloads' progress box
    ASSERT_NO_FATAL_FAILURE(startSimForPictures());
    sim->WithDevice([&](TSimDevice& d) {
        PutPlausibleFlowLogs(d, *clock->ClockNow(d));
        TSimLogs::PutEventRecord(d, 0, {1, 32, 101500, 30510, 0, 0});
        TSimLogs::PutEventRecord(d, 1, {2, 12001, 101600, 30510, 1, 3});
        TSimLogs::SetPointers(d, TSimRing::Event, 2, 0);
    });
    start(saDownloadAllLogs);
    ASSERT_TRUE(waitForLoadedView());
    ASSERT_TRUE(waitFor([&] { return pageOpen(dpFlowArchive) && idle(); }));
    ASSERT_TRUE(
        waitFor([&] { return dailyLog().contains("MAIN, FLOWLOGSDOWNLOADWATCHDOG") && idle(); }));
    settle(300);
    TfrmSelectRV5* v = rv5();
    auto* tabs = v->findChild<QTabWidget*>("pgcFA_Logs");
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(0);
    // The newest records, the unread ones bold among them.
    v->findChild<QAbstractItemView*>("dbgDailyLogs")->scrollToBottom();
    settle(200);
    SaveScreenshot(*form, "panel_daily_grid");
    tabs->setCurrentIndex(1);
    v->findChild<QAbstractItemView*>("dbgHourlyLogs")->scrollToBottom();
    settle(200);
    SaveScreenshot(*form, "panel_hourly_grid");
    // The hourly trend with the night the meter stood picked.
    tabs->setCurrentIndex(3);
    settle(200);
    auto* chart = v->findChild<TLogTrendChart*>("chtFA_HourlyTrend");
    ASSERT_NE(chart, nullptr);
    const std::vector<std::optional<double>>& values =
        LogPagesOf(*v)->Requests().Trend(TLogKind::Hourly).Values();
    const auto lowest = std::min_element(values.begin(), values.end(),
                                         [](auto a, auto b) { return a && (!b || *a < *b); });
    ASSERT_TRUE(lowest != values.end() && *lowest);
    const int position = int(lowest - values.begin());
    const double value = **lowest;
    const QPointF at = chart->chart()->mapToPosition(QPointF(position + 1, value));
    chart->PickAt(chart->mapFromScene(chart->chart()->mapToScene(at)));
    settle(200);
    SaveScreenshot(*form, "panel_hourly_trend");
    v->dxbPageCancel->trigger();
    ASSERT_TRUE(waitFor([&] { return mainScreen() && idle(); }));
    ASSERT_TRUE(waitFor([&] { return v->actPages[dpUserEvents]->isEnabled(); }));
    v->actPages[dpUserEvents]->trigger();
    ASSERT_TRUE(waitFor([&] { return pageOpen(dpUserEvents) && idle(); }));
    settle(300);
    SaveScreenshot(*form, "panel_event_grid");
}
