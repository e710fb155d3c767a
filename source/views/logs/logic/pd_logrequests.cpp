/*
 * Runs the log pages' device work on the access queue. Each request row maps by enumeration order
 * to one Queued_ callback. A download action empties the tables, then queues the downloads, an
 * optional marking as read and a watchdog whose callback tells the host that the sequence ended.
 * Each download callback detaches its grid, fills the table through the middle tier, binds the
 * grid again on every path, and puts its autosave at the front of the queue, so the file is
 * written before the waiting marking moves the device's tail. FVolumeCodeAtDownload is set by each
 * flow download and used afterwards for captions and exports.
 */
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
#include "pd_pageregistry.h"
#include "pd_pagetable.h"
#include "pd_suimsg.h"
#include "pd_valueaccessors.h"
#include "pd_viewlists.h"
#include "pd_wellfolder.h"

#include <QDateTime>
#include <iterator>

namespace {

using L = TLogRequest;
// Order follows TLogRequest. Every request is on "MAIN" with the prompt on a communication
// failure.
constexpr TRequestRow<TLogRequest> kRequests[] = {
    {L::DownloadAllDailyLogs, "MAIN", "DOWNLOADALLDAILYLOGS", 1, true},
    {L::DownloadAllHourlyLogs, "MAIN", "DOWNLOADALLHOURLYLOGS", 1, true},
    {L::DownloadAllEventLogs, "MAIN", "DOWNLOADALLEVENTLOGS", 1, true},
    {L::DownloadNewDailyLogs, "MAIN", "DOWNLOADNEWDAILYLOGS", 1, true},
    {L::DownloadNewHourlyLogs, "MAIN", "DOWNLOADNEWHOURLYLOGS", 1, true},
    {L::DownloadNewEventLogs, "MAIN", "DOWNLOADNEWEVENTLOGS", 1, true},
    {L::MarkAllDailyAsRead, "MAIN", "MARKALLDAILYASREAD", 1, true},
    {L::MarkAllHourlyAsRead, "MAIN", "MARKALLHOURLYASREAD", 1, true},
    {L::MarkAllEventsAsRead, "MAIN", "MARKALLEVENTSASREAD", 1, true},
    {L::FlowLogsDownloadWatchdog, "MAIN", "FLOWLOGSDOWNLOADWATCHDOG", 1, false},
    {L::EventLogsDownloadWatchdog, "MAIN", "EVENTLOGSDOWNLOADWATCHDOG", 1, false},
    // The download callbacks put their autosave before everything else that waits.
    {L::AutosaveDailyLogs, "MAIN", "AUTOSAVEDAILYLOGS", 1, false, TPlacement::Front},
    {L::AutosaveHourlyLogs, "MAIN", "AUTOSAVEHOURLYLOGS", 1, false, TPlacement::Front},
    {L::AutosaveEventLogs, "MAIN", "AUTOSAVEEVENTLOGS", 1, false, TPlacement::Front},
};
// LogRequestRow and kCallbacks are indexed by int(id), so a row out of order would submit the
// wrong operation; the assertion makes that a compile error instead.
static_assert(RowsInEnumOrder(kRequests), "the request table follows the enumeration");

struct TLogCallback
{
    TLogRequest Id;
    void (TLogRequests::*Run)();
};
// The two watchdog rows map to the Done callbacks; every other row maps to the callback of the
// same name.
constexpr TLogCallback kCallbacks[] = {
    {L::DownloadAllDailyLogs, &TLogRequests::Queued_DownloadAllDailyLogs},
    {L::DownloadAllHourlyLogs, &TLogRequests::Queued_DownloadAllHourlyLogs},
    {L::DownloadAllEventLogs, &TLogRequests::Queued_DownloadAllEventLogs},
    {L::DownloadNewDailyLogs, &TLogRequests::Queued_DownloadNewDailyLogs},
    {L::DownloadNewHourlyLogs, &TLogRequests::Queued_DownloadNewHourlyLogs},
    {L::DownloadNewEventLogs, &TLogRequests::Queued_DownloadNewEventLogs},
    {L::MarkAllDailyAsRead, &TLogRequests::Queued_MarkAllDailyAsRead},
    {L::MarkAllHourlyAsRead, &TLogRequests::Queued_MarkAllHourlyAsRead},
    {L::MarkAllEventsAsRead, &TLogRequests::Queued_MarkAllEventsAsRead},
    {L::FlowLogsDownloadWatchdog, &TLogRequests::Queued_FlowLogsDownloadDone},
    {L::EventLogsDownloadWatchdog, &TLogRequests::Queued_EventLogsDownloadDone},
    {L::AutosaveDailyLogs, &TLogRequests::Queued_AutosaveDailyLogs},
    {L::AutosaveHourlyLogs, &TLogRequests::Queued_AutosaveHourlyLogs},
    {L::AutosaveEventLogs, &TLogRequests::Queued_AutosaveEventLogs},
};
// Equal sizes together with enum order make kCallbacks[int(id)] the callback of the row that
// LogRequestRow(id) returns.
static_assert(RowsInEnumOrder(kCallbacks) && std::size(kCallbacks) == std::size(kRequests),
              "every request has its callback");

// Anything other than daily or hourly maps to the event marking.
TLogRequest MarkRequest(TLogKind kind)
{
    switch (kind) {
    case TLogKind::Daily:
        return L::MarkAllDailyAsRead;
    case TLogKind::Hourly:
        return L::MarkAllHourlyAsRead;
    case TLogKind::Events:
        break;
    }
    return L::MarkAllEventsAsRead;
}

// The precision of the unrounded flow column, for a log whose decimal count is unknown.
constexpr int kUnroundedDecimals = 6;

// The wait box of the view while something runs; hidden on every path.
class TWaitBoxScope
{
  public:
    // Without dmLogs or its wait box nothing is shown and the destructor does nothing.
    TWaitBoxScope(const QString& msg, const QString& msg2 = {})
    {
        if (dmLogs && dmLogs->dlgWaitBox) {
            FBox = dmLogs->dlgWaitBox;
            FBox->ShowWait2(msg, msg2);
        }
    }
    // Hiding in the destructor also covers a download or marking that throws while the box shows.
    ~TWaitBoxScope()
    {
        if (FBox)
            FBox->HideWait();
    }
    TWaitBoxScope(const TWaitBoxScope&) = delete;
    TWaitBoxScope& operator=(const TWaitBoxScope&) = delete;

