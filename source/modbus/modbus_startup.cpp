#include "modbus_startup.h"

#include "Trace.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "header.h"
#include "pd_modbus.h"
#include "pd_portsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>
#include <memory>

namespace {
// The start-up unit owns the master; the global Modbus only points at it.
std::unique_ptr<TpdModbus>& ownedModbus()
{
    static std::unique_ptr<TpdModbus> master;
    return master;
}
// The same for the global access queue "MAIN".
std::unique_ptr<TdmAccessQueue>& ownedQueue()
{
    static std::unique_ptr<TdmAccessQueue> queue;
    return queue;
}
} // namespace

void CreateModbus()
{
    TRACE_METHOD("CreateModbus");
    ownedModbus() = std::make_unique<TpdModbus>();
    Modbus = ownedModbus().get();
    Modbus->LoadPortSettings(AppInfo->IniFileName(), Settings::ModbusPort.Section);
    if (AppInfo->HasDebugKey(kSwitchDispatchLogging)) {
        const QString log = (AppInfo->LogDir + QStringLiteral("APRO.LOG")).left(255);
        QFile::remove(log);
        Modbus->Port()->comModbus().DispatchLog().FileName = log;
    }
    DeviceBaud = AppInfo->Read(Settings::ModbusBaud);
    Modbus->SetBaud(DeviceBaud);
    OptimalTimeout = AppInfo->Read(Settings::ModbusTimeoutType) == 0;
    FixedTimeout = AppInfo->Read(Settings::ModbusTimeout);
    TimeoutExtend = AppInfo->Read(Settings::ModbusTimeoutExtend);
    BusDelay = 10;
    FeedbackBelowBaud = AppInfo->Read(Settings::FeedbackBelowBaud);
    ExpressResponseBaud = AppInfo->Read(Settings::ExpressResponseBaud);
    // A wait too short for the answer would make Express Connect, and the Testing menu's probes,
    // miss every device.
    ExpressResponseTimeout =
        AppInfo->ReadWithin(Settings::ExpressResponseTimeout,
                            {ExpressResponseTimeoutFloor(ExpressResponseBaud, BusDelay),
                             std::numeric_limits<int>::max()});
    // Every communication failure reaches the caller as an exception.
    Modbus->RaiseOnTimeout = true;
    Modbus->RaiseOnShortResponse = true;
    Modbus->RaiseOnByteCount = true;
    Modbus->RaiseOnReturnByteCount = true;
    Modbus->RaiseOnCRCError = true;
    WelcomeFlashVersion = QStringLiteral("-");
    DeviceFlashVersion = QStringLiteral("-");
    AutoLogFileName = AppInfo->DataLogFileName(AppInfo->Read(Settings::LogFilename));
    ExtAddressingEnabled = AppInfo->Read(Settings::ModbusExtAddressSupport);
    QDir().mkpath(QFileInfo(AutoLogFileName).absolutePath());
    ownedQueue() = std::make_unique<TdmAccessQueue>(Modbus);
    ownedQueue()->QueueName = QStringLiteral("MAIN");
    AccessQueue = ownedQueue().get();
    ShowRemainingTime = AppInfo->Read(Settings::ShowRemainingTime);
    PresetSegSize = AppInfo->Read(Settings::ModbusPresetSegSize);
}

void FreeModbus()
{
    TRACE_METHOD("FreeModbus");
    // The queue goes first: it drives the master.
    if (AccessQueue)
        AccessQueue->ShutdownQueue();
    AccessQueue = nullptr;
    ownedQueue().reset();
    Modbus = nullptr;
    ownedModbus().reset();
}
