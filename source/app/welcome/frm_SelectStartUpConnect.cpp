// The welcome screen's connect paths: Express Connect (standard and extended), connect at an
// address, after slave discovery and by direct access; the common connect step with the
// identification and the baud-rate negotiation; and the after-connect sequence with the clock
// check, the start-up action and the hand-over to the device view.
#include "frm_SelectStartUp.h"

#include "pd_porterrors.h"

#include "MovieHost.h"
#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "dlg_Autorun.h"
#include "dlg_ConnectDeviceAt.h"
#include "dlg_DirectAccessAt.h"
#include "dlg_DiscoverSlaves.h"
#include "dm_AccessQueue.h"
#include "frm_MainForm.h"
#include "hdr_wmessages.h"
#include "header.h"
#include "pd_baudsearch.h"
#include "pd_dailylog.h"
#include "pd_linkfields.h"
#include "pd_logtransfer.h"
#include "pd_middle_rv5.h"
#include "pd_modbus.h"
#include "pd_modbusutils.h"
#include "pd_portsettings.h"
#include "pd_suimsg.h"
#include "pd_utils.h"

#include <QCheckBox>
#include <QCoreApplication>

#include <cmath>

namespace {

const QString kStartup = QStringLiteral("STARTUP");
const QString kInvalidId = QStringLiteral("<Invalid ID>");

// A port that did not open or failed says why, in its own words; the device is not blamed.
void portProblemMessage(const ESerialPortError& e)
{
    Trace::SendError(e.message());
    MsgError(PortProblemText(e, Modbus->ComPort()));
}

void processMessages()
{
    QCoreApplication::processEvents();
}

bool exitRequested()
{
    return frmMainForm && frmMainForm->ExitRequested;
}

bool dispatchLogging()
{
    return AppInfo && AppInfo->HasDebugKey(kSwitchDispatchLogging);
}

TDispatchLog& dispatchLog()
{
    return Modbus->Port()->comModbus().DispatchLog();
}

void dispatchMarker(const QString& text)
{
    if (dispatchLogging())
        dispatchLog().AddMarker(text);
}

// Marker lines around a scan in the dispatcher log, when the switch asks for it.
class TDispatchSection
{
  public:
    TDispatchSection(const QString& name, bool fresh) : FName(name)
    {
        if (!dispatchLogging())
            return;
        if (fresh) {
            dispatchLog().SetLogging(TDispatchLogging::dlOn);
            processMessages();
        }
        dispatchLog().AddMarker(QStringLiteral("+++ ") + name + QStringLiteral(" +++"));
    }
    // The closing marker of a section that ended normally.
    void Done() { dispatchMarker(QStringLiteral("+++ End ") + FName + QStringLiteral(" +++")); }

  private:
    QString FName;
};

void unknownDeviceMessage(int code)
{
    MsgInformation(QStringLiteral("The connected device is not recognized by this software "
                                  "program. Unknown device id ") +
                   QString::number(code));
}

// The old device's tables go before the new device's are made.
void newMiddleTier()
{
    FreeMiddleTier();
    InstallMiddleTier(MiddleTierFactory()(ConnectedSlaveAddress));
}

int powerModeFor(int baud)
{
    return baud <= 9600 ? 1 : 0;
}

// Runs a connect path's dialog; a cancelled one leaves the screen ready.
template <class TDialog> bool runDialog(TfrmSelectStartUp& form, TDialog& dialog)
{
    if (dialog.Execute())
        return true;
    ConnectionState = csReady;
    form.ShowConnectionState();
    return false;
}

} // namespace

std::function<std::unique_ptr<TMiddleTier>(int SlaveAddress)>& MiddleTierFactory()
{
    static std::function<std::unique_ptr<TMiddleTier>(int)> factory = [](int slaveAddress) {
        return std::unique_ptr<TMiddleTier>(std::make_unique<TMiddle_RVDESK>(slaveAddress));
    };
    return factory;
}

// ---- Express Connect ----

