// The welcome screen's Express Connect (standard and extended) and the common connect step of
// every path: the identification, the baud-rate negotiation and the clock check after it.
#include "pd_welcomedevice.h"

#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "hdr_modbus.h"
#include "header.h"
#include "pd_baudsearch.h"
#include "pd_dailylog.h"
#include "pd_middletier.h"
#include "pd_modbus.h"
#include "pd_modbusutils.h"
#include "pd_portsettings.h"
#include "pd_suimsg.h"
#include "pd_utils.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// This is the text DeviceTypeName is compared against to detect an unrecognised device code, both
// for the Express answer and for the identification.
const QString kInvalidId = QStringLiteral("<Invalid ID>");

// With no AppInfo, dispatcher logging is treated as off.
bool dispatchLogging()
{
    return AppInfo && AppInfo->HasDebugKey(kSwitchDispatchLogging);
}

// Marker lines around a scan in the dispatcher log, when the switch asks for it.
class TDispatchSection
{
  public:
    // The section holds a reference to the port's dispatch log for its whole life. With the switch
    // off, neither the constructor nor Done touches the log. A fresh section turns logging on
    // before its opening marker.
    TDispatchSection(TpdModbus& master, const QString& name, bool fresh)
        : FLog(master.Port()->comModbus().DispatchLog()), FName(name)
    {
        if (!dispatchLogging())
            return;
        if (fresh) {
            FLog.SetLogging(TDispatchLogging::dlOn);
            QCoreApplication::processEvents();
        }
        FLog.AddMarker(QStringLiteral("+++ ") + name + QStringLiteral(" +++"));
    }
    // The closing marker; a fresh section's log goes on appending.
    void Done(bool append = false)
    {
        if (!dispatchLogging())
            return;
        FLog.AddMarker(QStringLiteral("+++ End ") + FName + QStringLiteral(" +++"));
        if (append)
            FLog.SetLogging(TDispatchLogging::dlAppend);
    }

  private:
    TDispatchLog& FLog;
    QString FName;
};

void unknownDeviceMessage(int code)
{
    MsgInformation(QStringLiteral("The connected device is not recognized by this software "
                                  "program. Unknown device id ") +
                   QString::number(code));
}

} // namespace
// ---- Express Connect ----

bool TWelcomeDevice::ExpressProbe(int node, bool preamble, TExpressInfo& info)
{
    // The destructor clears send-preamble on every exit, even when no preamble was set or the
    // probe threw, so a preamble never carries over into later exchanges.
    struct TPreambleOff
    {
        TpdModbus& master;
        ~TPreambleOff() { master.SetSendPreamble(false); }
    } off{Master()};
    if (preamble) {
        Master().SetPreamble(kExpressPreamble);
        Master().SetSendPreamble(true);
    }
    return Master().ExpressConnectAuto_BlockingWithTimeout(
        node, ExpressResponseBaud, ConfigBlockRegister, &info, ExpressResponseTimeout, 0);
}

// The timer is re-armed only while the screen is still searching, no exit was asked for and the
// screen is not finalized; otherwise polling stops here.
void TWelcomeDevice::ExpressPollFailed()
{
    UI().SetCursor(TCursorKind::Default);
    QCoreApplication::processEvents();
    if (!FHost.ExitRequested() && ConnectionState == csSearching && !FHost.Finalized())
        FHost.StartExpressTimer();
}

void TWelcomeDevice::ExpressPollAborted()
{
    UI().SetCursor(TCursorKind::Default);
    FHost.SetStatusText(QStringLiteral("Express Connect stopped"));
}

