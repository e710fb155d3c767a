#pragma once
// The welcome screen: the view the main window shows at start and whenever a device view hands
// back. Its movie shows an RV-500 whose display tells what the program is doing; its state
// machine (idle, ready, searching by Express Connect, waiting for the connected device to be
// unplugged) drives two timers and the device requests it queues on the global access queue.
// It connects a device by Express Connect, at an address, after slave discovery or by direct
// access, identifies it, negotiates the link rate, checks the device clock, runs the start-up
// action and hands over to the device view.
//
// The class is defined in three files: frm_SelectStartUp.cpp (the view, its states, menus and
// movie), frm_SelectStartUpConnect.cpp (the connect paths) and frm_SelectStartUpTesting.cpp
// (the diagnostic Testing menu).
#include "frm_SelectBase.h"

#include <QElapsedTimer>
#include <QUrl>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QTimer;
class TMiddleTier;
class TMovieHost;
struct TExpressInfo;
struct TViewClass;

// Connection states of the welcome screen (ConnectionState).
enum TConnectionState : int {
    csIdle = 0,
    csReady = 1,
    csSearching = 2,
    csWaitingForDisconnect = 3,
};

class TfrmSelectStartUp : public TfrmSelectBase
{
    Q_OBJECT
  public:
    TfrmSelectStartUp();
    ~TfrmSelectStartUp() override;

    void InitializeViewOnCreate() override;
    void FinalizeViewOnDestroy() override;

    // The start-up action a command-line parameter selects: "0".."6" exactly, or the words
    // "wizard", "main", "advanced", "alllogs", "newlogs", "upload", "nothing" without regard to
    // case; -1 for anything else.
    static int StartActionFromParameter(const QString& parameter);
    // The program's parameters without the program itself (tests replace it).
    static std::function<QStringList()>& ProgramParameters();
    // Set once the command line's start-up action has served a connection: it serves the first
    // connection of the program run only, also when the screen is made anew after a device view.
    static inline bool CommandLineActionUsed = false;

    // The display commands of the four states and of a missing COM port.
    static QString StateLcdCommand(int state);
    static QString StateStatusText(int state);
    static inline const QString kSelectComPortCommand =
        QStringLiteral("SetLCD1();ScrollLCD3(SELECT A COM PORT);");

    // --- Operations of the connect paths ---
    void ShowConnectionState();
    void CloseRefused() override;
    void GoIdle();
    void StopExpressConnect();
    void SendMovieCommand(const QString& Command);
    // The COM number names a USB serial adapter (the port kind of the COM port map).
    bool IsUSBAdapterPort(int n) const;
    void InternalPromptForCOMPort();
    // The port pane's text for the master's COM number: "---", "USB" or "COM<n>".
    QString PortTextFor(int n) const;

    void DeviceFoundViaExpress(const TExpressInfo& Info);
    void InternalConnectDeviceAt(int SlaveAddress, int Baud, int BusDelayMs, int PowerModeValue);
    int AutoNegotiateBestBaudRate();
    void CheckDeviceClock();
    void PerformAutorunAction(int Action);
    // Plays the movie's loading picture, waits 800 ms, then asks the main window for the device
    // view with the start page.
    void HandOverToDeviceView(int StartPage);

    // --- Queued callbacks ---
    void Queued_PollExpressConnect();
    void Queued_PollExpressConnectExt();
    void Queued_ConnectDeviceAt();
    void Queued_DiscoverSlaves();
    void Queued_DirectAccess();
    void Queued_Autorun();
    void Queued_ConfigWizard();
    void Queued_LoadConfigFile();
    void Queued_PingUntilDisconnect();
    void Queued_SelectCOMPort();
    void Queued_ProgramOptions();
    void Queued_TestSeparateExpressConnect();
    void Queued_TestAutoExpressConnect();
    void Queued_TestBaud();
    void Queued_TestOpenSession();
    void Queued_TestCloseSessions();

    // --- Fields ---
    int StartAction = -1;
    bool PollBusy = false;
    QElapsedTimer ConnectStartTick; // started by InternalConnectDeviceAt
    QString LastSerial;

    TMovieHost* ShockwaveFlashEx;
    QTimer* tmrExpressConnect;
    QTimer* tmrPing;

    QMenu* mnuFile;
    QMenu* mnuOptions;
    QMenu* mnuHelp;
    QMenu* mnuTesting;
    QAction* actExpressConnect;
    QAction* actCancelExpressConnect;
    QAction* actDiscoverSlaves;
    QAction* actConnectDeviceAt;
    QAction* actGoOnline;
    QAction* actSelectCOMPort;
    QAction* actProgramOptions;
    QAction* actTolmarkWebsite;
    QAction* actReadMe;
    QAction* actQuickStartGuide;
    QAction* actHDTUserManual;
    QAction* actSWUserManual;
    QAction* actCommHints;
    QAction* actAbout;
    QAction* actTest1;
    QAction* actTest2;
    QAction* actTest3;
    QAction* actTest4;
    QAction* actTest5;
    QAction* actTestReadMeBat;
    QAction* actCommErrorDialog;
    QAction* actMakeError;

    // How a web address is opened (the desktop's browser; tests replace it).
    std::function<void(const QUrl&)> OnOpenUrl;
    // The address the "Company Website" items of the welcome screen and the device view open:
    // [Application] WebsiteURL with "http://" in front when it has no scheme; nothing when none
    // is configured or its scheme is not http or https.
    static std::optional<QUrl> CompanyWebsiteUrl();

  protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    void CreateActions();
    void UpdateActions();
    void ShockwaveFlashExFSCommand(const QString& command, const QString& args);
    void WMAfterShow();
    void tmrExpressConnectTimer();
    void tmrPingTimer();
    void QueuePoll(const QString& source);
    void ClosePortQuietly();
    bool HasComPort() const;
    void NoComPortAssigned();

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
    void QueueTest(const QString& operation, void (TfrmSelectStartUp::*callback)());
    // The Testing items' result boxes: one "Ok" button, information or stop icon.
    static void TestResult(const QString& title, const QString& text, bool success);
    static std::optional<int> AskNumber(const QString& prompt, const QString& preset, int low,
                                        int high);
    void actTestReadMeBatExecute();
    void actCommErrorDialogExecute();
    void actMakeErrorExecute();

    // Puts a request of this screen on the global queue "MAIN".
    void Queue(const QString& source, const QString& operation,
               void (TfrmSelectStartUp::*callback)(), bool promptOnError, bool needsSession);

    // The connect paths' shared steps.
    void RunExpressPoll(bool extended);
    template <class F> void ConnectAtAddress(int address, int baud, F&& steps);
    void ReadBusDelay(int address, int timeout, int& busDelayMs);
    void ConnectAndQueueAutorun(int address, int baud, int busDelayMs, int powerMode);
    bool ExpressProbe(int node, bool preamble, TExpressInfo& info);
    void ExpressPollFailed();
    void ExpressPollAborted();
    int IdentificationTimeout() const;

    bool FShownOnce = false;
    QTimer* FActionUpdate;
};

// The welcome screen's class for the main window.
TViewClass SelectStartUpClass();

// Makes the middle tier of a newly connected device (the RV-500's).
std::function<std::unique_ptr<TMiddleTier>(int SlaveAddress)>& MiddleTierFactory();

// What start-up action 0 runs: the configuration wizard (true when it was completed); tests may
// put another runner in its place.
std::function<bool()>& ConfigWizardRunner();