  private:
    // A QPointer, so a wait box destroyed meanwhile is not touched when the scope ends.
    QPointer<TWaitBox2aDialog> FBox;
};

} // namespace

// With no owner the object serves as its own request owner.
TLogRequests::TLogRequests(TdmAccessQueue& queue, TMiddleTier& tier, TAppInfo* settings,
                           ILogPagesHost& host, QObject* owner)
    : FQueue(queue), FTier(tier), FSettings(settings), FHost(host), FOwner(owner ? owner : this)
{
}

// There is no bounds check: id must be one of the enumerators that have a row.
const TRequestRow<TLogRequest>& LogRequestRow(TLogRequest id)
{
    return kRequests[int(id)];
}

// A linear search for an exact, case-sensitive match of the operation name; the source column is
// not compared.
std::optional<TLogRequest> FindLogRequest(const QString& operation)
{
    for (const TRequestRow<TLogRequest>& row : kRequests)
        if (operation == QLatin1String(row.Operation))
            return row.Id;
    return std::nullopt;
}

// An unknown operation throws before anything is queued.
void TLogRequests::QueueRequest(const QString& operation)
{
    const std::optional<TLogRequest> id = FindLogRequest(operation);
    if (!id)
        throw Exception(
            QStringLiteral("No request MAIN, %1 in the log pages' table").arg(operation));
    queue(*id);
}

void TLogRequests::queue(TLogRequest id)
{
    // Pages that are going away ask for nothing.
    if (!FOwner)
        return;
    // The callback is bound to this object; once FOwner tests false, queue() submits nothing.
    SubmitRequestRow(FQueue, FOwner.data(), LogRequestRow(id),
                     MemberCallback(this, kCallbacks[int(id)].Run));
}

