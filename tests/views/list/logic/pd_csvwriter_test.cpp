/*
 * Tests the CSV writer: how CsvField and CsvRecord quote fields under the list and log layouts,
 * and how TCsvWriter turns lines into Windows-1252 bytes ending in CR LF. It also covers
 * SaveToFile and AppendCsvLine on success and on failure, including a full disk where the earlier
 * file must stay as it was. Failures surface as EInOutError, whose message names the path. The
 * last test checks that a grid snapshot exports only its record rows.
 */
#include "FullDisk.h"
#include "TempDir.h"
#include "pd_csvwriter.h"
#include "pd_gridsnapshot.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

TEST(CsvWriter, FieldsQuotedByLayout)
{
    struct Case
    {
        TCsvLayout layout;
        QString value;
        QString expected;
    };
    const TCsvLayout list = TCsvLayout::ListExport();
    const TCsvLayout log = TCsvLayout::LogExport(false);
    const TCsvLayout logAll = TCsvLayout::LogExport(true);
    // The list layout quotes every field and doubles inner quotes. The log layout quotes only
    // fields holding a comma, a quote, a line break or a leading space, and LogExport(true) quotes
    // all of them, numbers included.
    const Case cases[] = {
        {list, "abc", "\"abc\""},
        {list, "", "\"\""},
        {list, "say \"hi\"", "\"say \"\"hi\"\"\""},
        {log, "12.5", "12.5"},
        {log, "", ""},
        {log, "a,b", "\"a,b\""},
        {log, "a\"b", "\"a\"\"b\""},
        {log, "two\r\nlines", "\"two\r\nlines\""},
        {log, " padded", "\" padded\""},
        {logAll, "12.5", "\"12.5\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvField(c.value, c.layout), c.expected) << c.value.toStdString();
    // Log records separate fields with a comma and a space; list records use a bare comma.
    EXPECT_EQ(CsvRecord({"1", "x,y", "3"}, log), "1, \"x,y\", 3");
    EXPECT_EQ(CsvRecord({"1", "2"}, list), "\"1\",\"2\"");
}

TEST(CsvWriter, TitleLinesUnquotedCrLfWindows1252)
{
    // Lines from WriteLine are written unquoted even when they contain quotes, and WriteLine()
    // alone gives an empty line. In the record, ° becomes byte 0xB0 and € becomes 0x80.
    TCsvWriter w(TCsvLayout::LogExport(true));
    w.WriteLine("RV-500 Daily Log Download");
    w.WriteLine("Well: Sim \"7\"");
    w.WriteLine();
    w.WriteRecord({"Rec", "Temp (°C)", "€"});
    EXPECT_EQ(w.Bytes(), QByteArray("RV-500 Daily Log Download\r\nWell: Sim \"7\"\r\n\r\n"
                                    "\"Rec\", \"Temp (\xB0"
                                    "C)\", \"\x80\"\r\n"));
    // A character Windows-1252 has no place for.
    TCsvWriter other;
    other.WriteRecord({QString(QChar(0x4E2D))});
    EXPECT_EQ(other.Bytes(), QByteArray("?\r\n"));
}

class CsvFiles : public TTempDirTest
{
};

TEST_F(CsvFiles, SaveIsWholeOrNothingAndNamesThePath)
{
    TCsvWriter w(TCsvLayout::ListExport());
    w.WriteRecord({"a", "b"});
    // SaveToFile writes the whole buffer, so the file holds exactly the one quoted record.
    w.SaveToFile(path("out.txt"));
    EXPECT_EQ(readFile("out.txt"), QByteArray("\"a\",\"b\"\r\n"));
    try {
        // SaveToFile does not create missing folders, unlike AppendCsvLine below, so this must
        // throw with the path in its message.
        w.SaveToFile(path("missing/folder/out.txt"));
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.message().contains(path("missing/folder/out.txt")))
            << e.message().toStdString();
    }
}

TEST_F(CsvFiles, AppendCreatesFolderAndAddsLines)
{
    // The first append creates the folder, and each call adds one line ending in CR LF after what
    // is already there.
    AppendCsvLine(path("Auto-Logging Files/data.log"), "1,2");
    AppendCsvLine(path("Auto-Logging Files/data.log"), "3,4");
    EXPECT_EQ(readFile("Auto-Logging Files/data.log"), QByteArray("1,2\r\n3,4\r\n"));
    // A plain file stands where the folder should be, so no folder can be made and the append
    // throws.
    writeFile("plain", "x");
    EXPECT_THROW(AppendCsvLine(path("plain/data.log"), "1"), EInOutError);
}

namespace {
class CsvFilesFullDisk : public TFullDiskTest
{
};
} // namespace

namespace {
// Turns a write into text, "written" on success or else the EInOutError message, so the full-disk
// run can compare what was reported against the expected message.
QString failureOf(const std::function<void()>& write)
{
    try {
        write();
        return QStringLiteral("written");
    } catch (const EInOutError& e) {
        return e.message();
    }
}
} // namespace

TEST_P(CsvFilesFullDisk, AFailedExportKeepsTheOldFile)
{
    const QByteArray old = "an earlier export\r\n";
    // The first lambda seeds the folder with an earlier export. The second writes the new export
    // over it and returns what it reported.
    const TFullDiskRun run =
        Run([&](const QString& dir) { WritePlainFile(dir + QStringLiteral("/export.csv"), old); },
            [&](const QString& dir) {
                TCsvWriter daily(TCsvLayout::LogExport(false));
                daily.WriteRecord({"2026-12-01", "12.5", "1034.25"});
                daily.WriteRecord({"2026-12-02", "12.7", "1046.95"});
                return failureOf([&] { daily.SaveToFile(dir + QStringLiteral("/export.csv")); });
            });
    RV_SKIP_OR_FAIL_UNLESS_RAN(run);
    // After the failed save the folder holds only export.csv, with its old content.
    EXPECT_EQ(run.Files, (std::map<QString, QByteArray>{{QStringLiteral("export.csv"), old}}));
    EXPECT_EQ(run.Reported,
              QStringLiteral("Unable to write %1/export.csv: %2").arg(run.Folder, Reason()));
}

TEST_P(CsvFilesFullDisk, AFailedAppendLeavesNoFragmentForTheNextLine)
{
    // 4093 bytes leave three bytes free in the last page of a full tmpfs, as the file size
    // limit does: the line is written in part before the write fails.
    const QByteArray old = QByteArray(4091, 'o') + "\r\n";
    const TFullDiskRun run = Run(
        [&](const QString& dir) { WritePlainFile(dir + QStringLiteral("/data.log"), old); },
        [&](const QString& dir) {
            return failureOf([&] { AppendCsvLine(dir + QStringLiteral("/data.log"), "1,2,3"); });
        },
        4096);
    RV_SKIP_OR_FAIL_UNLESS_RAN(run);
    // The log keeps its old length, so the partly written "1,2,3" line has left nothing behind.
    EXPECT_EQ(run.Files, (std::map<QString, QByteArray>{{QStringLiteral("data.log"), old}}));
    EXPECT_EQ(run.Reported,
              QStringLiteral("Unable to write %1/data.log: %2").arg(run.Folder, Reason()));
}
RV_FULL_DISK_WAYS(CsvFilesFullDisk);

TEST(GridSnapshot, TextExportLeavesGroupRowsOut)
{
    TGridSnapshot g;
    g.Columns = {{"A", "Alpha"}, {"B", "Be\"ta"}};
    // The first row is a group row and the second a record. Only the record's texts follow the
    // caption line, and the caption's inner quote is doubled.
    g.Rows.push_back({true, "01: Map (1 Items)", {}, {}});
    g.Rows.push_back({false, {}, {1, 2}, {"1", "2"}});
    EXPECT_EQ(g.RecordCount(), 1);
    EXPECT_EQ(GridSnapshotToCsv(g, TCsvLayout::ListExport()).Bytes(),
              QByteArray("\"Alpha\",\"Be\"\"ta\"\r\n\"1\",\"2\"\r\n"));
}
