/*
 * Builds and drives the log pages: a flow archive page with daily and hourly grids and their trend
 * charts on four tabs, and a user events page with one grid. The constructor creates the actions,
 * their two drop-down menus and both pages, then a grid report link per log kind and a chart
 * report link per trend chart. The current page and the flow tab decide which log each action
 * works on, through CurrentLog and TrendTabShowing, and UpdateActions retitles and enables the
 * actions to match. Downloads, exports and mark-as-read go to the requests object, which calls
 * back through the host methods to bind, detach and redraw the views.
 */
#include "frm_LogPages.h"

#include "Guarded.h"
#include "UiService.h"
#include "pd_gridmodel.h"
#include "pd_gridreport.h"
#include "pd_loggrid.h"
#include "pd_logtables.h"
#include "pd_logtrendchart.h"
#include "pd_middletier.h"
#include "pd_pageregistry.h"
#include "pd_suimsg.h"
#include "pd_wellfolder.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets an object name alongside the caption, so the action can be found by name with findChild.
QAction* newAction(QObject* parent, const char* name, const QString& caption)
{
    auto* a = new QAction(caption, parent);
    a->setObjectName(QLatin1String(name));
    return a;
}

QToolButton* newButton(QWidget* parent, const QString& name, QAction* action)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumHeight(28);
    return b;
}

QToolButton* menuButton(QWidget* parent, const QString& name, const QString& caption, QMenu* menu)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setMinimumHeight(28);
    return b;
}

// The sound every clicking action and the export menu play.
void click()
{
    UI().PlaySound(QStringLiteral("wavClick"));
}

} // namespace

// The requests object is made in the initializer list because building the pages reads its tables
// and trend models.
TLogPages::TLogPages(TdmAccessQueue& queue, TMiddleTier& tier, TAppInfo* settings, QWidget* owner,
                     QWidget* flowArchiveTab, QWidget* userEventsTab)
    : QObject(owner), FSettings(settings),
      FRequests(std::make_unique<TLogRequests>(queue, tier, settings, *this, owner))
{
    actDownloadAllLogs = newAction(this, "actDownloadAllLogs", "Download All Flow Logs");
    actDownloadNewLogs = newAction(this, "actDownloadNewLogs", "Download Only New Flow Logs");
    actMarkAllAsRead = newAction(this, "actMarkAllAsRead", "&Mark All as Read");
    actLogHelp = newAction(this, "actLogHelp", "?");
    actLogHelp->setToolTip(QStringLiteral("Chart usage hints"));
    actExportToTXT = newAction(this, "actExportToTXT", "Export Daily Logs to CSV");
    actExportToXLS = newAction(this, "actExportToXLS", "Export Daily Logs to XLS");
    actPrintGrid = newAction(this, "actPrintGrid", "&Print Table");
    // One table pairs each action with its handler, so every connection goes through
    // connectGuarded the same way.
    const std::pair<QAction*, void (TLogPages::*)()> handlers[] = {
        {actDownloadAllLogs, &TLogPages::actDownloadAllLogsExecute},
        {actDownloadNewLogs, &TLogPages::actDownloadNewLogsExecute},
        {actMarkAllAsRead, &TLogPages::actMarkAllAsReadExecute},
        {actLogHelp, &TLogPages::actLogHelpExecute},
        {actExportToTXT, &TLogPages::actExportToTXTExecute},
        {actExportToXLS, &TLogPages::actExportToXLSExecute},
        {actPrintGrid, &TLogPages::actPrintGridExecute}};
    for (auto [action, handler] : handlers)
        connectGuarded(action, &QAction::triggered, this,
                       [this, handler = handler] { (this->*handler)(); });

    FDownloadMenu = new QMenu(owner);
    FDownloadMenu->setObjectName(QStringLiteral("pmDownload"));
    FDownloadMenu->addAction(actDownloadAllLogs);
    FDownloadMenu->addAction(actDownloadNewLogs);
    FExportMenu = new QMenu(owner);
    FExportMenu->setObjectName(QStringLiteral("pmExport"));
    FExportMenu->addAction(actExportToXLS);
    FExportMenu->addAction(actExportToTXT);
    // Only the export menu plays the click when it opens; the download menu's actions click when
    // they run instead.
    connect(FExportMenu, &QMenu::aboutToShow, this, [] { guarded(click); });

    // When no flow archive tab is passed in, both pages are created here and deleted in the
    // destructor. The user events page follows the flow archive argument in this, not its own.
    FOwnPages = !flowArchiveTab;
    FFlowArchive = buildFlowArchivePage(flowArchiveTab ? flowArchiveTab : new QWidget(owner));
    FUserEvents = buildUserEventsPage(userEventsTab ? userEventsTab : new QWidget(owner));
    // One grid link per log kind, indexed by the TLogKind value. This loop must run after the
    // pages are built, since Grid(kind) reads the grid fields they set.
    for (int k = 0; k < 3; ++k) {
        const auto kind = TLogKind(k);
        FGridLinks[k] = std::make_unique<TGridReportLink>();
        FGridLinks[k]->SetGrid(Grid(kind));
        // The events link gets a fixed caption; the others take LogName plus " Logs".
        FGridLinks[k]->DocumentCaption =
            kind == TLogKind::Events ? QStringLiteral("Event Logs") : LogName(kind) + " Logs";
    }
    // Index 0 is the daily chart and index 1 the hourly one, the same mapping ChartLink uses.
    FChartLinks[0] = std::make_unique<TChartReportLink>();
    FChartLinks[0]->Chart = FDailyChart;
    FChartLinks[0]->DocumentCaption = QStringLiteral("Daily Trend");
    FChartLinks[1] = std::make_unique<TChartReportLink>();
    FChartLinks[1]->Chart = FHourlyChart;
    FChartLinks[1]->DocumentCaption = QStringLiteral("Hourly Trend");
    // Sets the action texts and enabled states for the starting page and tab.
    UpdateActions();
}

