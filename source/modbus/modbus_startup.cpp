#include "modbus_startup.h"

#include "Trace.h"
#include "app_info.h"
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
    AutoLogFileName =
        AppInfo->ReadString(QStringLiteral("Advanced"), QStringLiteral("LogFilename"),
                            AppInfo->DataDir + QStringLiteral("Auto-Logging Files/data.log"));
    ExtAddressingEnabled = AppInfo->ReadBool(port, QStringLiteral("ExtAddressSupport"), false);
    QDir().mkpath(QFileInfo(AutoLogFileName).absolutePath());
    // The global access queue "MAIN" is created here, once the access queue exists:
    // AccessQueue := a new TdmAccessQueue without owner, its queue name "MAIN".
    ShowRemainingTime =
        AppInfo->ReadBool(QStringLiteral("Application"), QStringLiteral("ShowRemainingTime"), true);
    PresetSegSize = AppInfo->ReadInteger(port, QStringLiteral("PresetSegSize"), 100);
}

void FreeModbus()
{
    TRACE_METHOD("FreeModbus");
    Modbus = nullptr;
    ownedModbus().reset();
    // The global access queue is shut down and freed here, once the access queue exists.
}
