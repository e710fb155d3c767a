// The device view's device work on the simulated RV-500, the device pacing request and reply at
// the line rate: each of the nine pages opened (its maps read and shown), one changed value
// applied and the page refreshed; the main screen's full update and one live tick; a
// configuration file saved and loaded; the configuration wizard's Apply. The program connects
// through the welcome screen and each operation starts as a user starts it: the device view's
// actions and its movie's commands, through the access queue and the middle tier.
//
// For each operation it prints the wall time; the wire time of the exchanges the device saw,
// counted from its journal (every frame's bytes at the line's bits per character, the 3.5
// character times of silence that end each request before the device answers, and per exchange
// the device's turnaround and the pre-send delay the port ran; the silence after a reply is
// left out, as nothing waits for it; the device holds an answer at a rate of its own, as to the
// factory defaults' command, back until the line has been quiet a while, and what that adds to
// the answer's end is the device's time too); the pauses the program keeps on purpose (the
// panel's slide-in from its first step to its last, with the pause between its width and height
// steps; 75 ms after each EEPROM guard word; the waits before the clock is set and after the device
// reset; the wizard's settling waits); the time requests waited, the queue idle, for the access
// queue's next tick, each from the moment it could run to the tick that started it; and the
// rest, the program's own share. Its goal is at most 50 ms per operation. Each operation runs
// several times (RVDESK_BENCH_RUNS, default 3); the table gives medians and the own share's
// spread.
//
// Run by hand, it is no test: build/bin/device_ops_bench (both rates, a few minutes), or
// --benchmark_filter=DeviceOps/9600. RVDESK_BENCH_FRAMES=1 also lists each operation's frames.
#include "../tests/app/ui/ProgramWindow.h"
#include "IniFile.h"
#include "MovieHost.h"
#include "QtWaitBoxes.h"
#include "QuickConfigDevice.h"
#include "SerialPort.h"
#include "UiService.h"
#include "Wait.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "dlg_CloseApp.h"
#include "dlg_CommError.h"
#include "dm_AccessQueue.h"
#include "dm_Logs.h"
#include "dm_Main.h"
#include "frm_MainForm.h"
#include "frm_SelectRV5.h"
#include "frm_SelectStartUp.h"
#include "hdr_modbus.h"
#include "header.h"
#include "modbus_startup.h"
#include "movie_welcome.h"
#include "pd_DevicePage.h"
#include "pd_linkhooks.h"
#include "pd_middle_rv5.h"
#include "pd_middletier.h"
#include "pd_modbus.h"
#include "pd_modbusutils.h"
#include "pd_pageregistry.h"
#include "pd_startup.h"
#include "pd_viewassembly.h"
#include "rv500sim.h"
#include "sim_logs.h"
#include "sim_memory.h"
#include "sim_rv500.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QResource>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr double kTurnaroundMs = 1.0;
constexpr int kGuardPauseMs = 75;

// Message boxes answered Yes or OK at once; file prompts answered with the next file.
class TBenchUi : public IUiService
{
  public:
    QStringList Boxes;
    QString NextFile;
    int ShowMessageBox(const TMessageBoxRequest& r) override
    {
        Boxes << r.text;
        return (r.buttons & mbYes) ? mrYes : mrOk;
    }
    void ShowSystemError(const QString&, const QString& text) override { Boxes << text; }
    std::optional<QString> InputBox(const QString&, const QString&, const QString& v) override
    {
        return v;
    }
    std::optional<QString> FileNamePrompt(bool, const QString&, const QString&,
                                          const QString&) override
    {
        return NextFile;
    }
    void SetCursor(TCursorKind kind) override { FCursor = kind; }
    TCursorKind Cursor() const override { return FCursor; }
    void PlaySystemSound(TSystemSound) override {}
    void PlaySound(const QString&) override {}

  private:
    TCursorKind FCursor = TCursorKind::Default;
};

