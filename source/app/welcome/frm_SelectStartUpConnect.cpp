// The welcome screen's queued requests and what its device-access object asks of it: the
// connect paths' dialogs, the state, the timers, the start-up action after a connect and the
// hand-over to the device view.
#include "frm_SelectStartUp.h"

#include "MovieHost.h"
#include "Trace.h"
#include "dlg_Autorun.h"
#include "dlg_ConnectDeviceAt.h"
#include "dlg_DirectAccessAt.h"
#include "dlg_DiscoverSlaves.h"
#include "dlg_SelectCOMPort.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "pd_linkfields.h"
#include "pd_mainwindow.h"
#include "pd_middletier.h"
#include "pd_utils.h"
#include "pd_viewrequests.h"

#include <map>

#include <QCheckBox>
#include <QCoreApplication>
#include <QTimer>

// The screen as its device-access object sees it.
class TStartUpHost : public TWelcomeHost
{
  public:
    // Each override forwards to a member of the form, including its private timers and queue,
    // which the friend declaration in the form's class lets this class reach.
    explicit TStartUpHost(TfrmSelectStartUp& form) : F(form) {}

    void SetStatusText(const QString& Text) override { F.SetStatusText(Text); }
    void EnterState(int State) override { F.EnterState(State); }
    bool ExitRequested() const override { return F.ExitRequested(); }
    bool Finalized() const override { return F.Finalized(); }
    void StopExpressTimer() override { F.tmrExpressConnect->stop(); }
    // QTimer::start() with no argument keeps the interval already set and restarts a timer that is
    // running.
    void StartExpressTimer() override { F.tmrExpressConnect->start(); }
    void StopPingTimer() override { F.tmrPing->stop(); }
    void StartPingTimer() override { F.tmrPing->start(); }
    void Queue(TWelcomeRequest Request) override { F.Queue(Request); }
    // The caption is reset by a message posted to the main window, which acts on it later, rather
    // than by a direct call.
    void ResetMainCaption() override { PostToMainWindow(WM_SETMAINCAPTION, 0, 0, AppTitle); }
    void HandOverToDeviceView(int StartPage) override { F.HandOverToDeviceView(StartPage); }

    // The Ask methods return nullopt when the dialog is cancelled (Execute gives false), and
    // otherwise a choice built from the dialog's fields after it has closed.
    std::optional<TConnectAtChoice> AskConnectAt() override
    {
        TdlgConnectDeviceAt dialog;
        if (!dialog.Execute())
            return std::nullopt;
        return TConnectAtChoice{dialog.spnSlaveAddress->value(), dialog.SelectedBaud(),
                                dialog.spnTimeout->value()};
    }
    // The address and baud here are fields that the discovery dialog fills in; only the timeout is
    // read from a spin box.
    std::optional<TConnectAtChoice> AskDiscoveredSlave() override
    {
        TdlgDiscoverSlaves dialog;
        if (!dialog.Execute())
            return std::nullopt;
        return TConnectAtChoice{dialog.SelectedAddress, dialog.SelectedBaud,
                                dialog.spnTimeout->value()};
    }
    // Direct access also carries the bus delay and the register table version, read from their
    // spin boxes.
    std::optional<TDirectAccessChoice> AskDirectAccess() override
    {
        TdlgDirectAccessAt dialog;
        if (!dialog.Execute())
            return std::nullopt;
        return TDirectAccessChoice{dialog.spnSlaveAddress->value(), dialog.SelectedBaud(),
                                   dialog.spnBusDelay->value(), dialog.spnRegTableVer->value()};
    }

  private:
    TfrmSelectStartUp& F;
};

std::unique_ptr<TWelcomeHost> TfrmSelectStartUp::MakeHost()
{
    return std::make_unique<TStartUpHost>(*this);
}

// The current port is preselected. The result is 0 both on cancel and when the dialog reports no
// selection, so a caller cannot tell the two apart.
int TfrmSelectStartUp::AskComPort(int current)
{
    TdlgSelectCOMPort dialog;
    dialog.SetCurrentComNumber(current);
    return dialog.Execute() ? dialog.GetSelectedComNumber() : 0;
}

// ---- the queue ----

void TfrmSelectStartUp::Queue(TWelcomeRequest request, const QString& source)
{
    // The request is captured by value, so the callback still knows which request it serves when
    // the queue runs it later. The form is passed as the context object, and the callback's
    // QObject and argument parameters are ignored.
    FDevice->Submit(request, source, this,
                    [this, request](QObject*, TQueueArgument&) { RunRequest(request); });
}

