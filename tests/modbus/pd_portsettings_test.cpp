#include "FakeSerialLink.h"
#include "TempDir.h"
#include "pd_modbus.h"
#include "pd_portsettings.h"

#include <climits>
#include <gtest/gtest.h>

using PortSettings = TTempDirTest;

TEST_F(PortSettings, DefaultsOfAnEmptySection)
{
    const TModbusPortSettings s =
        ReadModbusPortSettings(TIniFile(path("none.ini")), QStringLiteral("Modbus Port"));
    EXPECT_EQ(s.ComPort, 0);
    EXPECT_EQ(s.Baud, 115200);
    EXPECT_EQ(s.Parity, 0);
    EXPECT_EQ(s.DataBits, 8);
    EXPECT_EQ(s.StopBits, 1);
    EXPECT_EQ(s.PresendDelay, 10u);
    EXPECT_EQ(s.Timeout, 100);
    EXPECT_EQ(s.TotalTimeout, 300);
    EXPECT_EQ(s.Retries, 2);
    EXPECT_EQ(s.OpenPortRetries, 20);
    EXPECT_FALSE(s.FlushBeforeRetries);
    EXPECT_TRUE(s.UseRTSControl);
}

TEST_F(PortSettings, ValuesParityAndTotalTimeout)
{
    writeFile("s.ini", "[modbus port]\nPort=3\nBaud=19200\nParity=E\nTimeout=250\nRetries=3\n"
                       "FlushBeforeRetries=1\nUseRTSControl=0\nOpenPortRetries=4\n");
    const TModbusPortSettings s =
        ReadModbusPortSettings(TIniFile(path("s.ini")), QStringLiteral("Modbus Port"));
    EXPECT_EQ(s.ComPort, 3);
    EXPECT_EQ(s.Baud, 19200);
    EXPECT_EQ(s.Parity, 2);
    EXPECT_EQ(s.TotalTimeout, 1000);
    EXPECT_EQ(s.Retries, 3);
    EXPECT_TRUE(s.FlushBeforeRetries);
    EXPECT_FALSE(s.UseRTSControl);
    EXPECT_EQ(s.OpenPortRetries, 4);
    struct Case
    {
        const char* text;
        int index;
    };
    for (const Case c : {Case{"N", 0}, Case{"O", 1}, Case{"E", 2}, Case{"M", 3}, Case{"S", 4},
                         Case{"X", 0}, Case{"", 0}})
        EXPECT_EQ(ParityIndex(QString::fromLatin1(c.text)), c.index) << c.text;
    EXPECT_EQ(PortDescription(3, 9600, 8, 0, 1), QStringLiteral("COM 3:9600,8,N,1"));
    EXPECT_EQ(PortDescription(12, 115200, 7, 2, 2), QStringLiteral("COM 12:115200,7,E,2"));
}

TEST(OptimalResponseTimeout, TableAndEdges)
{
    struct Case
    {
        int index, busDelay, powerMode, extend, ms;
    };
    const Case cases[] = {
        {5, 10, 0, 0, 310}, {2, 10, 0, 0, 1610}, {5, 10, 1, 0, 710}, {9, 0, 0, 50, 300},
        {-1, 0, 0, 0, 600}, {0, 0, 0, 0, 5400},  {1, 0, 0, 0, 2900}, {3, 0, 0, 0, 1000},
        {4, 0, 0, 0, 900},  {6, 0, 0, 0, 300},   {7, 0, 0, 0, 300},  {8, 0, 0, 0, 250},
        {10, 0, 0, 0, 200}, {8, 0, 0, 1, 252}, // 252.5: a half goes to the even neighbour
        {9, 1, 0, 50, 302},                    // 301.5 -> 302
        {9, 0, 0, -100, 0}, {5, 0, 2, 0, 300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptimalResponseTimeout(c.index, c.busDelay, c.powerMode, c.extend), c.ms)
            << c.index << "," << c.busDelay << "," << c.powerMode << "," << c.extend;
    // Whatever the arguments, the result is an int held at its limits, never an overflow.
    const Case extremes[] = {{0, 0, 0, INT_MAX, INT_MAX},
                             {0, 0, 0, 1000000000, INT_MAX},
                             {9, INT_MAX, 0, 0, INT_MAX},
                             {0, 0, 0, INT_MIN, INT_MIN}};
    for (const Case& c : extremes)
        EXPECT_EQ(OptimalResponseTimeout(c.index, c.busDelay, c.powerMode, c.extend), c.ms)
            << c.index << "," << c.busDelay << "," << c.powerMode << "," << c.extend;
}

TEST_F(PortSettings, LoadedIntoTheMasterAndItsPort)
{
    writeFile("s.ini", "[Modbus Port]\nPort=4\nBaud=4800\nParity=O\nDataBits=7\nStopBits=2\n");
    auto fake = std::make_unique<TFakeSerialLink>();
    TFakeSerialLink* link = fake.get();
    TpdModbus master(std::make_unique<TdmPortBase>(std::move(fake)));
    master.LoadPortSettings(path("s.ini"), QStringLiteral("Modbus Port"));
    EXPECT_EQ(master.GetPortDescription(), QStringLiteral("COM 4:4800,7,O,2"));
    EXPECT_EQ(link->ComNumber(), 4);
    EXPECT_EQ(link->Settings(), (TLineSettings{4800, 7, 1, 2}));
    EXPECT_TRUE(link->RS485Mode());
    EXPECT_EQ(master.Port()->BlockingTimeout(), 300u);
    EXPECT_EQ(master.Port()->BlockingRetries(), 2);
    EXPECT_EQ(master.Port()->PreSendDelay(), 10u);
    EXPECT_EQ(master.OpenPortRetries(), 20);
    EXPECT_FALSE(master.Port()->FlushBeforeRetry);
}