bool TfrmSelectStartUp::ExpressProbe(int node, bool preamble, TExpressInfo& info)
{
    struct TPreambleOff
    {
        ~TPreambleOff() { Modbus->SetSendPreamble(false); }
    } off;
    if (preamble) {
        Modbus->SetPreamble(kExpressPreamble);
        Modbus->SetSendPreamble(true);
    }
    return Modbus->ExpressConnectAuto_BlockingWithTimeout(
        node, ExpressResponseBaud, ConfigBlockRegister, &info, ExpressResponseTimeout, 0);
}

void TfrmSelectStartUp::ExpressPollFailed()
{
    UI().SetCursor(TCursorKind::Default);
    processMessages();
    if (!exitRequested() && ConnectionState == csSearching && !Finalized())
        tmrExpressConnect->start();
}

void TfrmSelectStartUp::ExpressPollAborted()
{
    UI().SetCursor(TCursorKind::Default);
    SetStatusText(QStringLiteral("Express Connect stopped"));
}

namespace {
struct TProbe
{
    int Node;
    bool Preamble;
};
} // namespace

void TfrmSelectStartUp::Queued_PollExpressConnect()
{
    RunExpressPoll(false);
}

void TfrmSelectStartUp::Queued_PollExpressConnectExt()
{
    RunExpressPoll(true);
}

void TfrmSelectStartUp::RunExpressPoll(bool extended)
{
    if (PollBusy)
        return;
    PollBusy = true;
    struct TPollEnd
    {
        TfrmSelectStartUp* form;
        ~TPollEnd()
        {
            if (Modbus)
                Modbus->SetSendPreamble(false);
            form->PollBusy = false;
            UI().SetCursor(TCursorKind::Default);
            if (dispatchLogging()) {
                dispatchLog().AddMarker(QStringLiteral("+++ End Express Connect Poll +++"));
                dispatchLog().SetLogging(TDispatchLogging::dlAppend);
            }
        }
    } end{this};
    TDispatchSection section(QStringLiteral("Express Connect Poll"), true);

    tmrExpressConnect->stop();
    UI().SetCursor(TCursorKind::HourGlass);
    SetStatusText(StateStatusText(csSearching));
    UI().PlaySound(QStringLiteral("wavScanning"));
    processMessages();

    // The standard poll probes node 252 with the wake-up byte; the extended one first tries the
    // two-byte Express nodes without it.
    static const std::vector<TProbe> standard{{kExpressNode, true}};
    static const std::vector<TProbe> extendedProbes{
        {508, false}, {764, false}, {1020, false}, {kExpressNode, true}};
    const std::vector<TProbe>& probes = extended ? extendedProbes : standard;

    TExpressInfo info;
    bool answered = false;
    try {
        Modbus->CloseSessionAuto(kExpressNode, 20001, kCmdCloseBaudSession);
        for (const TProbe& probe : probes) {
            if (extended) {
                UI().PlaySound(QStringLiteral("wavScanning"));
                processMessages();
            }
            try {
                answered = ExpressProbe(probe.Node, probe.Preamble, info);
            } catch (const EModbusError& e) {
                if (!extended)
                    throw;
                Trace::Send(
                    QStringLiteral("Express probe at %1: %2").arg(probe.Node).arg(e.message()));
            }
            if (answered)
                break;
        }
    } catch (const ESerialPortError& e) {
        if (extended)
            throw; // the queue reports port faults of this variant
        UI().SetCursor(TCursorKind::Default);
        portProblemMessage(e);
        SetStatusText(QStringLiteral("Unable to Express Connect"));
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
        SetStatusText(QString());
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
        throw;
    } catch (...) {
        SetStatusText(QString());
        throw;
    }
}

void TfrmSelectStartUp::DeviceFoundViaExpress(const TExpressInfo& Info)
{
    TRACE_METHOD("TfrmSelectStartUp.DeviceFoundViaExpress");
    if (exitRequested())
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
    if (DeviceSerialNo != LastSerial) {
        LastSerial = DeviceSerialNo;
        newMiddleTier();
    }
    Queue(kStartup, QStringLiteral("AUTORUN"), &TfrmSelectStartUp::Queued_Autorun, true, true);
}

// ---- connect at an address, after discovery, direct access ----

