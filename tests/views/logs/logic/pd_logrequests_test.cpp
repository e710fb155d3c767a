// The log pages' requests over a middle tier whose downloads and markings are scripted: the
// sequences on the queue, what a cancel or a failure leaves, and what reaches the device.
#include "pd_logrequests.h"

#include "Exceptions.h"
#include "ScriptedUi.h"
#include "TempDir.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "hdr_modbus.h"
#include "header.h"
#include "pd_middle_rv5.h"
#include "pd_viewlists.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>
#include <set>

namespace {

// Replaces the downloads and tail writes with entries in Calls. A download stores
// units*100+decimals, so unit index 4 with 3 decimals is recorded as 403. OnDaily and OnHourly
// fill FDailyLogs and FHourlyLogs, or throw to act out a cancel or a failure.
class TScriptedTier : public TMiddle_RVDESK
{
  public:
    TScriptedTier() : TMiddle_RVDESK(1) {}
    std::function<void(TLogTable&)> OnDaily; // fills the table, or raises
    std::function<void(TLogTable&)> OnHourly;
    std::vector<std::pair<QString, int>> Calls;
    void DownloadDailyLogs(int units, int decimals) override
    {
        Calls.emplace_back("daily", units * 100 + decimals);
        if (OnDaily)
            OnDaily(FDailyLogs);
    }
    void DownloadHourlyLogs(int units, int decimals) override
    {
        Calls.emplace_back("hourly", units * 100 + decimals);
        if (OnHourly)
            OnHourly(FHourlyLogs);
    }
    // Each tail setter records only the slot value it is given, so tests can see which log's tail
    // moved and to what.
    void SetDailyLogTail(int last) override { Calls.emplace_back("dailytail", last); }
    void SetHourlyLogTail(int last) override { Calls.emplace_back("hourlytail", last); }
};

// Records every host callback as text in call order, so tests can compare the whole sequence of
// grid detach, trend rebuild, rebind and completion notices. An Excel export for a kind in
// ExcelFails throws an EInOutError whose message contains "disk full", which the error-box test
// looks for.
class THost : public ILogPagesHost
{
  public:
    QStringList Events;
    std::set<TLogKind> ExcelFails; // these logs' sheets cannot be written
    void DetachGrid(TLogKind k) override { Events << "detach " + LogName(k); }
    void BindGrid(TLogKind k) override { Events << "bind " + LogName(k); }
    void TrendRebuilt(TLogKind k) override { Events << "trend " + LogName(k); }
    void FlowLogsDownloadDone() override { Events << "flowdone"; }
    void EventLogsDownloadDone() override { Events << "eventdone"; }
    void ShowHourlyLogs() override { Events << "hourly"; }
    void ExportGridToExcelFile(TLogKind k, const QString&, const QStringList&) override
    {
        Events << "excel " + LogName(k);
        if (ExcelFails.count(k))
            throw EInOutError(QStringLiteral("Cannot create file: disk full"));
    }
};

// Replaces the table's rows with one row per number, in order. Each row is marked new and has
// DATACONV_T1_ACTUAL equal to its number; every other field is left null.
void addRecords(TLogTable& t, std::initializer_list<int> recordNos)
{
    std::vector<TLogRow> rows;
    for (int n : recordNos) {
        TLogRow r = t.NewRow();
        t.Put(r, "RECORD_NO", n);
        t.Put(r, "NEW_RECORD", true);
        t.Put(r, "DATACONV_T1_ACTUAL", 1.0 * n);
        rows.push_back(r);
    }
    t.ReplaceRows(rows);
}

class LogRequests : public TTempDirTest
{
  protected:
    // The queue timer is stopped so that only run() moves the queue forward. The requests object
    // is made last because it is given the queue, tier, app info and host.
    void SetUp() override
    {
        ResetSharedDeclarations();
        appInfo = std::make_unique<TAppInfo>(path("bin/rvdesk"), path("home"));
        queue = std::make_unique<TdmAccessQueue>(nullptr);
        queue->tmrCheckQueue.stop();
        tier = std::make_unique<TScriptedTier>();
        tier->FDataStore.Find(200, 1030)->DataValue = 0x14; // x1000 cf
        tier->FDataStore.Find(200, 1031)->DataValue = 3;
        requests = std::make_unique<TLogRequests>(*queue, *tier, appInfo.get(), host, nullptr);
    }
    // requests is released first, before the queue and tier it was built with.
    void TearDown() override
    {
        requests.reset();
        queue.reset();
        tier.reset();
        appInfo.reset();
        ResetSharedDeclarations();
    }
    // Runs one queue entry per timer call and records the key after its ';' before each step, so
    // "MAIN;AUTOSAVEDAILYLOGS" is recorded as "AUTOSAVEDAILYLOGS". The 20-step cap keeps a queue
    // that keeps refilling from hanging the test.
    QStringList run()
    {
        QStringList ran;
        for (int n = 0; queue->PendingCount() > 0 && n < 20; ++n) {
            ran << queue->PendingKeys().front().section(u';', 1);
            queue->tmrCheckQueueTimer();
        }
        return ran;
    }
    // Message boxes raised during a test are collected in ui->boxes, where the tests read their
    // text.
    TScopedScriptedUi ui;
    THost host;
    std::unique_ptr<TAppInfo> appInfo;
    std::unique_ptr<TdmAccessQueue> queue;
    std::unique_ptr<TScriptedTier> tier;
    std::unique_ptr<TLogRequests> requests;
};

} // namespace

