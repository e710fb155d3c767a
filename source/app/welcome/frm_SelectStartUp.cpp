#include "frm_SelectStartUp.h"

#include "Guarded.h"
#include "MovieHost.h"
#include "Trace.h"
#include "UiService.h"
#include "app_info.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "movie_welcome.h"
#include "pd_dailylog.h"
#include "pd_mainwindow.h"
#include "pd_suimsg.h"
#include "pd_utils.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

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
    connectGuarded(ShockwaveFlashEx, &TMovieHost::FSCommand, this,
                   [this](const QString& command, const QString& args) {
                       ShockwaveFlashExFSCommand(command, args);
                   });

    auto timer = [this](const char* name, int interval, void (TfrmSelectStartUp::*tick)()) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(interval);
        connectGuarded(t, &QTimer::timeout, this, [this, tick] { (this->*tick)(); });
        return t;
    };
    tmrExpressConnect = timer("tmrExpressConnect", 100, &TfrmSelectStartUp::tmrExpressConnectTimer);
    tmrPing = timer("tmrPing", 2000, &TfrmSelectStartUp::tmrPingTimer);
    FActionUpdate = timer("FActionUpdate", 250, &TfrmSelectStartUp::UpdateActions);

    OnOpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    FHost = MakeHost();
    FDevice = std::make_unique<TWelcomeDevice>(Modbus, *dlgWaitBox, *FHost);
    CreateActions();
    CreateMenus();
}

TfrmSelectStartUp::~TfrmSelectStartUp() = default;

std::function<QStringList()>& TfrmSelectStartUp::ProgramParameters()
{
    static std::function<QStringList()> parameters = [] {
        return QCoreApplication::arguments().mid(1);
    };
    return parameters;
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
    FDevice->SuspendSessions();
    SetPortText(PortTextFor(FDevice->ComPort()));
    QCoreApplication::processEvents();

    FDevice->PollBusy = false;
    StartAction = -1;
    const QStringList parameters = ProgramParameters()();
    if (!parameters.isEmpty() && !CommandLineActionUsed)
        StartAction = StartActionFromParameter(parameters.first());

    setWindowTitle(QStringLiteral("Welcome"));
    mnuTesting->menuAction()->setVisible(AppInfo && AppInfo->DebugMode);
    for (QAction* a : mnuTesting->actions())
        a->setEnabled(AppInfo && AppInfo->DebugMode);

    ConnectionState = InitialConnectionState(!AppInfo || AppInfo->Read(Settings::ExpressOnStartup),
                                             MainWindow() && MainWindow()->IsReturnedFromView());
    UpdateActions();
    FActionUpdate->start();
}

void TfrmSelectStartUp::FinalizeViewOnDestroy()
{
    TfrmSelectBase::FinalizeViewOnDestroy();
    FDevice->ResumeSessions();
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
        PostToMainWindow(WM_SETMAINCAPTION, 0, 0, AppTitle);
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
        if (TMainWindowLink* main = MainWindow())
            main->SetExitRequested(true);
        tmrExpressConnect->stop();
        tmrPing->stop();
    }
    return TfrmSelectBase::event(e);
}

void TfrmSelectStartUp::WMAfterShow()
{
    try {
        SetPortText(PortTextFor(FDevice->ComPort()));
        ShockwaveFlashEx->Play();
    } catch (const std::exception& e) {
        Trace::SendError(QStringLiteral("WMAfterShow: ") + ExceptionMessage(e));
    }
}

// ---- the movie ----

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
        switch (LcdClickReaction(FDevice->HasComPort(), args, ConnectionState)) {
        case TLcdClick::NoComPort:
            NoComPortAssigned();
            break;
        case TLcdClick::Ignore:
            break;
        case TLcdClick::StopExpress:
            StopExpressConnect();
            break;
        case TLcdClick::StopScanning:
            StopExpressConnect();
            UI().PlaySound(QStringLiteral("wavStopScanning"));
            break;
        case TLcdClick::StartSearching:
            EnterState(csSearching);
            break;
        }
    } else if (command == QLatin1String("Flash_Update")) {
        if (args != QLatin1String("DoneIntro"))
            return;
        if (!FDevice->HasComPort())
            InternalPromptForCOMPort();
        if (FDevice->HasComPort())
            ShowConnectionState();
        else
            SendMovieCommand(kSelectComPortCommand);
    } else if (command == QLatin1String("Flash_Version")) {
        DiskLog(QStringLiteral("* ") + args);
        WelcomeFlashVersion = TextAfterChar(args, u' ');
    }
}