void TfrmSelectStartUp::ReadBusDelay(int address, int timeout, int& busDelayMs)
{
    Trace::Send(QStringLiteral("> Read bus delay"));
    busDelayMs = 101;
    try {
        TRzIntegerListExt bytes;
        if (Modbus->ReadRegisters_BlockingWithTimeout(address, BusDelayRegister, 1, &bytes, timeout,
                                                      Modbus->Retries()) &&
            bytes.Count() >= 2)
            busDelayMs = BytesToWord(std::uint8_t(bytes[1]), std::uint8_t(bytes[0])) * 10;
    } catch (const EModbusError& e) {
        // An older device without the register: the connect goes on with a safe value.
        Trace::Send(QStringLiteral("Read bus delay: ") + e.message());
        busDelayMs = 101;
    }
}

void TfrmSelectStartUp::ConnectAndQueueAutorun(int address, int baud, int busDelayMs, int powerMode)
{
    InternalConnectDeviceAt(address, baud, busDelayMs, powerMode);
    Queue(kStartup, QStringLiteral("AUTORUN"), &TfrmSelectStartUp::Queued_Autorun, true, true);
}

// A connect at an address, under the "Connecting to device at" wait box. Its failures: an
// unknown device ends silently (its message was shown), an abort goes on silently, a port that
// fails says why, anything else blames the connection; the screen is ready again.
template <class F> void TfrmSelectStartUp::ConnectAtAddress(int address, int baud, F&& steps)
{
    dlgWaitBox->ShowWait2(QStringLiteral("Connecting to device at"),
                          QStringLiteral("addr ") + QString::number(address));
    THideOnExit<TWaitBox2aDialog> hide(dlgWaitBox);
    try {
        steps();
    } catch (const EDetectUnknownDevice&) {
    } catch (const ESerialPortError& e) {
        dlgWaitBox->HideWait();
        portProblemMessage(e);
        ConnectionState = csReady;
        ShowConnectionState();
    } catch (const std::exception& e) {
        if (IsSilentAbort(e))
            throw;
        Trace::SendError(ExceptionMessage(e));
        dlgWaitBox->HideWait();
        MsgErrorFmt(QStringLiteral("Failed to connect at address %d, baud rate %d.\rPlease check "
                                   "your connection and settings, and try again."),
                    address, baud);
        ConnectionState = csReady;
        ShowConnectionState();
    }
}

void TfrmSelectStartUp::Queued_ConnectDeviceAt()
{
    int address = 0, baud = 0, timeout = 0;
    {
        TdlgConnectDeviceAt dialog;
        if (!runDialog(*this, dialog))
            return;
        address = dialog.spnSlaveAddress->value();
        baud = dialog.SelectedBaud();
        timeout = dialog.spnTimeout->value();
    }
    processMessages();
    if (address <= 0)
        return;
    ConnectAtAddress(address, baud, [&] {
        Modbus->CloseSessionAuto(kExpressNode, CommandRegister, kCmdCloseBaudSession);
        Modbus->SetBaud(baud);
        int busDelay = 0;
        ReadBusDelay(address, timeout, busDelay);
        ConnectAndQueueAutorun(address, baud, busDelay, powerModeFor(baud));
    });
}

void TfrmSelectStartUp::Queued_DiscoverSlaves()
{
    {
        THideOnExit<TWaitBox2aDialog> hide(dlgWaitBox);
        dlgWaitBox->ShowWait(QStringLiteral("Initializing"));
        try {
            Modbus->CloseSessionAuto(kExpressNode, CommandRegister, kCmdCloseBaudSession);
        } catch (const ESerialPortError& e) {
            dlgWaitBox->HideWait();
            UI().SetCursor(TCursorKind::Default);
            portProblemMessage(e);
            SetStatusText(QStringLiteral("Unable to discover slaves"));
            return;
        } catch (...) {
            SetStatusText(QString());
            UI().SetCursor(TCursorKind::Default);
            throw;
        }
    }
    int address = 0, baud = 0, timeout = 0;
    {
        TdlgDiscoverSlaves dialog;
        if (!runDialog(*this, dialog))
            return;
        address = dialog.SelectedAddress;
        baud = dialog.SelectedBaud;
        timeout = dialog.spnTimeout->value();
    }
    processMessages();
    if (address <= 0)
        return;
    ConnectAtAddress(address, baud, [&] {
        // The dialog's Cancel and Close leave the immediate-abort flag set.
        Modbus->ClearAbortFlags();
        int busDelay = 0;
        ReadBusDelay(address, timeout, busDelay); // at the rate the scan used
        ConnectAndQueueAutorun(address, baud, busDelay, powerModeFor(baud));
    });
}

