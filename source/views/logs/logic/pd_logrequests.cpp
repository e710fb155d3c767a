#include "pd_logrequests.h"

#include "Exceptions.h"
#include "Trace.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "dm_Logs.h"
#include "hdr_modbus.h"
#include "header.h"
#include "pd_csvwriter.h"
#include "pd_dailylog.h"
#include "pd_middletier.h"
#include "pd_suimsg.h"
#include "pd_valueaccessors.h"
#include "pd_viewlists.h"
#include "pd_wellfolder.h"

#include <QDateTime>
#include <map>

namespace {

const QString kMain = QStringLiteral("MAIN");

// The requests of the log pages (the argument is 0 throughout): operation, callback, needs
// the session; all on "MAIN" and with the prompt on a communication failure.
struct TLogRequestRow
{
    const char* Operation;
    void (TLogRequests::*Callback)();
    bool NeedsSession;
    TPlacement Placement;
};
const TLogRequestRow kRequests[] = {
    {"DOWNLOADALLDAILYLOGS", &TLogRequests::Queued_DownloadAllDailyLogs, true, TPlacement::Append},
    {"DOWNLOADALLHOURLYLOGS", &TLogRequests::Queued_DownloadAllHourlyLogs, true,
     TPlacement::Append},
    {"DOWNLOADALLEVENTLOGS", &TLogRequests::Queued_DownloadAllEventLogs, true, TPlacement::Append},
    {"DOWNLOADNEWDAILYLOGS", &TLogRequests::Queued_DownloadNewDailyLogs, true, TPlacement::Append},
    {"DOWNLOADNEWHOURLYLOGS", &TLogRequests::Queued_DownloadNewHourlyLogs, true,
     TPlacement::Append},
    {"DOWNLOADNEWEVENTLOGS", &TLogRequests::Queued_DownloadNewEventLogs, true, TPlacement::Append},
    {"MARKALLDAILYASREAD", &TLogRequests::Queued_MarkAllDailyAsRead, true, TPlacement::Append},
    {"MARKALLHOURLYASREAD", &TLogRequests::Queued_MarkAllHourlyAsRead, true, TPlacement::Append},
    {"MARKALLEVENTSASREAD", &TLogRequests::Queued_MarkAllEventsAsRead, true, TPlacement::Append},
    {"FLOWLOGSDOWNLOADWATCHDOG", &TLogRequests::Queued_FlowLogsDownloadDone, false,
     TPlacement::Append},
    {"EVENTLOGSDOWNLOADWATCHDOG", &TLogRequests::Queued_EventLogsDownloadDone, false,
     TPlacement::Append},
    // The download callbacks put their autosave before everything else that waits.
    {"AUTOSAVEDAILYLOGS", &TLogRequests::Queued_AutosaveDailyLogs, false, TPlacement::Front},
    {"AUTOSAVEHOURLYLOGS", &TLogRequests::Queued_AutosaveHourlyLogs, false, TPlacement::Front},
    {"AUTOSAVEEVENTLOGS", &TLogRequests::Queued_AutosaveEventLogs, false, TPlacement::Front},
};

const char* MarkOperation(TLogKind kind)
{
    switch (kind) {
    case TLogKind::Daily:
        return "MARKALLDAILYASREAD";
    case TLogKind::Hourly:
        return "MARKALLHOURLYASREAD";
    case TLogKind::Events:
        break;
    }
    return "MARKALLEVENTSASREAD";
}

// The precision of the unrounded flow column, for a log whose decimal count is unknown.
constexpr int kUnroundedDecimals = 6;

// The wait box of the view while something runs; hidden on every path.
class TWaitBoxScope
{
  public:
    TWaitBoxScope(const QString& msg, const QString& msg2 = {})
    {
        if (dmLogs && dmLogs->dlgWaitBox) {
            FBox = dmLogs->dlgWaitBox;
            FBox->ShowWait2(msg, msg2);
        }
    }
    ~TWaitBoxScope()
    {
        if (FBox)
            FBox->HideWait();
    }
    TWaitBoxScope(const TWaitBoxScope&) = delete;
    TWaitBoxScope& operator=(const TWaitBoxScope&) = delete;

  private:
    QPointer<TWaitBox2aDialog> FBox;
};

} // namespace