// Daily and hourly map to their tables; any other kind maps to the user events.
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
    // A negative code means no flow download has stored a unit yet, and the caller's caption is
    // kept.
    return FVolumeCodeAtDownload < 0 ? currentCaption : FlowVolumeCaption(FVolumeCodeAtDownload);
}

QString TLogRequests::FlowUnitText() const
{
    // Empty for as long as FlowCaption keeps the caller's caption.
    return FVolumeCodeAtDownload < 0
               ? QString()
               : VolumeUnitsText(FVolumeCodeAtDownload, TStdWord::LogCaption).trimmed();
}

// --- The pages' data ---

void TLogRequests::ReadPageMaps(TUIDialogPage page)
{
    // Reads the register maps listed in the page's table through the middle tier's value
    // accessors.
    TValueAccessors values(FTier);
    ::ReadPageMaps(values, PageTable(page));
}

TLogPagesHeader TLogRequests::PagesHeader() const
{
    // An unreadable contract hour is treated as 0. The flow caption uses the unit of the last flow
    // download when there was one, and otherwise the current unit register, with 0 when that
    // cannot be read. The well name is empty without the config variable.
    const TValueAccessors values(FTier);
    TLogPagesHeader header;
    const int hour = values.TryGetIntValue(rvLogContractHour).value_or(0);
    header.ContractHour =
        QStringLiteral("Contract Hour: ") + ViewLists::ItemOrRaw(ViewLists::ContractHours(), hour);
    header.FlowCaption =
        FVolumeCodeAtDownload >= 0
            ? FlowCaption(QString())
            : FlowVolumeCaption(values.TryGetIntValue(rvT1VolumeUnits).value_or(0));
    const TRegisterVariable* config = values.Find(rvUserConfig1.MapID, rvUserConfig1.VarID);
    header.WellName = config ? GetWellName(config->DataStrValue) : QString();
    return header;
}

// --- Actions ---

void TLogRequests::DownloadLogs(bool flowPage, bool newOnly)
{
    // Read at each call, so a settings change counts for the next download. Worked order for the
    // flow page, new records only, with marking on: NewDaily, NewHourly, MarkDaily, MarkHourly,
    // Watchdog. When NewDaily runs it puts AutosaveDaily at the front, so that save runs before
    // NewHourly and both markings.
    const bool mark = TArchiveSettings::Read(FSettings).AlwaysMarkAsRead;
    if (flowPage) {
        // The tables are emptied when the requests are queued, not when they run.
        FTier.FDailyLogs.EmptyTable();
        FTier.FHourlyLogs.EmptyTable();
        if (newOnly) {
            queue(L::DownloadNewDailyLogs);
            queue(L::DownloadNewHourlyLogs);
        } else {
            queue(L::DownloadAllDailyLogs);
            queue(L::DownloadAllHourlyLogs);
        }
        if (mark) {
            queue(L::MarkAllDailyAsRead);
            queue(L::MarkAllHourlyAsRead);
        }
        queue(L::FlowLogsDownloadWatchdog);
        return;
    }
    FTier.FUserEvents.EmptyTable();
    if (newOnly)
        queue(L::DownloadNewEventLogs);
    else
        queue(L::DownloadAllEventLogs);
    if (mark)
        queue(L::MarkAllEventsAsRead);
    queue(L::EventLogsDownloadWatchdog);
}

void TLogRequests::QueueMarkAsRead(TLogKind kind)
{
    queue(MarkRequest(kind));
}

// --- Downloads ---