void TfrmSelectStartUp::Queued_DirectAccess()
{
    int address = 0, baud = 0, busDelay = 0, tableVersion = 0;
    {
        TdlgDirectAccessAt dialog;
        if (!runDialog(*this, dialog))
            return;
        address = dialog.spnSlaveAddress->value();
        baud = dialog.SelectedBaud();
        busDelay = dialog.spnBusDelay->value();
        tableVersion = dialog.spnRegTableVer->value();
    }
    processMessages();
    if (address <= 0)
        return;
    {
        THideOnExit<TWaitBox2aDialog> hide(dlgWaitBox);
        dlgWaitBox->ShowWait2(QStringLiteral("Direct access at"),
                              QStringLiteral("addr ") + QString::number(address));
        CommandRegister = tableVersion != 0 ? 70 : 20001;
        try {
            Modbus->CloseSessionAuto(kExpressNode, CommandRegister, kCmdCloseBaudSession);
        } catch (const ESerialPortError& e) {
            dlgWaitBox->HideWait();
            portProblemMessage(e);
            ConnectionState = csReady;
            ShowConnectionState();
            return;
        }
        PowerMode = powerModeFor(baud);
        ConnectedSlaveAddress = address;
        DeviceBaud = baud;
        BusDelay = busDelay;
        G_RegisterTableVer = tableVersion;
        Modbus->SetBaud(DeviceBaud);
        NegotiatedBaud = DeviceBaud;
        newMiddleTier();
        DeviceTypeCode = DeviceProductID = DeviceProductRev = 0;
        DeviceFirmwareVersion = 0;
        DeviceTypeText.clear();
        DeviceSerialNo.clear();
        DirectAccessMode = true;
    }
    HandOverToDeviceView(saAdvancedAccess);
}

// ---- the common connect step ----

int TfrmSelectStartUp::IdentificationTimeout() const
{
    if (OptimalTimeout)
        return OptimalResponseTimeout(BaudRateToIndex(DeviceBaud), BusDelay, PowerMode,
                                      TimeoutExtend);
    return FixedTimeout;
}

void TfrmSelectStartUp::InternalConnectDeviceAt(int SlaveAddress, int Baud, int BusDelayMs,
                                                int PowerModeValue)
{
    TRACE_METHOD("TfrmSelectStartUp.InternalConnectDeviceAt");
    ConnectStartTick.start();
    ConnectedSlaveAddress = SlaveAddress;
    DeviceBaud = Baud;
    BusDelay = BusDelayMs;
    PowerMode = PowerModeValue;
    Modbus->SetBaud(DeviceBaud);
    Trace::Send(Format("> Slave Addr: %d, Baud: %d, Bus Delay: %d, Power Mode: %d",
                       ConnectedSlaveAddress, DeviceBaud, BusDelay, PowerMode));
    processMessages();
    newMiddleTier();
    TDispatchSection section(QStringLiteral("InternalConnectDeviceAt"), false);

    // Identification. Every failure goes to the caller.
    Modbus->ClearAbortFlags();
    TSlaveIDInfo2 id;
    Modbus->ReadDeviceIdentification_BlockingWithTimeout(
        ConnectedSlaveAddress, DeviceIdRegister, id, IdentificationTimeout(), Modbus->Retries());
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
    processMessages();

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
    if (AppInfo)
        AppInfo->Write(Settings::ModbusBaud, Baud);

    DeviceTypeCode = id.ProductCode;
    DeviceTypeText = DeviceTypeName(id.ProductCode);
    DeviceProductID = id.ProductID;
    DeviceProductRev = id.ProductRev;
    DeviceSerialNo = id.SerialNo;
    bool isNumber = false;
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
    DiskLogFmt(QStringLiteral(" COM Settings: %s"), Modbus->GetPortDescription());
    PostMessage(frmMainForm, WM_SETMAINCAPTION, 0, 0, AppTitle);
    SetStatusText(DeviceTypeText + QStringLiteral(" detected - serial no. ") + DeviceSerialNo);
    section.Done();
}