TLogPages::~TLogPages()
{
    // The charts draw the trend models of the requests object: they go first, and the pages
    // with them unless they are the view's tabs.
    delete FFlowTabs.data();
    // Deleting the tab widgets takes the grids and charts inside them too.
    delete FEventTabs.data();
    // Pages that were passed in belong to the view and are left alone.
    if (FOwnPages) {
        delete FFlowArchive.data();
        delete FUserEvents.data();
    }
}

// Both pages' rows share the same actions and menus, so retitling an action in UpdateActions
// changes the buttons on both. The prefix only keeps the object names apart, for example
// "btnFA_Print".
QWidget* TLogPages::buttonRow(const QString& prefix, bool withHelp)
{
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(menuButton(row, "btn" + prefix + "_Download", "&Download", FDownloadMenu));
    l->addWidget(newButton(row, "btn" + prefix + "_MarkAllAsRead", actMarkAllAsRead));
    l->addWidget(menuButton(row, "btn" + prefix + "_Export", "&Export Data", FExportMenu));
    l->addWidget(newButton(row, "btn" + prefix + "_Print", actPrintGrid));
    // The help button is always created but hidden on the events row, so both rows hold the same
    // buttons.
    auto* help = newButton(row, "btn" + prefix + "_HelpHint", actLogHelp);
    help->setVisible(withHelp);
    l->addWidget(help);
    l->addStretch();
    return row;
}