void TWelcomeDevice::PollExpressConnect(bool Extended)
{
    // A second call while a poll runs, which the processEvents calls inside the poll can make
    // possible, returns at once without probing.
    if (PollBusy)
        return;
    TpdModbus& master = Master();
    PollBusy = true;
    TDispatchSection section(master, QStringLiteral("Express Connect Poll"), true);
    // This is declared after section, so it is destroyed before section and its reference stays
    // valid. On every return and rethrow it clears the preamble, PollBusy and the cursor, then
    // writes the closing marker and switches the log to append.
    struct TPollEnd
    {
        TWelcomeDevice* device;
        TpdModbus& master;
        TDispatchSection& section;
        ~TPollEnd()
        {
            master.SetSendPreamble(false);
            device->PollBusy = false;
            UI().SetCursor(TCursorKind::Default);
            section.Done(true);
        }
    } end{this, master, section};

    FHost.StopExpressTimer();
    UI().SetCursor(TCursorKind::HourGlass);
    FHost.SetStatusText(StateStatusText(csSearching));
    UI().PlaySound(QStringLiteral("wavScanning"));
    QCoreApplication::processEvents();

    TExpressInfo info;
    bool answered = false;
    try {
        master.CloseSessionAuto(kExpressNode, 20001, kCmdCloseBaudSession);
        // Probes run in order and stop at the first answer. In the standard poll a Modbus error is
        // rethrown to the handler below, which traces it and re-arms the timer; in the extended
        // poll it is traced and the next probe is tried.
        for (const TExpressProbe& probe : ExpressProbes(Extended)) {
            if (Extended) {
                UI().PlaySound(QStringLiteral("wavScanning"));
                QCoreApplication::processEvents();
            }
            try {
                answered = ExpressProbe(probe.Node, probe.Preamble, info);
            } catch (const EModbusError& e) {
                if (!Extended)
                    throw;
                Trace::Send(
                    QStringLiteral("Express probe at %1: %2").arg(probe.Node).arg(e.message()));
            }
            if (answered)
                break;
        }
    } catch (const ESerialPortError& e) {
        if (Extended)
            throw; // the queue reports port faults of this variant
        // A standard-poll port fault does not re-arm the timer, so the search ends with the port's
        // own message shown.
        UI().SetCursor(TCursorKind::Default);
        PortProblemMessage(e);
        FHost.SetStatusText(QStringLiteral("Unable to Express Connect"));
        return;
    } catch (const EModbusAbort&) {
        ExpressPollAborted();
        throw;
    } catch (const EModbusError& e) {
        Trace::Send(QStringLiteral("Express Connect: ") + e.message());
        ExpressPollFailed();
        return;
    } catch (...) {
        UI().SetCursor(TCursorKind::Default);
        FHost.SetStatusText(QString());
        throw;
    }
    if (!answered) {
        ExpressPollFailed();
        return;
    }
    try {
        DeviceFoundViaExpress(info);
    } catch (const EDetectUnknownDevice&) {
        // Its message was shown; the screen stays searching without polling, as for an unknown
        // type in the Express answer.
    } catch (const EModbusAbort&) {
        ExpressPollAborted();
        throw;
    } catch (const EModbusError&) {
        // The device answered the probe but not the identification: the queue reports the
        // failure, and the search goes on.
        ExpressPollFailed();
        // The timer is re-armed first, so the search continues after the queue reports the
        // identification failure.
        throw;
    } catch (...) {
        FHost.SetStatusText(QString());
        throw;
    }
}

// Nothing happens once exit is requested. An out-of-range BaudIndex, for example 10 with a
// ten-entry table, raises ERangeError; PollExpressConnect's catch-all clears the status and
// rethrows it.
void TWelcomeDevice::DeviceFoundViaExpress(const TExpressInfo& Info)
{
    TRACE_METHOD("TfrmSelectStartUp.DeviceFoundViaExpress");
    if (FHost.ExitRequested())
        return;
    DeviceTypeText = DeviceTypeName(Info.DeviceType);
    if (DeviceTypeText == kInvalidId) {
        unknownDeviceMessage(Info.DeviceType);
        return;
    }
    if (Info.BaudIndex < 0 || Info.BaudIndex >= int(BaudRateTable.size()))
        throw ERangeError(QStringLiteral("Range check error"));
    InternalConnectDeviceAt(Info.SlaveAddress, BaudRateTable[Info.BaudIndex], Info.BusDelay,
                            Info.PowerMode);
    // The middle tier is rebuilt here, and LastSerial updated, only when the serial number differs
    // from the last device seen.
    if (DeviceSerialNo != LastSerial) {
        LastSerial = DeviceSerialNo;
        NewMiddleTier();
    }
    FHost.Queue(TWelcomeRequest::Autorun);
}

// ---- the common connect step ----

int TWelcomeDevice::IdentificationTimeout() const
{
    // Not halved by "-MAKEERRORTIMEOUT": the switch shortens the time-out the access queue sets
    // for its requests, and the identification names its own.
    return ResponseTimeoutAt(DeviceBaud);
}

