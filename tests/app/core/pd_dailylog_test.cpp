#include "TempDir.h"
#include "app_info.h"
#include "pd_dailylog.h"

namespace {
QDateTime gFakeNow;
QDateTime fakeNow()
{
    return gFakeNow;
}
} // namespace

class DailyLogTest : public TTempDirTest
{
  protected:
    void SetUp() override { QDir().mkpath(path("bin")); }
    void TearDown() override { SetDailyLogClock(nullptr); }
};

TEST_F(DailyLogTest, LinesGoToOneFilePerDayWithCrLf)
{
    TAppInfo info(path("bin/rvdesk"), path("home"));
    SetDailyLogClock(fakeNow);
    gFakeNow = QDateTime(QDate(2011, 3, 15), QTime(23, 59, 58));
    EXPECT_TRUE(DiskLog("Application startup"));
    EXPECT_TRUE(DiskLogFmt(">>> Access Queue: %s, %s", "MAIN", "DOWNLOADALLHOURLYLOGS"));
    gFakeNow = QDateTime(QDate(2011, 3, 16), QTime(0, 0, 1));
    EXPECT_TRUE(DiskLogSeparator());

    const QByteArray day1 = readFile("bin/logs/20110315.log");
    const QByteArray stamp =
        DiskLogTimeStamp(QDateTime(QDate(2011, 3, 15), QTime(23, 59, 58))).toUtf8();
    EXPECT_EQ(day1, stamp + "> Application startup\r\n" + stamp +
                        "> >>> Access Queue: MAIN, DOWNLOADALLHOURLYLOGS\r\n");
    EXPECT_EQ(readFile("bin/logs/20110316.log"), "-----\r\n");
    EXPECT_TRUE(stamp.contains("59:58"));
}

TEST_F(DailyLogTest, AnUnwritableLogNeverThrows)
{
    TAppInfo info(path("bin/rvdesk"), path("home"));
    QDir(info.LogDir).removeRecursively();
    writeFile("bin/logs", "a file, not a folder");
    EXPECT_NO_THROW(EXPECT_FALSE(DiskLog("lost line")));
    EXPECT_NO_THROW(EXPECT_FALSE(DiskLogSeparator()));
}
