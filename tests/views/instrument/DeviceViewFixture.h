#pragma once
// The device view as the welcome screen's hand-over leaves it: the main window, the program's
// Modbus master and access queue on a pseudo-terminal with the simulated RV-500 behind it
// (COM 9), the device connected at address 1 and 9600 baud, identified and its middle tier made,
// then the device view loaded with a start action. The welcome screen is a stand-in. Records
// every window message the device view receives, so a test sees what it posted to itself, and
// answers the communication-problem prompt from a script.
#include "DailyLogText.h"
#include "ProgramVersionForPictures.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "Trace.h"
#include "Wait.h"
#include "WaitBoxes.h"
#include "app/ui/ProgramWindow.h"
#include "app/ui/frm_ViewPlaceholder.h"
#include "app_info.h"
#include "dlg_CloseApp.h"
#include "dlg_CommError.h"
#include "dm_AccessQueue.h"
#include "frm_MainForm.h"
#include "frm_SelectRV5.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "modbus/ScriptedQueueUi.h"
#include "modbus_startup.h"
#include "pd_baudsearch.h"
#include "pd_linkhooks.h"
#include "pd_middle_rv5.h"
#include "pd_middle_rv5_regmaps.h"
#include "pd_middletier.h"
#include "pd_modbus.h"
#include "pd_modbusutils.h"
#include "pd_viewassembly.h"
#include "pd_welcomestates.h"
#include "rv500sim.h"
#include "sim_logs.h"
#include "sim_memory.h"
#include "sim_rv500.h"

#include "MovieHost.h"
#include "movie_interface.h"
#include "movie_interface_layout.h"
#include "pd_rv5timings.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QResource>
#include <QTest>
#include <QTimer>
#include <optional>

// Watches the window messages that reach device views.
class TDeviceViewMessages : public QObject
{
  public:
    QList<int> received;
    // Called before the view handles the message.
    std::function<void(int msg)> OnMessage;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == TWinMessageEvent::EventType() && qobject_cast<TfrmSelectRV5*>(watched)) {
            const int msg = static_cast<TWinMessageEvent*>(e)->Msg;
            received << msg;
            if (OnMessage)
                OnMessage(msg);
        }
        return false;
    }
};

class TDeviceViewTest : public TTempDirTest
{
  protected:
    TScopedScriptedUi ui;
    TDeviceViewMessages messages;
    TScriptedQueueUi* queueUi = nullptr;
    std::unique_ptr<IAccessQueueUi> savedQueueUi;
    const QString bundle = QCoreApplication::applicationDirPath() + "/rvdeskr.rcc";
    std::unique_ptr<TAppInfo> info;
    std::unique_ptr<TRv500Sim> sim;
    std::shared_ptr<TSimLogs> clock;
    std::unique_ptr<TfrmMainForm> form;
    TViewClasses savedClasses = ViewClasses();
    TInstrumentTimings savedTimings = InstrumentTimings();
    bool openBaudSession = false; // the fastest rate negotiated at the connect (before start())
    bool pacedSim = false;        // the simulator keeps to the line rate (before startSim())
    QStringList statusTexts;      // every status text shown, in order
    int sink = 0;
    std::optional<TProgramVersionForPictures> pictureVersion;

