// The welcome screen's device access: the port, the connect paths that start from a dialog
// (connect at an address, after slave discovery, direct access) and the ping of the disconnect
// wait. Express Connect and the common connect step are in pd_welcomeconnect.cpp.
#include "pd_welcomedevice.h"

#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "hdr_modbus.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "pd_dailylog.h"
#include "pd_logtransfer.h"
#include "pd_middle_rv5.h"
#include "pd_modbus.h"
#include "pd_modbusutils.h"
#include "pd_porterrors.h"
#include "pd_suimsg.h"
#include "pd_utils.h"

#include <QCoreApplication>

namespace {

int powerModeFor(int baud)
{
    return baud <= 9600 ? 1 : 0;
}

} // namespace

std::function<std::unique_ptr<TMiddleTier>(int SlaveAddress)>& MiddleTierFactory()
{
    static std::function<std::unique_ptr<TMiddleTier>(int)> factory = [](int slaveAddress) {
        return std::unique_ptr<TMiddleTier>(std::make_unique<TMiddle_RVDESK>(slaveAddress));
    };
    return factory;
}

TWelcomeDevice::TWelcomeDevice(TpdModbus* master, TWaitBox2aDialog& waitBox, TWelcomeHost& host)
    : FMaster(master), FWaitBox(waitBox), FHost(host)
{
}

TpdModbus& TWelcomeDevice::Master() const
{
    if (!FMaster)
        throw EModbusError(QStringLiteral("No Modbus master"));
    return *FMaster;
}

// ---- the port ----

int TWelcomeDevice::ComPort() const
{
    return FMaster ? FMaster->ComPort() : 0;
}

bool TWelcomeDevice::HasComPort() const
{
    return ComPort() > 0;
}

void TWelcomeDevice::ClosePortQuietly()
{
    try {
        if (FMaster)
            FMaster->Port()->comModbus().Close();
    } catch (const std::exception& e) {
        Trace::Send(QStringLiteral("Close port: ") + ExceptionMessage(e));
    }
}

int TWelcomeDevice::PreparePortChoice()
{
    const int previous = Master().ComPort();
    if (Master().Port()->comModbus().ComNumber() > 0)
        ClosePortQuietly();
    return previous;
}

void TWelcomeDevice::SetComPort(int Number)
{
    Master().SetComPort(Number);
}

// A port that did not open or failed says why, in its own words; the device is not blamed.
void TWelcomeDevice::PortProblemMessage(const ESerialPortError& e)
{
    Trace::SendError(e.message());
    MsgError(PortProblemText(e, ComPort()));
}

// The old device's tables go before the new device's are made.
void TWelcomeDevice::NewMiddleTier()
{
    FreeMiddleTier();
    InstallMiddleTier(MiddleTierFactory()(ConnectedSlaveAddress));
}
// ---- connect at an address, after discovery, direct access ----

int TWelcomeDevice::ReadBusDelay(int address, int timeout)
{
    Trace::Send(QStringLiteral("> Read bus delay"));
    try {
        TRzIntegerListExt bytes;
        if (Master().ReadRegisters_BlockingWithTimeout(address, BusDelayRegister, 1, &bytes,
                                                       timeout, Master().Retries()) &&
            bytes.Count() >= 2)
            return BytesToWord(std::uint8_t(bytes[1]), std::uint8_t(bytes[0])) * 10;
    } catch (const EModbusError& e) {
        // An older device without the register: the connect goes on with a safe value.
        Trace::Send(QStringLiteral("Read bus delay: ") + e.message());
    }
    return 101;
}

// A connect path's dialog answer: a cancelled dialog leaves the screen ready, an address not
// above 0 ends the path.
template <class TChoice> bool TWelcomeDevice::Chosen(const std::optional<TChoice>& choice)
{
    if (!choice) {
        FHost.EnterState(csReady);
        return false;
    }
    QCoreApplication::processEvents();
    return choice->Address > 0;
}

// A connect at the chosen address, under the "Connecting to device at" wait box: the path's own
// first step, the bus-delay read, the common connect step, then the after-connect request. Its
// failures: an unknown device ends silently (its message was shown), an abort goes on
// silently, a port that fails says why, anything else blames the connection; the screen is
// ready again.
template <class F> void TWelcomeDevice::ConnectAtAddress(const TConnectAtChoice& choice, F&& first)
{
    FWaitBox.ShowWait2(QStringLiteral("Connecting to device at"),
                       QStringLiteral("addr ") + QString::number(choice.Address));
    THideOnExit<TWaitBox2aDialog> hide(&FWaitBox);
    try {
        first();
        const int busDelay = ReadBusDelay(choice.Address, choice.Timeout);
        InternalConnectDeviceAt(choice.Address, choice.Baud, busDelay, powerModeFor(choice.Baud));
        FHost.Queue(TWelcomeRequest::Autorun);
    } catch (const EDetectUnknownDevice&) {
    } catch (const ESerialPortError& e) {
        FWaitBox.HideWait();
        PortProblemMessage(e);
        FHost.EnterState(csReady);
    } catch (const std::exception& e) {
        if (IsSilentAbort(e))
            throw;
        Trace::SendError(ExceptionMessage(e));
        FWaitBox.HideWait();
        MsgErrorFmt(QStringLiteral("Failed to connect at address %d, baud rate %d.\rPlease check "
                                   "your connection and settings, and try again."),
                    choice.Address, choice.Baud);
        FHost.EnterState(csReady);
    }
}