QWidget* TLogPages::buildFlowArchivePage(QWidget* page)
{
    page->setObjectName(QStringLiteral("tsFlowArchive"));
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    FContractHour = new QLabel(page);
    FContractHour->setObjectName(QStringLiteral("lblFA_ContractHour"));
    FFlowTabs = new QTabWidget(page);
    FFlowTabs->setObjectName(QStringLiteral("pgcFA_Logs"));
    FFlowTabs->setTabPosition(QTabWidget::South);
    FDailyGrid = new TLogGrid(TLogKind::Daily, FRequests->Table(TLogKind::Daily));
    FDailyGrid->setObjectName(QStringLiteral("dbgDailyLogs"));
    FHourlyGrid = new TLogGrid(TLogKind::Hourly, FRequests->Table(TLogKind::Hourly));
    FHourlyGrid->setObjectName(QStringLiteral("dbgHourlyLogs"));
    FDailyChart = new TLogTrendChart(FRequests->Trend(TLogKind::Daily));
    FDailyChart->setObjectName(QStringLiteral("chtFA_DailyTrend"));
    FHourlyChart = new TLogTrendChart(FRequests->Trend(TLogKind::Hourly));
    FHourlyChart->setObjectName(QStringLiteral("chtFA_HourlyTrend"));
    // Tab order: 0 daily grid, 1 hourly grid, 2 daily trend, 3 hourly trend. CurrentLog,
    // TrendTabShowing, FlowLogsDownloadDone and ShowHourlyLogs depend on these positions.
    const std::pair<QWidget*, const char*> tabs[] = {{FDailyGrid, "Daily Logs"},
                                                     {FHourlyGrid, "Hourly Logs"},
                                                     {FDailyChart, "Daily Trend"},
                                                     {FHourlyChart, "Hourly Trend"}};
    const char* names[] = {"tsDailyLogs", "tsHourlyLogs", "tsDailyTrend", "tsHourlyTrend"};
    for (int i = 0; i < 4; ++i) {
        auto* tab = new QWidget;
        tab->setObjectName(QLatin1String(names[i]));
        auto* tl = new QVBoxLayout(tab);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->addWidget(tabs[i].first);
        FFlowTabs->addTab(tab, QLatin1String(tabs[i].second));
    }
    for (TLogKind kind : {TLogKind::Daily, TLogKind::Hourly}) {
        TLogTrendChart* chart = kind == TLogKind::Daily ? FDailyChart : FHourlyChart;
        // The readout goes through the requests object each time it is called, so it uses the
        // current table and flow unit.
        chart->ReadoutOf = [this, kind](int position) {
            return FRequests->Trend(kind).Readout(position, FRequests->Table(kind),
                                                  FRequests->FlowUnitText());
        };
    }
    // Switching tabs can change the current log and whether a chart shows, so the actions are
    // refreshed.
    connect(FFlowTabs, &QTabWidget::currentChanged, this,
            [this] { guarded([this] { UpdateActions(); }); });
    l->addWidget(buttonRow(QStringLiteral("FA"), true));
    l->addWidget(FContractHour);
    l->addWidget(FFlowTabs, 1);
    return page;
}

QWidget* TLogPages::buildUserEventsPage(QWidget* page)
{
    page->setObjectName(QStringLiteral("tsUserEvents"));
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    FEventTabs = new QTabWidget(page);
    FEventTabs->setObjectName(QStringLiteral("pgcUE_Logs"));
    FEventGrid = new TLogGrid(TLogKind::Events, FRequests->Table(TLogKind::Events));
    FEventGrid->setObjectName(QStringLiteral("dbgUserChanges"));
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tsEventsUser"));
    auto* tl = new QVBoxLayout(tab);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(FEventGrid);
    FEventTabs->addTab(tab, QStringLiteral("Event Logs"));
    l->addWidget(buttonRow(QStringLiteral("UE"), false));
    l->addWidget(FEventTabs, 1);
    return page;
}

TLogGrid* TLogPages::Grid(TLogKind kind) const
{
    switch (kind) {
    case TLogKind::Daily:
        return FDailyGrid;
    case TLogKind::Hourly:
        return FHourlyGrid;
    case TLogKind::Events:
        break;
    }
    // TLogKind::Events, and any value outside the switch, give the event grid.
    return FEventGrid;
}

void TLogPages::SetCurrentPage(TUIDialogPage page)
{
    FPage = page;
    UpdateActions();
}

TLogKind TLogPages::CurrentLog() const
{
    // Every page other than the flow archive counts as the events log.
    if (FPage != dpFlowArchive)
        return TLogKind::Events;
    const int tab = FFlowTabs->currentIndex();
    // Tabs 0 and 2 show daily data; tabs 1 and 3 show hourly data.
    return tab == 0 || tab == 2 ? TLogKind::Daily : TLogKind::Hourly;
}

bool TLogPages::TrendTabShowing() const
{
    return FPage == dpFlowArchive && FFlowTabs->currentIndex() >= 2;
}

void TLogPages::UpdateActions()
{
    const bool flow = FPage == dpFlowArchive;
    actDownloadAllLogs->setText(flow ? QStringLiteral("Download All Flow Logs")
                                     : QStringLiteral("Download All Event Logs"));
    actDownloadNewLogs->setText(flow ? QStringLiteral("Download Only New Flow Logs")
                                     : QStringLiteral("Download Only New Event Logs"));
    const TLogKind log = CurrentLog();
    // Mark-as-read needs a grid on screen (not a trend tab) that has new rows.
    actMarkAllAsRead->setEnabled(!TrendTabShowing() && Grid(log)->NewRowCount() > 0);
    actLogHelp->setEnabled(TrendTabShowing());
    actExportToTXT->setText(QStringLiteral("Export %1 Logs to CSV").arg(LogName(log)));
    actExportToXLS->setText(QStringLiteral("Export %1 Logs to XLS").arg(LogName(log)));
    actPrintGrid->setText(TrendTabShowing() ? QStringLiteral("&Print Chart")
                                            : QStringLiteral("&Print Table"));
}

