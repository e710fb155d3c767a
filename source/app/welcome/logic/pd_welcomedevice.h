#pragma once
// The welcome screen's device access, without widgets: every exchange of the screen with the
// device, on the master it was given, each run from one of the screen's queued requests. The
// Express polls, the connect at an address, after slave discovery and by direct access, the
// common connect step with the identification and the baud-rate negotiation, the clock check,
// the ping that waits for the device to be unplugged, and the device work of the diagnostic
// Testing items. What it needs of the screen (its state, status text, timers, the connect
// dialogs, the next request, the hand-over) it asks of the screen through TWelcomeHost.
#include "pd_welcomestates.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ESerialPortError;
class TMiddleTier;
class TpdModbus;
class TWaitBox2aDialog;
struct TExpressInfo;

// What the connect-at-address and discovery dialogs return.
struct TConnectAtChoice
{
    int Address = 0;
    int Baud = 0;
    int Timeout = 0; // ms, for the bus-delay read
};
// What the direct-access dialog returns.
struct TDirectAccessChoice
{
    int Address = 0;
    int Baud = 0;
    int BusDelay = 0; // ms
    int TableVersion = 0;
};

class TWelcomeHost
{
  public:
    virtual ~TWelcomeHost() = default;
    virtual void SetStatusText(const QString& Text) = 0;
    // ConnectionState becomes State and is shown.
    virtual void EnterState(int State) = 0;
    // The user asked to leave the program.
    virtual bool ExitRequested() const = 0;
    // The screen is going away: nothing more is queued or started.
    virtual bool Finalized() const = 0;
    virtual void StopExpressTimer() = 0;
    virtual void StartExpressTimer() = 0;
    virtual void StopPingTimer() = 0;
    virtual void StartPingTimer() = 0;
    virtual void Queue(TWelcomeRequest Request) = 0;
    // The main window's caption back to the application title.
    virtual void ResetMainCaption() = 0;
    virtual void HandOverToDeviceView(int StartPage) = 0;
    // The connect paths' dialogs; nothing when cancelled.
    virtual std::optional<TConnectAtChoice> AskConnectAt() = 0;
    virtual std::optional<TConnectAtChoice> AskDiscoveredSlave() = 0;
    virtual std::optional<TDirectAccessChoice> AskDirectAccess() = 0;
};

// Makes the middle tier of a newly connected device (the RV-500's).
std::function<std::unique_ptr<TMiddleTier>(int SlaveAddress)>& MiddleTierFactory();

class TWelcomeDevice
{
  public:
    // master may be null (no exchange is then possible; the port is "---").
    TWelcomeDevice(TpdModbus* master, TWaitBox2aDialog& waitBox, TWelcomeHost& host);

    // ---- the port ----
    int ComPort() const;
    bool HasComPort() const;
    // Closes the serial port; failures are only traced.
    void ClosePortQuietly();
    // The port before a COM port dialog: closed when one is open; its number.
    int PreparePortChoice();
    void SetComPort(int Number);

    // ---- Express Connect ----
    // One poll: the standard probe, or the extended series. Failures as the screen reports
    // them: a port fault of the standard poll is named and ends the search, no answer re-arms
    // the timer while searching, an abort and the identification's failures go to the queue.
    void PollExpressConnect(bool Extended);
    void DeviceFoundViaExpress(const TExpressInfo& Info);

    // ---- the other connect paths, each from its dialog ----
    void ConnectDeviceAt();
    void DiscoverSlaves();
    void DirectAccess();

    // ---- the common connect step ----
    void InternalConnectDeviceAt(int SlaveAddress, int Baud, int BusDelayMs, int PowerModeValue);
    int AutoNegotiateBestBaudRate();
    // The clock question after a connect; not before 1200 ms after the connect began.
    void CheckDeviceClock();

    // ---- waiting for the device to be unplugged ----
    void PingUntilDisconnect();

    // ---- the configuration file ----
    // Loads a configuration file the user picks into the connected device. The choice and the
    // transfer may outlast the device's session, so the next request that needs it reopens it.
    // True when the file's configuration went into the device.
    bool LoadConfigFile();

    // ---- the program's access queue ----
    // No baud session opens while the welcome screen shows; once it goes, the next request
    // finds the last access aged and opens one.
    void SuspendSessions();
    void ResumeSessions();
    // The running request ends at once and the queue empties (Idle, Cancel Express Connect).
    void ImmediateAbort();
    // Before an autorun action: the session is reopened by the next request, the queue aborted.
    void AbortForAutorun();
    // Queues one of the screen's requests as its row says (nothing without a queue); Source
    // replaces the row's where given.
    void Submit(TWelcomeRequest Request, const QString& Source, QObject* Owner,
                TQueueCallback Callback);

    // ---- the Testing items' device work ----
    void TestSeparateExpressConnect();
    void TestAutoExpressConnect();
    void TestBaud();
    void TestOpenSession();
    void TestCloseSessions();

    bool PollBusy = false;
    QElapsedTimer ConnectStartTick; // started by InternalConnectDeviceAt
    QString LastSerial;

  private:
    TpdModbus& Master() const;
    bool ExpressProbe(int node, bool preamble, TExpressInfo& info);
    void ExpressPollFailed();
    void ExpressPollAborted();
    template <class TChoice> bool Chosen(const std::optional<TChoice>& choice);
    template <class F> void ConnectAtAddress(const TConnectAtChoice& choice, F&& first);
    int ReadBusDelay(int address, int timeout);
    int IdentificationTimeout() const;
    void PortProblemMessage(const ESerialPortError& e);
    void NewMiddleTier();
    // Runs a probe or test exchange; its Modbus failure is traced and reads as no answer.
    bool Answered(const std::function<bool()>& exchange);

    TpdModbus* FMaster;
    TWaitBox2aDialog& FWaitBox;
    TWelcomeHost& FHost;
};
