#include "TempDir.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "header.h"
#include "modbus_startup.h"
#include "pd_modbus.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
class ModbusStartup : public TTempDirTest
{
  protected:
    std::unique_ptr<TAppInfo> info;
    void start(const QByteArray& ini, const QByteArray& debugKeys = {})
    {
        writeFile("rvdesk.INI", ini);
        if (!debugKeys.isEmpty())
            writeFile("debug.key", debugKeys);
        info = std::make_unique<TAppInfo>(path("rvdesk"), tmp.path());
        AppInfo = info.get();
        ResetSharedDeclarations();
        CreateModbus();
    }
    void TearDown() override
    {
        FreeModbus();
        AppInfo = nullptr;
        info.reset();
    }
};
} // namespace

TEST_F(ModbusStartup, CreatesTheMasterWithItsSettingsAndAllRaiseSwitches)
{
    start("[Modbus Port]\nPort=5\nTimeout=200\nRetries=1\n");
    ASSERT_NE(Modbus, nullptr);
    EXPECT_EQ(Modbus->ModbusClassName(), QStringLiteral("TpdModbus"));
    EXPECT_TRUE(Modbus->OwnsPort());
    EXPECT_EQ(Modbus->ComPort(), 5);
    EXPECT_EQ(Modbus->Baud(), 9600); // the start-up baud, not the settings' 115200 default
    EXPECT_EQ(DeviceBaud, 9600);
    EXPECT_EQ(Modbus->Port()->BlockingTimeout(), 400u);
    EXPECT_TRUE(Modbus->RaiseOnTimeout && Modbus->RaiseOnShortResponse &&
                Modbus->RaiseOnByteCount && Modbus->RaiseOnReturnByteCount &&
                Modbus->RaiseOnCRCError);
    EXPECT_FALSE(Modbus->SendPreamble());
    EXPECT_EQ(FixedTimeout, 200);
    EXPECT_TRUE(Modbus->Port()->comModbus().DispatchLog().FileName.isEmpty());
    FreeModbus();
    EXPECT_EQ(Modbus, nullptr);
}

TEST_F(ModbusStartup, DispatchLoggingGoesToTheLogFolderAndStartsFresh)
{
    QDir().mkpath(path("logs"));
    writeFile("logs/APRO.LOG", "old");
    start("[Modbus Port]\nBaud=19200\n", "-DISPATCHLOGGING\n");
    auto& log = Modbus->Port()->comModbus().DispatchLog();
    EXPECT_EQ(log.FileName, info->LogDir + QStringLiteral("APRO.LOG"));
    EXPECT_FALSE(QFile::exists(log.FileName));
    EXPECT_EQ(Modbus->Baud(), 19200);
    log.SetLogging(TDispatchLogging::dlOn);
    log.AddMarker(QStringLiteral("+++ Scan +++"));
    log.LogBytes("TX", QByteArray::fromHex("0103"));
    const QByteArray text = readFile("logs/APRO.LOG");
    EXPECT_TRUE(text.contains("** +++ Scan +++"));
    EXPECT_TRUE(text.contains("TX 01 03"));
}

TEST_F(ModbusStartup, TheGlobalQueueMainDrivesTheMasterUntilFreed)
{
    start("[Modbus Port]\nPort=5\n", "-MAKEERRORTIMEOUT\n");
    ASSERT_NE(AccessQueue, nullptr);
    EXPECT_EQ(AccessQueue->QueueName, "MAIN");
    EXPECT_TRUE(AccessQueue->SessionsSuspended);
    EXPECT_TRUE(AccessQueue->MakeErrorTimeout);
    EXPECT_TRUE(AccessQueue->tmrCheckQueue.isActive());
    EXPECT_EQ(AccessQueue->tmrCheckQueue.interval(), 200);
    FreeModbus();
    EXPECT_EQ(AccessQueue, nullptr);
    EXPECT_EQ(Modbus, nullptr);
}