int TfrmSelectStartUp::AutoNegotiateBestBaudRate()
{
    const int rate = SearchBestBaudRate(*Modbus, *dlgWaitBox, CurrentBaudSearchLink(*Modbus), {});
    return rate > 0 ? rate : DeviceBaud;
}

// ---- after the connect ----

void TfrmSelectStartUp::CheckDeviceClock()
{
    THourGlass hourGlass;
    MiddleTier->SetRealTimeDelta();
    const int threshold = AppInfo ? AppInfo->Read(Settings::ClockSyncThreshold)
                                  : Settings::ClockSyncThreshold.Default;
    const double difference = DeviceClockOffset * 86400.0;
    const qint64 waited = ConnectStartTick.isValid() ? ConnectStartTick.elapsed() : 1200;
    if (waited < 1200)
        DelayWithMessages(int(1200 - waited));
    UI().PlaySound(QStringLiteral("wavGetData"));
    if (std::nearbyint(std::abs(difference)) > threshold &&
        MsgConfirm(Format("The device time differs from computer time by more than %d seconds "
                          "(%.0f sec).\rSynchronize to computer time now?",
                          threshold, difference))) {
        MiddleTier->SyncToComputerTime();
        UI().PlaySound(QStringLiteral("wavSendData"));
    }
}

void TfrmSelectStartUp::Queued_Autorun()
{
    CheckDeviceClock();
    int action = -1;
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
        if (!dialog.Execute()) {
            ConnectionState = csWaitingForDisconnect;
            ShowConnectionState();
            Trace::Send(QStringLiteral("Autorun selection: cancel"));
            return;
        }
        action = dialog.SelectedIndex;
        Trace::Send(QStringLiteral("Autorun selection: %1").arg(action));
    }
    processMessages();
    PerformAutorunAction(action);
}

void TfrmSelectStartUp::PerformAutorunAction(int Action)
{
    switch (Action) {
    case aaConfigWizard:
        GoIdle();
        if (AccessQueue) {
            AccessQueue->AgeLastAccess();
            AccessQueue->AbortAccess();
        }
        Queue(kStartup, QStringLiteral("CONFIGWIZARD"), &TfrmSelectStartUp::Queued_ConfigWizard,
              true, false);
        break;
    case aaDeviceMain:
    case aaAdvancedAccess:
    case aaDownloadAllLogs:
    case aaDownloadNewLogs:
        GoIdle();
        HandOverToDeviceView(Action - 1);
        break;
    case aaUploadConfig:
        GoIdle();
        Queue(kStartup, QStringLiteral("LOADCONFIGFILE"), &TfrmSelectStartUp::Queued_LoadConfigFile,
              true, true);
        break;
    case 6: // nothing
        ConnectionState = csReady;
        ShowConnectionState();
        break;
    default:
        break;
    }
}

void TfrmSelectStartUp::HandOverToDeviceView(int StartPage)
{
    ShockwaveFlashEx->TGotoLabel(QStringLiteral("_root"), QStringLiteral("Loading"));
    ShockwaveFlashEx->TPlay(QStringLiteral("_root"));
    DelayWithMessages(800);
    // The user may have left meanwhile.
    if (Finalized() || exitRequested())
        return;
    PostMessage(frmMainForm, WM_LOADDEVICEVIEW, kRV500ProductCode, StartPage);
}

void TfrmSelectStartUp::Queued_ConfigWizard()
{
    const bool done = ConfigWizardRunner() ? ConfigWizardRunner()() : true;
    if (done) {
        HandOverToDeviceView(saMainScreen);
    } else {
        ConnectionState = csReady;
        ShowConnectionState();
    }
}

void TfrmSelectStartUp::Queued_LoadConfigFile()
{
    MiddleTier->LoadConfigFile();
    if (AccessQueue)
        AccessQueue->AgeLastAccess();
    ConnectionState = csReady;
    ShowConnectionState();
}
