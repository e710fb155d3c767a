#include "IniFile.h"
#include "TempDir.h"
#include "Trace.h"
#include "TraceRecorder.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "header.h"
#include "modbus_startup.h"
#include "pd_modbus.h"
#include "pd_portsettings.h"
#include "pd_settings.h"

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

// A settings file with numbers no key allows: the program still starts, and what is in force
// is each key's default, while the ends of each range are taken as written.
TEST_F(ModbusStartup, NumbersOutsideTheirRangesStartWithTheDefaults)
{
    struct InForce
    {
        int comPort, dataBits, stopBits;
        unsigned portTimeout; // (Retries + 1) x Timeout
        int retries, fixedTimeout, timeoutExtend, presetSegSize, openPortRetries;
    };
    const InForce defaults{0, 8, 1, 300, 2, 5000, 0, 100, 20};
    const struct
    {
        const char* lines; // of [Modbus Port]
        InForce expected;
    } cases[] = {
        {"Timeout=2147483647", defaults},
        {"Retries=2147483647", defaults},
        {"TimeoutExtend=2147483647", defaults},
        {"TimeoutExtend=1000000000", defaults},
        {"Port=257", defaults},
        {"OpenPortRetries=2147483647", defaults},
        {"Port=-1\nTimeout=-5\nRetries=-1\nTimeoutExtend=-1\nDataBits=264\nStopBits=0\n"
         "PresetSegSize=0\nOpenPortRetries=-1",
         defaults},
        {"PresetSegSize=126\nDataBits=9\nStopBits=3\nPresendDelay=1000001\nOpenPortRetries=1001",
         defaults},
        {"Port=99\nTimeout=1000000\nRetries=1000\nTimeoutExtend=1000000\nDataBits=5\nStopBits=2\n"
         "PresetSegSize=125\nOpenPortRetries=1000",
         {99, 5, 2, 1001000000u, 1000, 1000000, 1000000, 125, 1000}},
        {"Port=1\nTimeout=0\nRetries=0\nDataBits=7\nPresetSegSize=1\nOpenPortRetries=0",
         {1, 7, 1, 1, 0, 0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        start(QByteArray("[Modbus Port]\n") + c.lines + "\n");
        EXPECT_EQ(Modbus->ComPort(), c.expected.comPort);
        EXPECT_EQ(Modbus->DataBits(), c.expected.dataBits);
        EXPECT_EQ(Modbus->StopBits(), c.expected.stopBits);
        EXPECT_EQ(Modbus->Port()->BlockingTimeout(), c.expected.portTimeout);
        EXPECT_EQ(Modbus->Retries(), c.expected.retries);
        EXPECT_EQ(FixedTimeout, c.expected.fixedTimeout);
        EXPECT_EQ(TimeoutExtend, c.expected.timeoutExtend);
        EXPECT_EQ(PresetSegSize, c.expected.presetSegSize);
        EXPECT_EQ(Modbus->OpenPortRetries(), c.expected.openPortRetries);
        FreeModbus();
    }
}

// The rates and the Express answer's wait that start-up reads: a rate no port has, or a wait
// near an int's limit (Express Connect would wait with no end), gives the default.
TEST_F(ModbusStartup, RatesAndTheExpressWaitOutsideTheirRangesStartWithTheDefaults)
{
    struct InForce
    {
        int deviceBaud, feedbackBelowBaud, expressBaud, expressTimeout;
    };
    const InForce defaults{9600, 9600, 9600, 5000};
    const struct
    {
        const char* ini;
        InForce expected;
    } cases[] = {
        {"[Express]\nExpressResponseBaud=-5\nExpressResponseTimeout=2147483647", defaults},
        {"[Express]\nExpressResponseBaud=115201\nExpressResponseTimeout=-1\n"
         "[Modbus Port]\nBaud=299\n[Application]\nFeedbackBelowBaud=-1",
         defaults},
        {"[Modbus Port]\nBaud=2147483647\n[Application]\nFeedbackBelowBaud=1000001", defaults},
        {"[Express]\nExpressResponseBaud=300\nExpressResponseTimeout=1000000\n"
         "[Modbus Port]\nBaud=115200\n[Application]\nFeedbackBelowBaud=1000000",
         {115200, 1000000, 300, 1000000}},
        {"[Express]\nExpressResponseBaud=115200\nExpressResponseTimeout=210\n"
         "[Modbus Port]\nBaud=300\n[Application]\nFeedbackBelowBaud=0",
         {300, 0, 115200, 210}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        start(QByteArray(c.ini) + "\n");
        EXPECT_EQ(DeviceBaud, c.expected.deviceBaud);
        EXPECT_EQ(FeedbackBelowBaud, c.expected.feedbackBelowBaud);
        EXPECT_EQ(ExpressResponseBaud, c.expected.expressBaud);
        EXPECT_EQ(ExpressResponseTimeout, c.expected.expressTimeout);
        FreeModbus();
    }
}

// The Express answer's wait must let a 12-register answer arrive at the Express response rate: a
// shorter one (Express Connect would then miss every device) reads as the default 5000, as does
// one that is no number, each traced once. The shortest is the response time-out at that rate
// with the start-up bus delay, never more than the default.
TEST_F(ModbusStartup, TheExpressWaitIsAtLeastTheResponseTimeoutAtTheExpressRate)
{
    QStringList lines;
    const int sink = Trace::AddSink([&](const QString& line) { lines << line; });
    const struct
    {
        const char* baud;
        const char* timeout;
        int expected;
        const char* trace;
    } cases[] = {
        {"9600", "0", 5000, "ExpressResponseTimeout=0 lies outside 310..1000000; 5000 used"},
        {"9600", "309", 5000, "ExpressResponseTimeout=309 lies outside 310..1000000"},
        {"9600", "310", 310, nullptr},
        {"115200", "209", 5000, "ExpressResponseTimeout=209 lies outside 210..1000000"},
        {"115200", "210", 210, nullptr},
        {"1200", "1609", 5000, "ExpressResponseTimeout=1609 lies outside 1610..1000000"},
        {"1200", "1610", 1610, nullptr},
        // At 300 baud the rate's response time-out (5410) is above the default, which stays
        // allowed: the answer takes under a second.
        {"300", "4999", 5000, "ExpressResponseTimeout=4999 lies outside 5000..1000000"},
        {"300", "5000", 5000, nullptr},
        // A rate outside its range is the default 9600, and so is the bound's rate.
        {"2147483647", "310", 310, nullptr},
        {"9600", "abc", 5000, "[Express] ExpressResponseTimeout=abc is not a number; 5000 used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 baud, %2 ms").arg(c.baud, c.timeout).toStdString());
        lines.clear();
        start(QByteArray("[Express]\nExpressResponseBaud=") + c.baud +
              "\nExpressResponseTimeout=" + c.timeout + "\n");
        EXPECT_EQ(ExpressResponseTimeout, c.expected);
        if (c.trace)
            EXPECT_EQ(lines.filter(c.trace).size(), 1) << lines.join('\n').toStdString();
        else
            EXPECT_TRUE(lines.filter("ExpressResponseTimeout").isEmpty())
                << lines.join('\n').toStdString();
        FreeModbus();
    }
    Trace::RemoveSink(sink);
}

// A rate that is no number: the port opens at its own opening rate and the start-up code then
// sets the link to the device's default rate. Each reader says once what it uses, also when the
// program starts twice with the same file.
TEST_F(ModbusStartup, ARateThatIsNoNumberTracesWhatEachReaderUses)
{
    TTraceRecorder trace;
    start("[Modbus Port]\nBaud=abc\n");
    FreeModbus();
    start("[Modbus Port]\nBaud=abc\n");
    const struct
    {
        const char* reader;
        int used;
        int expected;
        const char* trace;
    } cases[] = {
        {"the port's opening",
         ReadModbusPortSettings(TIniFile(info->IniFileName()), Settings::ModbusPort.Section).Baud,
         115200, "[Modbus Port] Baud=abc is not a number; 115200 used"},
        {"the link", Modbus->Baud(), 9600, "[Modbus Port] Baud=abc is not a number; 9600 used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        EXPECT_EQ(c.used, c.expected);
        EXPECT_EQ(trace.Lines.filter(c.trace).size(), 1) << trace.Lines.join('\n').toStdString();
    }
    EXPECT_EQ(trace.Lines.filter("Baud=abc").size(), 2) << trace.Lines.join('\n').toStdString();
    EXPECT_EQ(DeviceBaud, 9600);
}
