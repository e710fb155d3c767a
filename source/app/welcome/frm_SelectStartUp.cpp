#include "frm_SelectStartUp.h"

#include "ComPortMap.h"
#include "Guarded.h"
#include "MovieHost.h"
#include "Trace.h"
#include "UiService.h"
#include "app_info.h"
#include "dlg_ProgramOptions.h"
#include "dlg_QuickConfigRV5.h"
#include "dlg_SelectCOMPort.h"
#include "dm_AccessQueue.h"
#include "frm_MainForm.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "movie_welcome.h"
#include "pd_dailylog.h"
#include "pd_modbus.h"
#include "pd_rv5navigation.h"
#include "pd_suimsg.h"
#include "pd_utils.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kStartup = QStringLiteral("STARTUP");

void processMessages()
{
    QCoreApplication::processEvents();
}

} // namespace

std::function<bool()>& ConfigWizardRunner()
{
    static std::function<bool()> runner = [] { return GetQuickConfigDialog().Execute(); };
    return runner;
}

TViewClass SelectStartUpClass()
{
    return {QStringLiteral("TfrmSelectStartUp"),
            [] { return std::unique_ptr<TfrmSelectBase>(new TfrmSelectStartUp); }};
}

// ---- creation ----

TfrmSelectStartUp::TfrmSelectStartUp()
{
    setObjectName(QStringLiteral("frmSelectStartUp"));
    setWindowTitle(QStringLiteral("Welcome"));
    ShockwaveFlashEx = new TMovieHost(this);
    ShockwaveFlashEx->setObjectName(QStringLiteral("ShockwaveFlashEx"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ShockwaveFlashEx);
    connect(ShockwaveFlashEx, &TMovieHost::FSCommand, this,
            [this](const QString& command, const QString& args) {
                guarded([&] { ShockwaveFlashExFSCommand(command, args); });
            });

    tmrExpressConnect = new QTimer(this);
    tmrExpressConnect->setObjectName(QStringLiteral("tmrExpressConnect"));
    tmrExpressConnect->setInterval(100);
    connect(tmrExpressConnect, &QTimer::timeout, this,
            [this] { guarded([&] { tmrExpressConnectTimer(); }); });
    tmrPing = new QTimer(this);
    tmrPing->setObjectName(QStringLiteral("tmrPing"));
    tmrPing->setInterval(2000);
    connect(tmrPing, &QTimer::timeout, this, [this] { guarded([&] { tmrPingTimer(); }); });
    FActionUpdate = new QTimer(this);
    FActionUpdate->setInterval(250);
    connect(FActionUpdate, &QTimer::timeout, this, [this] { guarded([&] { UpdateActions(); }); });

    OnOpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    CreateActions();
}

TfrmSelectStartUp::~TfrmSelectStartUp() = default;

std::function<QStringList()>& TfrmSelectStartUp::ProgramParameters()
{
    static std::function<QStringList()> parameters = [] {
        return QCoreApplication::arguments().mid(1);
    };
    return parameters;
}

int TfrmSelectStartUp::StartActionFromParameter(const QString& parameter)
{
    static const QStringList words{"wizard",  "main",   "advanced", "alllogs",
                                   "newlogs", "upload", "nothing"};
    for (int i = 0; i < int(words.size()); ++i)
        if (parameter == QString::number(i) ||
            parameter.compare(words[i], Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TfrmSelectStartUp::InitializeViewOnCreate()
{
    TfrmSelectBase::InitializeViewOnCreate();
    TRACE_METHOD("TfrmSelectStartUp.InitializeViewOnCreate");
    SetRegisterAddresses(0);
    AutoNegotiateEnabled = AppInfo && AppInfo->Read(Settings::AutoNegotiateOnConnectAtWelcome);
    BaudSessionOpen = false;

    Trace::Send(QStringLiteral("Before Load Flash"));
    ShockwaveFlashEx->hide();
    ShockwaveFlashEx->SetBackgroundColor(QColor(48, 48, 48));
    ShockwaveFlashEx->SetMenu(false);
    ShockwaveFlashEx->SetLoop(false);
    try {
        RegisterWelcomeMovie();
        ShockwaveFlashEx->LoadMovieFromResource(QStringLiteral("MOVIE"),
                                                QStringLiteral("movie_welcome"));
        ShockwaveFlashEx->Stop();
    } catch (const Exception& e) {
        // The screen works without its display.
        Trace::SendError(e.message());
    }
    Trace::Send(QStringLiteral("After Load Flash"));

    DirectAccessMode = false;
    NegotiatedBaud = DeviceBaud;
    if (AccessQueue)
        AccessQueue->SessionsSuspended = true;
    SetPortText(PortTextFor(Modbus ? Modbus->ComPort() : 0));
    processMessages();

    PollBusy = false;
    StartAction = -1;
    const QStringList parameters = ProgramParameters()();
    if (!parameters.isEmpty() && !CommandLineActionUsed)
        StartAction = StartActionFromParameter(parameters.first());

    setWindowTitle(QStringLiteral("Welcome"));
    mnuTesting->menuAction()->setVisible(AppInfo && AppInfo->DebugMode);
    for (QAction* a : mnuTesting->actions())
        a->setEnabled(AppInfo && AppInfo->DebugMode);

    const bool expressOnStartup = !AppInfo || AppInfo->Read(Settings::ExpressOnStartup);
    const bool returned = frmMainForm && frmMainForm->ReturnedFromView;
    ConnectionState = expressOnStartup && !returned ? csSearching : csReady;
    UpdateActions();
    FActionUpdate->start();
}

void TfrmSelectStartUp::FinalizeViewOnDestroy()
{
    TfrmSelectBase::FinalizeViewOnDestroy();
    if (AccessQueue) {
        AccessQueue->SessionsSuspended = false;
        AccessQueue->AgeLastAccess();
    }
}

// ---- showing ----

void TfrmSelectStartUp::showEvent(QShowEvent* e)
{
    TfrmSelectBase::showEvent(e);
    if (e->spontaneous() || FShownOnce)
        return;
    FShownOnce = true;
    guarded([&] {
        TRACE_METHOD("TfrmSelectStartUp.FormShow");
        PostMessage(frmMainForm, WM_SETMAINCAPTION, 0, 0, AppTitle);
        ShockwaveFlashEx->show();
        ShockwaveFlashEx->Stop();
        PostMessage(this, WM_AFTERSHOW);
    });
}

bool TfrmSelectStartUp::event(QEvent* e)
{
    if (e->type() == TWinMessageEvent::EventType() &&
        static_cast<TWinMessageEvent*>(e)->Msg == WM_AFTERSHOW) {
        guarded([&] { WMAfterShow(); });
        return true;
    }
    if (e->type() == QEvent::Close) {
        // The view is closed with the program.
        Trace::Send(QStringLiteral("TfrmSelectStartUp.FormClose"));
        if (frmMainForm)
            frmMainForm->ExitRequested = true;
        tmrExpressConnect->stop();
        tmrPing->stop();
    }
    return TfrmSelectBase::event(e);
}

void TfrmSelectStartUp::WMAfterShow()
{
    try {
        SetPortText(PortTextFor(Modbus ? Modbus->ComPort() : 0));
        ShockwaveFlashEx->Play();
    } catch (const std::exception& e) {
        Trace::SendError(QStringLiteral("WMAfterShow: ") + ExceptionMessage(e));
    }
}

// ---- the movie ----

namespace {
// The display command and the status text of each state.
struct TStateDisplay
{
    const char* Lcd;
    const char* Status;
};
constexpr TStateDisplay kStateDisplay[] = {
    {"SetLCD1();SetLCD2();StopLCD3;SetLCD3();", ""},
    {"SetLCD1(  OSTRA );ScrollLCD3(CLICK TO DETECT RV-500);", "Ready - Click LCD to detect RV-500"},
    {"SetLCD1(  OSTRA );ScrollLCD3(WAITING FOR RV-500);", "Express Connect searching..."},
    {"SetLCD1();ScrollLCD3(WAITING FOR DISCONNECT);", "Disconnect RV-500 or click LCD to continue"},
};
bool knownState(int state)
{
    return state >= csIdle && state <= csWaitingForDisconnect;
}
} // namespace

QString TfrmSelectStartUp::StateLcdCommand(int state)
{
    return knownState(state) ? QString::fromLatin1(kStateDisplay[state].Lcd) : QString();
}

QString TfrmSelectStartUp::StateStatusText(int state)
{
    return knownState(state) ? QString::fromLatin1(kStateDisplay[state].Status) : QString();
}

void TfrmSelectStartUp::SendMovieCommand(const QString& Command)
{
    Trace::Send(QStringLiteral("=> ") + TMovieHost::kCommandVariable + QStringLiteral(": ") +
                Command);
    ShockwaveFlashEx->SetVariable(TMovieHost::kCommandVariable, Command);
}

void TfrmSelectStartUp::ShockwaveFlashExFSCommand(const QString& command, const QString& args)
{
    Trace::Send(Format("<= FSCommand: %s, %s", command, args));
    if (command == QLatin1String("Button_Click")) {
        if (!HasComPort()) {
            NoComPortAssigned();
            return;
        }
        if (args != QLatin1String("ExpressConnect"))
            return;
        switch (ConnectionState) {
        case csIdle:
        case csWaitingForDisconnect:
            StopExpressConnect();
            break;
        case csReady:
            ConnectionState = csSearching;
            ShowConnectionState();
            break;
        case csSearching:
            StopExpressConnect();
            UI().PlaySound(QStringLiteral("wavStopScanning"));
            break;
        }
    } else if (command == QLatin1String("Flash_Update")) {
        if (args != QLatin1String("DoneIntro"))
            return;
        if (!HasComPort())
            InternalPromptForCOMPort();
        if (HasComPort())
            ShowConnectionState();
        else
            SendMovieCommand(kSelectComPortCommand);
    } else if (command == QLatin1String("Flash_Version")) {
        DiskLog(QStringLiteral("* ") + args);
        WelcomeFlashVersion = TextAfterChar(args, u' ');
    }
}

bool TfrmSelectStartUp::HasComPort() const
{
    return Modbus && Modbus->ComPort() > 0;
}

void TfrmSelectStartUp::NoComPortAssigned()
{
    MsgError(QStringLiteral(
        "There is no COM port assigned.\rPlease select a COM port in the Options menu."));
    SendMovieCommand(kSelectComPortCommand);
}

// ---- states ----

void TfrmSelectStartUp::ShowConnectionState()
{
    switch (ConnectionState) {
    case csIdle:
        tmrExpressConnect->stop();
        tmrPing->stop();
        processMessages();
        SendMovieCommand(StateLcdCommand(csIdle));
        processMessages();
        SetStatusText(QString());
        break;
    case csReady:
        tmrExpressConnect->stop();
        processMessages();
        SendMovieCommand(StateLcdCommand(csReady));
        SetStatusText(StateStatusText(csReady));
        break;
    case csSearching:
        LastSerial.clear();
        SendMovieCommand(StateLcdCommand(csSearching));
        SetStatusText(StateStatusText(csSearching));
        ClosePortQuietly();
        DelayWithMessages(100);
        QueuePoll(QStringLiteral("STARTUP-2"));
        break;
    case csWaitingForDisconnect:
        LastSerial.clear();
        SendMovieCommand(StateLcdCommand(csWaitingForDisconnect));
        SetStatusText(StateStatusText(csWaitingForDisconnect));
        Queue(kStartup, QStringLiteral("PINGUNTILDISCONNECT"),
              &TfrmSelectStartUp::Queued_PingUntilDisconnect, false, true);
        break;
    }
    UpdateActions();
}

void TfrmSelectStartUp::CloseRefused()
{
    // The close aborted what was running (a search, a connect, a ping); its own error paths
    // saw the exit under way and queued nothing more. The state shown is taken up again, and a
    // screen left idle by the abort is ready.
    if (Finalized() || (frmMainForm && frmMainForm->ExitRequested))
        return;
    Trace::Send(QStringLiteral("TfrmSelectStartUp.CloseRefused"));
    if (ConnectionState == csIdle)
        ConnectionState = csReady;
    ShowConnectionState();
}

void TfrmSelectStartUp::GoIdle()
{
    if (AccessQueue)
        AccessQueue->ImmediateAbortAccess();
    ConnectionState = csIdle;
    ShowConnectionState();
}

void TfrmSelectStartUp::StopExpressConnect()
{
    if (AccessQueue)
        AccessQueue->ImmediateAbortAccess();
    ConnectionState = csReady;
    ShowConnectionState();
}

void TfrmSelectStartUp::ClosePortQuietly()
{
    try {
        if (Modbus)
            Modbus->Port()->comModbus().Close();
    } catch (const std::exception& e) {
        Trace::Send(QStringLiteral("Close port: ") + ExceptionMessage(e));
    }
}

void TfrmSelectStartUp::QueuePoll(const QString& source)
{
    if (ExtAddressingEnabled)
        Queue(source, QStringLiteral("POLLEXPRESSCONNECTEXT"),
              &TfrmSelectStartUp::Queued_PollExpressConnectExt, false, true);
    else
        Queue(source, QStringLiteral("POLLEXPRESSCONNECT"),
              &TfrmSelectStartUp::Queued_PollExpressConnect, false, true);
}

void TfrmSelectStartUp::tmrExpressConnectTimer()
{
    if (ConnectionState != csSearching || (frmMainForm && frmMainForm->ExitRequested))
        return;
    tmrExpressConnect->stop();
    ClosePortQuietly();
    DelayWithMessages(100);
    // The screen may have changed state or gone while the delay ran.
    if (ConnectionState == csSearching && !Finalized())
        QueuePoll(QStringLiteral("STARTUP-1"));
}

void TfrmSelectStartUp::tmrPingTimer()
{
    tmrPing->stop();
    if (ConnectionState == csWaitingForDisconnect && !(frmMainForm && frmMainForm->ExitRequested))
        Queue(kStartup, QStringLiteral("PINGUNTILDISCONNECT"),
              &TfrmSelectStartUp::Queued_PingUntilDisconnect, false, true);
}

void TfrmSelectStartUp::Queued_PingUntilDisconnect()
{
    tmrPing->stop();
    const bool exiting = frmMainForm && frmMainForm->ExitRequested;
    if (ConnectionState != csWaitingForDisconnect || exiting)
        return;
    SetStatusText(StateStatusText(csWaitingForDisconnect));
    processMessages();
    try {
        Modbus->PingNode(ConnectedSlaveAddress, ConfigBlockRegister);
        processMessages();
        if (ConnectionState == csWaitingForDisconnect &&
            !(frmMainForm && frmMainForm->ExitRequested))
            tmrPing->start();
    } catch (const EModbusTimeout&) {
        SetStatusText(QStringLiteral("Device not connected"));
        ConnectionState = csSearching;
        ShowConnectionState();
    } catch (const EModbusError& e) {
        // A cable being pulled gives broken frames as well as silence: keep watching.
        Trace::Send(QStringLiteral("Ping: ") + e.message());
        if (ConnectionState == csWaitingForDisconnect &&
            !(frmMainForm && frmMainForm->ExitRequested))
            tmrPing->start();
    } catch (const EModbusAbort&) {
        SetStatusText(QStringLiteral("Disconnect wait stopped"));
        throw;
    } catch (const ESerialPortError& e) {
        // The port went away under the wait (the adapter pulled, the line closed): the device is
        // as gone as a silent one. The search that follows reports what the port says.
        Trace::Send(QStringLiteral("Ping: ") + e.message());
        DiskLog(QStringLiteral("Disconnect wait: ") + e.message());
        ConnectionState = csSearching;
        ShowConnectionState();
    } catch (...) {
        SetStatusText(QString());
        throw;
    }
}

// ---- COM port and options ----

bool TfrmSelectStartUp::IsUSBAdapterPort(int n) const
{
    try {
        TComPortMap map(AppInfo ? AppInfo->IniFileName() : QString());
        for (const TComPortEntry& entry : map.Ports())
            if (entry.Number == n)
                return entry.Kind == TComPortKind::pkUsb;
    } catch (const std::exception& e) {
        Trace::Send(QStringLiteral("IsUSBAdapterPort: ") + ExceptionMessage(e));
    }
    return false;
}

QString TfrmSelectStartUp::PortTextFor(int n) const
{
    if (n <= 0)
        return QStringLiteral("---");
    if (IsUSBAdapterPort(n))
        return QStringLiteral("USB");
    return QStringLiteral("COM") + QString::number(n);
}

void TfrmSelectStartUp::InternalPromptForCOMPort()
{
    TRACE_METHOD("TfrmSelectStartUp.InternalPromptForCOMPort");
    const int previous = Modbus->ComPort();
    if (Modbus->Port()->comModbus().ComNumber() > 0)
        ClosePortQuietly();
    TdlgSelectCOMPort dialog;
    dialog.SetCurrentComNumber(previous);
    const int selected = dialog.Execute() ? dialog.GetSelectedComNumber() : 0;
    if (selected <= 0) { // cancelled, or OK with no line chosen: the port stays
        Modbus->SetComPort(previous);
        return;
    }
    Modbus->SetComPort(selected);
    if (AppInfo)
        AppInfo->Write(Settings::ModbusPort, selected);
    SetPortText(PortTextFor(selected));
    UpdateActions();
}

void TfrmSelectStartUp::actSelectCOMPortExecute()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    GoIdle();
    Queue(kStartup, QStringLiteral("SELECTCOMPORT"), &TfrmSelectStartUp::Queued_SelectCOMPort, true,
          true);
}

void TfrmSelectStartUp::Queued_SelectCOMPort()
{
    InternalPromptForCOMPort();
    if (HasComPort()) {
        ConnectionState = csReady;
        ShowConnectionState();
    } else {
        SendMovieCommand(kSelectComPortCommand);
    }
}

void TfrmSelectStartUp::actProgramOptionsExecute()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    GoIdle();
    Queue(kStartup, QStringLiteral("PROGRAMOPTIONS"), &TfrmSelectStartUp::Queued_ProgramOptions,
          true, false);
}

void TfrmSelectStartUp::Queued_ProgramOptions()
{
    TdlgProgramOptions& dialog = ProgramOptionsDialog();
    dialog.AllowClearEEPROM = false;
    dialog.AllowTestBaudRates = false;
    if (dialog.Execute())
        dialog.ApplyToProgram();
    ConnectionState = csReady;
    ShowConnectionState();
}

// ---- menus ----

void TfrmSelectStartUp::CreateActions()
{
    QStyle* st = style();
    auto action = [this](const char* name, const QString& text, const QKeySequence& shortcut,
                         auto handler) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        connect(a, &QAction::triggered, this, [this, handler] { guarded([&] { handler(); }); });
        addAction(a);
        return a;
    };
    actExpressConnect = action("actExpressConnect", QStringLiteral("&Express Connect"),
                               QKeySequence(QStringLiteral("Ctrl+Shift+E")),
                               [this] { actExpressConnectExecute(); });
    actExpressConnect->setIcon(st->standardIcon(QStyle::SP_MediaPlay));
    actExpressConnect->setIconText(QStringLiteral("Express Connect"));
    actCancelExpressConnect = action(
        "actCancelExpressConnect", QStringLiteral("&Cancel Express Connect"),
        QKeySequence(QStringLiteral("Ctrl+Shift+C")), [this] { actCancelExpressConnectExecute(); });
    actCancelExpressConnect->setIcon(st->standardIcon(QStyle::SP_MediaStop));
    actCancelExpressConnect->setIconText(QStringLiteral("Cancel"));
    actDiscoverSlaves = action("actDiscoverSlaves", QStringLiteral("&Discover Modbus Slaves..."),
                               QKeySequence(QStringLiteral("Ctrl+Shift+D")),
                               [this] { actDiscoverSlavesExecute(); });
    actDiscoverSlaves->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    actDiscoverSlaves->setIconText(QStringLiteral("Discover"));
    actConnectDeviceAt = action(
        "actConnectDeviceAt", QStringLiteral("Connect Device &At Address..."),
        QKeySequence(QStringLiteral("Ctrl+Shift+A")), [this] { actConnectDeviceAtExecute(); });
    actConnectDeviceAt->setIcon(st->standardIcon(QStyle::SP_DriveNetIcon));
    actConnectDeviceAt->setIconText(QStringLiteral("Connect At"));
    actGoOnline =
        action("actGoOnline", QStringLiteral("&Go Online"),
               QKeySequence(QStringLiteral("Ctrl+Shift+R")), [this] { actGoOnlineExecute(); });
    // Reached by its shortcut only. It stays visible but out of the menus: Qt ignores the
    // shortcut of a hidden action.
    actBaseFileExit->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    actBaseFileExit->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    disconnect(actBaseFileExit, &QAction::triggered, nullptr, nullptr);
    connect(actBaseFileExit, &QAction::triggered, this,
            [this] { guarded([&] { actFileExitExecute(); }); });

    actSelectCOMPort =
        action("actSelectCOMPort", QStringLiteral("Select CO&M Port..."),
               QKeySequence(QStringLiteral("Ctrl+Shift+M")), [this] { actSelectCOMPortExecute(); });
    actSelectCOMPort->setIcon(st->standardIcon(QStyle::SP_ComputerIcon));
    actSelectCOMPort->setIconText(QStringLiteral("COM Port"));
    actProgramOptions = action("actProgramOptions", QStringLiteral("Program &Options..."),
                               QKeySequence(QStringLiteral("Ctrl+Shift+O")),
                               [this] { actProgramOptionsExecute(); });
    actProgramOptions->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    actProgramOptions->setIconText(QStringLiteral("Options"));

    actTolmarkWebsite = action("actTolmarkWebsite", QStringLiteral("Company Website"), {},
                               [this] { actTolmarkWebsiteExecute(); });
    actReadMe = action("actReadMe", QStringLiteral("&ReadMe File"), QKeySequence(Qt::Key_F1),
                       [this] { ShowReadMe(); });
    actReadMe->setIcon(st->standardIcon(QStyle::SP_FileDialogInfoView));
    actReadMe->setIconText(QStringLiteral("Read Me"));
    actQuickStartGuide =
        action("actQuickStartGuide", QStringLiteral("&RV-500 Quick Start Guide"),
               QKeySequence(Qt::CTRL | Qt::Key_F1), [this] { ShowQuickStartGuide(false); });
    actHDTUserManual =
        action("actHDTUserManual", QStringLiteral("RV-500 HDT &User Manual"),
               QKeySequence(Qt::SHIFT | Qt::Key_F1), [this] { ShowProductManual(false); });
    actSWUserManual = action("actSWUserManual", QStringLiteral("RV-500 SW User &Manual"), {},
                             [this] { ShowProductManual(true); });
    actCommHints = action("actCommHints", QStringLiteral("&Comm. Troubleshooting Tips"), {},
                          [this] { ShowCommHints(); });
    actAbout = action("actAbout", QStringLiteral("&About..."), {}, [this] { ShowAboutBox(); });
    actAbout->setIcon(st->standardIcon(QStyle::SP_MessageBoxInformation));

    actTest1 = action("actTest1", QStringLiteral("Test 1 - Separate Express Connect"), {}, [this] {
        QueueTest(QStringLiteral("TEST1"), &TfrmSelectStartUp::Queued_TestSeparateExpressConnect);
    });
    actTest2 = action("actTest2", QStringLiteral("Test 2 - Auto Express Connect"), {}, [this] {
        QueueTest(QStringLiteral("TEST2"), &TfrmSelectStartUp::Queued_TestAutoExpressConnect);
    });
    actTest3 = action("actTest3", QStringLiteral("Test 3 - Test Baud"), {}, [this] {
        QueueTest(QStringLiteral("TEST3"), &TfrmSelectStartUp::Queued_TestBaud);
    });
    actTest4 = action("actTest4", QStringLiteral("Test 4 - Open Comm Session"), {}, [this] {
        QueueTest(QStringLiteral("TEST4"), &TfrmSelectStartUp::Queued_TestOpenSession);
    });
    actTest5 = action("actTest5", QStringLiteral("Test 5 - Close All Comm Sessions"), {}, [this] {
        QueueTest(QStringLiteral("TEST5"), &TfrmSelectStartUp::Queued_TestCloseSessions);
    });
    actTestReadMeBat = action("actTestReadMeBat", QStringLiteral("Test ReadMe.bat"), {},
                              [this] { actTestReadMeBatExecute(); });
    actCommErrorDialog = action("actCommErrorDialog", QStringLiteral("Comm Error dialog"), {},
                                [this] { actCommErrorDialogExecute(); });
    actMakeError =
        action("actMakeError", QStringLiteral("Make Error"), {}, [this] { actMakeErrorExecute(); });

    QMenuBar* bar = dxSelectBarManager.SelectMenu;
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFile->addActions({actExpressConnect, actCancelExpressConnect});
    mnuFile->addSeparator();
    mnuFile->addActions({actDiscoverSlaves, actConnectDeviceAt});
    mnuFile->addSeparator();
    mnuFile->addAction(actBaseFileExit);
    mnuOptions = bar->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuOptions->addActions({actSelectCOMPort, actProgramOptions});
    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelp->addAction(actTolmarkWebsite);
    mnuHelp->addSeparator();
    mnuHelp->addActions({actReadMe, actQuickStartGuide, actHDTUserManual, actSWUserManual});
    mnuHelp->addSeparator();
    mnuHelp->addAction(actCommHints);
    mnuHelp->addSeparator();
    mnuHelp->addAction(actAbout);
    mnuTesting = bar->addMenu(QStringLiteral("&Testing"));
    mnuTesting->setObjectName(QStringLiteral("mnuTesting"));
    mnuTesting->addActions({actTest1, actTest2, actTest3, actTest4, actTest5});
    mnuTesting->addSeparator();
    mnuTesting->addActions({actTestReadMeBat, actCommErrorDialog, actMakeError});
    for (QMenu* m : {mnuFile, mnuOptions, mnuHelp, mnuTesting})
        connect(m, &QMenu::aboutToShow, this, [this] { guarded([&] { UpdateActions(); }); });

    QToolBar* tools = dxSelectBarManager.SelectToolbar;
    tools->addActions({actExpressConnect, actCancelExpressConnect});
    tools->addSeparator();
    tools->addActions({actConnectDeviceAt, actDiscoverSlaves});
    tools->addSeparator();
    tools->addActions({actSelectCOMPort, actProgramOptions});
    tools->addSeparator();
    tools->addAction(actReadMe);
}

void TfrmSelectStartUp::UpdateActions()
{
    const bool port = HasComPort();
    const int state = ConnectionState;
    actExpressConnect->setEnabled(port && state != csSearching);
    actCancelExpressConnect->setEnabled(port && state == csSearching);
    actDiscoverSlaves->setEnabled(port);
    actConnectDeviceAt->setEnabled(port);
}

void TfrmSelectStartUp::actExpressConnectExecute()
{
    UpdateActions();
    if (!actExpressConnect->isEnabled())
        return;
    UI().PlaySound(QStringLiteral("wavClick"));
    if (frmMainForm && frmMainForm->ExitRequested)
        return;
    ConnectionState = csSearching;
    ShowConnectionState();
}

void TfrmSelectStartUp::actCancelExpressConnectExecute()
{
    UpdateActions();
    if (!actCancelExpressConnect->isEnabled())
        return;
    UI().PlaySound(QStringLiteral("wavClick"));
    StopExpressConnect();
    UI().PlaySound(QStringLiteral("wavStopScanning"));
}

void TfrmSelectStartUp::actDiscoverSlavesExecute()
{
    UpdateActions();
    if (!actDiscoverSlaves->isEnabled())
        return;
    UI().PlaySound(QStringLiteral("wavClick"));
    GoIdle();
    ClosePortQuietly();
    DelayWithMessages(100);
    Queue(kStartup, QStringLiteral("DISCOVERSLAVES"), &TfrmSelectStartUp::Queued_DiscoverSlaves,
          true, true);
}

void TfrmSelectStartUp::actConnectDeviceAtExecute()
{
    UpdateActions();
    if (!actConnectDeviceAt->isEnabled())
        return;
    UI().PlaySound(QStringLiteral("wavClick"));
    GoIdle();
    Queue(kStartup, QStringLiteral("CONNECTDEVICEAT"), &TfrmSelectStartUp::Queued_ConnectDeviceAt,
          true, true);
}

void TfrmSelectStartUp::actGoOnlineExecute()
{
    GoIdle();
    Queue(kStartup, QStringLiteral("DIRECTACCESS"), &TfrmSelectStartUp::Queued_DirectAccess, true,
          true);
}

void TfrmSelectStartUp::actFileExitExecute()
{
    GoIdle();
    ExitApplication();
}

std::optional<QUrl> TfrmSelectStartUp::CompanyWebsiteUrl()
{
    QString address = AppInfo ? AppInfo->Read(Settings::WebsiteURL) : QString();
    // http or https only; an address without a scheme is taken as http.
    return WebsiteUrl(address);
}

void TfrmSelectStartUp::actTolmarkWebsiteExecute()
{
    THourGlass hourGlass;
    const std::optional<QUrl> url = CompanyWebsiteUrl();
    if (!url) {
        MsgInformation(QStringLiteral(
            "No web site address is configured. Enter the maker's web site as WebsiteURL in the "
            "[Application] section of the settings file."));
        return;
    }
    if (OnOpenUrl)
        OnOpenUrl(*url);
}

// ---- the queue ----

void TfrmSelectStartUp::Queue(const QString& source, const QString& operation,
                              void (TfrmSelectStartUp::*callback)(), bool promptOnError,
                              bool needsSession)
{
    if (!AccessQueue)
        return;
    AccessQueue->AddToDeviceAccessQueue(
        this, source, operation,
        [this, callback](QObject*, TQueueArgument&) { (this->*callback)(); }, promptOnError ? 1 : 0,
        0, needsSession);
}