TLogRequests::TLogRequests(TdmAccessQueue& queue, TMiddleTier& tier, TAppInfo* settings,
                           ILogPagesHost& host, QObject* owner)
    : FQueue(queue), FTier(tier), FSettings(settings), FHost(host),
      FTable(queue, owner ? owner : this)
{
    const QPointer<TLogRequests> self(this);
    for (const TLogRequestRow& row : kRequests) {
        TViewRequest r;
        r.Source = kMain;
        r.Operation = QLatin1String(row.Operation);
        r.Callback = [self, callback = row.Callback](QObject*, TQueueArgument&) {
            if (self)
                (self.data()->*callback)();
        };
        r.PromptOnError = 1;
        r.NeedsSession = row.NeedsSession;
        r.Placement = row.Placement;
        FTable.Add(std::move(r));
    }
}

void TLogRequests::queue(const char* operation)
{
    FTable.Queue(kMain, QLatin1String(operation));
}

TLogTable& TLogRequests::Table(TLogKind kind) const
{
    switch (kind) {
    case TLogKind::Daily:
        return FTier.FDailyLogs;
    case TLogKind::Hourly:
        return FTier.FHourlyLogs;
    case TLogKind::Events:
        break;
    }
    return FTier.FUserEvents;
}

QString TLogRequests::InitialFlowCaption()
{
    return QStringLiteral("Flow Total (M³)");
}

QString TLogRequests::FlowCaption(const QString& currentCaption) const
{
    return FVolumeCodeAtDownload < 0 ? currentCaption : FlowVolumeCaption(FVolumeCodeAtDownload);
}

QString TLogRequests::FlowUnitText() const
{
    return FVolumeCodeAtDownload < 0
               ? QString()
               : VolumeUnitsText(FVolumeCodeAtDownload, TStdWord::LogCaption).trimmed();
}

// --- Actions ---

void TLogRequests::DownloadLogs(bool flowPage, bool newOnly)
{
    const bool mark = TArchiveSettings::Read(FSettings).AlwaysMarkAsRead;
    if (flowPage) {
        FTier.FDailyLogs.EmptyTable();
        FTier.FHourlyLogs.EmptyTable();
        if (newOnly) {
            queue("DOWNLOADNEWDAILYLOGS");
            queue("DOWNLOADNEWHOURLYLOGS");
        } else {
            queue("DOWNLOADALLDAILYLOGS");
            queue("DOWNLOADALLHOURLYLOGS");
        }
        if (mark) {
            queue("MARKALLDAILYASREAD");
            queue("MARKALLHOURLYASREAD");
        }
        queue("FLOWLOGSDOWNLOADWATCHDOG");
        return;
    }
    FTier.FUserEvents.EmptyTable();
    if (newOnly)
        queue("DOWNLOADNEWEVENTLOGS");
    else
        queue("DOWNLOADALLEVENTLOGS");
    if (mark)
        queue("MARKALLEVENTSASREAD");
    queue("EVENTLOGSDOWNLOADWATCHDOG");
}

void TLogRequests::QueueMarkAsRead(TLogKind kind)
{
    queue(MarkOperation(kind));
}

// --- Downloads ---

void TLogRequests::flowDownload(TLogKind kind, bool newOnly)
{
    FHost.DetachGrid(kind);
    try {
        const TValueAccessors values(FTier);
        // A unit code or decimal count the table cannot give (never read) must not keep the
        // log from coming down: it comes down unconverted, and without a decimal count it keeps
        // the full precision instead of being rounded to whole units.
        const std::optional<int> code = values.TryGetIntValue(rvT1VolumeUnits);
        const std::optional<int> decimals = values.TryGetIntValue(rvT1VolumeDecimal);
        FVolumeCodeAtDownload = code.value_or(0) & 0x3F;
        const int units = FVolumeCodeAtDownload & 0x0F;
        const int places = decimals.value_or(kUnroundedDecimals);
        showUnitsStatus(kind, code.has_value(), decimals.has_value());
        try {
            if (kind == TLogKind::Daily)
                newOnly ? FTier.DownloadNewDailyLogs(units, places)
                        : FTier.DownloadDailyLogs(units, places);
            else
                newOnly ? FTier.DownloadNewHourlyLogs(units, places)
                        : FTier.DownloadHourlyLogs(units, places);
        } catch (const EModbusAbort&) {
            // Cancelled: the rest of the sequence goes, what came down is shown and saved.
            FQueue.FlushQueue();
        }
        TTrendModel& trend = Trend(kind);
        trend.Rebuild(Table(kind), FlowCaption(InitialFlowCaption()));
        if (trend.SkippedRecords() > 0)
            Trace::SendWarning(QStringLiteral("Trend: %1 records outside the ring skipped")
                                   .arg(trend.SkippedRecords()));
        FHost.TrendRebuilt(kind);
    } catch (...) {
        FHost.BindGrid(kind);
        throw;
    }
    FHost.BindGrid(kind);
    afterDownload(kind);
}

