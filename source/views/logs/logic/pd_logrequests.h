#pragma once
// The log pages' device work without widgets: the download and marking sequences as requests of
// the access queue, the queued callbacks over the middle tier's log tables, the trends they
// rebuild, and the exports and autosaves. The widgets of the log pages implement
// ILogPagesHost (grid binding, chart redraw, focus, the Excel export of a grid) and forward the
// view's handlers here.
#include "header.h"
#include "pd_logexport.h"
#include "pd_trendmodel.h"
#include "pd_viewlists.h"
#include "pd_viewrequests.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class TAppInfo;
class TdmAccessQueue;
class TLogTable;
class TMiddleTier;

class ILogPagesHost
{
  public:
    virtual ~ILogPagesHost() = default;
    // The grid of that log lets go of its table while a callback changes it...
    virtual void DetachGrid(TLogKind kind) = 0;
    // ...and shows it again (with its updates suspended meanwhile).
    virtual void BindGrid(TLogKind kind) = 0;
    // The trend model of that flow log was rebuilt.
    virtual void TrendRebuilt(TLogKind kind) = 0;
    // The watchdogs: the flow page focuses and refreshes the log grid on show, the event page
    // its grid.
    virtual void FlowLogsDownloadDone() = 0;
    virtual void EventLogsDownloadDone() = 0;
    // "HA" of the main screen: the hourly log grid comes to the front.
    virtual void ShowHourlyLogs() = 0;
    // The log's grid as an Excel sheet with the header lines above it (EInOutError when the
    // file cannot be written).
    virtual void ExportGridToExcelFile(TLogKind kind, const QString& fileName,
                                       const QStringList& headerLines) = 0;
};

// The log pages' requests, named by their row in the table.
enum class TLogRequest {
    DownloadAllDailyLogs,
    DownloadAllHourlyLogs,
    DownloadAllEventLogs,
    DownloadNewDailyLogs,
    DownloadNewHourlyLogs,
    DownloadNewEventLogs,
    MarkAllDailyAsRead,
    MarkAllHourlyAsRead,
    MarkAllEventsAsRead,
    FlowLogsDownloadWatchdog,
    EventLogsDownloadWatchdog,
    AutosaveDailyLogs,
    AutosaveHourlyLogs,
    AutosaveEventLogs,
};
// Every row's source is "MAIN".
const TRequestRow<TLogRequest>& LogRequestRow(TLogRequest id);
// The request of that operation; none when the table lacks it.
std::optional<TLogRequest> FindLogRequest(const QString& operation);

// What the log pages show of the device's table as last read.
struct TLogPagesHeader
{
    QString ContractHour; // "Contract Hour: ..."
    QString FlowCaption;  // of the flow columns
    QString WellName;     // as the device holds it; empty when the table has none
};

class TLogRequests : public QObject
{
    Q_OBJECT
  public:
    // owner: the form the queue calls back (its callbacks are dropped once it is gone).
    TLogRequests(TdmAccessQueue& queue, TMiddleTier& tier, TAppInfo* settings, ILogPagesHost& host,
                 QObject* owner);

    // One of the pages' requests, named by its operation, queued as its row says (the device
    // view's autorun queues the downloads and markings); an operation the table lacks is a
    // programming error (Exception).
    void QueueRequest(const QString& operation);

    // --- The pages' data ---
    // Reads the page's register maps from the device into the table.
    void ReadPageMaps(TUIDialogPage page);
    // The flow caption names the unit of the last download once there was one (the records
    // were converted to it), else the unit the device is set to.
    TLogPagesHeader PagesHeader() const;

    // --- Actions ---
    // Empties the tables at once and queues the downloads of the flow logs (flowPage) or of
    // the event log, the markings when [Archive] AlwaysMarkAsRead, then the watchdog.
    void DownloadLogs(bool flowPage, bool newOnly);
    // Queues the marking of one log as read (after the user confirmed).
    void QueueMarkAsRead(TLogKind kind);

