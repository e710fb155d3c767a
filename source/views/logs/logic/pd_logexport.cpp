/*
 * Turns a downloaded log table and the device and site data into what the exports write: titles,
 * file names, the ten-line header block, the [Archive] settings, and the comma-separated column
 * titles and record fields. The field helpers read one cell by field name and format it. A missing
 * column, a null cell or a value that is not a finite number becomes an empty string, so every
 * record keeps as many fields as its column titles. BuildLogCsv puts it together in table row
 * order: title, header block, an empty line, column titles, then one field list per row.
 */
#include "pd_logexport.h"

#include "app_info.h"
#include "header.h"
#include "pd_datastore.h"
#include "pd_logtables.h"
#include "pd_utils.h"

#include <QLocale>
#include <cmath>

namespace {

// A null store gives no variable, so TExportSiteData::Current still builds and leaves both config
// texts empty.
const TRegisterVariable* find(const TDataStore* store, int mapId, int varId)
{
    return store ? store->Find(mapId, varId) : nullptr;
}

QString text(const TLogTable& table, int row, const char* field)
{
    // A negative index means the table has no such column, which gives an empty cell.
    const int i = table.FieldIndex(QLatin1String(field));
    return i < 0 ? QString() : table.DisplayText(row, i);
}

std::optional<double> number(const TLogTable& table, int row, const char* field)
{
    // Null, non-numeric, infinite and NaN values all give nullopt, so each formatter below prints
    // an empty cell for them.
    const QVariant v = table.Value(row, QLatin1String(field));
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// "%6.6d": six digits with leading zeros (a minus sign before them).
QString code(const TLogTable& table, int row, const char* field)
{
    // The value is rounded before formatting: 1234.6 gives "001235", 100305 gives "100305", and -5
    // gives "-000005", because the precision asks for at least six digits.
    const auto d = number(table, row, field);
    return d ? QString::asprintf("%6.6lld", std::llround(*d)) : QString();
}

QString fixed(const TLogTable& table, int row, const char* field, int decimals)
{
    const auto d = number(table, row, field);
    // decimals comes from the caller: 12.3456 with 3 gives "12.346".
    return d ? QString::asprintf("%.*f", decimals, *d) : QString();
}

QString integer(const TLogTable& table, int row, const char* field)
{
    const auto d = number(table, row, field);
    // The 9e18 bound keeps llround inside the range of long long (about 9.22e18); a larger
    // magnitude gives an empty cell.
    return d && std::fabs(*d) < 9e18 ? QString::number(std::llround(*d)) : QString();
}

QString flag(const TLogTable& table, int row)
{
    // A null flag gives an empty cell; otherwise the text is "True" or "False".
    const QVariant v = table.Value(row, QStringLiteral("NEW_RECORD"));
    return v.isNull() ? QString() : v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

QString LogLetter(TLogKind kind)
{
    // Events, and any value outside the three enumerators, fall through to the return after the
    // switch.
    switch (kind) {
    case TLogKind::Daily:
        return QStringLiteral("D");
    case TLogKind::Hourly:
        return QStringLiteral("H");
    case TLogKind::Events:
        break;
    }
    return QStringLiteral("E");
}

QString LogTitle(TLogKind kind)
{
    switch (kind) {
    case TLogKind::Daily:
        return QStringLiteral("RV-500 Daily Log Download");
    case TLogKind::Hourly:
        return QStringLiteral("RV-500 Hourly Log Download");
    case TLogKind::Events:
        break;
    }
    return QStringLiteral("RV-500 User Event Log Download");
}

QString ExcelLogTitle(TLogKind kind)
{
    // Only the event log's Excel title differs; daily and hourly use LogTitle.
    return kind == TLogKind::Events ? QStringLiteral("RV-500 Event Log Download") : LogTitle(kind);
}

QString LogName(TLogKind kind)
{
    switch (kind) {
    case TLogKind::Daily:
        return QStringLiteral("Daily");
    case TLogKind::Hourly:
        return QStringLiteral("Hourly");
    case TLogKind::Events:
        break;
    }
    return QStringLiteral("Event");
}

QString LogDataText(TLogKind kind)
{
    return LogName(kind) + QStringLiteral(" Log Data");
}

TExportSiteData TExportSiteData::Current(const TDataStore* store)
{
    // The clock and the globals are read at the call, so the header's time is the time it was
    // built, not the time of the download.
    TExportSiteData d;
    d.DownloadedAt = QDateTime::currentDateTime();
    d.SoftwareVersion = AppVersionText;
    d.FirmwareVersion = DeviceFirmwareVersion;
    d.ProductID = DeviceProductID;
    d.ProductRev = DeviceProductRev;
    if (const auto* v = find(store, rvUserConfig1.MapID, rvUserConfig1.VarID))
        d.UserConfig1 = v->DataStrValue;
    if (const auto* v = find(store, rvUserConfig2.MapID, rvUserConfig2.VarID))
        d.UserConfig2 = v->DataStrValue;
    d.SerialNo = DeviceSerialNo;
    return d;
}

QString SiteTextField(const QString& value, int offset1, int length)
{
    // The device text as the 65-byte buffer sees it: at most 64 characters, $FF read as 0.
    const QString buffer = value.left(64);
    QString out;
    // The bounds are 0-based: offset1 21 with length 20 reads indices 20 to 39. A text shorter
    // than 21 characters, or an offset1 below 1, gives an empty field. The loop stops at the first
    // 0 or $FF, so an erased tail never shows.
    for (int i = offset1 - 1; i >= 0 && i < buffer.size() && i < offset1 - 1 + length; ++i) {
        const QChar c = buffer[i];
        if (c == QChar(0) || c == QChar(0xFF))
            break;
        out += c;
    }
    return out;
}

QString GetWellName(const QString& userConfig1)
{
    return SiteTextField(userConfig1, 21, 20);
}

QString StripLineBreaks(const QString& text)
{
    QString out = text;
    out.remove(u'\t');
    out.remove(u'\r');
    out.remove(u'\n');
    return out;
}

QStringList BuildExportHeader(const TExportSiteData& d)
{
    // The C locale keeps the month and day order, the digits and the AM/PM text the same whatever
    // the user's locale is.
    const QString at = QLocale::c().toString(d.DownloadedAt, QStringLiteral("MM/dd/yyyy hh:mm AP"));
    QStringList lines{
        QStringLiteral("Downloaded at: ") + at,
        QStringLiteral("Software Version: ") + StripLineBreaks(d.SoftwareVersion),
        QString::asprintf("Firmware Version: %.2f", d.FirmwareVersion),
        QStringLiteral("Product ID: %1").arg(d.ProductID),
        QStringLiteral("Product Rev: %1").arg(d.ProductRev),
        QStringLiteral("Well Name: ") + StripLineBreaks(SiteTextField(d.UserConfig1, 21, 20)),
        QStringLiteral("Site ID: ") + StripLineBreaks(SiteTextField(d.UserConfig2, 1, 20)),
        QStringLiteral("Site Location: ") + StripLineBreaks(SiteTextField(d.UserConfig1, 41, 20)),
        QStringLiteral("Tag Name: ") + StripLineBreaks(SiteTextField(d.UserConfig2, 21, 10)),
        QStringLiteral("Serial No: ") + StripLineBreaks(d.SerialNo)};
    return lines;
}

QStringList ExcelHeaderLines(TLogKind kind, const QStringList& header)
{
    QStringList lines{ExcelLogTitle(kind)};
    for (QString line : header) {
        const qsizetype colon = line.indexOf(u':');
        // Only the first colon counts. "Product ID: 7" has its colon at index 10, so the tabs go
        // in at 12, after the space: "Product ID: \t\t7". A line that ends in a colon gets its
        // tabs at the end. A line with no colon is copied unchanged.
        if (colon >= 0)
            line.insert(std::min(colon + 2, line.size()), QStringLiteral("\t\t"));
        lines << line;
    }
    return lines;
}

QString ExportFileName(const QString& serialNo, const QDateTime& at, TLogKind kind,
                       const QString& extension)
{
    // The serial number is device text: it must not leave the folder or break the name.
    QString serial = SafeFileName(serialNo);
    // SafeFileName is applied first; control characters below 0x20 and DEL that it leaves are then
    // replaced too.
    for (QChar& c : serial)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    // The pattern is serial_yyyyMMdd_HHmmss_letter.extension, with the time in 24-hour form.
    return QStringLiteral("%1_%2_%3_%4.%5")
        .arg(serial, at.toString(QStringLiteral("yyyyMMdd")), at.toString(QStringLiteral("HHmmss")),
             LogLetter(kind), extension);
}

TArchiveSettings TArchiveSettings::Read(const TAppInfo* info)
{
    TArchiveSettings s;
    // Without settings the defaults stay: no quotes, rounded flow, CSV autosave, no marking as
    // read.
    if (!info)
        return s;
    s.UseQuoteDelimiterForCSV = info->Read(Settings::ArchiveUseQuoteDelimiterForCSV);
    s.RoundFlowValues = info->Read(Settings::ArchiveRoundFlowValues);
    s.AutosaveFileType = info->Read(Settings::ArchiveAutosaveFileType);
    s.AlwaysMarkAsRead = info->Read(Settings::ArchiveAlwaysMarkAsRead);
    return s;
}

QStringList CsvColumnTitles(TLogKind kind, const QString& flowCaption)
{
    // Nine event columns and eight flow columns, in the order CsvRecordFields fills them.
    if (kind == TLogKind::Events)
        return {"Rec",           "Timestamp", "Date",      "Time", "Address",
                "Register Name", "Old Value", "New Value", "New"};
    return {"Rec",          "Timestamp",          "Date", "Time", flowCaption,
            "Run Time (s)", "Supply Voltage (V)", "New"};
}

QStringList CsvRecordFields(TLogKind kind, const TLogTable& table, int row, bool roundFlowValues)
{
    // The four common fields come first and the new-record flag comes last, so events give 4 + 4 +
    // 1 = 9 fields and flow logs 4 + 3 + 1 = 8.
    QStringList f{integer(table, row, "RECORD_NO"), text(table, row, "LOG_TIMESTAMP"),
                  code(table, row, "DATECODE"), code(table, row, "TIMECODE")};
    if (kind == TLogKind::Events) {
        f << integer(table, row, "DATA_ADDRESS") << text(table, row, "REGISTER_NAME")
          << fixed(table, row, "DATA_OLDVALUE", 3) << fixed(table, row, "DATA_NEWVALUE", 3);
    } else {
        // The setting picks the column; either one is printed with six decimals.
        f << fixed(table, row, roundFlowValues ? "DATACONV_T1" : "DATACONV_T1_ACTUAL", 6)
          << integer(table, row, "DATA_T1_RUNTIME") << fixed(table, row, "SUPPLY_VOLTAGE", 3);
    }
    f << flag(table, row);
    return f;
}

TLogCsvContent BuildLogCsv(TLogKind kind, const TLogTable& table, const QStringList& header,
                           const QString& flowCaption, bool roundFlowValues)
{
    TLogCsvContent c;
    // The trailing empty QString becomes the blank line between the header block and the column
    // titles.
    c.FreeLinesBefore << LogTitle(kind) << header << QString();
    c.ColumnTitles = CsvColumnTitles(kind, flowCaption);
    c.Records.reserve(std::size_t(table.RecordCount()));
    for (int row = 0; row < table.RecordCount(); ++row)
        c.Records.push_back(CsvRecordFields(kind, table, row, roundFlowValues));
    return c;
}
