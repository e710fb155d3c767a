/*
 * Tests the building of a log export. It covers the ten-line site header made from
 * TExportSiteData, the Excel form of that header with a title line, the file name built from
 * serial number, download time and log kind, and the per-record CSV fields and column titles. It
 * also checks how archive settings are read from app info. The helpers siteData and flowTable
 * supply one site and a three-row daily flow table that the header and field tests share.
 */
#include "pd_logexport.h"

#include "TempDir.h"
#include "app_info.h"
#include "header.h"
#include "pd_logtables.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The user-config strings are built from fixed-width 20-character slots with a tab and a CR/LF
// inside and 0xFF filler at the end. This lets the header test check that those characters are
// removed and that a value stops at the filler.
TExportSiteData siteData()
{
    TExportSiteData d;
    d.DownloadedAt = QDateTime(QDate(2010, 3, 5), QTime(14, 7, 9));
    d.SoftwareVersion = "1.0.0";
    d.FirmwareVersion = 2.5;
    d.ProductID = 64;
    d.ProductRev = 3;
    const auto pad = [](const QString& t) { return t.leftJustified(20, u' '); };
    // The expected header takes the well name from the second slot and the site location from the
    // third. The first slot "(c1)" appears nowhere in the header.
    d.UserConfig1 = pad("(c1)") + pad("Well A\tB") + pad("Houston\r\nTX") + QString(4, QChar(0xFF));
    d.UserConfig2 = QString("Site 9              Tag\n7     ") + QString(34, QChar(0xFF));
    d.SerialNo = "12345";
    return d;
}

// Builds three rows in index order: a full row (0), a row holding only RECORD_NO 8 (1), and a row
// with a NaN flow value and NEW_RECORD false (2). ReplaceRows installs all three, so the tests
// below can address them by index.
std::unique_ptr<TLogTable> flowTable()
{
    auto t = std::make_unique<TLogTable>("DailyLogs", FlowLogFields(true));
    TLogRow a = t->NewRow();
    t->Put(a, "RECORD_NO", 7);
    t->Put(a, "DATECODE", 30510);
    t->Put(a, "TIMECODE", 70009);
    t->Put(a, "LOG_TIMESTAMP", QDateTime(QDate(2010, 3, 5), QTime(7, 0, 9)));
    t->Put(a, "DATACONV_T1", 10.0);
    t->Put(a, "DATACONV_T1_ACTUAL", 10.004762);
    t->Put(a, "DATA_T1_RUNTIME", 5025.4);
    t->Put(a, "SUPPLY_VOLTAGE", 3.6);
    t->Put(a, "NEW_RECORD", true);
    TLogRow nulls = t->NewRow(); // every field null but the record number
    t->Put(nulls, "RECORD_NO", 8);
    TLogRow nan = t->NewRow();
    t->Put(nan, "RECORD_NO", 9);
    t->Put(nan, "DATACONV_T1", std::nan(""));
    t->Put(nan, "NEW_RECORD", false);
    t->ReplaceRows({a, nulls, nan});
    return t;
}

} // namespace

// Each line is "label: value". Tabs, CR and LF are dropped, but the slot's trailing spaces are
// kept. For example, "Well A\tB" padded to 20 becomes "Well AB" plus 12 spaces, 19 characters in
// all. The time uses 12-hour AM/PM form, and firmware 2.5 is shown with two decimals.
TEST(LogExport, HeaderBlockHasTenLinesWithoutTabsOrLineBreaks)
{
    const QStringList h = BuildExportHeader(siteData());
    const QStringList expected{"Downloaded at: 03/05/2010 02:07 PM",
                               "Software Version: 1.0.0",
                               "Firmware Version: 2.50",
                               "Product ID: 64",
                               "Product Rev: 3",
                               "Well Name: Well AB            ",
                               "Site ID: Site 9              ",
                               "Site Location: HoustonTX         ",
                               "Tag Name: Tag7     ",
                               "Serial No: 12345"};
    EXPECT_EQ(h, expected);
    // When UserConfig1 is all filler and UserConfig2 is empty, only the values go blank. The
    // labels stay, so every line keeps its fixed index.
    TExportSiteData erased = siteData();
    erased.UserConfig1 = QString(64, QChar(0xFF));
    erased.UserConfig2.clear();
    const QStringList e = BuildExportHeader(erased);
    EXPECT_EQ(e[5], "Well Name: ");
    EXPECT_EQ(e[6], "Site ID: ");
    EXPECT_EQ(e[7], "Site Location: ");
    // Leading spaces are trimmed and the name ends at the first 0xFF, so the "x" after it is
    // dropped.
    EXPECT_EQ(GetWellName(QString(20, u' ') + "Well 5" + QChar(0xFF) + "x"), "Well 5");
}

