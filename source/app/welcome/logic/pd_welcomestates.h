#pragma once
// What the welcome screen shows and decides, without widgets: the display command and status
// text of each connection state, the port pane's text, which File actions can run, how a click
// on the display moves the state, the start-up action of the command line, what each start-up
// action does after a connect, the screen's queued requests and the Express probes of a poll.
#include "pd_viewrequests.h"

#include <QString>

#include <optional>
#include <vector>

// Connection states of the welcome screen (ConnectionState).
enum TConnectionState : int {
    csIdle = 0,
    csReady = 1,
    csSearching = 2,
    csWaitingForDisconnect = 3,
};

// The display command and the status text of a state (empty for an unknown state).
QString StateLcdCommand(int state);
QString StateStatusText(int state);
// The display command while no COM port is assigned.
inline const QString kSelectComPortCommand =
    QStringLiteral("SetLCD1();ScrollLCD3(SELECT A COM PORT);");

// The COM number names a USB serial adapter (the port kind of the settings file's port map).
bool IsUSBAdapterPort(int n);
// The port pane's text for a COM number: "---", "USB" or "COM<n>".
QString PortTextFor(int n, bool usbAdapter);
QString PortTextFor(int n);

// Which File actions can run; the others always can.
struct TWelcomeActionStates
{
    bool ExpressConnect = false;
    bool CancelExpressConnect = false;
    bool DiscoverSlaves = false;
    bool ConnectDeviceAt = false;
    bool operator==(const TWelcomeActionStates&) const = default;
};
TWelcomeActionStates WelcomeActionStates(bool hasComPort, int state);

// What a click on the display does.
enum class TLcdClick {
    NoComPort,      // the error, and the display asks for a port
    Ignore,         // another button
    StopExpress,    // back to ready
    StopScanning,   // back to ready, with the stop sound
    StartSearching, // to searching
};
TLcdClick LcdClickReaction(bool hasComPort, const QString& button, int state);

// The state stored when the screen is made; shown when the movie's intro ends.
int InitialConnectionState(bool expressOnStartup, bool returnedFromView);

// The start-up action a command-line parameter selects: "0".."6" exactly, or the words
// "wizard", "main", "advanced", "alllogs", "newlogs", "upload", "nothing" without regard to
// case; -1 for anything else.
int StartActionFromParameter(const QString& parameter);

// The welcome screen's requests on the global queue "MAIN".
enum class TWelcomeRequest {
    PollExpressConnect,
    PollExpressConnectExt,
    ConnectDeviceAt,
    DiscoverSlaves,
    DirectAccess,
    Autorun,
    ConfigWizard,
    LoadConfigFile,
    PingUntilDisconnect,
    SelectCOMPort,
    ProgramOptions,
    TestSeparateExpressConnect,
    TestAutoExpressConnect,
    TestBaud,
    TestOpenSession,
    TestCloseSessions,
};
// The rows leave the source to the caller: kWelcomeSource for every request but the polls,
// which name theirs ("STARTUP-1" when the timer queues them, "STARTUP-2" on entering the state
// searching).
const TRequestRow<TWelcomeRequest>& WelcomeRequestRow(TWelcomeRequest Id);
inline const QString kWelcomeSource = QStringLiteral("STARTUP");
// The poll the settings select: the extended one for two-byte slave addresses.
TWelcomeRequest PollRequest(bool extendedAddressing);

// What a start-up action does after the connect (an unknown action does nothing).
struct TAutorunPlan
{
    bool GoIdle = false;
    bool AbortQueue = false; // ages the last access and aborts the queue before queueing
    std::optional<TWelcomeRequest> Queue;
    std::optional<int> HandOverPage; // the device view's start page
    bool Ready = false;              // the screen stays, ready
    bool operator==(const TAutorunPlan&) const = default;
};
TAutorunPlan AutorunPlan(int action);

// One probe of an Express poll: its node, and whether the wake-up byte goes first. The
// standard poll probes node 252 with it; the extended one first tries the two-byte Express
// nodes without it.
struct TExpressProbe
{
    int Node;
    bool Preamble;
};
const std::vector<TExpressProbe>& ExpressProbes(bool extended);
