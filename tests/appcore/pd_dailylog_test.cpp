/*
 * Tests the daily disk log through a fake clock installed with SetDailyLogClock. Each line lands
 * in bin/logs under a yyyymmdd.log name, with a time stamp, "> " and CRLF. Line breaks inside a
 * message become " | ". A log folder replaced by a file makes every write return false without
 * throwing. On a full disk, a line that does not fit leaves the file as it was. TearDown removes
 * the fake clock so later tests see real time.
 */
#include "FullDisk.h"
#include "TempDir.h"
#include "app_info.h"
#include "pd_dailylog.h"

namespace {
// Read each time the log asks for the time, so tests move it between writes to cross midnight.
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
    // Three seconds later it is a new day, so the separator starts 20110316.log, and it is written
    // there as a bare "-----" line without a stamp.
    gFakeNow = QDateTime(QDate(2011, 3, 16), QTime(0, 0, 1));
    EXPECT_TRUE(DiskLogSeparator());

    const QByteArray day1 = readFile("bin/logs/20110315.log");
    // The stamp comes from DiskLogTimeStamp itself, so the test depends only on its containing
    // minutes and seconds, not on its full format.
    const QByteArray stamp =
        DiskLogTimeStamp(QDateTime(QDate(2011, 3, 15), QTime(23, 59, 58))).toUtf8();
    EXPECT_EQ(day1, stamp + "> Application startup\r\n" + stamp +
                        "> >>> Access Queue: MAIN, DOWNLOADALLHOURLYLOGS\r\n");
    EXPECT_EQ(readFile("bin/logs/20110316.log"), "-----\r\n");
    EXPECT_TRUE(stamp.contains("59:58"));
}

TEST_F(DailyLogTest, ALineBreakInsideAMessageStaysOnTheMessagesLine)
{
    TAppInfo info(path("bin/rvdesk"), path("home"));
    SetDailyLogClock(fakeNow);
    gFakeNow = QDateTime(QDate(2011, 3, 15), QTime(10, 0, 0));
    // Each CR, LF or CRLF counts as one break. In "a\r\rb\n", the two CRs leave an empty piece
    // between the separators and the trailing LF leaves a trailing " | ".
    const struct
    {
        const char* message;
        const char* written;
    } cases[] = {
        {"failed to open COM 99\rCannot open x\rRead_MapRange(102)",
         "failed to open COM 99 | Cannot open x | Read_MapRange(102)"},
        {"a\r\nb", "a | b"},
        {"a\nb", "a | b"},
        {"a\r\rb\n", "a |  | b | "},
        {"plain", "plain"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(DiskLog(c.message));

    const QByteArray stamp = DiskLogTimeStamp(gFakeNow).toUtf8();
    QByteArray expected;
    for (const auto& c : cases)
        expected += stamp + "> " + c.written + "\r\n";
    EXPECT_EQ(readFile("bin/logs/20110315.log"), expected);
}

TEST_F(DailyLogTest, AnUnwritableLogNeverThrows)
{
    TAppInfo info(path("bin/rvdesk"), path("home"));
    // A file takes the place of the logs folder, so opening the day's file fails for both the
    // message and the separator.
    QDir(info.LogDir).removeRecursively();
    writeFile("bin/logs", "a file, not a folder");
    EXPECT_NO_THROW(EXPECT_FALSE(DiskLog("lost line")));
    EXPECT_NO_THROW(EXPECT_FALSE(DiskLogSeparator()));
}

// On a full disk a line that does not fit is taken back whole: the next line does not join a
// fragment. The child reports whether the line was written and the log's bytes afterwards.
class DailyLogFullDisk : public TFullDiskTest
{
};

TEST_P(DailyLogFullDisk, ALineThatDoesNotFitLeavesTheLogAsItWas)
{
    const QDate day(2011, 3, 15);
    const QByteArray earlier = "earlier line\r\n";
    // The setup writes the earlier line into the day's file, and the child returns "written" or
    // "not written" plus the file's bytes in hex. The limit is the earlier line's size plus 100
    // bytes, far below a 4096-character message.
    const TFullDiskRun run = Run(
        [&](const QString& folder) {
            QDir().mkpath(folder + QStringLiteral("/bin/logs"));
            QDir().mkpath(folder + QStringLiteral("/home"));
            WritePlainFile(DailyLogFileName(folder + QStringLiteral("/bin/logs/"), day), earlier);
        },
        [&](const QString& folder) {
            TAppInfo info(folder + QStringLiteral("/bin/rvdesk"), folder + QStringLiteral("/home"));
            SetDailyLogClock(fakeNow);
            gFakeNow = QDateTime(day, QTime(12, 0));
            const bool written = DiskLog(QString(4096, u'x'));
            QFile log(DailyLogFileName(info.LogDir, day));
            const QByteArray bytes = log.open(QIODevice::ReadOnly) ? log.readAll() : "missing";
            return QStringLiteral("%1 %2").arg(written ? "written" : "not written",
                                               QString::fromLatin1(bytes.toHex()));
        },
        earlier.size() + 100);
    RV_SKIP_OR_FAIL_UNLESS_RAN(run);
    // The file must hold exactly the earlier line, with no fragment of the long one.
    EXPECT_EQ(run.Reported, QStringLiteral("not written ") + QString::fromLatin1(earlier.toHex()));
}

// The settings object creates its folders at start; the file-size limit leaves them be.
INSTANTIATE_TEST_SUITE_P(, DailyLogFullDisk, ::testing::Values(TFullDiskWay::FileSizeLimit),
                         FullDiskWayName);