// A title line comes first, so 10 header lines give 11. The text up to the first colon and the
// space after it stays as the first cell, and two tabs move the value into the third cell. A line
// without a colon passes unchanged, and a line ending in a colon gets an empty third cell.
TEST(LogExport, ExcelHeaderPutsLabelAndValueIntoTheFirstAndThirdCell)
{
    const QStringList lines = ExcelHeaderLines(TLogKind::Events, BuildExportHeader(siteData()));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], "RV-500 Event Log Download");
    EXPECT_EQ(lines[1], "Downloaded at: \t\t03/05/2010 02:07 PM");
    EXPECT_EQ(lines[10], "Serial No: \t\t12345");
    EXPECT_EQ(ExcelHeaderLines(TLogKind::Daily, {"no colon", "end:"}),
              QStringList({"RV-500 Daily Log Download", "no colon", "end:\t\t"}));
    // The page title for the event log differs from its Excel title line checked above.
    EXPECT_EQ(LogTitle(TLogKind::Events), "RV-500 User Event Log Download");
}

// The name is serial, then the time as yyyyMMdd_HHmmss, then a one-letter kind suffix and the
// extension. An empty serial leaves a leading underscore. "/" and tab in the serial become "_"
// while dots are kept, so "../1\t2" turns into ".._1_2".
TEST(LogExport, FileNames)
{
    const QDateTime at(QDate(2010, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(ExportFileName("12345", at, TLogKind::Daily, "csv"), "12345_20100305_140709_D.csv");
    EXPECT_EQ(ExportFileName("12345", at, TLogKind::Hourly, "xls"), "12345_20100305_140709_H.xls");
    EXPECT_EQ(ExportFileName("", at, TLogKind::Events, "csv"), "_20100305_140709_E.csv");
    EXPECT_EQ(ExportFileName("../1\t2", at, TLogKind::Daily, "csv"),
              ".._1_2_20100305_140709_D.csv");
}

// When the last argument is true, the flow column is DATACONV_T1 at six decimals, the runtime
// 5025.4 is shown as "5025" and the voltage has three decimals. When it is false, the flow column
// is DATACONV_T1_ACTUAL instead. Null and NaN fields become empty strings, but the row and its
// record number remain. A null NEW_RECORD is empty, while false is "False".
TEST(LogExport, RecordFieldsKeepEveryRowAndLeaveUnusableFieldsEmpty)
{
    const auto t = flowTable();
    EXPECT_EQ(CsvRecordFields(TLogKind::Daily, *t, 0, true),
              QStringList({"7", "03/05/2010 07:00:09", "030510", "070009", "10.000000", "5025",
                           "3.600", "True"}));
    EXPECT_EQ(CsvRecordFields(TLogKind::Daily, *t, 0, false)[4], "10.004762");
    EXPECT_EQ(CsvRecordFields(TLogKind::Daily, *t, 1, true),
              QStringList({"8", "", "", "", "", "", "", ""}));
    EXPECT_EQ(CsvRecordFields(TLogKind::Daily, *t, 2, true),
              QStringList({"9", "", "", "", "", "", "", "False"}));
    // The 12 free lines are the title, the ten header lines and one blank line. The flow column
    // title is the caption passed in.
    const TLogCsvContent c =
        BuildLogCsv(TLogKind::Daily, *t, BuildExportHeader(siteData()), "Flow Volume (gal)", true);
    EXPECT_EQ(c.FreeLinesBefore.size(), 12);
    EXPECT_EQ(c.FreeLinesBefore.front(), "RV-500 Daily Log Download");
    EXPECT_EQ(c.FreeLinesBefore.back(), "");
    EXPECT_EQ(c.ColumnTitles, QStringList({"Rec", "Timestamp", "Date", "Time", "Flow Volume (gal)",
                                           "Run Time (s)", "Supply Voltage (V)", "New"}));
    EXPECT_EQ(c.Records.size(), 3u);
}

TEST(LogExport, EventFieldsOfADeviceResetAreEmpty)
{
    TLogTable t("UserEvents", UserEventFields());
    TLogRow reset = t.NewRow();
    t.Put(reset, "RECORD_NO", 3);
    t.Put(reset, "DATECODE", 123109);
    t.Put(reset, "TIMECODE", 235959);
    t.Put(reset, "LOG_TIMESTAMP", QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59)));
    t.Put(reset, "DATA_ADDRESS", 32);
    t.Put(reset, "CHANGE_TYPE", 1);
    t.Put(reset, "REGISTER_NAME", "Device Reset");
    t.Put(reset, "NEW_RECORD", true);
    // change starts as a copy of reset, so it keeps RECORD_NO 3 and the date fields and differs
    // only in the four Put calls below.
    TLogRow change = reset;
    t.Put(change, "DATA_ADDRESS", 33000);
    t.Put(change, "REGISTER_NAME", "K \"Factor\", 1");
    t.Put(change, "DATA_OLDVALUE", 1.5);
    t.Put(change, "DATA_NEWVALUE", -2.25);
    t.ReplaceRows({reset, change});
    EXPECT_EQ(CsvRecordFields(TLogKind::Events, t, 0, true),
              QStringList({"3", "12/31/2009 23:59:59", "123109", "235959", "32", "Device Reset", "",
                           "", "True"}));
    // The register name keeps its quotes and comma as the raw field, and the old and new values
    // have three decimals.
    EXPECT_EQ(CsvRecordFields(TLogKind::Events, t, 1, true).mid(4, 4),
              QStringList({"33000", "K \"Factor\", 1", "1.500", "-2.250"}));
    EXPECT_EQ(CsvColumnTitles(TLogKind::Events, "ignored").size(), 9);
}