void TLogRequests::flowDownload(TLogKind kind, bool newOnly)
{
    // The grid is detached for the whole download; both the catch below and the normal path bind
    // it again.
    FHost.DetachGrid(kind);
    bool aborted = false;
    try {
        const TValueAccessors values(FTier);
        // A unit code or decimal count the table cannot give (never read) must not keep the
        // log from coming down: it comes down unconverted, and without a decimal count it keeps
        // the full precision instead of being rounded to whole units.
        const std::optional<int> code = values.TryGetIntValue(rvT1VolumeUnits);
        const std::optional<int> decimals = values.TryGetIntValue(rvT1VolumeDecimal);
        // An unreadable unit code is stored as 0 after masking. The stored code is what
        // FlowCaption and FlowUnitText use until the next flow download.
        FVolumeCodeAtDownload = code.value_or(0) & TUnitCode::CodeMask;
        const int units = TUnitCode{FVolumeCodeAtDownload}.UnitIndex();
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
            // Cancelled: the rest of the sequence goes, what the table holds is shown and saved.
            FQueue.FlushQueue();
            aborted = true;
        }
        TTrendModel& trend = Trend(kind);
        // The trend is rebuilt on a cancel too, from whatever records the table holds.
        trend.Rebuild(Table(kind), FlowCaption(InitialFlowCaption()));
        if (trend.SkippedRecords() > 0)
            Trace::SendWarning(QStringLiteral("Trend: %1 records outside the ring skipped")
                                   .arg(trend.SkippedRecords()));
        // The host hears of the new trend before its grid is bound again.
        FHost.TrendRebuilt(kind);
    } catch (...) {
        FHost.BindGrid(kind);
        throw;
    }
    FHost.BindGrid(kind);
    // Only reached on success or a cancel: any other exception leaves after rebinding, and no
    // autosave is queued.
    afterDownload(kind, aborted);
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
    // Worked sequence: the unit cannot be read, so the warning is shown and the flag set. At the
    // next download both values are read, so the flag lets OnStatusText receive one empty text
    // that clears the status. After that a clean download sends nothing.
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
    // The same detach, cancel and rebind handling as the flow download, without units or a trend.
    FHost.DetachGrid(TLogKind::Events);
    bool aborted = false;
    try {
        try {
            newOnly ? FTier.DownloadNewUserEvents() : FTier.DownloadUserEvents();
        } catch (const EModbusAbort&) {
            FQueue.FlushQueue();
            aborted = true;
        }
    } catch (...) {
        FHost.BindGrid(TLogKind::Events);
        throw;
    }
    FHost.BindGrid(TLogKind::Events);
    afterDownload(TLogKind::Events, aborted);
}