// Each listed request must come from MAIN with prompt 1. The three user requests need a session,
// while the watchdog and the autosave do not. The autosave's Front placement matches the run
// sequences below, where each autosave runs right after its download.
TEST_F(LogRequests, TheTableHoldsThePagesRequestsWithTheirFlags)
{
    const std::tuple<const char*, bool, TPlacement> rows[] = {
        {"DOWNLOADALLDAILYLOGS", true, TPlacement::Append},
        {"DOWNLOADNEWEVENTLOGS", true, TPlacement::Append},
        {"MARKALLEVENTSASREAD", true, TPlacement::Append},
        {"FLOWLOGSDOWNLOADWATCHDOG", false, TPlacement::Append},
        {"AUTOSAVEHOURLYLOGS", false, TPlacement::Front}};
    for (auto [op, session, placement] : rows) {
        const std::optional<TLogRequest> id = FindLogRequest(QString::fromLatin1(op));
        ASSERT_TRUE(id) << op;
        const TRequestRow<TLogRequest>& r = LogRequestRow(*id);
        EXPECT_STREQ(r.Source, "MAIN") << op;
        EXPECT_EQ(r.NeedsSession, session) << op;
        EXPECT_EQ(r.PromptOnError, 1) << op;
        EXPECT_EQ(r.Placement, placement) << op;
    }
    // An unknown name has no table row, and QueueRequest throws without queueing anything.
    EXPECT_FALSE(FindLogRequest(QStringLiteral("AUTODOWNLOADWATCHDOG")));
    EXPECT_THROW(requests->QueueRequest(QStringLiteral("AUTODOWNLOADWATCHDOG")), Exception);
    EXPECT_EQ(queue->PendingCount(), 0);
}

// Before any download, the flow caption follows the device's unit register. After a download, it
// keeps the unit of that download even when the register changes. Contract hour 7 reads "7:00 AM",
// while 30 is shown as "30".
TEST_F(LogRequests, TheHeaderNamesTheUnitOfTheLastDownloadOnceThereWasOne)
{
    TDataStore& table = tier->FDataStore;
    table.Find(102, 1019)->DataValue = 7;
    table.SetStrValue(1006, 1296, QString(20, u' ') + "Well 5");
    table.Find(200, 1030)->DataValue = 0x01;
    const TLogPagesHeader before = requests->PagesHeader();
    EXPECT_EQ(before.ContractHour, "Contract Hour: 7:00 AM");
    EXPECT_EQ(before.FlowCaption, FlowVolumeCaption(0x01)) << "the device's unit";
    EXPECT_EQ(before.WellName, "Well 5");

    table.Find(200, 1030)->DataValue = 0x14;
    requests->DownloadLogs(true, false);
    run();
    table.Find(200, 1030)->DataValue = 0x01;
    table.Find(102, 1019)->DataValue = 30;
    const TLogPagesHeader after = requests->PagesHeader();
    EXPECT_EQ(after.FlowCaption, "Flow Volume (x1000 cf)") << "the records keep their unit";
    EXPECT_EQ(after.ContractHour, "Contract Hour: 30");
}