void TWelcomeDevice::InternalConnectDeviceAt(int SlaveAddress, int Baud, int BusDelayMs,
                                             int PowerModeValue)
{
    TRACE_METHOD("TfrmSelectStartUp.InternalConnectDeviceAt");
    TpdModbus& master = Master();
    // CheckDeviceClock measures its 1200 ms minimum from this start.
    ConnectStartTick.start();
    ConnectedSlaveAddress = SlaveAddress;
    DeviceBaud = Baud;
    BusDelay = BusDelayMs;
    PowerMode = PowerModeValue;
    // The link parameters are recorded and the master switched to Baud before the identification,
    // which runs at that rate.
    master.SetBaud(DeviceBaud);
    Trace::Send(Format("> Slave Addr: %d, Baud: %d, Bus Delay: %d, Power Mode: %d",
                       ConnectedSlaveAddress, DeviceBaud, BusDelay, PowerMode));
    QCoreApplication::processEvents();
    NewMiddleTier();
    // This non-fresh section leaves the logging mode as it is. Done is called only at the end, so
    // an exception leaves the section without a closing marker.
    TDispatchSection section(master, QStringLiteral("InternalConnectDeviceAt"), false);

    // Identification. Every failure goes to the caller.
    master.ClearAbortFlags();
    TSlaveIDInfo2 id;
    master.ReadDeviceIdentification_BlockingWithTimeout(ConnectedSlaveAddress, DeviceIdRegister, id,
                                                        IdentificationTimeout(), master.Retries());
    // The register table version is set before InitializeRegisters runs.
    G_RegisterTableVer = id.RegisterTableVersion;
    MiddleTier->InitializeRegisters();
    // A device of another kind is refused before anything is changed in it or in the settings.
    if (DeviceTypeName(id.ProductCode) == kInvalidId) {
        DeviceTypeCode = id.ProductCode;
        DeviceTypeText = kInvalidId;
        unknownDeviceMessage(id.ProductCode);
        throw EDetectUnknownDevice();
    }
    UI().PlaySound(QStringLiteral("wavConnect"));
    QCoreApplication::processEvents();

    if (AutoNegotiateEnabled) {
        NegotiatedBaud = DeviceBaud;
        try {
            NegotiatedBaud = AutoNegotiateBestBaudRate();
            BaudSessionOpen = true;
        } catch (const EModbusError& e) {
            // The link stays at the device's own rate. An abort is not swallowed: the user's
            // Go idle or Exit takes effect.
            Trace::Send(QStringLiteral("Negotiation failed: ") + e.message());
            NegotiatedBaud = Baud;
            BaudSessionOpen = false;
        }
    } else {
        NegotiatedBaud = Baud;
        BaudSessionOpen = false;
    }
    // The setting stores the device's own rate, not the negotiated one.
    if (AppInfo)
        AppInfo->Write(Settings::ModbusBaud, Baud);

    DeviceTypeCode = id.ProductCode;
    DeviceTypeText = DeviceTypeName(id.ProductCode);
    DeviceProductID = id.ProductID;
    DeviceProductRev = id.ProductRev;
    DeviceSerialNo = id.SerialNo;
    bool isNumber = false;
    // The version is parsed from the trimmed text: "1.25 " gives 1.25, while "v1.2" fails to parse
    // and gives 0.
    DeviceFirmwareVersion = id.FirmwareVersion.trimmed().toDouble(&isNumber);
    if (!isNumber)
        DeviceFirmwareVersion = 0;

    DiskLog(QStringLiteral("Express Connect"));
    DiskLogFmt(QStringLiteral(" Device Type: %s"), DeviceTypeText);
    DiskLogFmt(QStringLiteral(" Serial No: %s"), DeviceSerialNo);
    DiskLogFmt(QStringLiteral(" Product ID: %d, Product Rev: %d, Firmware Ver: %.2f"),
               DeviceProductID, DeviceProductRev, DeviceFirmwareVersion);
    DiskLogFmt(QStringLiteral(" Slave Address: %d, Baud Rate: %d"), ConnectedSlaveAddress,
               DeviceBaud);
    DiskLogFmt(QStringLiteral(" COM Settings: %s"), master.GetPortDescription());
    FHost.ResetMainCaption();
    FHost.SetStatusText(DeviceTypeText + QStringLiteral(" detected - serial no. ") +
                        DeviceSerialNo);
    section.Done();
}

int TWelcomeDevice::AutoNegotiateBestBaudRate()
{
    const int rate = SearchBestBaudRate(Master(), FWaitBox, CurrentBaudSearchLink(Master()), {});
    // A result of 0 or below from the search keeps the link at the device's current rate.
    return rate > 0 ? rate : DeviceBaud;
}

void TWelcomeDevice::CheckDeviceClock()
{
    THourGlass hourGlass;
    MiddleTier->SetRealTimeDelta();
    // Without AppInfo, the setting's default threshold is used.
    const int threshold = AppInfo ? AppInfo->Read(Settings::ClockSyncThreshold)
                                  : Settings::ClockSyncThreshold.Default;
    // DeviceClockOffset is multiplied by 86400 seconds per day, so an offset of 0.0005 becomes
    // 43.2 seconds; its sign is kept for the message.
    const double difference = DeviceClockOffset * 86400.0;
    // An unstarted tick counts as 1200 ms, so no delay is added. A connect that began 300 ms ago
    // waits the remaining 900 ms.
    const qint64 waited = ConnectStartTick.isValid() ? ConnectStartTick.elapsed() : 1200;
    if (waited < 1200)
        DelayWithMessages(int(1200 - waited));
    UI().PlaySound(QStringLiteral("wavGetData"));
    // The absolute difference is rounded before the comparison: with a threshold of 30, a
    // difference of -30.4 s rounds to 30 and no question is asked, while -30.6 s rounds to 31 and
    // the user is asked.
    if (std::nearbyint(std::abs(difference)) > threshold &&
        MsgConfirm(Format("The device time differs from computer time by more than %d seconds "
                          "(%.0f sec).\rSynchronize to computer time now?",
                          threshold, difference))) {
        MiddleTier->SyncToComputerTime();
        UI().PlaySound(QStringLiteral("wavSendData"));
    }
}