void TfrmSelectStartUp::NoComPortAssigned()
{
    MsgError(QStringLiteral(
        "There is no COM port assigned.\rPlease select a COM port in the Options menu."));
    SendMovieCommand(kSelectComPortCommand);
}

// ---- states ----

void TfrmSelectStartUp::EnterState(int state)
{
    ConnectionState = std::uint8_t(state);
    ShowConnectionState();
}

bool TfrmSelectStartUp::ExitRequested() const
{
    return MainWindow() && MainWindow()->IsExitRequested();
}

void TfrmSelectStartUp::ShowConnectionState()
{
    switch (ConnectionState) {
    case csIdle:
        tmrExpressConnect->stop();
        tmrPing->stop();
        QCoreApplication::processEvents();
        SendMovieCommand(StateLcdCommand(csIdle));
        QCoreApplication::processEvents();
        SetStatusText(QString());
        break;
    case csReady:
        tmrExpressConnect->stop();
        QCoreApplication::processEvents();
        SendMovieCommand(StateLcdCommand(csReady));
        SetStatusText(StateStatusText(csReady));
        break;
    case csSearching:
        FDevice->LastSerial.clear();
        SendMovieCommand(StateLcdCommand(csSearching));
        SetStatusText(StateStatusText(csSearching));
        FDevice->ClosePortQuietly();
        DelayWithMessages(100);
        QueuePoll(QStringLiteral("STARTUP-2"));
        break;
    case csWaitingForDisconnect:
        FDevice->LastSerial.clear();
        SendMovieCommand(StateLcdCommand(csWaitingForDisconnect));
        SetStatusText(StateStatusText(csWaitingForDisconnect));
        Queue(TWelcomeRequest::PingUntilDisconnect);
        break;
    }
    UpdateActions();
}

void TfrmSelectStartUp::CloseRefused()
{
    // The close aborted what was running (a search, a connect, a ping); its own error paths
    // saw the exit under way and queued nothing more. The state shown is taken up again, and a
    // screen left idle by the abort is ready.
    if (Finalized() || ExitRequested())
        return;
    Trace::Send(QStringLiteral("TfrmSelectStartUp.CloseRefused"));
    if (ConnectionState == csIdle)
        ConnectionState = csReady;
    ShowConnectionState();
}

void TfrmSelectStartUp::GoIdle()
{
    FDevice->ImmediateAbort();
    EnterState(csIdle);
}

void TfrmSelectStartUp::StopExpressConnect()
{
    FDevice->ImmediateAbort();
    EnterState(csReady);
}

void TfrmSelectStartUp::QueuePoll(const QString& source)
{
    Queue(PollRequest(ExtAddressingEnabled), source);
}

void TfrmSelectStartUp::tmrExpressConnectTimer()
{
    if (ConnectionState != csSearching || ExitRequested())
        return;
    tmrExpressConnect->stop();
    FDevice->ClosePortQuietly();
    DelayWithMessages(100);
    // The screen may have changed state or gone while the delay ran.
    if (ConnectionState == csSearching && !Finalized())
        QueuePoll(QStringLiteral("STARTUP-1"));
}

void TfrmSelectStartUp::tmrPingTimer()
{
    tmrPing->stop();
    if (ConnectionState == csWaitingForDisconnect && !ExitRequested())
        Queue(TWelcomeRequest::PingUntilDisconnect);
}

// ---- COM port ----

void TfrmSelectStartUp::InternalPromptForCOMPort()
{
    TRACE_METHOD("TfrmSelectStartUp.InternalPromptForCOMPort");
    const int previous = FDevice->PreparePortChoice();
    const int selected = AskComPort(previous);
    if (selected <= 0) { // cancelled, or OK with no line chosen: the port stays
        FDevice->SetComPort(previous);
        return;
    }
    FDevice->SetComPort(selected);
    if (AppInfo)
        AppInfo->Write(Settings::ModbusPort, selected);
    SetPortText(PortTextFor(selected));
    UpdateActions();
}

void TfrmSelectStartUp::Queued_SelectCOMPort()
{
    InternalPromptForCOMPort();
    if (FDevice->HasComPort())
        EnterState(csReady);
    else
        SendMovieCommand(kSelectComPortCommand);
}