// --- Page hooks ---

void TLogPages::SetupDialog(TUIDialogPage page)
{
    if (page != dpFlowArchive)
        return;
    // Each setup of the flow archive applies the rounding setting again and returns to the daily
    // grid tab.
    ApplyRoundFlowValues();
    FFlowTabs->setCurrentIndex(0);
}

void TLogPages::ApplyRoundFlowValues()
{
    const bool rounded = TArchiveSettings::Read(FSettings).RoundFlowValues;
    FDailyGrid->SetRoundedFlowShown(rounded);
    FHourlyGrid->SetRoundedFlowShown(rounded);
}

void TLogPages::GetDeviceData(TUIDialogPage page)
{
    if (page != dpFlowArchive && page != dpUserEvents)
        return;
    // Only the two log pages read page maps; other pages are ignored.
    FRequests->ReadPageMaps(page);
}

void TLogPages::PutUIData(TUIDialogPage page)
{
    if (page != dpFlowArchive && page != dpUserEvents)
        return;
    // The contract hour and flow caption concern only the flow archive page, while the well name
    // is taken on either page.
    const TLogPagesHeader header = FRequests->PagesHeader();
    if (page == dpFlowArchive) {
        FContractHour->setText(header.ContractHour);
        FDailyGrid->SetFlowCaption(header.FlowCaption);
        FHourlyGrid->SetFlowCaption(header.FlowCaption);
    }
    WellName = WellNameOrDefault(header.WellName);
}

// --- Actions ---

void TLogPages::actDownloadAllLogsExecute()
{
    click();
    // The first argument picks flow logs over event logs; the second asks for only new logs.
    FRequests->DownloadLogs(FPage == dpFlowArchive, false);
    UpdateActions();
}

void TLogPages::actDownloadNewLogsExecute()
{
    click();
    FRequests->DownloadLogs(FPage == dpFlowArchive, true);
    UpdateActions();
}

void TLogPages::actMarkAllAsReadExecute()
{
    const TLogKind log = CurrentLog();
    // Nothing is queued unless the user confirms.
    if (MsgConfirm(QStringLiteral("Mark all %1 log records as read?").arg(LogName(log))))
        FRequests->QueueMarkAsRead(log);
}

void TLogPages::actLogHelpExecute()
{
    if (OnLogHelp)
        OnLogHelp();
}

void TLogPages::actExportToTXTExecute()
{
    manualExport(false);
}

void TLogPages::actExportToXLSExecute()
{
    manualExport(true);
}

void TLogPages::manualExport(bool excel)
{
    const QDateTime at = QDateTime::currentDateTime();
    // Asks for an export folder on first use, so the default file name below has a directory.
    if (FRequests->FPathname.isEmpty())
        FRequests->SetExportFolder();
    const TLogKind log = CurrentLog();
    const QString ext = excel ? QStringLiteral("xls") : QStringLiteral("csv");
    const QString name = ExportFileName(DeviceSerialNo, at, log, ext);
    const QString title =
        QStringLiteral("Export %1 Log Data to %2").arg(LogName(log), ext.toUpper());
    const QString filter = excel ? QStringLiteral("Excel Files (*.xls *.XLS)")
                                 : QStringLiteral("Text Data Files (*.csv *.CSV)");
    const auto chosen =
        UI().FileNamePrompt(true, title, QDir(FRequests->FPathname).filePath(name), filter);
    // A cancelled prompt or an empty name ends the export silently.
    if (!chosen || chosen->isEmpty())
        return;
    // A relative name is resolved against the export folder; an absolute one stays as it is.
    QString fileName = QDir(FRequests->FPathname).absoluteFilePath(*chosen);
    // A name without a suffix gets the upper-case extension, for example "data" becomes
    // "data.CSV".
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += u'.' + ext.toUpper();
    // Remembers the chosen folder, with a trailing slash, for the next export.
    FRequests->FPathname = QFileInfo(fileName).absolutePath() + u'/';
    if (excel)
        FRequests->ExportLogsToXLS(log, fileName);
    else
        FRequests->ExportLogsToText(log, fileName);
}