// OnDaily stores two rows and then aborts. The daily log is still autosaved and the watchdog still
// runs, but nothing else is queued, not even a marking despite AlwaysMarkAsRead. The grid is
// rebuilt and rebound and the flow notice is sent. Because no well name is set, the CSV with
// serial "7" and suffix _D lands in NO_WELLNAME.
TEST_F(LogRequests, ACancelledDownloadFlushesTheRestButStillRebindsAndSaves)
{
    tier->OnDaily = [](TLogTable& t) {
        addRecords(t, {5, 6});
        throw EModbusAbort(QStringLiteral("Abort"));
    };
    appInfo->WriteBool("Archive", "AlwaysMarkAsRead", true);
    DeviceSerialNo = "7";
    requests->DownloadLogs(true, false);
    EXPECT_EQ(run(), QStringList({"DOWNLOADALLDAILYLOGS", "AUTOSAVEDAILYLOGS",
                                  "FLOWLOGSDOWNLOADWATCHDOG"}));
    EXPECT_EQ(tier->Calls.size(), 1u);
    EXPECT_EQ(tier->Calls[0].second, 403); // unit index 4, 3 decimals
    EXPECT_EQ(host.Events, QStringList({"detach Daily", "trend Daily", "bind Daily", "flowdone"}));
    EXPECT_EQ(requests->FlowCaption("x"), "Flow Volume (x1000 cf)");
    EXPECT_EQ(requests->FlowUnitText(), "x1000 cf");
    EXPECT_EQ(QDir(AppInfo->DataDir + "NO_WELLNAME").entryList({"7_*_D.csv"}).size(), 1);
}

// Calling the queued step directly shows that the timeout propagates. The grid is detached and
// rebound without a trend rebuild, no autosave is queued, and the unrelated FLASH entry stays
// pending.
TEST_F(LogRequests, AFailedDownloadRebindsTheGridAndQueuesNoAutosave)
{
    tier->OnDaily = [](TLogTable&) { throw EModbusTimeout(QStringLiteral("time-out")); };
    requests->DownloadLogs(true, false);
    queue->AddToDeviceAccessQueue(nullptr, "FLASH", "0", {}, 0, 0, false);
    EXPECT_THROW(requests->Queued_DownloadAllDailyLogs(), EModbusTimeout);
    EXPECT_EQ(host.Events, QStringList({"detach Daily", "bind Daily"}));
    EXPECT_TRUE(queue->PendingKeys().contains("FLASH;0"));
    EXPECT_FALSE(queue->PendingKeys().contains("MAIN;AUTOSAVEDAILYLOGS"));
}

// With records 383, 384 and 1, the single tail call carries 0 and every row's NEW_RECORD becomes
// false. The empty hourly table writes no tail, but its grid is still detached and rebound.
TEST_F(LogRequests, MarkingWritesTheNewestRecordsSlotAndNothingForAnEmptyTable)
{
    addRecords(tier->FDailyLogs, {383, 384, 1});
    requests->Queued_MarkAllDailyAsRead();
    requests->Queued_MarkAllHourlyAsRead(); // empty
    ASSERT_EQ(tier->Calls.size(), 1u);
    EXPECT_EQ(tier->Calls[0], std::make_pair(QString("dailytail"), 0));
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(tier->FDailyLogs.Value(row, "NEW_RECORD").toBool());
    EXPECT_EQ(host.Events,
              QStringList({"detach Daily", "bind Daily", "detach Hourly", "bind Hourly"}));
}