void TWelcomeDevice::ConnectDeviceAt()
{
    const std::optional<TConnectAtChoice> choice = FHost.AskConnectAt();
    if (!Chosen(choice))
        return;
    ConnectAtAddress(*choice, [&] {
        Master().CloseSessionAuto(kExpressNode, CommandRegister, kCmdCloseBaudSession);
        Master().SetBaud(choice->Baud);
    });
}

void TWelcomeDevice::DiscoverSlaves()
{
    {
        THideOnExit<TWaitBox2aDialog> hide(&FWaitBox);
        FWaitBox.ShowWait(QStringLiteral("Initializing"));
        try {
            Master().CloseSessionAuto(kExpressNode, CommandRegister, kCmdCloseBaudSession);
        } catch (const ESerialPortError& e) {
            FWaitBox.HideWait();
            UI().SetCursor(TCursorKind::Default);
            PortProblemMessage(e);
            FHost.SetStatusText(QStringLiteral("Unable to discover slaves"));
            return;
        } catch (...) {
            FHost.SetStatusText(QString());
            UI().SetCursor(TCursorKind::Default);
            throw;
        }
    }
    const std::optional<TConnectAtChoice> choice = FHost.AskDiscoveredSlave();
    if (!Chosen(choice))
        return;
    // The link stays at the rate the scan used. The dialog's Cancel and Close leave the
    // immediate-abort flag set.
    ConnectAtAddress(*choice, [&] { Master().ClearAbortFlags(); });
}

void TWelcomeDevice::DirectAccess()
{
    const std::optional<TDirectAccessChoice> choice = FHost.AskDirectAccess();
    if (!Chosen(choice))
        return;
    {
        THideOnExit<TWaitBox2aDialog> hide(&FWaitBox);
        FWaitBox.ShowWait2(QStringLiteral("Direct access at"),
                           QStringLiteral("addr ") + QString::number(choice->Address));
        CommandRegister = choice->TableVersion != 0 ? 70 : 20001;
        try {
            Master().CloseSessionAuto(kExpressNode, CommandRegister, kCmdCloseBaudSession);
        } catch (const ESerialPortError& e) {
            FWaitBox.HideWait();
            PortProblemMessage(e);
            FHost.EnterState(csReady);
            return;
        }
        PowerMode = powerModeFor(choice->Baud);
        ConnectedSlaveAddress = choice->Address;
        DeviceBaud = choice->Baud;
        BusDelay = choice->BusDelay;
        G_RegisterTableVer = choice->TableVersion;
        Master().SetBaud(DeviceBaud);
        NegotiatedBaud = DeviceBaud;
        NewMiddleTier();
        DeviceTypeCode = DeviceProductID = DeviceProductRev = 0;
        DeviceFirmwareVersion = 0;
        DeviceTypeText.clear();
        DeviceSerialNo.clear();
        DirectAccessMode = true;
    }
    FHost.HandOverToDeviceView(saAdvancedAccess);
}

// ---- the configuration file ----

bool TWelcomeDevice::LoadConfigFile()
{
    const bool loaded = MiddleTier->LoadConfigFile();
    if (AccessQueue)
        AccessQueue->AgeLastAccess();
    return loaded;
}

// ---- the access queue ----

void TWelcomeDevice::SuspendSessions()
{
    if (AccessQueue)
        AccessQueue->SessionsSuspended = true;
}

void TWelcomeDevice::ResumeSessions()
{
    if (AccessQueue) {
        AccessQueue->SessionsSuspended = false;
        AccessQueue->AgeLastAccess();
    }
}

void TWelcomeDevice::ImmediateAbort()
{
    if (AccessQueue)
        AccessQueue->ImmediateAbortAccess();
}

void TWelcomeDevice::AbortForAutorun()
{
    if (AccessQueue) {
        AccessQueue->AgeLastAccess();
        AccessQueue->AbortAccess();
    }
}

void TWelcomeDevice::Submit(TWelcomeRequest Request, const QString& Source, QObject* Owner,
                            TQueueCallback Callback)
{
    if (AccessQueue)
        SubmitRequestRow(*AccessQueue, Owner, WelcomeRequestRow(Request), std::move(Callback), {},
                         Source);
}

// ---- the disconnect wait ----

void TWelcomeDevice::PingUntilDisconnect()
{
    FHost.StopPingTimer();
    auto waiting = [this] {
        return ConnectionState == csWaitingForDisconnect && !FHost.ExitRequested();
    };
    if (!waiting())
        return;
    FHost.SetStatusText(StateStatusText(csWaitingForDisconnect));
    QCoreApplication::processEvents();
    try {
        Master().PingNode(ConnectedSlaveAddress, ConfigBlockRegister);
        QCoreApplication::processEvents();
        if (waiting())
            FHost.StartPingTimer();
    } catch (const EModbusTimeout&) {
        FHost.SetStatusText(QStringLiteral("Device not connected"));
        FHost.EnterState(csSearching);
    } catch (const EModbusError& e) {
        // A cable being pulled gives broken frames as well as silence: keep watching.
        Trace::Send(QStringLiteral("Ping: ") + e.message());
        if (waiting())
            FHost.StartPingTimer();
    } catch (const EModbusAbort&) {
        FHost.SetStatusText(QStringLiteral("Disconnect wait stopped"));
        throw;
    } catch (const ESerialPortError& e) {
        // The port went away under the wait (the adapter pulled, the line closed): the device is
        // as gone as a silent one. The search that follows reports what the port says.
        Trace::Send(QStringLiteral("Ping: ") + e.message());
        DiskLog(QStringLiteral("Disconnect wait: ") + e.message());
        FHost.EnterState(csSearching);
    } catch (...) {
        FHost.SetStatusText(QString());
        throw;
    }
}
