/*
 * Holds the welcome screen's rules without widgets. One table maps each connection state to a
 * display command and a status text, and another maps each TWelcomeRequest to its queue row. Small
 * pure functions turn the port number, the state, a display click, a command-line parameter or a
 * start-up action into what the screen shows or does. Only IsUSBAdapterPort reads outside state:
 * the port map of the settings file named by AppInfo. State values index kStateDisplay directly,
 * so the enumeration and that table must stay in the same order.
 */
#include "pd_welcomestates.h"

#include "ComPortMap.h"
#include "Exceptions.h"
#include "Trace.h"
#include "UiService.h"
#include "app_info.h"
#include "hdr_wmessages.h"
#include "pd_modbusdevice.h"
#include "pd_settings.h"
#include "pd_suimsg.h"
#include "pd_viewrequests.h"

#include <QStringList>
#include <iterator>

namespace {

struct TStateDisplay
{
    const char* Lcd;
    const char* Status;
};
// Indexed by the state's value: row 0 is csIdle and row 3 is csWaitingForDisconnect. Lcd is a
// display-command script for the movie, and Status is the status text.
constexpr TStateDisplay kStateDisplay[] = {
    {"SetLCD1();SetLCD2();StopLCD3;SetLCD3();", ""},
    {"SetLCD1(  OSTRA );ScrollLCD3(CLICK TO DETECT RV-500);", "Ready - Click LCD to detect RV-500"},
    {"SetLCD1(  OSTRA );ScrollLCD3(WAITING FOR RV-500);", "Express Connect searching..."},
    {"SetLCD1();ScrollLCD3(WAITING FOR DISCONNECT);", "Disconnect RV-500 or click LCD to continue"},
};

// Bounds the index into kStateDisplay. Any other value, such as -1 or 4, makes both lookups below
// return an empty string.
bool knownState(int state)
{
    return state >= csIdle && state <= csWaitingForDisconnect;
}

using R = TWelcomeRequest;
// Order follows TWelcomeRequest.
constexpr TRequestRow<TWelcomeRequest> kRequests[] = {
    {R::PollExpressConnect, "", "POLLEXPRESSCONNECT", 0, true},
    {R::PollExpressConnectExt, "", "POLLEXPRESSCONNECTEXT", 0, true},
    {R::ConnectDeviceAt, "", "CONNECTDEVICEAT", 1, true},
    {R::DiscoverSlaves, "", "DISCOVERSLAVES", 1, true},
    {R::DirectAccess, "", "DIRECTACCESS", 1, true},
    {R::Autorun, "", "AUTORUN", 1, true},
    {R::ConfigWizard, "", "CONFIGWIZARD", 1, false},
    {R::LoadConfigFile, "", "LOADCONFIGFILE", 1, true},
    {R::PingUntilDisconnect, "", "PINGUNTILDISCONNECT", 0, true},
    {R::SelectCOMPort, "", "SELECTCOMPORT", 1, true},
    {R::ProgramOptions, "", "PROGRAMOPTIONS", 1, false},
    {R::TestSeparateExpressConnect, "", "TEST1", 1, true},
    {R::TestAutoExpressConnect, "", "TEST2", 1, true},
    {R::TestBaud, "", "TEST3", 1, true},
    {R::TestOpenSession, "", "TEST4", 1, true},
    {R::TestCloseSessions, "", "TEST5", 1, true},
};

// WelcomeRequestRow indexes this table by the enum's value, so a row out of place would hand back
// another request's row. The assertion checks the order at build time.
static_assert(RowsInEnumOrder(kRequests), "the request table follows the enumeration");

} // namespace

QString StateLcdCommand(int state)
{
    return knownState(state) ? QString::fromLatin1(kStateDisplay[state].Lcd) : QString();
}

QString StateStatusText(int state)
{
    return knownState(state) ? QString::fromLatin1(kStateDisplay[state].Status) : QString();
}