// A communication problem is counted and cancelled (a benchmark never waits for a user).
class TBenchQueueUi : public IAccessQueueUi
{
  public:
    int Problems = 0;
    int ShowCommProblem(const QStringList&) override
    {
        ++Problems;
        return mrCancel;
    }
    QObject* MainWindow() override { return nullptr; }
};

struct TOpResult
{
    QString Name;
    double WallMs = 0;
    double WireMs = 0;
    double PauseMs = 0;
    // Requests waiting in the access queue, idle, for its next tick (one request per tick of
    // 200 ms at most).
    double QueueMs = 0;
    int Exchanges = 0;
    bool Done = false;
    double OwnMs() const { return WallMs - WireMs - PauseMs - QueueMs; }
};

struct TRateResults
{
    int Baud = 0;
    // Each pass over the operations, in the same order.
    std::vector<std::vector<TOpResult>> Passes;
    QStringList Problems;
};

// Passes over the operations per rate (RVDESK_BENCH_RUNS, default 3), for median and spread.
int passes()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("RVDESK_BENCH_RUNS", &ok);
    return ok && n > 0 ? n : 3;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}
std::vector<TRateResults> gResults;

std::uint16_t word(const QByteArray& b, int at)
{
    return std::uint16_t(std::uint8_t(b[at]) << 8 | std::uint8_t(b[at + 1]));
}

// A write of the EEPROM guard word to the command register.
bool isGuardWrite(const QByteArray& f, int commandRegister)
{
    if (f.size() < 8)
        return false;
    const int function = std::uint8_t(f[1]);
    if (function == 0x06)
        return word(f, 2) == commandRegister && word(f, 4) == EEPROMGuardWord;
    return function == 0x10 && f.size() >= 11 && word(f, 2) == commandRegister &&
           word(f, 7) == EEPROMGuardWord;
}

// The time requests wait, the queue idle, for the access queue's next tick: from the moment a
// request could run (added to an idle queue, or the request before it ended) to the tick that
// starts it. The tick is seen as its timer event arrives, before the request runs.
class TQueueWaits : public QObject
{
  public:
    explicit TQueueWaits(const QElapsedTimer& clock) : FClock(clock), FQueue(AccessQueue)
    {
        if (!FQueue)
            return;
        FQueue->tmrCheckQueue.installEventFilter(this);
        FQueue->OnPendingChanged = [this] {
            if (ready() && FSinceNs < 0)
                FSinceNs = FClock.nsecsElapsed();
        };
        FQueue->OnPendingChanged();
    }
    ~TQueueWaits() override
    {
        if (FQueue) {
            FQueue->tmrCheckQueue.removeEventFilter(this);
            FQueue->OnPendingChanged = nullptr;
        }
    }
    TQueueWaits(const TQueueWaits&) = delete;
    TQueueWaits& operator=(const TQueueWaits&) = delete;
    double Ms() const { return FWaitedNs / 1e6; }

  protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::Timer)
            return false;
        if (ready() && FSinceNs >= 0)
            FWaitedNs += FClock.nsecsElapsed() - FSinceNs; // this tick starts the front request
        if (!FQueue->DeviceBusy())
            FSinceNs = -1; // started, or nothing left to wait (a request dropped unrun)
        return false;
    }

  private:
    bool ready() const { return FQueue->PendingCount() > 0 && !FQueue->DeviceBusy(); }

    const QElapsedTimer& FClock;
    QPointer<TdmAccessQueue> FQueue;
    qint64 FSinceNs = -1;
    qint64 FWaitedNs = 0;
};

