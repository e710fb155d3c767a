// The simulated RV-500 as the start command starts it, a process of its own: with --history it
// is a try-out unit whose logs hold records that the middle tier's own downloads read, its
// events naming register variables; without it (as the tests start it) its logs are empty.
#include "DeviceFixture.h"
#include "pd_middle_rv5_regmaps.h"

#include <QProcess>

#include <algorithm>
#include <gtest/gtest.h>

namespace {
class SimHistory : public TDeviceFixture
{
  protected:
    TScopedLogSimBoxes scopedBoxes; // the downloads' progress boxes
    QProcess unit;

    void TearDown() override { stopUnit(); }
    void stopUnit()
    {
        TDeviceFixture::TearDown();
        unit.terminate();
        unit.waitForFinished(5000);
    }
    // The program's master and the middle tier on the simulator started with the arguments, in
    // place of any started before.
    void startUnit(const QStringList& arguments)
    {
        stopUnit();
        unit.start(QStringLiteral(RV500SIM_PATH), arguments);
        ASSERT_TRUE(unit.waitForReadyRead(5000)) << unit.readAllStandardError().toStdString();
        const QByteArray devicePath = unit.readLine().trimmed();
        ResetSharedDeclarations();
        G_RegisterTableVer = 0;
        DeviceBaud = 9600;
        appInfo = std::make_unique<TAppInfo>(path("bin/rvdesk"), path("home"));
        AppInfo = appInfo.get();
        logs = std::make_unique<TdmLogs>();
        writeFile("rv.ini", "[COM Ports]\nCOM9=" + devicePath + "\n");
        newMaster(9600);
        master->SetTimeout(1500); // another process answers, on a busy machine
        connectTier(1);
    }
    static int unread(const TLogTable& table)
    {
        int count = 0;
        for (int r = 0; r < table.RecordCount(); ++r)
            count += table.Value(r, "NEW_RECORD").toBool() ? 1 : 0;
        return count;
    }
};
} // namespace

TEST_F(SimHistory, TheTryOutUnitHoldsLogsThatTheDownloadsRead)
{
    struct Case
    {
        QStringList arguments;
        int daily, hourly, events;
    } cases[] = {{{}, 0, 0, 0}, {{QStringLiteral("--history")}, 21, 21 * 24, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        ASSERT_NO_FATAL_FAILURE(startUnit(c.arguments));
        tier->DownloadDailyLogs(2, 2);
        tier->DownloadHourlyLogs(2, 2);
        tier->DownloadUserEvents();
        EXPECT_EQ(tier->FDailyLogs.RecordCount(), c.daily);
        EXPECT_EQ(tier->FHourlyLogs.RecordCount(), c.hourly);
        ASSERT_EQ(tier->FUserEvents.RecordCount(), c.events);
        EXPECT_TRUE(ui->boxes.empty());
    }

    // The newest records are unread, as on a unit not read out for some days.
    EXPECT_EQ(unread(tier->FDailyLogs), 6);
    EXPECT_EQ(unread(tier->FHourlyLogs), 14);
    EXPECT_EQ(unread(tier->FUserEvents), 2);
    // One restart, and changes of variables whose changes the device logs, each to the value
    // the unit holds now.
    const TLogTable& events = tier->FUserEvents;
    EXPECT_EQ(events.Value(4, "REGISTER_NAME").toString(), "Device Reset");
    const auto rows = RegisterMap_Ver0().Rows;
    QStringList names;
    for (int r = 0; r < 4; ++r) {
        const int address = events.Value(r, "DATA_ADDRESS").toInt();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const TRegisterMapRow& v) {
            return v.Address == address;
        });
        ASSERT_NE(row, rows.end()) << address;
        EXPECT_TRUE(row->Logging) << row->VarName;
        names << events.Value(r, "REGISTER_NAME").toString();
        const double now = row->DataType == rdtSingle ? master->ReadFloatValue(1, address, 1)
                                                      : master->ReadWordValue(1, address, 1);
        EXPECT_FLOAT_EQ(events.Value(r, "DATA_NEWVALUE").toDouble(), now) << row->VarName;
        EXPECT_NE(events.Value(r, "DATA_OLDVALUE").toDouble(), now) << row->VarName;
    }
    EXPECT_EQ(names, QStringList({"T1 - Amplifier Setting", "T1 - Low Flow Cutoff", "T1 - Factor 2",
                                  "T1 - Correction Factor"}));
}