bool IsUSBAdapterPort(int n)
{
    try {
        // Without AppInfo the port map gets an empty file name. Any std::exception while reading
        // the map is traced, and the port then counts as not USB.
        TComPortMap map(AppInfo ? AppInfo->IniFileName() : QString());
        // The first entry with this number decides. A number that is not in the map gives false.
        for (const TComPortEntry& entry : map.Ports())
            if (entry.Number == n)
                return entry.Kind == TComPortKind::pkUsb;
    } catch (const std::exception& e) {
        Trace::Send(QStringLiteral("IsUSBAdapterPort: ") + ExceptionMessage(e));
    }
    return false;
}

QString PortTextFor(int n, bool usbAdapter)
{
    // Zero or a negative number means no port is assigned.
    if (n <= 0)
        return QStringLiteral("---");
    if (usbAdapter)
        return QStringLiteral("USB");
    return QStringLiteral("COM") + QString::number(n);
}

QString PortTextFor(int n)
{
    // The port map is only read for a positive number, so "no port" never opens the settings file.
    return PortTextFor(n, n > 0 && IsUSBAdapterPort(n));
}

TWelcomeActionStates WelcomeActionStates(bool hasComPort, int state)
{
    // The fields, in order, are ExpressConnect, CancelExpressConnect, DiscoverSlaves and
    // ConnectDeviceAt. Without a port all four are off. With a port, connect and cancel swap on
    // csSearching: (true, csSearching) gives {false, true, true, true}.
    return {hasComPort && state != csSearching, hasComPort && state == csSearching, hasComPort,
            hasComPort};
}

TLcdClick LcdClickReaction(bool hasComPort, const QString& button, int state)
{
    // The port check comes before the button check, so without a port a click on any button
    // reports NoComPort.
    if (!hasComPort)
        return TLcdClick::NoComPort;
    if (button != QLatin1String("ExpressConnect"))
        return TLcdClick::Ignore;
    // Both csIdle and csWaitingForDisconnect stop Express. A state outside the enumeration is
    // ignored.
    switch (state) {
    case csReady:
        return TLcdClick::StartSearching;
    case csSearching:
        return TLcdClick::StopScanning;
    case csIdle:
    case csWaitingForDisconnect:
        return TLcdClick::StopExpress;
    default:
        return TLcdClick::Ignore;
    }
}

int InitialConnectionState(bool expressOnStartup, bool returnedFromView)
{
    // Returning from another view never restarts the search, even when Express on startup is set.
    return expressOnStartup && !returnedFromView ? csSearching : csReady;
}

int StartActionFromParameter(const QString& parameter)
{
    // A word's position in this list is the action number that AutorunPlan switches on. "UPLOAD"
    // and "5" both give 5, but "05" gives -1 because the number is compared as text.
    static const QStringList words{"wizard",  "main",   "advanced", "alllogs",
                                   "newlogs", "upload", "nothing"};
    for (int i = 0; i < int(words.size()); ++i)
        if (parameter == QString::number(i) ||
            parameter.compare(words[i], Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const TRequestRow<TWelcomeRequest>& WelcomeRequestRow(TWelcomeRequest Id)
{
    // There is no range check: Id must be one of the listed enumerators.
    return kRequests[int(Id)];
}

TWelcomeRequest PollRequest(bool extendedAddressing)
{
    return extendedAddressing ? R::PollExpressConnectExt : R::PollExpressConnect;
}

TAutorunPlan AutorunPlan(int action)
{
    switch (action) {
    case 0: // the configuration wizard
        return {true, true, R::ConfigWizard, std::nullopt, false};
    case 1: // the device's main screen, advanced access, all logs, new logs
    case 2:
    case 3:
    case 4:
        // Actions 1 to 4 hand over pages 0 to 3. For example, action 3 ("alllogs") opens the
        // device view at page 2.
        return {true, false, std::nullopt, action - 1, false};
    case 5: // a configuration file into the device
        return {true, false, R::LoadConfigFile, std::nullopt, false};
    case 6: // nothing
        return {false, false, std::nullopt, std::nullopt, true};
    default:
        return {};
    }
}

const std::vector<TExpressProbe>& ExpressProbes(bool extended)
{
    // Function-local statics, so the returned reference stays valid after the call.
    static const std::vector<TExpressProbe> standard{{kExpressNode, true}};
    static const std::vector<TExpressProbe> extendedProbes{
        {508, false}, {764, false}, {1020, false}, {kExpressNode, true}};
    return extended ? extendedProbes : standard;
}