void TLogRequests::showUnitsStatus(TLogKind kind, bool unitKnown, bool decimalsKnown)
{
    QString text;
    if (!unitKnown)
        text =
            QStringLiteral("The flow volume unit could not be read: the %1 log shows the "
                           "device's totals unconverted%2")
                .arg(LogName(kind), decimalsKnown ? QString() : QStringLiteral(" and not rounded"));
    else if (!decimalsKnown)
        text = QStringLiteral("The flow volume decimals could not be read: the %1 log's totals "
                              "are not rounded")
                   .arg(LogName(kind));
    if (text.isEmpty() && !FUnitsStatusShown)
        return;
    FUnitsStatusShown = !text.isEmpty();
    if (!text.isEmpty())
        Trace::SendWarning(text);
    if (OnStatusText)
        OnStatusText(text);
}

void TLogRequests::eventDownload(bool newOnly)
{
    FHost.DetachGrid(TLogKind::Events);
    try {
        try {
            newOnly ? FTier.DownloadNewUserEvents() : FTier.DownloadUserEvents();
        } catch (const EModbusAbort&) {
            FQueue.FlushQueue();
        }
    } catch (...) {
        FHost.BindGrid(TLogKind::Events);
        throw;
    }
    FHost.BindGrid(TLogKind::Events);
    afterDownload(TLogKind::Events);
}

void TLogRequests::afterDownload(TLogKind kind)
{
    // Pending full refreshes of the main screen would run before the autosave otherwise.
    FQueue.PurgeFromQueue(QStringLiteral("FLASH"), QStringLiteral("0"));
    switch (kind) {
    case TLogKind::Daily:
        queue("AUTOSAVEDAILYLOGS");
        break;
    case TLogKind::Hourly:
        queue("AUTOSAVEHOURLYLOGS");
        break;
    case TLogKind::Events:
        queue("AUTOSAVEEVENTLOGS");
        break;
    }
}

void TLogRequests::Queued_DownloadAllDailyLogs()
{
    flowDownload(TLogKind::Daily, false);
}
void TLogRequests::Queued_DownloadNewDailyLogs()
{
    flowDownload(TLogKind::Daily, true);
}
void TLogRequests::Queued_DownloadAllHourlyLogs()
{
    flowDownload(TLogKind::Hourly, false);
}
void TLogRequests::Queued_DownloadNewHourlyLogs()
{
    flowDownload(TLogKind::Hourly, true);
}
void TLogRequests::Queued_DownloadAllEventLogs()
{
    eventDownload(false);
}
void TLogRequests::Queued_DownloadNewEventLogs()
{
    eventDownload(true);
}

// --- Marking as read ---

void TLogRequests::markAsRead(TLogKind kind)
{
    TWaitBoxScope box(QStringLiteral("Marking records as read"));
    TLogTable& table = Table(kind);
    FHost.DetachGrid(kind);
    try {
        if (!table.IsEmpty()) {
            // The table is in list order: its last row is the newest record of the download.
            const int recordNo =
                table.Value(table.RecordCount() - 1, QStringLiteral("RECORD_NO")).toInt();
            switch (kind) {
            case TLogKind::Daily:
                FTier.SetDailyLogTail(recordNo - 1);
                break;
            case TLogKind::Hourly:
                FTier.SetHourlyLogTail(recordNo - 1);
                break;
            case TLogKind::Events:
                FTier.SetEventLogTail(recordNo - 1);
                break;
            }
            for (int row = 0; row < table.RecordCount(); ++row)
                table.SetValue(row, QStringLiteral("NEW_RECORD"), false);
        }
    } catch (...) {
        FHost.BindGrid(kind);
        throw;
    }
    FHost.BindGrid(kind);
}

void TLogRequests::Queued_MarkAllDailyAsRead()
{
    markAsRead(TLogKind::Daily);
}
void TLogRequests::Queued_MarkAllHourlyAsRead()
{
    markAsRead(TLogKind::Hourly);
}
void TLogRequests::Queued_MarkAllEventsAsRead()
{
    markAsRead(TLogKind::Events);
}

void TLogRequests::Queued_FlowLogsDownloadDone()
{
    FHost.FlowLogsDownloadDone();
}
void TLogRequests::Queued_EventLogsDownloadDone()
{
    FHost.EventLogsDownloadDone();
}