// The program as a user starts it, on the simulated device at one rate.
class TProgram
{
  public:
    explicit TProgram(int baud) : Baud(baud)
    {
        QDir().mkpath(path("bin"));
        sim = std::make_unique<TRv500Sim>(TRv500Sim::TOptions{1, baud, 0, true});
        sim->SetTurnaroundMs(kTurnaroundMs);
        sim->WithDevice([&](TSimDevice& d) {
            d.Rv500.ConfiguredBaud = baud;
            InstallRv500Memory(d);
            // The port registers tell the rate the device runs at, so that a page writing them
            // back leaves it there.
            d.Registers().Set(kSimPortAddressRegister, 1);
            d.Registers().Set(kSimPortAddressRegister + 1, std::uint16_t(BaudRateToIndex(baud)));
            InstallPlausibleLiveValues(d);
            TSimLogs::Install(d);
        });
        setting("COM Ports", "COM9", sim->DevicePath());
        setting("Modbus Port", "Port", "9");
        setting("Express", "AutoNegotiateOnConnect", "0");
        setting("Autorun", "AlwaysDoSelected", "1");
        setting("Autorun", "SelectedAction", "1");
        // The movie's own live-update timer stays off, so that no tick falls into another
        // operation; the live tick is measured on its own.
        setting("Application", "LiveUpdates", "0");

        savedUi = SetUiService(std::make_unique<TBenchUi>());
        auto queueUi = std::make_unique<TBenchQueueUi>();
        QueueUi = queueUi.get();
        savedQueueUi = SetAccessQueueUi(std::move(queueUi));
        savedWaitBoxes = SetWaitBoxPlatform(std::make_unique<TQtWaitBoxPlatform>());
        Wait::ResetShutdown();
        TMovieWelcome::IntroMs() = 1; // the welcome screen's intro is not measured
        TfrmSelectStartUp::ProgramParameters() = [] { return QStringList{}; };
        ViewClasses().Welcome = WelcomeViewClass();
        ViewClasses().DeviceView = DeviceViewClass();

        info = std::make_unique<TAppInfo>(path("bin/rvdesk"), path("home"));
        ResetSharedDeclarations();
        AppTitle = QStringLiteral("RV-500 Interface");
        LoadDataFiles();
        CreateModbus();
        ConnectLinkHooks();
        catalogue = std::make_unique<TdmMain>();
        logs = std::make_unique<TdmLogs>();
        form = std::make_unique<TfrmMainForm>();
        form->resize(1024, 768);
        form->show();
        // The pre-send delay of each frame as the port runs it. The observer runs on the port's
        // thread while the program waits for that very write, after the delay was set.
        FObserver = TSerialPort::AddWriteObserver(
            [this, device = sim->DevicePath()](const QString& path, const QByteArray& bytes,
                                               const TLineSettings&) {
                if (path != device || bytes.size() < 4 || !Modbus || !Modbus->Port())
                    return;
                std::lock_guard lock(FPresendMutex);
                FPresendMs += Modbus->Port()->PreSendDelay();
            });
    }
    ~TProgram()
    {
        TSerialPort::RemoveWriteObserver(FObserver);
        EndProgramWindow(form);
        logs.reset();
        catalogue.reset();
        sim.reset();
        info.reset();
        SetAccessQueueUi(std::move(savedQueueUi));
        SetUiService(std::move(savedUi));
        SetWaitBoxPlatform(std::move(savedWaitBoxes));
        ResetSharedDeclarations();
        Wait::ResetShutdown();
    }