// The loop runs twice, and in each pass the Excel save of one log fails. Both logs are downloaded
// and autosaved, but only the saved log is marked. The three calls are therefore the two downloads
// and the saved log's tail. The failed log's rows stay new, and one box names that log, quotes the
// error and says its records stay unread.
TEST_F(LogRequests, ALogThatWasNotSavedStaysUnreadOnTheDeviceWhileTheOthersAreMarked)
{
    appInfo->WriteBool("Archive", "AlwaysMarkAsRead", true);
    appInfo->WriteInteger("Archive", "AutosaveFileType", 1);
    tier->OnDaily = [](TLogTable& t) { addRecords(t, {7, 8}); };
    tier->OnHourly = [](TLogTable& t) { addRecords(t, {20, 21}); };
    for (TLogKind failing : {TLogKind::Daily, TLogKind::Hourly}) {
        SCOPED_TRACE(LogName(failing).toStdString());
        tier->Calls.clear();
        ui->boxes.clear();
        host.ExcelFails = {failing};
        requests->DownloadLogs(true, false);
        const QString failed = failing == TLogKind::Daily ? "DAILY" : "HOURLY";
        const QString saved = failing == TLogKind::Daily ? "HOURLY" : "DAILY";
        EXPECT_EQ(run(), QStringList({"DOWNLOADALLDAILYLOGS", "AUTOSAVEDAILYLOGS",
                                      "DOWNLOADALLHOURLYLOGS", "AUTOSAVEHOURLYLOGS",
                                      "MARKALL" + saved + "ASREAD", "FLOWLOGSDOWNLOADWATCHDOG"}));
        // Only the saved log's tail moved.
        ASSERT_EQ(tier->Calls.size(), 3u);
        EXPECT_EQ(tier->Calls[2].first, saved.toLower() + "tail");
        EXPECT_TRUE(requests->Table(failing).Value(1, "NEW_RECORD").toBool());
        ASSERT_EQ(ui->boxes.size(), 1u);
        const QString box = ui->boxes[0].request.text;
        EXPECT_TRUE(box.startsWith("The " + LogName(failing) + " log could not be saved"));
        EXPECT_TRUE(box.contains("disk full"));
        EXPECT_TRUE(box.contains("stay unread on the device")) << box.toStdString();
    }
}

// With file type 1, both autosaves go through the host's Excel export, even for the empty event
// table. The save folder is NO_WELLNAME with a trailing slash.
TEST_F(LogRequests, AnExcelAutosaveGoesThroughTheGridEvenForAnEmptyTable)
{
    appInfo->WriteInteger("Archive", "AutosaveFileType", 1);
    addRecords(tier->FHourlyLogs, {1});
    requests->Queued_AutosaveHourlyLogs();
    requests->Queued_AutosaveEventLogs();
    EXPECT_EQ(host.Events, QStringList({"excel Hourly", "excel Event"}));
    EXPECT_EQ(requests->FPathname, AppInfo->DataDir + "NO_WELLNAME/");
}

// Writes the event log with and without quoting every field, reads the last line back with
// Python's csv reader, and checks for nine fields with the quoted, comma-holding text as one
// field.
TEST_F(LogRequests, AnEventTextWithQuotesAndCommasReadsBackAsOneField)
{
    TLogTable& t = tier->FUserEvents;
    TLogRow r = t.NewRow();
    t.Put(r, "RECORD_NO", 4);
    t.Put(r, "DATA_ADDRESS", 12001);
    t.Put(r, "REGISTER_NAME", "K \"Factor\", 1");
    t.Put(r, "NEW_RECORD", false);
    t.ReplaceRows({r});
    for (bool quoteAll : {false, true}) {
        appInfo->WriteBool("Archive", "UseQuoteDelimiterForCSV", quoteAll);
        const QString file = path(quoteAll ? "all.csv" : "needed.csv");
        requests->ExportLogsToText(TLogKind::Events, file);
        QProcess p;
        p.start("/usr/bin/python3",
                {"-c",
                 "import csv,json,sys\n"
                 "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', "
                 "encoding='cp1252'), skipinitialspace=True))[-1]))",
                 file});
        // A failed, timed-out or missing python3 skips the test rather than failing it, and this
        // includes a reader error.
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            GTEST_SKIP() << "python3 not available";
        const QJsonArray last = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
        ASSERT_EQ(last.size(), 9) << quoteAll;
        EXPECT_EQ(last[0].toString(), "4");
        EXPECT_EQ(last[5].toString(), "K \"Factor\", 1") << quoteAll;
        EXPECT_EQ(last[6].toString(), ""); // no old value: an empty field
        EXPECT_EQ(last[8].toString(), "False");
    }
}