void TLogRequests::afterDownload(TLogKind kind, bool aborted)
{
    // Pending full refreshes of the main screen would run before the autosave otherwise.
    FQueue.PurgeFromQueue(QStringLiteral("FLASH"), QStringLiteral("0"));
    // A cancelled download leaves its table as it was. An empty one saved would read in the
    // well folder as a complete download of an empty log, while the device still holds the
    // records unread: nothing is saved then.
    if (aborted && Table(kind).IsEmpty()) {
        Trace::Send(QStringLiteral("%1 log download cancelled with no records: not saved")
                        .arg(LogName(kind)));
        return;
    }
    // Each autosave row has front placement, so the save runs before the marking and the watchdog
    // that wait behind it.
    switch (kind) {
    case TLogKind::Daily:
        queue(L::AutosaveDailyLogs);
        break;
    case TLogKind::Hourly:
        queue(L::AutosaveHourlyLogs);
        break;
    case TLogKind::Events:
        queue(L::AutosaveEventLogs);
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
    // The scope hides the wait box on every path, thrown ones included.
    TWaitBoxScope box(QStringLiteral("Marking records as read"));
    TLogTable& table = Table(kind);
    FHost.DetachGrid(kind);
    try {
        // On an empty table no tail is written and no flag changes, although the grid is still
        // detached and bound again.
        if (!table.IsEmpty()) {
            // The table is in list order: its last row is the newest record of the download.
            const int recordNo =
                table.Value(table.RecordCount() - 1, QStringLiteral("RECORD_NO")).toInt();
            switch (kind) {
            case TLogKind::Daily:
                // The tail is one less than the newest downloaded record number: with 57 as the
                // last row it is set to 56.
                FTier.SetDailyLogTail(recordNo - 1);
                break;
            case TLogKind::Hourly:
                FTier.SetHourlyLogTail(recordNo - 1);
                break;
            case TLogKind::Events:
                FTier.SetEventLogTail(recordNo - 1);
                break;
            }
            // Clearing NEW_RECORD on each row makes the grid and later exports match the device
            // after marking.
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
    // The watchdog runs after the downloads, autosaves and markings queued ahead of it, so the
    // host learns that the whole sequence ended.
    FHost.FlowLogsDownloadDone();
}
void TLogRequests::Queued_EventLogsDownloadDone()
{
    FHost.EventLogsDownloadDone();
}

void TLogRequests::Queued_ShowHourlyLogs()
{
    Trace::Send(QStringLiteral("Queued_ShowHourlyLogs"));
    // No request row leads here; the host's ShowHourlyLogs runs only when this is called directly.
    FHost.ShowHourlyLogs();
}

// --- Exports and autosave ---

QStringList TLogRequests::BuildExportHeader() const
{
    // The site data is taken at each call, so the header's time is the time of the export.
    return ::BuildExportHeader(TExportSiteData::Current(&FTier.FDataStore));
}

QString TLogRequests::SetExportFolder()
{
    // The well folder is stored in FPathname as well as returned; autosave puts it in front of the
    // file name.
    FPathname = WellFolder();
    return FPathname;
}

void TLogRequests::ExportLogsToText(TLogKind kind, const QString& fileName)
{
    Trace::Send(QStringLiteral("Export%1LogsToText: x1000 %2, units %3")
                    .arg(LogName(kind))
                    .arg(Fx1000AtDownload())
                    .arg(FVolUnitsAtDownload()));
    // Read here, so the quote and rounding options in force at export time apply.
    const TArchiveSettings settings = TArchiveSettings::Read(FSettings);
    {
        TWaitBoxScope box(QStringLiteral("Exporting to CSV"), LogDataText(kind));
        const TLogCsvContent content =
            BuildLogCsv(kind, Table(kind), BuildExportHeader(), FlowCaption(InitialFlowCaption()),
                        settings.RoundFlowValues);
        TCsvWriter writer(TCsvLayout::LogExport(settings.UseQuoteDelimiterForCSV));
        // Written in order: free lines, column titles, one empty line, then the records.
        for (const QString& line : content.FreeLinesBefore)
            writer.WriteLine(line);
        writer.WriteRecord(content.ColumnTitles);
        writer.WriteLine();
        for (const QStringList& record : content.Records)
            writer.WriteRecord(record);
        writer.SaveToFile(fileName);
    }
    // The box scope has ended by now, so the wait box is hidden before the log line. An exception
    // from SaveToFile skips this line.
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
        // The host writes the Excel file itself; this only adds the tab-laid header lines.
        FHost.ExportGridToExcelFile(kind, fileName, ExcelHeaderLines(kind, BuildExportHeader()));
    }
    DiskLog(QStringLiteral("Export %1 Logs to XLS: ").arg(LogName(kind)) + fileName);
}

void TLogRequests::autosave(TLogKind kind)
{
    // An empty table of a download that ended (nothing new, a ring that held nothing) is saved
    // too: the file of titles alone shows that the log was read and held nothing.
    const QDateTime at = QDateTime::currentDateTime();
    const bool excel = TArchiveSettings::Read(FSettings).AutosaveFileType != 0;
    QString fileName;
    try {
        // DeviceSerialNo goes through ExportFileName, which replaces the characters a file name
        // cannot hold.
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
    const TRequestRow<TLogRequest>& row = LogRequestRow(MarkRequest(kind));
    const QString source = QLatin1String(row.Source);
    const QString operation = QLatin1String(row.Operation);
    // Pending keys have the form source;operation, "MAIN;MARKALLDAILYASREAD" for the daily log.
    // The result tells whether a marking was waiting and is now removed.
    if (!FQueue.PendingKeys().contains(source + u';' + operation))
        return false;
    FQueue.PurgeFromQueue(source, operation);
    return true;
}

void TLogRequests::autosaveFailed(TLogKind kind, const QString& reason)
{
    // An empty log has nothing to keep unread: its marking would write no tail either.
    const bool keptUnread = dropMarking(kind) && !Table(kind).IsEmpty();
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