// ResetSharedDeclarations runs after each test, so settings written during one test are not left
// for the next.
class ArchiveSettings : public TTempDirTest
{
  protected:
    void TearDown() override { ResetSharedDeclarations(); }
};

TEST_F(ArchiveSettings, DefaultsAndValues)
{
    // With no app info, Read returns the defaults: no quote delimiter, rounding on, file type 0,
    // no automatic marking.
    const TArchiveSettings none = TArchiveSettings::Read(nullptr);
    EXPECT_FALSE(none.UseQuoteDelimiterForCSV);
    EXPECT_TRUE(none.RoundFlowValues);
    EXPECT_EQ(none.AutosaveFileType, 0);
    EXPECT_FALSE(none.AlwaysMarkAsRead);
    TAppInfo info(path("bin/rvdesk"), path("home"));
    // The lowercase section and key still turn the setting on, so lookup here does not depend on
    // case.
    info.WriteString("archive", "usequotedelimiterforcsv", "1");
    info.WriteString("Archive", "RoundFlowValues", "0");
    info.WriteString("Archive", "AutosaveFileType", "2");
    info.WriteString("Archive", "AlwaysMarkAsRead", "1");
    const TArchiveSettings s = TArchiveSettings::Read(&info);
    EXPECT_TRUE(s.UseQuoteDelimiterForCSV);
    EXPECT_FALSE(s.RoundFlowValues);
    EXPECT_EQ(s.AutosaveFileType, 2);
    EXPECT_TRUE(s.AlwaysMarkAsRead);
}