    TBenchUi& Ui() { return static_cast<TBenchUi&>(UI()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    void setting(const QString& section, const QString& key, const QString& value)
    {
        TIniFile(path("bin/rvdesk.INI")).WriteString(section, key, value);
    }
    TfrmSelectRV5* View() const
    {
        return form ? qobject_cast<TfrmSelectRV5*>(form->HostedView()) : nullptr;
    }
    static bool waitFor(const std::function<bool()>& done, int ms)
    {
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.start(1);
        return Wait::WaitUntil(done, ms) == Wait::TWaitResult::Done;
    }
    bool Idle() const
    {
        return AccessQueue && !AccessQueue->DeviceBusy() && AccessQueue->PendingCount() == 0;
    }
    bool MainScreen() const
    {
        TfrmSelectRV5* v = View();
        if (!v)
            return false;
        const TRv5Navigation& nav = v->Navigation();
        return !nav.PanelOpen() && nav.CurrentPage() == dpMain && !nav.PageBusy() &&
               !nav.OKBusy() && !nav.CancelBusy();
    }
    bool PageOpen(TUIDialogPage page) const
    {
        TfrmSelectRV5* v = View();
        if (!v)
            return false;
        const TRv5Navigation& nav = v->Navigation();
        return nav.PanelOpen() && nav.CurrentPage() == page && !nav.PageBusy();
    }

    // Connected through the welcome screen, on the main screen with its first read done.
    bool Connect()
    {
        const bool loaded = waitFor(
            [&] {
                TfrmSelectRV5* v = View();
                return v && v->FDeviceLoaded && v->Device().FirstReadDone() &&
                       v->ShockwaveFlashEx->IsPlaying();
            },
            120000);
        return loaded && waitFor([&] { return Idle() && DeviceBaud == Baud; }, 30000) && Settle();
    }
    // Nothing running or waiting for a while.
    bool Settle()
    {
        QElapsedTimer quiet;
        quiet.start();
        return waitFor(
            [&] {
                if (!Idle())
                    quiet.restart();
                return quiet.elapsed() >= 100;
            },
            60000);
    }

    // Runs one operation: start() begins it as the user does, finished() tells when its own
    // result is there. It ends when that holds with the queue idle and the queue stays idle
    // for 100 ms (a follow-up request belongs to the operation); the wall time runs to the
    // moment it ended. pauseMs: the pauses it keeps on purpose besides the panel's animation
    // and the guard words' waits, which are counted as they happen.
    // An operation that runs to its end inside start() (the wizard's, on a queue of its own
    // while the view's queue runs the wizard) passes no finished().
    TOpResult Measure(const QString& name, double pauseMs, const std::function<void()>& start,
                      const std::function<bool()>& finished)
    {
        TOpResult r;
        r.Name = name;
        std::fprintf(stderr, "%d baud: %s\n", Baud, qPrintable(name));
        if (finished && !Settle())
            return r;
        const size_t mark = sim->Journal().size();
        const double presendBefore = presendTotal();
        const qint64 quietBefore = sim->QuietLineWaitUs();
        // The panel's slide-in or slide-out: from its first step to its last.
        qint64 firstStepNs = -1, lastStepNs = -1;
        QElapsedTimer stepClock;
        stepClock.start();
        if (TfrmSelectRV5* v = View())
            v->OnPanelStep = [&](const QSize&) {
                lastStepNs = stepClock.nsecsElapsed();
                if (firstStepNs < 0)
                    firstStepNs = lastStepNs;
            };
        const int problems = QueueUi->Problems;
        const int boxes = int(Ui().Boxes.size());
        const qint64 startUs = sim->ElapsedUs();
        QElapsedTimer clock;
        clock.start();
        TQueueWaits queueWaits(clock);
        start();
        qint64 endedNs = finished ? -1 : clock.nsecsElapsed();
        const auto over = [&] {
            const qint64 t = clock.nsecsElapsed();
            if (!Idle() || !finished()) {
                endedNs = -1;
                return false;
            }
            if (endedNs < 0)
                endedNs = t;
            return t - endedNs >= 100000000;
        };
        r.Done = !finished || waitFor(over, 90000);
        r.QueueMs = queueWaits.Ms();
        r.WallMs = (r.Done ? endedNs : clock.nsecsElapsed()) / 1e6;
        if (QueueUi->Problems != problems)
            Problems << name + QStringLiteral(": communication problem");
        for (int i = boxes; i < Ui().Boxes.size(); ++i)
            Boxes << name + QStringLiteral(": ") + Ui().Boxes[i].simplified();

        auto journal = sim->Journal();
        journal.erase(journal.begin(), journal.begin() + qsizetype(mark));
        if (TfrmSelectRV5* v = View())
            v->OnPanelStep = nullptr;
        countWire(r, journal);
        r.WireMs += presendTotal() - presendBefore;
        r.WireMs += (sim->QuietLineWaitUs() - quietBefore) / 1000.0;
        if (firstStepNs >= 0)
            r.PauseMs += (lastStepNs - firstStepNs) / 1e6;
        r.PauseMs += pauseMs;
        std::fprintf(stderr, "  %.1f ms wall, %d exchanges%s\n", r.WallMs, r.Exchanges,
                     r.Done ? "" : ", unfinished");
        if (qEnvironmentVariableIsSet("RVDESK_BENCH_FRAMES"))
            printFrames(name, journal, startUs);
        return r;
    }

    const int Baud;
    TBenchQueueUi* QueueUi = nullptr;
    QStringList Problems;
    QStringList Boxes;
    std::unique_ptr<TRv500Sim> sim;

  private:
    void countWire(TOpResult& r, const std::vector<TSimJournalEntry>& journal) const
    {
        using K = TSimJournalEntry::TKind;
        const int bits =
            Modbus ? 1 + Modbus->DataBits() + (Modbus->Parity() != 0 ? 1 : 0) + Modbus->StopBits()
                   : 10;
        double ms = 0;
        for (const TSimJournalEntry& e : journal) {
            if (e.Kind == K::Noise || e.Kind == K::LostReply || e.Baud <= 0)
                continue;
            ms += e.Bytes.size() * bits * 1000.0 / e.Baud;
            if (e.Kind != K::Request && e.Kind != K::Broadcast)
                continue;
            // The device takes a request as ended after 3.5 characters of silence; the
            // silence after a reply is nobody's wait, the master parses a reply by its length.
            ms += 3.5 * bits * 1000.0 / e.Baud;
            ++r.Exchanges;
            ms += kTurnaroundMs;
            if (isGuardWrite(e.Bytes, CommandRegister))
                r.PauseMs += kGuardPauseMs;
        }
        r.WireMs = ms;
    }
    static void printFrames(const QString& name, const std::vector<TSimJournalEntry>& journal,
                            qint64 startUs)
    {
        std::printf("  %s (ms from its start, journal kind, bytes):\n", qPrintable(name));
        for (const TSimJournalEntry& e : journal)
            std::printf("    %9.3f %d %s\n", (e.TimeUs - startUs) / 1000.0, int(e.Kind),
                        e.Bytes.left(12).toHex(' ').constData());
    }

    double presendTotal()
    {
        std::lock_guard lock(FPresendMutex);
        return FPresendMs;
    }

    QTemporaryDir dir;
    int FObserver = 0;
    std::mutex FPresendMutex;
    double FPresendMs = 0;
    std::unique_ptr<IUiService> savedUi;
    std::unique_ptr<IAccessQueueUi> savedQueueUi;
    std::unique_ptr<IWaitBoxPlatform> savedWaitBoxes;
    std::unique_ptr<TAppInfo> info;
    std::unique_ptr<TdmMain> catalogue;
    std::unique_ptr<TdmLogs> logs;
    std::unique_ptr<TfrmMainForm> form;
};

// The control whose value a user changes on each configuration page (none on the archives).
const char* changedControl(TUIDialogPage page)
{
    switch (page) {
    case dpSystemConfig:
        return "cbxSC_ContractHour";
    case dpModbusConfig:
        return "spnMC_BusTimeout";
    case dpWellsiteInfo:
        return "edtWI_SiteID";
    case dpTurbineConfig:
        return "chkTI_Rate1000";
    case dpKFactor:
        return "cbxKF_FactorUnits";
    case dpAnalogOutput:
        return "chkAO_Enabled";
    case dpPulseOutput:
        return "spnPO_PulseDuration";
    default:
        return nullptr;
    }
}

// One value changed as a user changes it: a check box clicked, a spin box stepped, a list's
// next item picked, a text edited.
bool changeOneValue(QWidget* tab, TUIDialogPage page)
{
    const char* name = changedControl(page);
    QWidget* w = tab && name ? tab->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
    if (!w || !w->isEnabled())
        return false;
    if (auto* box = qobject_cast<QAbstractButton*>(w))
        box->click();
    else if (auto* spin = qobject_cast<QSpinBox*>(w))
        spin->stepBy(spin->value() < spin->maximum() ? 1 : -1);
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setCurrentIndex((combo->currentIndex() + 1) % std::max(1, combo->count()));
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(edit->text() == QLatin1String("BENCH A") ? QStringLiteral("BENCH B")
                                                               : QStringLiteral("BENCH A"));
    else
        return false;
    return true;
}

void runOperations(TProgram& p, std::vector<TOpResult>& out)
{
    TfrmSelectRV5* v = p.View();
    // An action is enabled by the view's idle update; a user clicks it once it is.
    const auto ready = [&](QAction* a) { return p.waitFor([a] { return a->isEnabled(); }, 30000); };

    for (const TPageSpec& a : PageActions()) {
        const QString name = QString::fromUtf8(a.Caption).remove(u'&');
        p.waitFor([&] { return p.MainScreen() && p.Idle(); }, 30000);
        ready(v->actPages[a.Page]);
        out.push_back(p.Measure(
            name + QStringLiteral(": open"), 0, [&] { v->actPages[a.Page]->trigger(); },
            [&] { return p.PageOpen(a.Page); }));
        if (ready(v->dxbPageApply) && changeOneValue(v->PageTab(a.Page), a.Page))
            out.push_back(p.Measure(
                name + QStringLiteral(": Apply"), 0, [&] { v->dxbPageApply->trigger(); },
                [&] { return p.PageOpen(a.Page) && !v->Navigation().ApplyBusy(); }));
        ready(v->dxbPageRefresh);
        out.push_back(p.Measure(
            name + QStringLiteral(": Refresh"), 0, [&] { v->dxbPageRefresh->trigger(); },
            [&] { return p.PageOpen(a.Page) && !v->Navigation().RefreshBusy(); }));
        ready(v->actResetDisplay);
        v->actResetDisplay->trigger();
        p.waitFor([&] { return p.MainScreen() && p.Idle(); }, 30000);
    }

    ready(v->actRefreshSummary);
    out.push_back(p.Measure(
        QStringLiteral("Main screen: full update"), 0, [&] { v->actRefreshSummary->trigger(); },
        [&] { return !v->Device().SummaryBusy(); }));
    out.push_back(p.Measure(
        QStringLiteral("Main screen: live tick"), 0,
        [&] {
            v->ShockwaveFlashExFSCommand(QStringLiteral("Button_Click"),
                                         QStringLiteral("REALTIMEUPDATE"));
        },
        [&] { return !v->Device().SummaryBusy(); }));

    auto* tier = dynamic_cast<TMiddle_RVDESK*>(MiddleTier);
    const QString file = p.path(QStringLiteral("bench.rv5"));
    p.Ui().NextFile = file;
    ready(v->actSaveConfigFile);
    out.push_back(p.Measure(
        QStringLiteral("Configuration: save"), 0, [&] { v->actSaveConfigFile->trigger(); },
        [&] { return QFile::exists(file); }));
    if (tier && ready(v->actLoadConfigFile))
        out.push_back(p.Measure(
            QStringLiteral("Configuration: load"),
            tier->Pauses.BeforeClockSync + tier->Pauses.AfterReset,
            [&] { v->actLoadConfigFile->trigger(); }, [] { return true; }));

    // The wizard's Apply on the values it read, the contract hour one later; the view pauses
    // its live updates around the run and refreshes afterwards, as for the wizard dialog.
    std::optional<TOpResult> wizard;
    v->ConfigWizard = [&] {
        TQuickConfigDevice device;
        device.BeginRun();
        std::optional<TQuickConfigValues> values =
            device.ReadDeviceConfiguration(TQuickConfigValues{});
        bool done = false;
        if (values) {
            values->ContractHour = (values->ContractHour + 1) % 24;
            wizard = p.Measure(
                QStringLiteral("Wizard: Apply"), 500 + 250 + 6 * 100,
                [&] { done = device.RunApplySequence(*values).Done; }, nullptr);
        }
        device.EndRun();
        return done;
    };
    if (p.waitFor([&] { return v->actQuickConfig->isEnabled() && p.Idle(); }, 30000)) {
        v->actQuickConfig->trigger();
        p.waitFor([&] { return wizard.has_value() && p.Idle(); }, 300000);
    }
    v->ConfigWizard = RunConfigWizard;
    if (wizard)
        out.push_back(*wizard);
}

void DeviceOps(benchmark::State& state)
{
    TRateResults results;
    results.Baud = int(state.range(0));
    for (auto _ : state) {
        TProgram program(results.Baud);
        if (!program.Connect()) {
            state.SkipWithError("the program did not reach the device view");
            return;
        }
        for (int i = passes(); i > 0; --i) {
            results.Passes.emplace_back();
            runOperations(program, results.Passes.back());
        }
        results.Problems = program.Problems + program.Boxes;
        results.Problems.removeDuplicates();
    }
    double worst = 0;
    for (const auto& pass : results.Passes)
        for (const TOpResult& r : pass)
            worst = std::max(worst, r.OwnMs());
    state.counters["worst_own_ms"] = worst;
    gResults.push_back(std::move(results));
}

BENCHMARK(DeviceOps)->Arg(9600)->Arg(115200)->Iterations(1)->UseRealTime()->Unit(
    benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString bundle = QCoreApplication::applicationDirPath() + "/rvdeskr.rcc";
    if (!QResource::registerResource(bundle)) {
        std::fprintf(stderr, "missing %s\n", qPrintable(bundle));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "\nDevice view operations on the paced simulated RV-500 (8N1, turnaround %.1f ms), "
        "%d passes: medians.\nwire: frames at the line rate, 3.5 characters of silence after "
        "each request, pre-send delay and turnaround per exchange, the device's wait for a quiet "
        "line before an answer at a rate of its own; pause: the program's deliberate waits; queue: "
        "requests waiting for the access queue's next tick;\nown = "
        "wall - wire - pause - queue, its median and spread (least to most), goal <= 50 ms\n",
        kTurnaroundMs, passes());
    for (const TRateResults& rate : gResults) {
        std::printf("\n%d baud\n%-30s %8s %8s %8s %8s %8s %15s %5s\n", rate.Baud, "operation",
                    "wall ms", "wire ms", "pause ms", "queue ms", "own ms", "own spread", "exch");
        if (rate.Passes.empty())
            continue;
        for (size_t op = 0; op < rate.Passes.front().size(); ++op) {
            std::vector<double> wall, wire, pause, queue, own;
            bool done = true;
            for (const auto& pass : rate.Passes) {
                if (op >= pass.size())
                    continue;
                const TOpResult& r = pass[op];
                wall.push_back(r.WallMs);
                wire.push_back(r.WireMs);
                pause.push_back(r.PauseMs);
                queue.push_back(r.QueueMs);
                own.push_back(r.OwnMs());
                done = done && r.Done;
            }
            const auto [least, most] = std::minmax_element(own.begin(), own.end());
            const QString spread =
                QStringLiteral("%1..%2").arg(*least, 0, 'f', 1).arg(*most, 0, 'f', 1);
            std::printf("%-30s %8.1f %8.1f %8.1f %8.1f %8.1f %15s %5d%s%s\n",
                        qPrintable(rate.Passes.front()[op].Name), median(wall), median(wire),
                        median(pause), median(queue), median(own), qPrintable(spread),
                        rate.Passes.front()[op].Exchanges, done ? "" : "  (unfinished)",
                        median(own) > 50 ? "  > 50" : "");
        }
        for (const QString& p : rate.Problems)
            std::printf("  note: %s\n", qPrintable(p));
    }
    return 0;
}