TGridReportLink& TLogPages::GridLink(TLogKind kind)
{
    return *FGridLinks[int(kind)];
}

TChartReportLink& TLogPages::ChartLink(TLogKind kind)
{
    // Any kind other than Daily gives the hourly link; PrepareReport calls this only on a trend
    // tab, where the log is Daily or Hourly.
    return *FChartLinks[kind == TLogKind::Daily ? 0 : 1];
}

TReportLink& TLogPages::PrepareReport()
{
    const TLogKind log = CurrentLog();
    if (TrendTabShowing()) {
        TChartReportLink& link = ChartLink(log);
        link.PageFooter = true;
        link.ShrinkToPageWidth = true;
        TLogTrendChart* chart = log == TLogKind::Daily ? FDailyChart : FHourlyChart;
        // The print look and hidden tools stay on until EndPrintLook, which the print action runs
        // when it ends.
        chart->SetPrintLook(true);
        chart->SetTools(false);
        return link;
    }
    TGridReportLink& link = GridLink(log);
    // The trailing empty string makes join end with a newline, which leaves a blank line under the
    // title and export header lines.
    link.ReportTitle =
        (QStringList{LogTitle(log)} + FRequests->BuildExportHeader() + QStringList{QString()})
            .join(u'\n');
    link.PageFooter = true;
    link.ShrinkToPageWidth = true;
    return link;
}

void TLogPages::EndPrintLook()
{
    for (TLogTrendChart* chart : {FDailyChart, FHourlyChart}) {
        chart->SetTools(true);
        chart->SetPrintLook(false);
    }
}

void TLogPages::actPrintGridExecute()
{
    click();
    // TEnd's destructor runs EndPrintLook when the handler leaves, including by exception, and it
    // resets both charts even when a grid was printed.
    struct TEnd
    {
        TLogPages& p;
        ~TEnd() { p.EndPrintLook(); }
    } end{*this};
    // parent() is the owner widget given to the constructor, so the preview opens over it.
    PrepareReport().Preview(qobject_cast<QWidget*>(parent()));
}

// --- Host of the requests ---

void TLogPages::DetachGrid(TLogKind kind)
{
    Grid(kind)->Detach();
}

void TLogPages::BindGrid(TLogKind kind)
{
    Grid(kind)->Bind();
    refreshFlowCaptions();
    UpdateActions();
}

void TLogPages::refreshFlowCaptions()
{
    // A negative volume code means no flow download has happened yet.
    if (FRequests->VolumeCodeAtDownload() < 0)
        return; // before the first flow download the columns keep their captions
    for (TLogGrid* g : {FDailyGrid, FHourlyGrid})
        g->SetFlowCaption(FRequests->FlowCaption(g->FlowCaption()));
}

void TLogPages::TrendRebuilt(TLogKind kind)
{
    (kind == TLogKind::Daily ? FDailyChart : FHourlyChart)->Redraw();
}

void TLogPages::FlowLogsDownloadDone()
{
    const int tab = FFlowTabs->currentIndex();
    // Nothing needs focus or repaint while a trend tab is showing.
    if (tab > 1)
        return; // a trend tab shows
    TLogGrid* g = tab == 0 ? FDailyGrid : FHourlyGrid;
    // Focus is moved only onto a visible grid, but the grid repaints either way.
    if (g->isVisible())
        g->setFocus();
    g->viewport()->update();
    UpdateActions();
}

void TLogPages::EventLogsDownloadDone()
{
    if (FEventGrid->isVisible())
        FEventGrid->setFocus();
    FEventGrid->viewport()->update();
    UpdateActions();
}

void TLogPages::Queued_AutoDownloadDone()
{
    // Only the daily grid is refreshed here, and only while it is visible.
    if (FDailyGrid->isVisible()) {
        FDailyGrid->viewport()->update();
        FDailyGrid->setFocus();
    }
    UpdateActions();
}

void TLogPages::ShowHourlyLogs()
{
    FFlowTabs->setCurrentIndex(1);
}

void TLogPages::ExportGridToExcelFile(TLogKind kind, const QString& fileName,
                                      const QStringList& headerLines)
{
    TLogGrid* g = Grid(kind);
    // The event grid has no flow column, so only the flow grids get their caption refreshed before
    // export.
    if (kind != TLogKind::Events)
        g->SetFlowCaption(FRequests->FlowCaption(g->FlowCaption())); // kept afterwards
    g->ExportToExcel(fileName, headerLines);
}