    // --- Queued callbacks ---
    void Queued_DownloadAllDailyLogs();
    void Queued_DownloadNewDailyLogs();
    void Queued_DownloadAllHourlyLogs();
    void Queued_DownloadNewHourlyLogs();
    void Queued_DownloadAllEventLogs();
    void Queued_DownloadNewEventLogs();
    void Queued_MarkAllDailyAsRead();
    void Queued_MarkAllHourlyAsRead();
    void Queued_MarkAllEventsAsRead();
    void Queued_FlowLogsDownloadDone();
    void Queued_EventLogsDownloadDone();
    void Queued_AutosaveDailyLogs();
    void Queued_AutosaveHourlyLogs();
    void Queued_AutosaveEventLogs();
    void Queued_ShowHourlyLogs();

    // --- Exports ---
    // The log as a comma-separated file (EInOutError naming the file and the reason).
    void ExportLogsToText(TLogKind kind, const QString& fileName);
    // The log's grid as an Excel sheet, through the host.
    void ExportLogsToXLS(TLogKind kind, const QString& fileName);
    // The ten lines of device and site data as of now.
    QStringList BuildExportHeader() const;
    // The export folder: the well's folder (created), kept in FPathname.
    QString SetExportFolder();
    QString FPathname;

    // The view's status line: what a flow download could not read of the device's units; an
    // empty text once a later download read them again.
    std::function<void(const QString& text)> OnStatusText;

    // --- State of the last flow download ---
    // The volume-unit code read at the last flow download (-1 before the first).
    int VolumeCodeAtDownload() const { return FVolumeCodeAtDownload; }
    int FVolUnitsAtDownload() const
    {
        return FVolumeCodeAtDownload < 0 ? -1 : TUnitCode{FVolumeCodeAtDownload}.UnitIndex();
    }
    bool Fx1000AtDownload() const
    {
        return FVolumeCodeAtDownload >= 0 && TUnitCode{FVolumeCodeAtDownload}.X1000();
    }
    bool FStdAtDownload() const
    {
        return FVolumeCodeAtDownload >= 0 && TUnitCode{FVolumeCodeAtDownload}.Standard();
    }
    // The flow column's caption: currentCaption before the first flow download, else "Flow
    // Volume (...)" of the unit code at download.
    QString FlowCaption(const QString& currentCaption) const;
    // The unit inside that caption ("x1000 Std m³"), for the trend readout.
    QString FlowUnitText() const;

    TLogTable& Table(TLogKind kind) const;
    TMiddleTier& Tier() const { return FTier; }
    TTrendModel& Trend(TLogKind kind)
    {
        return kind == TLogKind::Daily ? FDailyTrend : FHourlyTrend;
    }
    // The caption the flow columns show before the first download.
    static QString InitialFlowCaption();

  private:
    void queue(TLogRequest id);
    void flowDownload(TLogKind kind, bool newOnly);
    // Says on the status line what the download could not read of the device's units, and
    // takes that back once a later download read them.
    void showUnitsStatus(TLogKind kind, bool unitKnown, bool decimalsKnown);
    void eventDownload(bool newOnly);
    // The autosave of the log after its download; a cancelled one whose table holds no
    // records is not saved.
    void afterDownload(TLogKind kind, bool aborted);
    void markAsRead(TLogKind kind);
    void autosave(TLogKind kind);
    // A failed autosave: the log's pending marking is dropped and the box says why.
    void autosaveFailed(TLogKind kind, const QString& reason);
    // Drops the log's pending marking; whether there was one.
    bool dropMarking(TLogKind kind);

    TdmAccessQueue& FQueue;
    TMiddleTier& FTier;
    TAppInfo* FSettings;
    ILogPagesHost& FHost;
    QPointer<QObject> FOwner;
    int FVolumeCodeAtDownload = -1;
    bool FUnitsStatusShown = false;
    TTrendModel FDailyTrend{TTrendKind::Daily};
    TTrendModel FHourlyTrend{TTrendKind::Hourly};
};