    void SetUp() override
    {
        ASSERT_TRUE(QResource::registerResource(bundle));
        Wait::ResetShutdown();
        ViewClasses().Welcome = PlaceholderWelcomeClass();
        ViewClasses().DeviceView = DeviceViewClass();
        InstrumentTimings().PanelPauseMs = 1;
        QDir().mkpath(path("bin"));
        qApp->installEventFilter(&messages);
        auto scripted = std::make_unique<TScriptedQueueUi>();
        queueUi = scripted.get();
        savedQueueUi = SetAccessQueueUi(std::move(scripted));
        sink = Trace::AddSink([this](const QString& line) {
            const int at = line.indexOf("spstatus: ");
            if (at >= 0)
                statusTexts << line.mid(at + 10);
        });
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&messages);
        Trace::RemoveSink(sink);
        EndProgramWindow(form);
        pictureVersion.reset();
        sim.reset();
        info.reset();
        ViewClasses() = savedClasses;
        ResetSharedDeclarations();
        Wait::ResetShutdown();
        QResource::unregisterResource(bundle);
        SetAccessQueueUi(std::move(savedQueueUi));
        InstrumentTimings() = savedTimings;
        WellName.clear();
    }

    // The simulated device, configured, its clock running, at address 1 and 9600 baud, and the
    // settings that name its port.
    void startSim()
    {
        sim = std::make_unique<TRv500Sim>(TRv500Sim::TOptions{1, 9600, 0, pacedSim});
        sim->WithDevice([&](TSimDevice& d) {
            d.Rv500.ConfiguredBaud = 9600;
            InstallRv500Memory(d);
            clock = TSimLogs::Install(d);
        });
        setting("COM Ports", "COM9", sim->DevicePath());
        setting("Modbus Port", "Port", "9");
    }
    // The simulated device as the manual's pictures show it: live values a meter in service
    // could read, and the status bar with the program's version (before start()).
    void startSimForPictures()
    {
        pictureVersion.emplace();
        ASSERT_FALSE(pictureVersion->Version().isEmpty())
            << "the program is built beside the tests";
        startSim();
        sim->WithDevice([](TSimDevice& d) { InstallPlausibleLiveValues(d); });
    }
    // A line of the settings file (before start()).
    void setting(const QString& section, const QString& key, const QString& value)
    {
        TIniFile(path("bin/rvdesk.INI")).WriteString(section, key, value);
    }
    // The program with its master and queue, the device connected and identified, then the
    // device view loaded with startAction.
    void start(qintptr startAction = saMainScreen)
    {
        setting("Modbus Port", "Retries", "0");
        setting("Modbus Port", "OpenPortRetries", "1");
        info = std::make_unique<TAppInfo>(path("bin/rvdesk"), path("home"));
        ResetSharedDeclarations();
        AppTitle = "RV-500 Interface";
        CreateModbus(); // the master and the global queue "MAIN"
        ConnectLinkHooks();
        form = std::make_unique<TfrmMainForm>();
        form->show();
        // The status bar as the welcome screen leaves it once it found the device.
        form->SetStatusText({});
        form->SetPortText(PortTextFor(Modbus->ComPort()));
        ConnectedSlaveAddress = 1;
        DeviceBaud = NegotiatedBaud = 9600;
        Modbus->SetBaud(DeviceBaud);
        TSlaveIDInfo2 id;
        Modbus->ReadDeviceIdentification_BlockingWithTimeout(ConnectedSlaveAddress,
                                                             DeviceIdRegister, id, 1000, 0);
        G_RegisterTableVer = id.RegisterTableVersion;
        DeviceTypeCode = id.ProductCode;
        DeviceTypeText = DeviceTypeName(id.ProductCode);
        DeviceProductID = id.ProductID;
        DeviceProductRev = id.ProductRev;
        DeviceSerialNo = id.SerialNo;
        DeviceFirmwareVersion = id.FirmwareVersion.trimmed().toDouble();
        CreateMiddleTier_RVDESK(ConnectedSlaveAddress).InitializeRegisters();
        if (openBaudSession) {
            TWaitBox2aDialog wait;
            NegotiatedBaud = SearchBestBaudRate(*Modbus, wait, CurrentBaudSearchLink(*Modbus), {});
            ASSERT_GT(NegotiatedBaud, 0);
            BaudSessionOpen = true;
            // As the welcome screen hands over: the queue keeps the session, and its next
            // request opens it.
            AccessQueue->SessionsSuspended = false;
            AccessQueue->AgeLastAccess();
        }
        ConnectionState = 1; // ready
        PostMessage(form.get(), WM_LOADDEVICEVIEW, kRV500ProductCode, startAction);
    }
    // The welcome screen's stand-in, once the view has handed back to it.
    TfrmWelcomePlaceholder* welcome() const
    {
        return form ? qobject_cast<TfrmWelcomePlaceholder*>(form->HostedView()) : nullptr;
    }
    static bool waitFor(const std::function<bool()>& done, int ms = 20000)
    {
        return WaitWithEvents(done, ms);
    }
    void settle(int ms = 300) { Wait::Sleep(ms); }
    QStringList boxTexts() { return ui->BoxTexts(); }
    TSimRv500 device() { return sim->Rv500(); }
    std::vector<std::uint16_t> commandWords() { return sim->CommandWords(); }
    QString dailyLog() const { return DailyLogText(info->LogDir); }
    TfrmSelectRV5* rv5() const
    {
        return form ? qobject_cast<TfrmSelectRV5*>(form->HostedView()) : nullptr;
    }
    // The view is loaded and its first read is done.
    bool waitForLoadedView()
    {
        return waitFor(
            [&] { return rv5() && rv5()->FDeviceLoaded && rv5()->Device().FirstReadDone(); });
    }
    // The version-0 address of a variable of a map.
    static int address(int mapId, int varId)
    {
        for (const TRegisterMapRow& r : RegisterMap_Ver0().Rows)
            if (r.MapID == mapId && r.VarID == varId)
                return r.Address;
        return -1;
    }
    QStringList movieLog() const
    {
        return rv5() ? rv5()->ShockwaveFlashEx->CommandLog() : QStringList();
    }
    bool movieWasSent(const QString& prefix) const
    {
        for (const QString& t : movieLog())
            if (t.startsWith(prefix) || t.contains(u';' + prefix))
                return true;
        return false;
    }
};

// The device view as the user sees it: the painted main-screen movies, which answer the page
// commands as the user's clicks, and the navigation's pauses cut short.
class TDeviceViewOnScreenTest : public TDeviceViewTest
{
  protected:
    TNavTimings savedNav = NavTimings();

    void SetUp() override
    {
        TDeviceViewTest::SetUp();
        NavTimings() = {1, 1, 1, 1, 1};
        RegisterDeviceMovies();
    }
    void TearDown() override
    {
        TDeviceViewTest::TearDown();
        NavTimings() = savedNav;
    }
    TMovieInterface& movie() const
    {
        return *static_cast<TMovieInterface*>(rv5()->ShockwaveFlashEx->Movie());
    }
    // A left click on a point of the movie's design, as the window system delivers it (the
    // press gives the focus).
    void clickMovie(const QPointF& design) const
    {
        QTest::mouseClick(&movie(), Qt::LeftButton, {}, movie().DesignToWidget(design).toPoint());
    }
    // A click on one of the movie's buttons by its code ("KF", "HA", "APPLY").
    void clickMovie(const QString& code) const
    {
        const MovieInterface::TMovieButton* button = MovieInterface::MovieButton(code);
        ASSERT_NE(button, nullptr) << code.toStdString();
        clickMovie(button->Rect.center());
    }
    bool idle() const { return AccessQueue && !AccessQueue->DeviceBusy(); }
    bool pageOpen(TUIDialogPage page) const
    {
        const TRv5Navigation& nav = rv5()->Navigation();
        return nav.PanelOpen() && nav.CurrentPage() == page && !nav.PageBusy();
    }
    bool mainScreen() const
    {
        const TRv5Navigation& nav = rv5()->Navigation();
        return !nav.PanelOpen() && nav.CurrentPage() == dpMain && !nav.OKBusy() &&
               !nav.CancelBusy();
    }
};
