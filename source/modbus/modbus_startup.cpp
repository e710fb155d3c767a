#include "modbus_startup.h"

#include "Trace.h"
#include "app_info.h"
#include "header.h"

#include <QDir>
#include <QFileInfo>

void CreateModbus()
{
    TRACE_METHOD("CreateModbus");
    const QString port = QStringLiteral("Modbus Port");
    // The Modbus master and its port data module come with the master itself.
    DeviceBaud = AppInfo->ReadInteger(port, QStringLiteral("Baud"), 9600);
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
    WelcomeFlashVersion = QStringLiteral("-");
    DeviceFlashVersion = QStringLiteral("-");
    AutoLogFileName =
        AppInfo->ReadString(QStringLiteral("Advanced"), QStringLiteral("LogFilename"),
                            AppInfo->DataDir + QStringLiteral("Auto-Logging Files/data.log"));
    ExtAddressingEnabled = AppInfo->ReadBool(port, QStringLiteral("ExtAddressSupport"), false);
    QDir().mkpath(QFileInfo(AutoLogFileName).absolutePath());
    ShowRemainingTime =
        AppInfo->ReadBool(QStringLiteral("Application"), QStringLiteral("ShowRemainingTime"), true);
    PresetSegSize = AppInfo->ReadInteger(port, QStringLiteral("PresetSegSize"), 100);
}

void FreeModbus()
{
    TRACE_METHOD("FreeModbus");
}
