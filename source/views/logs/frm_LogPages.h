#pragma once
// The device view's two log pages: the flow-archive page (tsFlowArchive: daily and hourly log
// grids and trends) and the user-events page (tsUserEvents: the event log grid), with their
// actions (download all or new logs, mark all as read, export to CSV or Excel, print, chart
// hints). The device view places the two pages in its page control and tells which one shows;
// the device work runs through TLogRequests on the access queue.
#include "header.h"
#include "pd_logrequests.h"

#include <QObject>
#include <QPointer>
#include <QTabWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;
class QWidget;
class TChartReportLink;
class TReportLink;
class TGridReportLink;
class TLogGrid;
class TLogTrendChart;

class TLogPages : public QObject, public ILogPagesHost
{
    Q_OBJECT
  public:
    // owner: the device view (the queue's owner form of the requests). flowArchiveTab and
    // userEventsTab: the view's empty tabs the pages fill (their widgets become tsFlowArchive
    // and tsUserEvents); without them the pages are widgets of their own.
    TLogPages(TdmAccessQueue& queue, TMiddleTier& tier, TAppInfo* settings, QWidget* owner,
              QWidget* flowArchiveTab = nullptr, QWidget* userEventsTab = nullptr);
    ~TLogPages() override;

    QWidget* tsFlowArchive() const { return FFlowArchive; }
    QWidget* tsUserEvents() const { return FUserEvents; }
    QTabWidget* pgcFA_Logs() const { return FFlowTabs.data(); }
    QLabel* lblFA_ContractHour() const { return FContractHour; }
    TLogGrid* dbgDailyLogs() const { return FDailyGrid; }
    TLogGrid* dbgHourlyLogs() const { return FHourlyGrid; }
    TLogGrid* dbgUserChanges() const { return FEventGrid; }
    TLogTrendChart* chtFA_DailyTrend() const { return FDailyChart; }
    TLogTrendChart* chtFA_HourlyTrend() const { return FHourlyChart; }
    TLogGrid* Grid(TLogKind kind) const;
    TLogRequests& Requests() { return *FRequests; }

    // The page the device view shows: dpFlowArchive, dpUserEvents or another.
    void SetCurrentPage(TUIDialogPage page);
    TUIDialogPage CurrentPage() const { return FPage; }
    // The log the page and tab stand for (daily on the daily tabs, hourly on the hourly tabs,
    // events elsewhere); whether a trend tab shows.
    TLogKind CurrentLog() const;
    bool TrendTabShowing() const;

    // The device view's page hooks for the two log pages. SetupDialog (flow archive): the flow
    // column of [Archive] RoundFlowValues shown in both flow grids, the daily grid in front.
    // PutUIData: the contract-hour label and the flow captions of the device's unit code (flow
    // archive), and the well name of the device's site texts (both pages).
    // GetDeviceData reads the ranges the pages show: 200, 102, 1005 and 1006 (flow archive),
    // 1005 and 1006 (user events).
    void SetupDialog(TUIDialogPage page);
    // Both flow grids show the flow column [Archive] RoundFlowValues asks for (the options take
    // it over at once, while the page is open too).
    void ApplyRoundFlowValues();
    void GetDeviceData(TUIDialogPage page);
    void PutUIData(TUIDialogPage page);

    // The actions' captions and enabled states (the action list's idle update).
    void UpdateActions();
    QAction* actDownloadAllLogs;
    QAction* actDownloadNewLogs;
    QAction* actMarkAllAsRead;
    QAction* actLogHelp;
    QAction* actExportToTXT;
    QAction* actExportToXLS;
    QAction* actPrintGrid;

    // The handlers (the device view's names).
    void actDownloadAllLogsExecute();
    void actDownloadNewLogsExecute();
    void actMarkAllAsReadExecute();
    void actLogHelpExecute();
    void actExportToTXTExecute();
    void actExportToXLSExecute();
    void actPrintGridExecute();
    // The chart-usage hints (the device view's hint dialog); nothing while unset.
    std::function<void()> OnLogHelp;
    // The reports behind the print action; Preview shows them unless a test takes them.
    TGridReportLink& GridLink(TLogKind kind);
    TChartReportLink& ChartLink(TLogKind kind);
    // Prepares the report of the current tab the way the print action does; for the charts the
    // print look is on until EndPrintLook.
    TReportLink& PrepareReport();
    void EndPrintLook();

    // --- ILogPagesHost ---
    void DetachGrid(TLogKind kind) override;
    void BindGrid(TLogKind kind) override;
    void TrendRebuilt(TLogKind kind) override;
    void FlowLogsDownloadDone() override;
    void EventLogsDownloadDone() override;
    // The end of an autorun download (the device view queues it): the daily grid refreshed
    // and focused when it shows.
    void Queued_AutoDownloadDone();
    void ShowHourlyLogs() override;
    void ExportGridToExcelFile(TLogKind kind, const QString& fileName,
                               const QStringList& headerLines) override;

  private:
    QWidget* buildFlowArchivePage(QWidget* page);
    QWidget* buildUserEventsPage(QWidget* page);
    QWidget* buttonRow(const QString& prefix, bool withHelp);
    void manualExport(bool excel);
    void refreshFlowCaptions();

    TAppInfo* FSettings = nullptr;
    std::unique_ptr<TLogRequests> FRequests;
    TUIDialogPage FPage = dpFlowArchive;
    QPointer<QWidget> FFlowArchive;
    QPointer<QWidget> FUserEvents;
    QPointer<QTabWidget> FFlowTabs;
    QPointer<QTabWidget> FEventTabs;
    bool FOwnPages = true;
    QLabel* FContractHour = nullptr;
    TLogGrid* FDailyGrid = nullptr;
    TLogGrid* FHourlyGrid = nullptr;
    TLogGrid* FEventGrid = nullptr;
    TLogTrendChart* FDailyChart = nullptr;
    TLogTrendChart* FHourlyChart = nullptr;
    QMenu* FDownloadMenu = nullptr;
    QMenu* FExportMenu = nullptr;
    std::unique_ptr<TGridReportLink> FGridLinks[3];
    std::unique_ptr<TChartReportLink> FChartLinks[2];
};
