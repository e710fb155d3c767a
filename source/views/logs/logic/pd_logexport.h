#pragma once
// What the log exports, printouts and autosaves write, without widgets: the titles, the ten-line
// block of device and site data, the file names, the [Archive] settings, and the column titles
// and record fields of the comma-separated files. The comma-separated writer lays the lines out.
#include <QDateTime>
#include <QString>
#include <QStringList>

class TAppInfo;
class TDataStore;
class TLogTable;

enum class TLogKind { Daily, Hourly, Events };

// "D", "H", "E".
QString LogLetter(TLogKind kind);
// "RV-500 Daily Log Download", "RV-500 Hourly Log Download", "RV-500 User Event Log Download"
// (the comma-separated files and the printouts).
QString LogTitle(TLogKind kind);
// The same for Excel files, whose event log is "RV-500 Event Log Download".
QString ExcelLogTitle(TLogKind kind);
// "Daily Log Data", "Hourly Log Data", "Event Log Data" (the wait box's second line).
QString LogDataText(TLogKind kind);
// "Daily", "Hourly", "Event" as the diagnostic-log lines and dialog titles name the logs.
QString LogName(TLogKind kind);

// The device and site data of the header block, taken when the block is built.
struct TExportSiteData
{
    QDateTime DownloadedAt;
    QString SoftwareVersion;
    double FirmwareVersion = 0;
    int ProductID = 0;
    int ProductRev = 0;
    QString UserConfig1; // map 1006 variable 1296, 64 characters
    QString UserConfig2; // map 1005 variable 1297, 64 characters
    QString SerialNo;

    // The program's globals, the two texts of the register variable table and the clock.
    static TExportSiteData Current(const TDataStore* store);
};

// Characters offset1 (counted from 1) to offset1 + length - 1 of a 64-character device text,
// ending early at a zero or at an erased byte ($FF).
QString SiteTextField(const QString& value, int offset1, int length);
// The well-name field: characters 21 to 40 of "User Config 1".
QString GetWellName(const QString& userConfig1);
// Tabs, carriage returns and line feeds removed, so that no cell or line is split.
QString StripLineBreaks(const QString& text);

// "Downloaded at: ...", "Software Version: ...", ..., "Serial No: ...": the ten lines.
QStringList BuildExportHeader(const TExportSiteData& data);
// The header block of an Excel file: the title first, and two tabs two places after the first
// colon of every line that has one, so label and value fall into the first and third cell.
QStringList ExcelHeaderLines(TLogKind kind, const QStringList& header);

// "12345_20100305_140709_D.csv": serial number, date, time, log letter; extension "csv"/"xls".
// Characters of the serial number that a file name cannot hold become "_".
QString ExportFileName(const QString& serialNo, const QDateTime& at, TLogKind kind,
                       const QString& extension);

// [Archive], read at each use.
struct TArchiveSettings
{
    bool UseQuoteDelimiterForCSV = false;
    bool RoundFlowValues = true;
    int AutosaveFileType = 0; // 0 CSV, otherwise Excel
    bool AlwaysMarkAsRead = false;
    static TArchiveSettings Read(const TAppInfo* info);
};

// The column titles of the comma-separated file; flowCaption names the flow column.
QStringList CsvColumnTitles(TLogKind kind, const QString& flowCaption);
// One record's fields; a null or unusable field is empty, never a dropped line.
QStringList CsvRecordFields(TLogKind kind, const TLogTable& table, int row, bool roundFlowValues);

// A comma-separated log file's lines: free lines (title, header block, empty lines) and the
// records (column titles first), written by the comma-separated writer.
struct TLogCsvContent
{
    QStringList FreeLinesBefore; // title, ten header lines, empty line
    QStringList ColumnTitles;
    std::vector<QStringList> Records; // after one empty line
};
TLogCsvContent BuildLogCsv(TLogKind kind, const TLogTable& table, const QStringList& header,
                           const QString& flowCaption, bool roundFlowValues);