void TLogRequests::Queued_ShowHourlyLogs()
{
    Trace::Send(QStringLiteral("Queued_ShowHourlyLogs"));
    FHost.ShowHourlyLogs();
}

// --- Exports and autosave ---

QStringList TLogRequests::BuildExportHeader() const
{
    return ::BuildExportHeader(TExportSiteData::Current(&FTier.FDataStore));
}

QString TLogRequests::SetExportFolder()
{
    FPathname = WellFolder();
    return FPathname;
}

void TLogRequests::ExportLogsToText(TLogKind kind, const QString& fileName)
{
    Trace::Send(QStringLiteral("Export%1LogsToText: x1000 %2, units %3")
                    .arg(LogName(kind))
                    .arg(Fx1000AtDownload())
                    .arg(FVolUnitsAtDownload()));
    const TArchiveSettings settings = TArchiveSettings::Read(FSettings);
    {
        TWaitBoxScope box(QStringLiteral("Exporting to CSV"), LogDataText(kind));
        const TLogCsvContent content =
            BuildLogCsv(kind, Table(kind), BuildExportHeader(), FlowCaption(InitialFlowCaption()),
                        settings.RoundFlowValues);
        TCsvWriter writer(TCsvLayout::LogExport(settings.UseQuoteDelimiterForCSV));
        for (const QString& line : content.FreeLinesBefore)
            writer.WriteLine(line);
        writer.WriteRecord(content.ColumnTitles);
        writer.WriteLine();
        for (const QStringList& record : content.Records)
            writer.WriteRecord(record);
        writer.SaveToFile(fileName);
    }
    DiskLog(QStringLiteral("Write %1 Log Data File: ").arg(LogName(kind)) + fileName);
}

void TLogRequests::ExportLogsToXLS(TLogKind kind, const QString& fileName)
{
    Trace::Send(QStringLiteral("Export%1LogsToXLS: x1000 %2, units %3")
                    .arg(LogName(kind))
                    .arg(Fx1000AtDownload())
                    .arg(FVolUnitsAtDownload()));
    {
        TWaitBoxScope box(QStringLiteral("Exporting to XLS"), LogDataText(kind));
        FHost.ExportGridToExcelFile(kind, fileName, ExcelHeaderLines(kind, BuildExportHeader()));
    }
    DiskLog(QStringLiteral("Export %1 Logs to XLS: ").arg(LogName(kind)) + fileName);
}

void TLogRequests::autosave(TLogKind kind)
{
    // An empty table (a cancelled download, no new records) would only give a file of headers.
    if (Table(kind).IsEmpty()) {
        Trace::Send(
            QStringLiteral("Autosave of the %1 log skipped: no records").arg(LogName(kind)));
        return;
    }
    const QDateTime at = QDateTime::currentDateTime();
    const bool excel = TArchiveSettings::Read(FSettings).AutosaveFileType != 0;
    QString fileName;
    try {
        fileName = SetExportFolder() +
                   ExportFileName(DeviceSerialNo, at, kind,
                                  excel ? QStringLiteral("xls") : QStringLiteral("csv"));
        if (excel)
            ExportLogsToXLS(kind, fileName);
        else
            ExportLogsToText(kind, fileName);
    } catch (const EInOutError& e) {
        // A file error is no communication failure: say what went wrong and keep the link.
        autosaveFailed(kind, e.message());
    } catch (const EOSError& e) {
        autosaveFailed(kind, e.message());
    } catch (...) {
        dropMarking(kind);
        throw;
    }
}

bool TLogRequests::dropMarking(TLogKind kind)
{
    // Marking moves the device's tail past the downloaded records: the next "Download Only
    // New" would skip records that never reached a file.
    const QString operation = QLatin1String(MarkOperation(kind));
    if (!FQueue.PendingKeys().contains(kMain + u';' + operation))
        return false;
    FQueue.PurgeFromQueue(kMain, operation);
    return true;
}

void TLogRequests::autosaveFailed(TLogKind kind, const QString& reason)
{
    const bool keptUnread = dropMarking(kind);
    MsgError(QStringLiteral("The %1 log could not be saved automatically.\r%2")
                 .arg(LogName(kind), reason) +
             (keptUnread ? QStringLiteral("\rThe records stay unread on the device.") : QString()));
}

void TLogRequests::Queued_AutosaveDailyLogs()
{
    autosave(TLogKind::Daily);
}
void TLogRequests::Queued_AutosaveHourlyLogs()
{
    autosave(TLogKind::Hourly);
}
void TLogRequests::Queued_AutosaveEventLogs()
{
    autosave(TLogKind::Events);
}
