#pragma once
// The welcome screen: the view the main window shows at start and whenever a device view hands
// back. Its movie shows an RV-500 whose display tells what the program is doing; its state
// machine (idle, ready, searching by Express Connect, waiting for the connected device to be
// unplugged) drives two timers and the device requests it queues on the global access queue.
// It connects a device by Express Connect, at an address, after slave discovery or by direct
// access, identifies it, negotiates the link rate, checks the device clock, runs the start-up
// action and hands over to the device view.
//
// What the screen shows and decides lives in pd_welcomestates, its device work in the
// device-access object TWelcomeDevice (both in logic/); the class lays out and wires, in three
// files: frm_SelectStartUp.cpp (the view, its states and movie), frm_SelectStartUpMenus.cpp (the
// menus and their actions) and frm_SelectStartUpConnect.cpp (the queued requests, the connect
// dialogs and the hand-over). The methods named after the screen's operations forward to the
// logic.
#include "frm_SelectBase.h"
#include "pd_viewtools.h"
#include "pd_welcomedevice.h"
#include "pd_welcomestates.h"

#include <QUrl>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTimer;
class TMovieHost;

class TfrmSelectStartUp : public TfrmSelectBase
{
    Q_OBJECT
  public:
    TfrmSelectStartUp();
    ~TfrmSelectStartUp() override;

    void InitializeViewOnCreate() override;
    void FinalizeViewOnDestroy() override;
    void CloseRefused() override;

    // The program's parameters without the program itself (tests replace it).
    static std::function<QStringList()>& ProgramParameters();
    // Set once the command line's start-up action has served a connection: it serves the first
    // connection of the program run only, also when the screen is made anew after a device view.
    static inline bool CommandLineActionUsed = false;

    // --- Operations of the connect paths ---
    void ShowConnectionState();
    void GoIdle();
    void StopExpressConnect();
    void SendMovieCommand(const QString& Command);
    bool IsUSBAdapterPort(int n) const { return ::IsUSBAdapterPort(n); }
    void InternalPromptForCOMPort();
    void DeviceFoundViaExpress(const TExpressInfo& Info) { FDevice->DeviceFoundViaExpress(Info); }
    void InternalConnectDeviceAt(int SlaveAddress, int Baud, int BusDelayMs, int PowerModeValue)
    {
        FDevice->InternalConnectDeviceAt(SlaveAddress, Baud, BusDelayMs, PowerModeValue);
    }
    int AutoNegotiateBestBaudRate() { return FDevice->AutoNegotiateBestBaudRate(); }
    void CheckDeviceClock() { FDevice->CheckDeviceClock(); }
    void PerformAutorunAction(int Action);
    // Plays the movie's loading picture, waits 800 ms, then asks the main window for the device
    // view with the start page.
    void HandOverToDeviceView(int StartPage);

    // --- Queued callbacks ---
    void Queued_PollExpressConnect() { FDevice->PollExpressConnect(false); }
    void Queued_PollExpressConnectExt() { FDevice->PollExpressConnect(true); }
    void Queued_ConnectDeviceAt() { FDevice->ConnectDeviceAt(); }
    void Queued_DiscoverSlaves() { FDevice->DiscoverSlaves(); }
    void Queued_DirectAccess() { FDevice->DirectAccess(); }
    void Queued_Autorun();
    void Queued_ConfigWizard();
    void Queued_LoadConfigFile();
    void Queued_PingUntilDisconnect() { FDevice->PingUntilDisconnect(); }
    void Queued_SelectCOMPort();
    void Queued_ProgramOptions();
    void Queued_TestSeparateExpressConnect() { FDevice->TestSeparateExpressConnect(); }
    void Queued_TestAutoExpressConnect() { FDevice->TestAutoExpressConnect(); }
    void Queued_TestBaud() { FDevice->TestBaud(); }
    void Queued_TestOpenSession() { FDevice->TestOpenSession(); }
    void Queued_TestCloseSessions() { FDevice->TestCloseSessions(); }

    // The start-up action of the command line, -1 when none (used by the first connect).
    int StartAction = -1;
    // The movie control.
    TMovieHost* ShockwaveFlashEx;
    // How a web address is opened (the desktop's browser; tests replace it).
    std::function<void(const QUrl&)> OnOpenUrl;
    // What start-up action 0 runs (the assembly gives the configuration wizard): true when it
    // was completed; without one the screen hands over at once.
    std::function<bool()> ConfigWizard;
    // The program options dialog (the assembly gives the program's; nothing runs without one).
    TProgramOptionsRunner ProgramOptions;
    // Told the serial number of the device a configuration file was loaded into (the assembly
    // tells the wizard).
    std::function<void(const QString&)> ConfigFileLoaded;

  protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    friend class TStartUpHost;

    // The screen as its device-access object sees it.
    std::unique_ptr<TWelcomeHost> MakeHost();
    void CreateActions();
    void CreateMenus();
    void UpdateActions();
    void ShockwaveFlashExFSCommand(const QString& command, const QString& args);
    void WMAfterShow();
    void tmrExpressConnectTimer();
    void tmrPingTimer();
    // Queues one of the screen's requests; the polls name their source.
    void Queue(TWelcomeRequest request, const QString& source = kWelcomeSource);
    void RunRequest(TWelcomeRequest request);
    void QueuePoll(const QString& source);
    void NoComPortAssigned();
    // The COM port dialog: the number chosen, 0 when cancelled or none was chosen.
    int AskComPort(int current);
    void EnterState(int state);
    bool ExitRequested() const;

    // Menu actions.
    void actExpressConnectExecute();
    void actCancelExpressConnectExecute();
    void actDiscoverSlavesExecute();
    void actConnectDeviceAtExecute();
    void actGoOnlineExecute();
    void actFileExitExecute();
    void actSelectCOMPortExecute();
    void actProgramOptionsExecute();
    void actTolmarkWebsiteExecute();
    void QueueTest(TWelcomeRequest request);
    void actTestReadMeBatExecute();
    void actCommErrorDialogExecute();
    void actMakeErrorExecute();
    // Runs an action's handler when its update rule enables it, after the click sound.
    bool ClickedEnabled(QAction* action);

    QTimer* tmrExpressConnect;
    QTimer* tmrPing;
    QTimer* FActionUpdate;
    // The actions whose enabling follows the state, and the menu shown with "debug.key".
    QAction* actExpressConnect = nullptr;
    QAction* actCancelExpressConnect = nullptr;
    QAction* actDiscoverSlaves = nullptr;
    QAction* actConnectDeviceAt = nullptr;
    QMenu* mnuTesting = nullptr;
    bool FShownOnce = false;

    std::unique_ptr<TWelcomeHost> FHost;
    std::unique_ptr<TWelcomeDevice> FDevice;
};
