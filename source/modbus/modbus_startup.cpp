#include "modbus_startup.h"

#include "Trace.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "header.h"
#include "pd_modbus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    const QString port = QStringLiteral("Modbus Port");
    ownedModbus() = std::make_unique<TpdModbus>();
    Modbus = ownedModbus().get();
    Modbus->LoadPortSettings(AppInfo->IniFileName(), port);
    if (AppInfo->HasDebugKey(kSwitchDispatchLogging)) {
        const QString log = (AppInfo->LogDir + QStringLiteral("APRO.LOG")).left(255);
        QFile::remove(log);
        Modbus->Port()->comModbus().DispatchLog().FileName = log;
    }
    DeviceBaud = AppInfo->ReadInteger(port, QStringLiteral("Baud"), 9600);
    Modbus->SetBaud(DeviceBaud);
    OptimalTimeout = AppInfo->ReadInteger(port, QStringLiteral("TimeoutType"), 0) == 0;
    FixedTimeout = AppInfo->ReadInteger(port, QStringLiteral("Timeout"), 5000);
    TimeoutExtend = AppInfo->ReadInteger(port, QStringLiteral("TimeoutExtend"), 0);
    BusDelay = 10;
    FeedbackBelowBaud = AppInfo->ReadInteger(QStringLiteral("Application"),
                                             QStringLiteral("FeedbackBelowBaud"), 9600);
    ExpressResponseBaud = AppInfo->ReadInteger(QStringLiteral("Express"),
                                               QStringLiteral("ExpressResponseBaud"), 9600);
    ExpressResponseTimeout = AppInfo->ReadInteger(QStringLiteral("Express"),
                                                  QStringLiteral("ExpressResponseTimeout"), 5000);
    // Every communication failure reaches the caller as an exception.
    Modbus->RaiseOnTimeout = true;
    Modbus->RaiseOnShortResponse = true;
    Modbus->RaiseOnByteCount = true;
    Modbus->RaiseOnReturnByteCount = true;
    Modbus->RaiseOnCRCError = true;
    WelcomeFlashVersion = QStringLiteral("-");
    DeviceFlashVersion = QStringLiteral("-");
    AutoLogFileName = AppInfo->DataLogFileName(AppInfo->ReadString(
        QStringLiteral("Advanced"), QStringLiteral("LogFilename"), QStringLiteral("data.log")));
    ExtAddressingEnabled = AppInfo->ReadBool(port, QStringLiteral("ExtAddressSupport"), false);
    QDir().mkpath(QFileInfo(AutoLogFileName).absolutePath());
    ownedQueue() = std::make_unique<TdmAccessQueue>(Modbus);
    ownedQueue()->QueueName = QStringLiteral("MAIN");
    AccessQueue = ownedQueue().get();
    ShowRemainingTime =
        AppInfo->ReadBool(QStringLiteral("Application"), QStringLiteral("ShowRemainingTime"), true);
    PresetSegSize = AppInfo->ReadInteger(port, QStringLiteral("PresetSegSize"), 100);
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