void TfrmSelectStartUp::RunRequest(TWelcomeRequest request)
{
    using R = TWelcomeRequest;
    // The table is built once, on the first call. at() throws std::out_of_range for a request with
    // no entry, so each request passed to Queue needs a row here.
    static const std::map<R, void (TfrmSelectStartUp::*)()> callbacks{
        {R::PollExpressConnect, &TfrmSelectStartUp::Queued_PollExpressConnect},
        {R::PollExpressConnectExt, &TfrmSelectStartUp::Queued_PollExpressConnectExt},
        {R::ConnectDeviceAt, &TfrmSelectStartUp::Queued_ConnectDeviceAt},
        {R::DiscoverSlaves, &TfrmSelectStartUp::Queued_DiscoverSlaves},
        {R::DirectAccess, &TfrmSelectStartUp::Queued_DirectAccess},
        {R::Autorun, &TfrmSelectStartUp::Queued_Autorun},
        {R::ConfigWizard, &TfrmSelectStartUp::Queued_ConfigWizard},
        {R::LoadConfigFile, &TfrmSelectStartUp::Queued_LoadConfigFile},
        {R::PingUntilDisconnect, &TfrmSelectStartUp::Queued_PingUntilDisconnect},
        {R::SelectCOMPort, &TfrmSelectStartUp::Queued_SelectCOMPort},
        {R::ProgramOptions, &TfrmSelectStartUp::Queued_ProgramOptions},
        {R::TestSeparateExpressConnect, &TfrmSelectStartUp::Queued_TestSeparateExpressConnect},
        {R::TestAutoExpressConnect, &TfrmSelectStartUp::Queued_TestAutoExpressConnect},
        {R::TestBaud, &TfrmSelectStartUp::Queued_TestBaud},
        {R::TestOpenSession, &TfrmSelectStartUp::Queued_TestOpenSession},
        {R::TestCloseSessions, &TfrmSelectStartUp::Queued_TestCloseSessions},
    };
    (this->*callbacks.at(request))();
}

// ---- after the connect ----

void TfrmSelectStartUp::Queued_Autorun()
{
    // The clock is checked before the action is chosen. The action comes from the first of three
    // sources that has one: the command line, a stored choice, then the dialog.
    CheckDeviceClock();
    int action = -1;
    // The command-line action is used once: clearing StartAction and setting the static flag keep
    // later connects from running it again.
    if (StartAction >= 0) {
        action = StartAction;
        StartAction = -1;
        CommandLineActionUsed = true;
    } else if (const std::optional<int> stored = AutorunActionWithoutAsking()) {
        action = *stored;
    } else {
        const TAutorunSettings settings = ReadAutorunSettings();
        TdlgAutorun dialog;
        dialog.chkAlwaysDoSelectedAction->setChecked(settings.AlwaysDoSelected);
        dialog.SelectAction(settings.SelectedAction);
        // When the dialog is cancelled, the screen waits for the device to be unplugged rather
        // than returning to ready.
        if (!dialog.Execute()) {
            EnterState(csWaitingForDisconnect);
            Trace::Send(QStringLiteral("Autorun selection: cancel"));
            return;
        }
        action = dialog.SelectedIndex;
        Trace::Send(QStringLiteral("Autorun selection: %1").arg(action));
    }
    // Pending events are processed before the action runs, so the dialog's closing is handled
    // first.
    QCoreApplication::processEvents();
    PerformAutorunAction(action);
}

void TfrmSelectStartUp::PerformAutorunAction(int Action)
{
    // The plan's steps always run in this order. The queue is aborted before the plan's own
    // request is queued, so that request is the one left to follow, and the ready state is entered
    // last.
    const TAutorunPlan plan = AutorunPlan(Action);
    if (plan.GoIdle)
        GoIdle();
    if (plan.AbortQueue)
        FDevice->AbortForAutorun();
    if (plan.Queue)
        Queue(*plan.Queue);
    if (plan.HandOverPage)
        HandOverToDeviceView(*plan.HandOverPage);
    if (plan.Ready)
        EnterState(csReady);
}

void TfrmSelectStartUp::HandOverToDeviceView(int StartPage)
{
    ShockwaveFlashEx->TGotoLabel(QStringLiteral("_root"), QStringLiteral("Loading"));
    ShockwaveFlashEx->TPlay(QStringLiteral("_root"));
    // Events keep being processed during the 800 ms delay. That is why the screen may be finalized
    // or an exit may be requested by the time the check below runs.
    DelayWithMessages(800);
    // The user may have left meanwhile.
    if (Finalized() || ExitRequested())
        return;
    // The message carries the product code and the start page; the main window loads the device
    // view when it handles the message.
    PostToMainWindow(WM_LOADDEVICEVIEW, kRV500ProductCode, StartPage);
}

void TfrmSelectStartUp::Queued_ConfigWizard()
{
    // When no wizard was given, the wizard counts as completed, so the screen hands over to the
    // main screen page at once.
    const bool done = ConfigWizard ? ConfigWizard() : true;
    if (done)
        HandOverToDeviceView(saMainScreen);
    else
        EnterState(csReady);
}

void TfrmSelectStartUp::Queued_LoadConfigFile()
{
    // The callback runs only when the load succeeded and a callback is set. Either way the screen
    // returns to ready.
    if (FDevice->LoadConfigFile() && ConfigFileLoaded)
        ConfigFileLoaded(DeviceSerialNo);
    EnterState(csReady);
}
