// The log pages end to end: downloads from the simulated device through the access queue, the
// grids, trends, autosaves and exports read back by real readers.
#include "LogPagesFixture.h"
#include "SingleValues.h"
#include "pd_gridadapter.h"
#include "pd_gridreport.h"
#include "pd_logtables.h"
#include "views/list/ReaderTools.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTest>
#include <QValueAxis>
#include <gtest/gtest.h>
#include <map>

namespace {
const QStringList kCsvFlowFields{"RECORD_NO",   "LOG_TIMESTAMP",   "DATECODE",       "TIMECODE",
                                 "DATACONV_T1", "DATA_T1_RUNTIME", "SUPPLY_VOLTAGE", "NEW_RECORD"};
} // namespace

TEST_F(TLogPagesTest, FullFlowDownloadRunsInOrderWithBothAutosavesOnDisk)
{
    // A full flow download queues three requests. Running them adds an autosave after each
    // download, so five operations run in order. Each log ends up in one CSV named after the
    // serial number, with _D or _H.
    begin(0x12, 2);                           // x1000 bbl
    fillRing(TSimRing::Daily, 0, 40, 40, 30); // records 1-40, 31-40 unread
    fillRing(TSimRing::Hourly, 0, 100, 100, 100);
    // With AlwaysMarkAsRead off, the ten unread daily records stay new, so they show in bold and
    // marking stays offered.
    appInfo->WriteBool("Archive", "AlwaysMarkAsRead", false);
    pages->SetCurrentPage(dpFlowArchive);
    // Before any download, the grid shows its default flow total caption.
    EXPECT_EQ(pages->dbgDailyLogs()->FlowCaption(), "Flow Total (M³)");
    pages->actDownloadAllLogs->trigger();
    EXPECT_EQ(queue->PendingKeys(),
              QStringList({"MAIN;DOWNLOADALLDAILYLOGS", "MAIN;DOWNLOADALLHOURLYLOGS",
                           "MAIN;FLOWLOGSDOWNLOADWATCHDOG"}));
    // A pending summary refresh of the main screen is dropped by each download.
    bool refreshed = false;
    // Queued after the downloads, with another owner and operation. It must not appear in the list
    // runQueue returns below, and its callback would set refreshed.
    queue->AddToDeviceAccessQueue(
        owner.get(), "FLASH", "0", [&](QObject*, TQueueArgument&) { refreshed = true; }, 0, 0,
        false);
    // runQueue reports the part of each key after the queue name, so "MAIN;X" shows as X.
    EXPECT_EQ(runQueue(),
              QStringList({"DOWNLOADALLDAILYLOGS", "AUTOSAVEDAILYLOGS", "DOWNLOADALLHOURLYLOGS",
                           "AUTOSAVEHOURLYLOGS", "FLOWLOGSDOWNLOADWATCHDOG"}));
    // No message box was raised; if one was, the streamed text names the first.
    EXPECT_TRUE(ui->boxes.empty()) << ui->boxes.front().request.text.toStdString();
    ASSERT_EQ(tier->FDailyLogs.RecordCount(), 40);
    ASSERT_EQ(tier->FHourlyLogs.RecordCount(), 100);
    ASSERT_EQ(wellFiles("12345_*_D.csv").size(), 1);
    ASSERT_EQ(wellFiles("12345_*_H.csv").size(), 1);

    // The flow column carries the unit of the download, in two header rows (23 characters).
    EXPECT_EQ(pages->dbgDailyLogs()->FlowCaption(), "Flow Volume (x1000 bbl)");
    EXPECT_EQ(pages->dbgDailyLogs()->HeaderRowCount(), 2);
    // New rows in bold; marking is offered on the daily grid but not on a trend tab.
    TLogGrid* daily = pages->dbgDailyLogs();
    // Tail 30 and head 40 leave ten new records, the last ten rows, 30 to 39.
    EXPECT_EQ(daily->NewRowCount(), 10);
    EXPECT_TRUE(daily->model()->index(39, 1).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(daily->model()->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
    // NEW_RECORD stays hidden; the bold font shows which rows are new.
    EXPECT_TRUE(daily->isColumnHidden(daily->ColumnOf("NEW_RECORD")));
    EXPECT_TRUE(pages->actMarkAllAsRead->isEnabled());
    // Tab 2 is a trend chart: marking is off there, help stays on, and the print action names the
    // chart.
    pages->pgcFA_Logs()->setCurrentIndex(2);
    EXPECT_FALSE(pages->actMarkAllAsRead->isEnabled());
    EXPECT_TRUE(pages->actLogHelp->isEnabled());
    EXPECT_EQ(pages->actPrintGrid->text(), "&Print Chart");
    pages->pgcFA_Logs()->setCurrentIndex(1);
    EXPECT_FALSE(pages->actMarkAllAsRead->isEnabled()); // hourly: nothing unread
    // Marking asks first and then queues the marking of the log on show.
    pages->pgcFA_Logs()->setCurrentIndex(0);
    // The first marking is answered No, so nothing is queued. The second has no answer scripted
    // and queues MARKALLDAILYASREAD.
    ui->answers.push_back(mrNo);
    pages->actMarkAllAsRead->trigger();
    EXPECT_EQ(queue->PendingCount(), 0);
    pages->actMarkAllAsRead->trigger();
    ASSERT_EQ(ui->boxes.size(), 2u);
    EXPECT_EQ(ui->boxes[0].request.text, "Mark all Daily log records as read?");
    EXPECT_EQ(queue->PendingKeys(), QStringList({"MAIN;MARKALLDAILYASREAD"}));
    // The marking request is flushed without running, so it never writes to the device during the
    // rest of the test.
    queue->FlushQueue();
    ui->boxes.clear();

    // The daily file read back as the grid shows it.
    const auto rows = ReadCsvSkippingBlanks(wellFolder() + wellFiles("12345_*_D.csv").front());
    if (!rows)
        GTEST_SKIP() << "python3 not available";
    ASSERT_EQ(rows->size(), 1 + 10 + 1 + 1 + 1 + 40); // title, block, empty, titles, empty, records
    EXPECT_TRUE((*rows)[11].toArray().isEmpty());
    EXPECT_TRUE((*rows)[13].toArray().isEmpty());
    EXPECT_EQ((*rows)[0].toArray()[0].toString(), "RV-500 Daily Log Download");
    EXPECT_EQ((*rows)[10].toArray()[0].toString(), "Serial No: 12345");
    EXPECT_EQ((*rows)[12].toArray()[4].toString(), "Flow Volume (x1000 bbl)");
    // The grid texts of the same eight columns, in file order, to compare cell by cell.
    const auto grid =
        gridTexts(daily, {"RECORD_NO", "LOG_TIMESTAMP", "DATECODE", "TIMECODE", "DATACONV_T1",
                          "DATA_T1_RUNTIME", "SUPPLY_VOLTAGE", "NEW_RECORD"});
    for (int r = 0; r < 40; ++r) {
        const QJsonArray csv = (*rows)[14 + r].toArray();
        ASSERT_EQ(csv.size(), 8) << r;
        EXPECT_EQ(csv[0].toString(), grid[std::size_t(r)][0]);
        EXPECT_EQ(csv[1].toString(), grid[std::size_t(r)][1]);
        EXPECT_EQ(csv[2].toString(), grid[std::size_t(r)][2]);
        EXPECT_EQ(csv[3].toString(), grid[std::size_t(r)][3]);
        // The flow column is compared as numbers and the run time after rounding, because the file
        // and the grid may format them differently. The other columns must match as text.
        EXPECT_DOUBLE_EQ(csv[4].toString().toDouble(), grid[std::size_t(r)][4].toDouble());
        EXPECT_EQ(csv[5].toString().toInt(), qRound(grid[std::size_t(r)][5].toDouble()));
        EXPECT_EQ(csv[6].toString(), grid[std::size_t(r)][6]);
        EXPECT_EQ(csv[7].toString(), grid[std::size_t(r)][7]);
    }
}

// With AlwaysMarkAsRead on, a full download queues five requests, two more than in the first test.
// Marking writes the head value into the device's tail and clears every bold row.
TEST_F(TLogPagesTest, MarkingWritesTheTailOfTheNewestRecordAndClearsTheBoldRows)
{
    begin();
    fillRing(TSimRing::Daily, 0, 12, 12, 4);
    appInfo->WriteBool("Archive", "AlwaysMarkAsRead", true);
    pages->actDownloadAllLogs->trigger();
    EXPECT_EQ(queue->PendingCount(), 5);
    runQueue();
    EXPECT_EQ(pages->dbgDailyLogs()->NewRowCount(), 0);
    // The tail now equals the head, 12, so no daily record is unread.
    sim->WithDevice([&](TSimDevice& d) { EXPECT_EQ(TSimLogs::Tail(d, TSimRing::Daily), 12); });
    // The hourly table is empty: its marking wrote nothing, and nothing was autosaved for it.
    sim->WithDevice([&](TSimDevice& d) { EXPECT_EQ(TSimLogs::Tail(d, TSimRing::Hourly), 0); });
    EXPECT_EQ(wellFiles("*_H.csv").size(), 1);
    EXPECT_EQ(wellFiles("*_D.csv").size(), 1);
}

// Two event records, a reset and a register change, are downloaded with the .xls autosave. The
// sheet holds them in rows 13 and 14, under thirteen head rows.
TEST_F(TLogPagesTest, EventDownloadExportsToExcelLikeTheGrid)
{
    begin();
    sim->WithDevice([&](TSimDevice& d) {
        TSimLogs::PutEventRecord(d, 0, {1, 32, 101500, 30510, 0, 0});    // a device reset
        TSimLogs::PutEventRecord(d, 1, {2, 12001, 101600, 30510, 1, 3}); // volume units
        TSimLogs::SetPointers(d, TSimRing::Event, 2, 0);
    });
    // AutosaveFileType 1 selects the .xls autosave; 0 selects CSV, as the later cases show.
    appInfo->WriteInteger("Archive", "AutosaveFileType", 1);
    pages->SetCurrentPage(dpUserEvents);
    EXPECT_EQ(pages->actDownloadAllLogs->text(), "Download All Event Logs");
    pages->actDownloadAllLogs->trigger();
    EXPECT_EQ(runQueue(), QStringList({"DOWNLOADALLEVENTLOGS", "AUTOSAVEEVENTLOGS",
                                       "EVENTLOGSDOWNLOADWATCHDOG"}));
    ASSERT_EQ(wellFiles("12345_*_E.xls").size(), 1);
    const auto sheet = ReadXlsRows(wellFolder() + wellFiles("12345_*_E.xls").front());
    if (!sheet)
        GTEST_SKIP() << "xlrd not available";
    EXPECT_EQ((*sheet)[0].toArray()[0].toString(), "RV-500 Event Log Download");
    // In the sheet the serial number sits in its own cell, column 2, unlike the single "Serial No:
    // 12345" text of the CSV.
    EXPECT_EQ((*sheet)[10].toArray()[0].toString(), "Serial No: ");
    EXPECT_EQ((*sheet)[10].toArray()[2].toString(), "12345");
    const QJsonArray captions = (*sheet)[12].toArray();
    QStringList names;
    for (const auto& c : captions)
        names << c.toString();
    EXPECT_EQ(names, QStringList({"Rec", "Timestamp", "Date", "Time", "Status", "Address",
                                  "Register Name", "Old Value", "New Value", "New"}));
    ASSERT_EQ(sheet->size(), 15);
    const QJsonArray reset = (*sheet)[13].toArray();
    EXPECT_EQ(reset[0].toDouble(), 1);
    EXPECT_EQ(reset[6].toString(), "Device Reset");
    // A reset has no old value; the reader may give either null or an empty string for it.
    EXPECT_TRUE(reset[7].isNull() || reset[7].toString().isEmpty());
    const QJsonArray change = (*sheet)[14].toArray();
    EXPECT_EQ(change[5].toDouble(), 12001);
    EXPECT_EQ(change[6].toString(), "T1 - Volume Units");
    EXPECT_DOUBLE_EQ(change[8].toDouble(), 3);
    // The New column is written as the text True or False.
    EXPECT_EQ(change[9].toString(), "True");
    // The grid looks as before the export.
    EXPECT_TRUE(
        pages->dbgUserChanges()->isColumnHidden(pages->dbgUserChanges()->ColumnOf("DATECODE")));
}

// A file named Well_1 stands where the well folder should be, so both autosaves fail. Each failure
// raises a box that names the folder, and the link stays open for the next download.
TEST_F(TLogPagesTest, AnAutosaveThatCannotWriteSaysWhyAndTheLinkStays)
{
    begin();
    fillRing(TSimRing::Daily, 0, 5, 5, 5);
    fillRing(TSimRing::Hourly, 0, 5, 5, 5);
    QDir().mkpath(AppInfo->DataDir);
    writeFile("blocker", "x");
    ASSERT_TRUE(QFile::copy(path("blocker"), AppInfo->DataDir + "Well_1")); // a file, no folder
    pages->actDownloadAllLogs->trigger();
    runQueue();
    // Two boxes, one per failed autosave, daily then hourly.
    ASSERT_EQ(ui->boxes.size(), 2u) << ui->boxes.front().request.text.toStdString();
    EXPECT_TRUE(ui->boxes[0].request.text.startsWith("The Daily log could not be saved"));
    EXPECT_TRUE(ui->boxes[0].request.text.contains("Well_1"))
        << ui->boxes[0].request.text.toStdString();
    // The hourly download after it still ran over the same link.
    EXPECT_EQ(tier->FHourlyLogs.RecordCount(), 5);
    // The port is still open after both failed saves.
    EXPECT_TRUE(master->Port()->comModbus().IsOpen());
}

// When an autosave fails, the marking that AlwaysMarkAsRead would bring must not reach the device.
// The records stay unread, and a later new-only download brings them again.
TEST_F(TLogPagesTest, RecordsThatWereNotSavedAreNotMarkedAndComeDownAgainAsNew)
{
    begin();
    fillRing(TSimRing::Daily, 0, 6, 6, 2); // records 3-6 unread
    // Hourly tail 4 and head 9 leave five records unread.
    fillRing(TSimRing::Hourly, 0, 9, 9, 4);
    appInfo->WriteBool("Archive", "AlwaysMarkAsRead", true);
    QDir().mkpath(AppInfo->DataDir);
    writeFile("blocker", "x");
    ASSERT_TRUE(QFile::copy(path("blocker"), AppInfo->DataDir + "Well_1")); // a file, no folder
    pages->actDownloadNewLogs->trigger();
    // No marking appears among the operations that ran.
    EXPECT_EQ(runQueue(),
              QStringList({"DOWNLOADNEWDAILYLOGS", "AUTOSAVEDAILYLOGS", "DOWNLOADNEWHOURLYLOGS",
                           "AUTOSAVEHOURLYLOGS", "FLOWLOGSDOWNLOADWATCHDOG"}));
    ASSERT_EQ(ui->boxes.size(), 2u);
    for (const auto& box : ui->boxes)
        EXPECT_TRUE(box.request.text.contains("stay unread on the device"))
            << box.request.text.toStdString();
    // The device received no write: both tails stand where they stood.
    for (const TSimFrame& f : SimRequestFrames(*sim))
        EXPECT_NE(f.Function, 0x10) << f.Start;
    sim->WithDevice([&](TSimDevice& d) {
        EXPECT_EQ(TSimLogs::Tail(d, TSimRing::Daily), 2);
        EXPECT_EQ(TSimLogs::Tail(d, TSimRing::Hourly), 4);
    });
    // Once the folder can be written, the same records come down again and are saved.
    QFile::remove(AppInfo->DataDir + "Well_1");
    ui->boxes.clear();
    // Only the four daily and five hourly unread records come down. This time the tails move up to
    // the heads, 6 and 9.
    pages->actDownloadNewLogs->trigger();
    runQueue();
    EXPECT_TRUE(ui->boxes.empty()) << ui->boxes.front().request.text.toStdString();
    EXPECT_EQ(tier->FDailyLogs.RecordCount(), 4);
    EXPECT_EQ(tier->FHourlyLogs.RecordCount(), 5);
    EXPECT_EQ(wellFiles("12345_*_D.csv").size(), 1);
    EXPECT_EQ(wellFiles("12345_*_H.csv").size(), 1);
    sim->WithDevice([&](TSimDevice& d) {
        EXPECT_EQ(TSimLogs::Tail(d, TSimRing::Daily), 6);
        EXPECT_EQ(TSimLogs::Tail(d, TSimRing::Hourly), 9);
    });
}

// Two filled stretches with a gap between give two runs of the trend line. The axis labels map
// plot positions back to record numbers.
TEST_F(TLogPagesTest, HourlyTrendFromARingWithGaps)
{
    begin(0x24, 3); // Std cf
    // Slots 700-767 and 0-49 (wrapped), a gap, then 100-119; 119 is the newest.
    sim->WithDevice([&](TSimDevice& d) { TSimLogs::EraseRing(d, TSimRing::Hourly); });
    // The 118 records from slot 700 wrap past 767 into slots 0 to 49 (700 + 118 − 768 = 50). Head
    // and tail 120 leave every record read.
    fillRing(TSimRing::Hourly, 700, 118, 120, 120);
    // A second pass fills slots 100 to 119 with base 500, so these totals stand apart from the
    // first stretch.
    fillRing(TSimRing::Hourly, 100, 20, 120, 120, 500);
    pages->pgcFA_Logs()->setCurrentIndex(3);
    pages->actDownloadAllLogs->trigger();
    runQueue();
    TTrendModel& trend = pages->Requests().Trend(TLogKind::Hourly);
    TLogTrendChart* chart = pages->chtFA_HourlyTrend();
    // The empty slots 50 to 99 split the line into two runs.
    EXPECT_EQ(chart->RunCount(), 2);
    EXPECT_EQ(trend.BottomTitle(), chart->AxisX()->titleText());
    EXPECT_EQ(chart->AxisY()->titleText(), "Flow Volume (Std cf)");
    // Each marker holds one point: the oldest record and the newest.
    EXPECT_EQ(chart->OldestMarker()->count(), 1);
    EXPECT_EQ(chart->NewestMarker()->count(), 1);
    const QStringList labels = chart->AxisX()->categoriesLabels();
    ASSERT_EQ(labels.size(), 17);
    // Label 1 ends at axis value 48, which is position 47 plus one. Plot positions are shifted by
    // one on the axis, as the pick below also uses p + 1.
    EXPECT_EQ(chart->AxisX()->endValue(labels[1]), 48);
    EXPECT_EQ(labels[1].toInt(), trend.RecordNoAt(47));
    // The readout of the point under the mouse.
    owner->show();
    chart->resize(800, 500);
    QApplication::processEvents();
    const int p = trend.NewestPosition();
    // The value at position p is plotted at x = p + 1. Mapping that point to the scene and then to
    // the view gives the pixel to pick.
    const QPointF at =
        chart->chart()->mapToPosition(QPointF(p + 1, *trend.Values()[std::size_t(p)]));
    chart->PickAt(chart->mapFromScene(chart->chart()->mapToScene(at)));
    EXPECT_EQ(chart->PickedPosition(), p);
    // The readout starts with the record number, then carries the unit and the date.
    EXPECT_TRUE(chart->AnnotationText().startsWith(QString("(Rec %1: ").arg(trend.RecordNoAt(p))))
        << chart->AnnotationText().toStdString();
    EXPECT_TRUE(chart->AnnotationText().contains("Std cf at 03/"));
}

// With 120 records and ten unread, the snapshot's bold flags must match IsNewRow row for row. The
// PDFs must be letter pages: portrait for the grid, landscape for the chart.
TEST_F(TLogPagesTest, GridAndChartPrintOnLetterWithTheTitleBlockOnThePageOneOnly)
{
    begin();
    // Tail 110 and head 120 make rows 110 to 119 new.
    fillRing(TSimRing::Daily, 0, 120, 120, 110);
    pages->actDownloadAllLogs->trigger();
    runQueue();
    pages->pgcFA_Logs()->setCurrentIndex(0);
    // The report prints the new rows in bold, as the grid shows them.
    const TGridSnapshot shot = SnapshotOfGrid(pages->dbgDailyLogs());
    ASSERT_EQ(shot.Rows.size(), 120u);
    for (int r = 0; r < 120; ++r)
        EXPECT_EQ(shot.Rows[std::size_t(r)].Bold, pages->dbgDailyLogs()->IsNewRow(r)) << r;
    const QString gridPdf = path("grid.pdf"), chartPdf = path("chart.pdf");
    pages->PrepareReport().SaveToFile(gridPdf);
    pages->pgcFA_Logs()->setCurrentIndex(2);
    pages->PrepareReport().SaveToFile(chartPdf);
    pages->EndPrintLook();
    const auto text = PdfText(gridPdf);
    if (!text)
        GTEST_SKIP() << "pdftotext not available";
    // pdftotext separates pages with form feeds, so the split gives one text per page.
    const QStringList pageTexts = text->split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pageTexts.size(), 2);
    EXPECT_TRUE(pageTexts[0].contains("RV-500 Daily Log Download"));
    EXPECT_TRUE(pageTexts[0].contains("Serial No: 12345"));
    // The title block with the serial number is printed on page one only.
    EXPECT_FALSE(pageTexts[1].contains("Serial No"));
    auto info = [](const QString& file) {
        QProcess p;
        p.start("pdfinfo", {file});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // 612 x 792 points is letter portrait; the chart's 792 x 612 is letter landscape.
    EXPECT_TRUE(info(gridPdf).contains("612 x 792 pts (letter)")) << info(gridPdf).toStdString();
    EXPECT_TRUE(info(chartPdf).contains("792 x 612 pts (letter)")) << info(chartPdf).toStdString();
}

// In each case, a cancel at half progress must stop the sequence. No autosave or marking may run,
// every table must stay empty, and every tail must stay where it was.
TEST_F(TLogPagesTest, ACancelledDownloadSavesNothingAndLeavesTheRecordsUnread)
{
    begin();
    // All 384 slots are filled, with tail 10 and head 200: 190 daily records unread.
    fillRing(TSimRing::Daily, 0, 384, 200, 10); // a full ring, 190 records unread
    fillRing(TSimRing::Hourly, 0, 50, 50, 40);
    sim->WithDevice([&](TSimDevice& d) {
        // 300 event records with tail 100 and head 300, so 200 are unread.
        for (int slot = 0; slot < 300; ++slot)
            TSimLogs::PutEventRecord(d, slot,
                                     {1, 12001, 101500, float(30110 + slot % 28 * 100), 1, 3});
        TSimLogs::SetPointers(d, TSimRing::Event, 300, 100);
    });
    appInfo->WriteBool("Archive", "AlwaysMarkAsRead", true);
    struct TCase
    {
        const char* Name;
        TUIDialogPage Page;
        bool NewOnly;
        // The operations runQueue should report: the cancelled download and its watchdog, nothing
        // else.
        QStringList Ran;
    };
    const TCase cases[] = {
        {"all flow logs",
         dpFlowArchive,
         false,
         {"DOWNLOADALLDAILYLOGS", "FLOWLOGSDOWNLOADWATCHDOG"}},
        {"new flow logs",
         dpFlowArchive,
         true,
         {"DOWNLOADNEWDAILYLOGS", "FLOWLOGSDOWNLOADWATCHDOG"}},
        {"all event logs",
         dpUserEvents,
         false,
         {"DOWNLOADALLEVENTLOGS", "EVENTLOGSDOWNLOADWATCHDOG"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // cancelAtHalf must be armed again for every case, because its handler clears itself after
        // it cancels once.
        cancelAtHalf();
        pages->SetCurrentPage(c.Page);
        (c.NewOnly ? pages->actDownloadNewLogs : pages->actDownloadAllLogs)->trigger();
        // The rest of the sequence goes, the markings with it, and nothing is saved: a file of
        // titles alone would read as a complete download of an empty log.
        EXPECT_EQ(runQueue(), c.Ran);
        // Exactly one box, the abort notice, in every case.
        EXPECT_EQ(ui->BoxTexts(), QStringList{"Download aborted. Log data may be incomplete."});
        ui->boxes.clear();
        EXPECT_EQ(tier->FDailyLogs.RecordCount() + tier->FHourlyLogs.RecordCount() +
                      tier->FUserEvents.RecordCount(),
                  0);
        // No file at all in the well folder, not even one holding titles alone.
        EXPECT_EQ(wellFiles("*"), QStringList{});
        for (const TSimFrame& f : SimRequestFrames(*sim))
            EXPECT_NE(f.Function, 0x10) << f.Start;
        // Tails 10, 40 and 100 are the values set by the fill, so no marking reached the device.
        sim->WithDevice([&](TSimDevice& d) {
            EXPECT_EQ(TSimLogs::Tail(d, TSimRing::Daily), 10);
            EXPECT_EQ(TSimLogs::Tail(d, TSimRing::Hourly), 40);
            EXPECT_EQ(TSimLogs::Tail(d, TSimRing::Event), 100);
        });
    }
}

// When the table already holds records from an earlier complete download, a cancelled download
// leaves them in place and autosaves them. The queued marking does not run.
TEST_F(TLogPagesTest, ACancelledDownloadOverATableThatHoldsRecordsSavesThem)
{
    begin();
    fillRing(TSimRing::Daily, 0, 384, 200, 10);
    // A daily download queued on its own (the table is not emptied first) that completes...
    pages->Requests().QueueRequest("DOWNLOADALLDAILYLOGS");
    EXPECT_EQ(runQueue(), QStringList({"DOWNLOADALLDAILYLOGS", "AUTOSAVEDAILYLOGS"}));
    ASSERT_EQ(tier->FDailyLogs.RecordCount(), 384);
    // The first autosave is removed, so the file found later can only come from the cancelled run.
    QDir(wellFolder()).removeRecursively();
    // ...and the same again, cancelled: the table keeps the records, and the file holds them.
    cancelAtHalf();
    pages->Requests().QueueRequest("DOWNLOADALLDAILYLOGS");
    pages->Requests().QueueRequest("MARKALLDAILYASREAD");
    // MARKALLDAILYASREAD was queued but did not run after the cancel.
    EXPECT_EQ(runQueue(), QStringList({"DOWNLOADALLDAILYLOGS", "AUTOSAVEDAILYLOGS"}));
    EXPECT_EQ(ui->BoxTexts(), QStringList{"Download aborted. Log data may be incomplete."});
    EXPECT_EQ(tier->FDailyLogs.RecordCount(), 384);
    // The tail is still 10, because the marking never wrote.
    sim->WithDevice([&](TSimDevice& d) { EXPECT_EQ(TSimLogs::Tail(d, TSimRing::Daily), 10); });
    ASSERT_EQ(wellFiles("*"), wellFiles("12345_*_D.csv"));
    ASSERT_EQ(wellFiles("*").size(), 1);
    if (const auto rows = ReadCsvSkippingBlanks(wellFolder() + wellFiles("*").front())) {
        // Fourteen head lines and 384 records: the file holds the kept table, not a partial
        // download.
        ASSERT_EQ(rows->size(), 14 + 384);
        EXPECT_EQ((*rows)[0].toArray()[0].toString(), "RV-500 Daily Log Download");
        EXPECT_EQ((*rows)[12].toArray()[0].toString(), "Rec");
    }
}

// When a download reads no record, a box says there are none new. The autosave still writes a file
// of titles and header lines, with no records, in the chosen format.
TEST_F(TLogPagesTest, ADownloadThatReadNothingIsSavedAsTitlesAndHeaderLines)
{
    begin();
    fillRing(TSimRing::Daily, 0, 5, 5, 5); // every record read already
    fillRing(TSimRing::Hourly, 0, 5, 5, 5);
    const QString daily = "RV-500 Daily Log Download", hourly = "RV-500 Hourly Log Download";
    struct TCase
    {
        const char* Name;
        TUIDialogPage Page;
        bool NewOnly;
        int FileType;                           // [Archive] AutosaveFileType
        // Each expected file pattern, with the title its first cell must hold; the CSV and .xls
        // event titles differ.
        std::map<QString, QString> TitleByFile; // by the file's pattern
    };
    const TCase cases[] = {
        {"nothing new in the flow logs, CSV",
         dpFlowArchive,
         true,
         0,
         {{"12345_*_D.csv", daily}, {"12345_*_H.csv", hourly}}},
        {"nothing new in the flow logs, Excel",
         dpFlowArchive,
         true,
         1,
         {{"12345_*_D.xls", daily}, {"12345_*_H.xls", hourly}}},
        {"an empty event ring, CSV",
         dpUserEvents,
         false,
         0,
         {{"12345_*_E.csv", "RV-500 User Event Log Download"}}},
        {"an empty event ring, Excel",
         dpUserEvents,
         false,
         1,
         {{"12345_*_E.xls", "RV-500 Event Log Download"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The well folder is removed before each case, so wellFiles counts only this case's files.
        QDir(wellFolder()).removeRecursively();
        appInfo->WriteInteger("Archive", "AutosaveFileType", c.FileType);
        pages->SetCurrentPage(c.Page);
        (c.NewOnly ? pages->actDownloadNewLogs : pages->actDownloadAllLogs)->trigger();
        runQueue();
        for (const QString& box : ui->BoxTexts())
            EXPECT_TRUE(box.startsWith("There are no new ")) << box.toStdString();
        ui->boxes.clear();
        EXPECT_EQ(tier->FDailyLogs.RecordCount() + tier->FHourlyLogs.RecordCount() +
                      tier->FUserEvents.RecordCount(),
                  0);
        // Exactly the expected files: two for the flow logs, one for the events.
        EXPECT_EQ(wellFiles("*").size(), c.TitleByFile.size());
        for (const auto& [pattern, title] : c.TitleByFile) {
            ASSERT_EQ(wellFiles(pattern).size(), 1) << pattern.toStdString();
            const QString file = wellFolder() + wellFiles(pattern).front();
            const auto rows = c.FileType ? ReadXlsRows(file) : ReadCsvSkippingBlanks(file);
            if (!rows)
                GTEST_SKIP() << "a reader is not available";
            // The title, the header block, an empty line and the column titles; no records.
            ASSERT_GE(rows->size(), 13) << pattern.toStdString();
            // The CSV has one line more than the sheet, 14 against 13: the empty line after the
            // column titles.
            EXPECT_EQ(rows->size(), c.FileType ? 13 : 14) << pattern.toStdString();
            EXPECT_EQ((*rows)[0].toArray()[0].toString(), title);
            EXPECT_TRUE((*rows)[10].toArray()[0].toString().startsWith("Serial No: "));
            EXPECT_EQ((*rows)[12].toArray()[0].toString(), "Rec");
            EXPECT_EQ((*rows)[12].toArray()[1].toString(), "Timestamp");
        }
    }
}

// A manual export asks for the file name, offering the default name in the well folder. It writes
// to the chosen name with an upper-case extension and keeps the chosen folder in FPathname.
TEST_F(TLogPagesTest, ManualExportsAskForTheFileAndKeepTheChosenFolder)
{
    begin();
    fillRing(TSimRing::Daily, 0, 3, 3, 0);
    pages->actDownloadNewLogs->trigger();
    runQueue();
    ASSERT_EQ(tier->FDailyLogs.RecordCount(), 3);
    // With quote delimiting on and rounding off, every CSV field is quoted and the flow keeps its
    // decimals.
    appInfo->WriteBool("Archive", "UseQuoteDelimiterForCSV", true);
    appInfo->WriteBool("Archive", "RoundFlowValues", false);
    QDir().mkpath(path("chosen"));
    // The scripted answer to the file prompt; the export adds the extension, giving mine.CSV.
    ui->inputs.push_back(path("chosen/mine"));
    pages->pgcFA_Logs()->setCurrentIndex(0);
    // FPathname is cleared, so the prompt falls back to the well folder.
    pages->Requests().FPathname.clear();
    pages->actExportToTXT->trigger();
    ASSERT_EQ(ui->prompts.size(), 1u);
    EXPECT_EQ(ui->prompts[0].caption, "Export Daily Log Data to CSV");
    EXPECT_TRUE(ui->prompts[0].folder.startsWith(wellFolder() + "12345_"));
    EXPECT_TRUE(ui->prompts[0].folder.endsWith("_D.csv"));
    EXPECT_EQ(pages->Requests().FPathname, path("chosen") + "/");
    QFile f(path("chosen/mine.CSV"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Lines end in CR LF; splitting on LF leaves the CR at the end of each line.
    EXPECT_EQ(lines[0], "RV-500 Daily Log Download\r");
    EXPECT_EQ(lines[10], "Serial No: 12345\r");
    // The file is written in a single-byte encoding, so the superscript three is the one byte
    // 0xB3.
    EXPECT_EQ(lines[12], "\"Rec\", \"Timestamp\", \"Date\", \"Time\", \"Flow Volume (m\xB3)\", "
                         "\"Run Time (s)\", \"Supply Voltage (V)\", \"New\"\r");
    // The first record's codes come out zero-padded to six digits. DateCode 3*10000 + 1*100 + 10 =
    // 30110 gives "030110", and TimeCode 5 gives "000005". The new flag is the text True.
    EXPECT_TRUE(lines[14].startsWith("\"1\", \"03/01/2010 00:00:05\", \"030110\", \"000005\", "
                                     "\"0.378541\", \"100\", \"3.600\", \"True\""))
        << lines[14].toStdString();
    // Cancelling the dialog writes nothing and keeps the folder.
    pages->actExportToXLS->trigger();
    // No input is scripted this time, so the prompt is cancelled and FPathname keeps the folder
    // chosen before.
    EXPECT_EQ(ui->prompts.size(), 2u);
    EXPECT_EQ(ui->prompts[1].caption, "Export Daily Log Data to XLS");
    EXPECT_EQ(pages->Requests().FPathname, path("chosen") + "/");
}

// An empty hourly table still exports as 14 lines of titles and headers. Queued_ShowHourlyLogs
// switches the flow tabs to the hourly tab, index 1.
TEST_F(TLogPagesTest, AnEmptyTableExportsTitlesOnlyAndTheMainScreenOpensTheHourlyLogs)
{
    begin();
    pages->Requests().ExportLogsToText(TLogKind::Hourly, path("empty.csv"));
    QFile f(path("empty.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 15); // 14 lines and the end
    // Without quote delimiting, fields are joined by a comma and a space. The empty table keeps
    // the default Flow Total caption.
    EXPECT_EQ(lines[12], "Rec, Timestamp, Date, Time, Flow Total (M\xB3), Run Time (s), Supply "
                         "Voltage (V), New\r");
    // After the column titles comes one empty line and no record.
    EXPECT_EQ(lines[13], "\r");
    pages->Requests().Queued_ShowHourlyLogs();
    EXPECT_EQ(pages->pgcFA_Logs()->currentIndex(), 1);
}

TEST_F(TLogPagesTest, AUnitIndexOutsideTheListShowsItsNumber)
{
    // A unit index past the known list shows as its number, and the longer caption still takes two
    // header rows.
    begin(0x3A, 1); // x1000, Std, unit index 10
    fillRing(TSimRing::Daily, 0, 2, 2, 2);
    pages->actDownloadAllLogs->trigger();
    runQueue();
    EXPECT_EQ(pages->dbgDailyLogs()->FlowCaption(), "Flow Volume (x1000 Std 10)");
    EXPECT_EQ(pages->dbgHourlyLogs()->FlowCaption(), "Flow Volume (x1000 Std 10)");
    EXPECT_EQ(pages->dbgDailyLogs()->HeaderRowCount(), 2);
    EXPECT_EQ(tier->FDailyLogs.RecordCount(), 2);
}

// The total is rounded to the decimals read whenever they were read, even without the unit.
// Missing decimals leave it unrounded. The status line names the unit first when both are missing.
TEST_F(TLogPagesTest, AFlowUnitThatCannotBeReadIsSaidAndTheTotalsAreNotRounded)
{
    begin();
    fillRing(TSimRing::Daily, 0, 2, 2, 2); // totals 100 and 104.2 gal
    appInfo->WriteBool("Archive", "RoundFlowValues", true);
    QStringList status;
    // Status texts are collected; an empty last text means the status line was cleared.
    pages->Requests().OnStatusText = [&](const QString& text) { status << text; };
    // unit code known, decimals known; the flow column as saved; what the status line says
    struct TCase
    {
        std::optional<double> Code, Decimals;
        double Saved;
        const char* Says;
    };
    const TCase cases[] = {
        {0x01, 0, 104.0, nullptr},
        {std::nullopt, 0, 104.0, "The flow volume unit could not be read"},
        {0x01, std::nullopt, 104.2, "The flow volume decimals could not be read"},
        {std::nullopt, std::nullopt, 104.2, "The flow volume unit could not be read"},
        {0x01, 1, 104.2, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Says ? c.Says : "known");
        status.clear();
        // std::nullopt leaves the register without a value, as after a read that failed.
        var(200, 1030).DataValue = c.Code;
        var(200, 1031).DataValue = c.Decimals;
        pages->actDownloadAllLogs->trigger();
        runQueue();
        ASSERT_EQ(tier->FDailyLogs.RecordCount(), 2);
        const auto rows = ReadCsvSkippingBlanks(wellFolder() + wellFiles("12345_*_D.csv").front());
        if (!rows)
            GTEST_SKIP() << "python3 not available";
        // Row 15 is the second record, whose total is 100 + 4.2 = 104.2 before rounding.
        EXPECT_NEAR((*rows)[15].toArray()[4].toString().toDouble(), c.Saved, 1e-4);
        if (c.Says) {
            ASSERT_FALSE(status.isEmpty());
            EXPECT_TRUE(status.back().startsWith(c.Says)) << status.back().toStdString();
        } else {
            EXPECT_TRUE(status.isEmpty() || status.back().isEmpty());
        }
        // Each case starts without a file, so front() above picks this case's autosave.
        QDir(wellFolder()).removeRecursively();
    }
    EXPECT_TRUE(ui->boxes.empty()) << ui->boxes.front().request.text.toStdString();
}

// A left drag from top left to bottom right zooms into the box. A right drag pans and keeps the
// width. A left drag the other way resets to the full range, 1 to 384.
TEST_F(TLogPagesTest, ChartZoomsPansAndResetsWithTheMouse)
{
    begin();
    // A full daily ring, so the reset range is 1 to 384.
    fillRing(TSimRing::Daily, 0, 384, 0, 0);
    pages->actDownloadAllLogs->trigger();
    runQueue();
    TLogTrendChart* chart = pages->chtFA_DailyTrend();
    // The chart is taken out of the pages and shown alone so that its plot area has a real size.
    // It is put back at the end so its owner frees it.
    chart->setParent(nullptr);
    chart->resize(800, 500);
    chart->show();
    QApplication::processEvents();
    const QRectF plot = chart->chart()->plotArea();
    auto toView = [&](QPointF scene) {
        return chart->mapFromScene(chart->chart()->mapToScene(scene));
    };
    // The zoom box runs from 25% to 50% of the plot width, a quarter of 384 records, well under
    // 200.
    const QPoint topLeft =
        toView(plot.topLeft() + QPointF(plot.width() * 0.25, plot.height() * 0.25));
    const QPoint bottomRight =
        toView(plot.topLeft() + QPointF(plot.width() * 0.5, plot.height() * 0.75));
    QTest::mousePress(chart->viewport(), Qt::LeftButton, {}, topLeft);
    QTest::mouseMove(chart->viewport(), bottomRight);
    QTest::mouseRelease(chart->viewport(), Qt::LeftButton, {}, bottomRight);
    EXPECT_LT(chart->AxisX()->max() - chart->AxisX()->min(), 200);
    // Pan with the right button: the visible range moves, keeping its width.
    const double width = chart->AxisX()->max() - chart->AxisX()->min();
    const double left = chart->AxisX()->min();
    QTest::mousePress(chart->viewport(), Qt::RightButton, {}, bottomRight);
    QTest::mouseMove(chart->viewport(), bottomRight + QPoint(-100, 0));
    QTest::mouseRelease(chart->viewport(), Qt::RightButton, {}, bottomRight + QPoint(-100, 0));
    // Dragging 100 pixels to the left moves the view toward higher record numbers.
    EXPECT_GT(chart->AxisX()->min(), left);
    EXPECT_NEAR(chart->AxisX()->max() - chart->AxisX()->min(), width, 1e-6);
    // Dragging back from bottom right to top left resets the view.
    QTest::mousePress(chart->viewport(), Qt::LeftButton, {}, bottomRight);
    QTest::mouseMove(chart->viewport(), topLeft);
    QTest::mouseRelease(chart->viewport(), Qt::LeftButton, {}, topLeft);
    EXPECT_EQ(chart->AxisX()->min(), 1);
    EXPECT_EQ(chart->AxisX()->max(), 384);
    chart->setParent(owner.get());
}

// The hourly ring wraps at slot 760, and the autosave is .xls. Each sheet row must match the
// table's stored value or display text. After the export, the grid must be back to its screen
// columns and font.
TEST_F(TLogPagesTest, HourlyExcelAutosaveReadsBackAsTheGridsRows)
{
    begin(0x01, 1); // gal
    // 30 records from slot 760 wrap past 767 into slots 0 to 21 (760 + 30 − 768 = 22), matching
    // head 22; tail 15.
    fillRing(TSimRing::Hourly, 760, 30, 22, 15);
    appInfo->WriteInteger("Archive", "AutosaveFileType", 1);
    pages->actDownloadAllLogs->trigger();
    runQueue();
    ASSERT_EQ(wellFiles("12345_*_H.xls").size(), 1);
    const auto sheet = ReadXlsRows(wellFolder() + wellFiles("12345_*_H.xls").front());
    if (!sheet)
        GTEST_SKIP() << "xlrd not available";
    QStringList captions;
    for (const auto& c : (*sheet)[12].toArray())
        captions << c.toString();
    EXPECT_EQ(captions, QStringList({"Rec", "Timestamp", "Date", "Time", "Flow Volume (gal)",
                                     "Run Time (s)", "Supply Voltage (V)", "New"}));
    TLogGrid* grid = pages->dbgHourlyLogs();
    // Thirteen head rows, then one row per grid row.
    ASSERT_EQ(sheet->size(), 13 + grid->model()->rowCount());
    const TLogTable& t = tier->FHourlyLogs;
    for (int r = 0; r < t.RecordCount(); ++r) {
        const QJsonArray row = (*sheet)[13 + r].toArray();
        EXPECT_EQ(row[0].toInt(), t.Value(r, "RECORD_NO").toInt());
        EXPECT_EQ(row[1].toString(), t.DisplayText(r, t.FieldIndex("LOG_TIMESTAMP")));
        EXPECT_EQ(row[2].toInt(), t.Value(r, "DATECODE").toInt());
        EXPECT_EQ(row[3].toInt(), t.Value(r, "TIMECODE").toInt());
        EXPECT_DOUBLE_EQ(row[4].toDouble(), t.Value(r, "DATACONV_T1").toDouble());
        EXPECT_DOUBLE_EQ(row[5].toDouble(), t.Value(r, "DATA_T1_RUNTIME").toDouble());
        EXPECT_DOUBLE_EQ(row[6].toDouble(), t.Value(r, "SUPPLY_VOLTAGE").toDouble());
        EXPECT_EQ(row[7].toString(), t.Value(r, "NEW_RECORD").toBool() ? "True" : "False");
    }
    // The grid is back to its own columns and colour, the flow caption stays.
    EXPECT_FALSE(grid->isColumnHidden(grid->ColumnOf("DATACONV_T1_RUNTIME")));
    EXPECT_TRUE(grid->isColumnHidden(grid->ColumnOf("DATA_T1_RUNTIME")));
    // The grid font is back to its screen size of 9 points.
    EXPECT_EQ(grid->font().pointSize(), 9);
    EXPECT_EQ(grid->FlowCaption(), "Flow Volume (gal)");
}

// Each single-precision value goes through the device as an event's new value, as the next event's
// old value, and as an hourly run time. The .xls cells must hold the shortest decimal of each,
// while the grid shows six decimals.
TEST_F(TLogPagesTest, ExcelSheetsHoldTheDevicesSinglesAsTheirShortestDecimals)
{
    begin(0x01, 1); // gal
    const int n = int(std::size(kSingleValues));
    // The low-flow cut-off changed from 0.5 to each value in turn; the hourly run times are the
    // same singles.
    fillRing(TSimRing::Hourly, 0, n, n, n);
    sim->WithDevice([&](TSimDevice& d) {
        float old = 0.5f;
        for (int i = 0; i < n; ++i) {
            const float value = kSingleValues[i].Single;
            // Each event's old value is the previous event's new value, starting at 0.5.
            TSimLogs::PutEventRecord(d, i, {1, 12062, 101600, 30510, old, value});
            old = value;
            TSimFlowRecord r = TSimLogs::FlowRecord(d, TSimRing::Hourly, i);
            r.RunTime = value;
            TSimLogs::PutFlowRecord(d, TSimRing::Hourly, i, r);
        }
        TSimLogs::SetPointers(d, TSimRing::Event, n, 0);
    });
    appInfo->WriteInteger("Archive", "AutosaveFileType", 1);
    pages->actDownloadAllLogs->trigger();
    runQueue();
    pages->SetCurrentPage(dpUserEvents);
    pages->actDownloadAllLogs->trigger();
    runQueue();
    ASSERT_EQ(wellFiles("12345_*_E.xls").size(), 1);
    ASSERT_EQ(wellFiles("12345_*_H.xls").size(), 1);
    const auto events = ReadXlsRows(wellFolder() + wellFiles("12345_*_E.xls").front());
    const auto hourly = ReadXlsRows(wellFolder() + wellFiles("12345_*_H.xls").front());
    if (!events || !hourly)
        GTEST_SKIP() << "xlrd not available";
    ASSERT_EQ(events->size(), 13 + n);
    ASSERT_EQ(hourly->size(), 13 + n);
    TLogGrid* grid = pages->dbgUserChanges();
    double old = 0.5;
    for (int i = 0; i < n; ++i) {
        const TSingleValue& v = kSingleValues[i];
        const QJsonArray change = (*events)[13 + i].toArray();
        // The old value must equal the previous case's decimal, 0.5 for the first case.
        EXPECT_EQ(AllDigits(change[7].toDouble()), AllDigits(old)) << v.Text << ": Old Value";
        EXPECT_EQ(AllDigits(change[8].toDouble()), AllDigits(v.Decimal)) << v.Text << ": New Value";
        EXPECT_EQ(AllDigits((*hourly)[13 + i].toArray()[5].toDouble()), AllDigits(v.Decimal))
            << v.Text << ": Run Time";
        old = v.Decimal;
        // The grid shows the widened single at six decimals (123.456703).
        EXPECT_EQ(grid->model()->index(i, grid->ColumnOf("DATA_NEWVALUE")).data().toString(),
                  QString::number(double(v.Single), 'f', 6))
            << v.Text;
    }
}

// GetDeviceData reads the page's registers from the device. SetupDialog and PutUIData then show
// the contract hour, the flow unit, the rounding choice and the well name, and return the flow
// tabs to the first.
TEST_F(TLogPagesTest, PageHooksShowTheDevicesUnitsContractHourAndWellName)
{
    begin(0x23, 2); // Std m³
    // The device's values come in with the page's reads.
    sim->WithDevice([&](TSimDevice& d) {
        d.Registers().Set(tier->FDataStore.Find(102, 1019)->Address, 7);
        d.Registers().Set(tier->FDataStore.Find(200, 1030)->Address, 0x23);
    });
    pages->GetDeviceData(dpFlowArchive);
    EXPECT_EQ(var(102, 1019).DataValue, 7);
    // The well name is padded with spaces before it and 0xFF bytes after it; it comes out trimmed
    // as North 7.
    var(1006, 1296).DataStrValue = QString(20, u' ') + "North 7" + QString(37, QChar(0xFF));
    appInfo->WriteBool("Archive", "RoundFlowValues", false);
    pages->pgcFA_Logs()->setCurrentIndex(3);
    pages->SetupDialog(dpFlowArchive);
    pages->PutUIData(dpFlowArchive);
    EXPECT_EQ(pages->pgcFA_Logs()->currentIndex(), 0);
    EXPECT_EQ(pages->lblFA_ContractHour()->text(), "Contract Hour: 7:00 AM");
    EXPECT_EQ(pages->dbgHourlyLogs()->FlowCaption(), "Flow Volume (Std m³)");
    // This shorter caption fits in one header row.
    EXPECT_EQ(pages->dbgHourlyLogs()->HeaderRowCount(), 1);
    EXPECT_EQ(WellName, "North 7");
    TLogGrid* daily = pages->dbgDailyLogs();
    // With RoundFlowValues off, DATACONV_T1_ACTUAL is shown in place of DATACONV_T1.
    EXPECT_TRUE(daily->isColumnHidden(daily->ColumnOf("DATACONV_T1")));
    EXPECT_FALSE(daily->isColumnHidden(daily->ColumnOf("DATACONV_T1_ACTUAL")));
    // A name made only of 0xFF bytes gives NO_WELLNAME.
    var(1006, 1296).DataStrValue = QString(64, QChar(0xFF));
    pages->PutUIData(dpUserEvents);
    EXPECT_EQ(WellName, "NO_WELLNAME");
}

// Given tab widgets, the pages build their views into them and remove those views again when
// freed, leaving the tabs to their owner.
TEST_F(TLogPagesTest, PagesFillTheViewsTabsAndLeaveThemWhenFreed)
{
    begin();
    pages.reset();
    // A QPointer turns null if its tab is deleted, so the check after the reset shows that the
    // tabs outlived the pages.
    QPointer<QWidget> flowTab = new QWidget(owner.get());
    QPointer<QWidget> eventTab = new QWidget(owner.get());
    pages =
        std::make_unique<TLogPages>(*queue, *tier, appInfo.get(), owner.get(), flowTab, eventTab);
    EXPECT_EQ(pages->tsFlowArchive(), flowTab);
    // The given flow tab is used as tsFlowArchive itself and takes that object name.
    EXPECT_EQ(flowTab->objectName(), "tsFlowArchive");
    EXPECT_NE(flowTab->findChild<TLogGrid*>("dbgDailyLogs"), nullptr);
    EXPECT_NE(eventTab->findChild<TLogGrid*>("dbgUserChanges"), nullptr);
    pages.reset();
    ASSERT_TRUE(flowTab && eventTab);
    EXPECT_EQ(flowTab->findChild<TLogGrid*>(), nullptr);
    EXPECT_EQ(flowTab->findChild<TLogTrendChart*>(), nullptr);
}
