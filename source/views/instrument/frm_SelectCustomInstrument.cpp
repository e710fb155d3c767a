/*
 * Builds the instrument view on top of the custom list view: a tab control with three hidden
 * pages, a movie host and a slide-in panel on the identification page, captioned actions and two
 * timers. When the main window posts WM_AFTERLOADVIEW, the view marks the device loaded, reads it
 * and prepares the start page; WM_FOCUSPAGE brings a panel page forward. The idle timer keeps the
 * window title in step with product, load state and slave address and tells the main window when
 * it changes. The slide-in panel opens and closes in steps that pump the event loop, with
 * FOpening, FClosing and re-checks keeping those steps from crossing.
 */
#include "frm_SelectCustomInstrument.h"
#include "pd_rv5session.h"

#include "Guarded.h"
#include "MovieHost.h"
#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "dlg_ModbusStats.h"
#include "dm_Logs.h"
#include "dm_Main.h"
#include "hdr_wmessages.h"
#include "movie_interface.h"
#include "pd_dailylog.h"
#include "pd_mainwindow.h"
#include "pd_middletier.h"
#include "pd_rv5requests.h"
#include "pd_slidepanel.h"
#include "pd_utils.h"
#include "pd_viewrequests.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

TInstrumentServices TInstrumentServices::Program()
{
    // Any of these globals that is null at the call stays null in the copy; the view tests Logs
    // and Catalogue before it uses them.
    return {AccessQueue, MiddleTier, dmMain, dmLogs, AppInfo};
}

TInstrumentTimings& InstrumentTimings()
{
    // One set of timings for every instrument view; PanelPauseMs is the pause between the panel's
    // width and height steps.
    static TInstrumentTimings timings;
    return timings;
}

TfrmSelectCustomInstrument::TfrmSelectCustomInstrument(TInstrumentServices services)
    : FServices(services)
{
    TRACE_METHOD("TfrmSelectCustomInstrument.FormCreate");
    setMinimumSize(MovieDesignSize);
    // The list is not used by the instrument views.
    dbgSelectMain->hide();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    outer->addWidget(pnlMain);
    auto* mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    pgcMain = new QTabWidget(pnlMain);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pgcMain->setTabPosition(QTabWidget::South);
    pgcMain->setDocumentMode(true);
    mainLayout->addWidget(pgcMain);
    auto page = [this](const char* name, const QString& caption) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        pgcMain->addTab(w, caption);
        return w;
    };
    tsIdentification = page("tsIdentification", QStringLiteral("Identification"));
    tsHidden = page("tsHidden", QString());
    tsConfigReg = page("tsConfigReg", QStringLiteral("Modbus Registers"));
    // All three tabs start hidden, and the bar too; only a Ctrl+right-click on the tab control
    // reveals the hidden page.
    for (int i = 0; i < pgcMain->count(); ++i)
        pgcMain->setTabVisible(i, false);
    pgcMain->tabBar()->hide();
    // These filters feed eventFilter: presses on the tab control and its bar, and resizes of the
    // identification page for the movie and the panel.
    pgcMain->installEventFilter(this);
    pgcMain->tabBar()->installEventFilter(this);
    tsIdentification->installEventFilter(this);

    ShockwaveFlashEx = new TMovieHost(tsIdentification);
    ShockwaveFlashEx->setObjectName(QStringLiteral("ShockwaveFlashEx"));
    ShockwaveFlashEx->hide();
    ShockwaveFlashEx->resize(50, 50);
    ShockwaveFlashEx->SetLoop(true);
    ShockwaveFlashEx->SetMenu(false);
    ShockwaveFlashEx->SetBackgroundColor(MovieInterface::kBackground);

    pnlUIDialog = new QWidget(tsIdentification);
    pnlUIDialog->setObjectName(QStringLiteral("pnlUIDialog"));
    pnlUIDialog->setAutoFillBackground(true);
    pnlUIDialog->hide();
    auto* panelLayout = new QVBoxLayout(pnlUIDialog);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    pgcUIDialog = new QTabWidget(pnlUIDialog);
    pgcUIDialog->setObjectName(QStringLiteral("pgcUIDialog"));
    pgcUIDialog->tabBar()->hide();
    pgcUIDialog->setDocumentMode(true);
    panelLayout->addWidget(pgcUIDialog);

    actUIUpdate = NewViewAction("actUIUpdate", QStringLiteral("actUIUpdate"));
    actModbusStats = NewViewAction("actModbusStats", QStringLiteral("Modbus &Stats"),
                                   QKeySequence("Ctrl+Shift+M"));
    connectGuarded(actModbusStats, &QAction::triggered, this, [this] { actModbusStatsExecute(); });
    actModbusRegisters =
        NewViewAction("actModbusRegisters", QStringLiteral("Show &Modbus Registers"),
                      QKeySequence("Ctrl+Shift+R"));

    // These actions are found later only by their text through InstrumentAction, ampersands
    // included, so a caption changed here must match every lookup.
    for (const char* caption :
         {"Save Changes Now", "Discover Slaves", "&Refresh", "Load Factory Defaults",
          "Change Slave Address", "Sync to Computer time", "&Clear EEPROM", "Back to Device Screen",
          "Download All Logs", "Export to CSV file", "Export to XLS file", "Print Grid",
          "Download New Logs", "Reset Display", "Autorun Settings", "Save Configuration File",
          "Load Configuration File", "Mark All as Read"}) {
        auto* a = new QAction(QString::fromLatin1(caption), this);
        FInstrumentActions << a;
    }
    actPrintItem->setText(QStringLiteral("&Print"));

    tmrClockUpdate = new QTimer(this);
    tmrClockUpdate->setObjectName(QStringLiteral("tmrClockUpdate"));
    tmrClockUpdate->setInterval(1000);
    connectGuarded(tmrClockUpdate, &QTimer::timeout, this, [this] { tmrClockUpdateTimer(); });
    tmrClockUpdate->start();
    // The idle update: often enough to follow the state, never a busy loop.
    tmrIdle = new QTimer(this);
    tmrIdle->setInterval(100);
    connectGuarded(tmrIdle, &QTimer::timeout, this, [this] { actUIUpdateUpdate(); });
    tmrIdle->start();

    // The main window's close query and its close without asking both end in this view's own
    // methods.
    OnViewCloseQuery = [this](QObject* sender, bool& canClose) {
        ViewCloseQuery(sender, canClose);
    };
    OnViewCloseWithoutAsking = [this] { ViewCloseWithoutAsking(); };
    pgcMain->setCurrentWidget(tsIdentification);
}

TfrmSelectCustomInstrument::~TfrmSelectCustomInstrument()
{
    delete FRegisterEditor.data();
}

QAction* TfrmSelectCustomInstrument::NewViewAction(const char* name, const QString& caption,
                                                   const QKeySequence& shortcut)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a); // the shortcut works while the view is shown, in a menu or not
    }
    return a;
}

void TfrmSelectCustomInstrument::InitializeViewOnCreate()
{
    TfrmSelectCustom::InitializeViewOnCreate();
    // Without a logs module the three data sets keep what they had.
    if (FServices.Logs) {
        dsHourlyLogs = FServices.Logs->adsHourlyLogs;
        dsDailyLogs = FServices.Logs->adsDailyLogs;
        dsUserEvents = FServices.Logs->adsUserEvents;
    }
}

void TfrmSelectCustomInstrument::FinalizeViewOnDestroy()
{
    // An editor that is itself a view gets its FormDestroy before it is deleted, so its timers
    // stop and its own finalization runs first.
    if (auto* editor = qobject_cast<TfrmSelectBase*>(FRegisterEditor.data()))
        guarded([&] { editor->FormDestroy(); });
    delete FRegisterEditor.data();
    if (FServices.Catalogue)
        FServices.Catalogue->SetChangedFlagCount(0);
    TfrmSelectCustom::FinalizeViewOnDestroy();
}

void TfrmSelectCustomInstrument::ViewCloseQuery(QObject*, bool& CanClose)
{
    // The view holds nothing it must give back, so it never refuses a close.
    CanClose = true;
}

QAction* TfrmSelectCustomInstrument::InstrumentAction(const QString& caption) const
{
    // A linear search on the full text where the first match wins; an unknown caption gives null.
    for (QAction* a : FInstrumentActions)
        if (a->text() == caption)
            return a;
    return nullptr;
}

void TfrmSelectCustomInstrument::UpdateActions()
{
    TfrmSelectCustom::UpdateActions();
    actPrintItem->setEnabled(true);
}

// ---- caption ----

void TfrmSelectCustomInstrument::actUIUpdateUpdate()
{
    actUIUpdate->setEnabled(true);
    // The title is rebuilt on each tick and compared, so the main window is posted only when the
    // text changes, not ten times a second.
    const QString caption = InstrumentCaption(FProductName, FDeviceLoaded, ConnectedSlaveAddress);
    if (windowTitle() != caption) {
        setWindowTitle(caption);
        PostToMainWindow(WM_VIEWCAPTIONCHANGED, 0, 0);
    }
}

// ---- messages ----

bool TfrmSelectCustomInstrument::event(QEvent* e)
{
    if (e->type() == TWinMessageEvent::EventType()) {
        auto* m = static_cast<TWinMessageEvent*>(e);
        if (m->Msg == WM_AFTERLOADVIEW) {
            // One block for both calls: if DoAfterLoadView throws, the link settings are not
            // logged.
            guarded([&] {
                DoAfterLoadView(int(m->LParam));
                LogLinkSettings();
            });
            // The handled message returns true, so the base class does not see it.
            return true;
        }
        if (m->Msg == WM_FOCUSPAGE) {
            guarded([&] { FocusPageControl(TUIDialogPage(m->WParam)); });
            return true;
        }
    }
    return TfrmSelectCustom::event(e);
}

bool TfrmSelectCustomInstrument::eventFilter(QObject* watched, QEvent* e)
{
    if (!pgcMain || !tsIdentification) // the list layer's filter runs while the view is built
        return TfrmSelectCustom::eventFilter(watched, e);
    if (watched == tsIdentification && e->type() == QEvent::Resize) {
        // The movie fills its page; an open panel follows the movie's transform.
        ShockwaveFlashEx->setGeometry(tsIdentification->rect());
        // During an open or close the steps set the panel's place, so a resize moves it only when
        // the panel is at rest.
        if (UIPanelOpen() && !FOpening && !FClosing)
            pnlUIDialog->move(PanelPosition());
    }
    if ((watched == pgcMain || watched == pgcMain->tabBar()) &&
        e->type() == QEvent::MouseButtonPress)
        guarded([&] { pgcMainMouseDown(static_cast<QMouseEvent*>(e)); });
    // Only buttons registered by WatchButtons, and only while enabled, play the hover sound.
    if (e->type() == QEvent::Enter && FWatchedButtons.contains(watched))
        if (auto* button = qobject_cast<QAbstractButton*>(watched); button && button->isEnabled())
            guarded([&] { ButtonMouseEnter(); });
    // Nothing is consumed here: the base filter sees every event as well.
    return TfrmSelectCustom::eventFilter(watched, e);
}

void TfrmSelectCustomInstrument::pgcMainMouseDown(QMouseEvent* e)
{
    // Only the right button with Ctrl held toggles; any other press is ignored.
    if (e->button() != Qt::RightButton || !(e->modifiers() & Qt::ControlModifier))
        return;
    const int index = pgcMain->indexOf(tsHidden);
    pgcMain->setTabVisible(index, !pgcMain->isTabVisible(index));
    // The bar follows the hidden page: the first Ctrl+right-click shows both, the next hides both,
    // while the other two tabs stay hidden.
    pgcMain->tabBar()->setVisible(pgcMain->isTabVisible(index));
}

// ---- after load ----

void TfrmSelectCustomInstrument::DoAfterLoadView(int StartPage)
{
    TRACE_METHOD("TfrmSelectCustomInstrument.DoAfterLoadView");
    // Set first, so it stays true even when the read below throws; the idle caption update
    // reflects it.
    FDeviceLoaded = true;
    ReadDeviceAfterLoadView();
    PrepAfterLoadView(StartPage);
}

void TfrmSelectCustomInstrument::LogLinkSettings()
{
    DiskLogFmt(QStringLiteral("Slave Addr: %d, Baud: %d"), ConnectedSlaveAddress, DeviceBaud);
}

int TfrmSelectCustomInstrument::LinkBaud()
{
    // The scope operator calls the free LinkBaud; without it this member would call itself.
    return ::LinkBaud();
}

// ---- the slide-in panel ----

QPoint TfrmSelectCustomInstrument::PanelPosition() const
{
    return SlideInPosition(tsIdentification->size());
}

void TfrmSelectCustomInstrument::placePanel(const QSize& size)
{
    pnlUIDialog->setGeometry(QRect(PanelPosition(), size));
}

void TfrmSelectCustomInstrument::panelStep(const QSize& size)
{
    pnlUIDialog->resize(size);
    pnlUIDialog->repaint();
    if (OnPanelStep)
        OnPanelStep(size);
    // Pumping events repaints each step but also lets an OpenUIPanel or CloseUIPanel run in the
    // middle of the animation; the flags and the re-check in CloseUIPanel deal with that.
    QCoreApplication::processEvents();
}

void TfrmSelectCustomInstrument::OpenUIPanel()
{
    TRACE_METHOD("OpenUIPanel");
    if (FOpening)
        return;
    TBusyGuard opening(FOpening);
    // The panel counts as open before the animation, so a close reached from a step sees it open
    // and is held off by FOpening.
    SetUIPanelOpen(true);
    placePanel(PanelCollapsedSize);
    pnlUIDialog->raise();
    pnlUIDialog->show();
    for (const QSize& s : OpeningWidthSteps())
        panelStep(s);
    DelayWithMessages(InstrumentTimings().PanelPauseMs);
    for (const QSize& s : OpeningHeightSteps())
        panelStep(s);
}

void TfrmSelectCustomInstrument::CloseUIPanel()
{
    TRACE_METHOD("CloseUIPanel");
    // BeforeCloseUIPanel runs on every call, even when the panel is already closed or moving and
    // nothing else happens.
    BeforeCloseUIPanel();
    if (!UIPanelOpen() || FOpening || FClosing)
        return;
    TBusyGuard closing(FClosing);
    SetUIPanelOpen(false);
    // Starts at the full size and shrinks the height, then the width: the opening order reversed.
    placePanel(PanelFullSize);
    pnlUIDialog->show();
    for (const auto& steps : {ClosingHeightSteps(), ClosingWidthSteps()})
        for (const QSize& s : steps) {
            panelStep(s);
            // An OpenUIPanel run from a step's event pumping sets the panel open again; the close
            // stops here without hiding it.
            if (UIPanelOpen())
                return; // opened again meanwhile: the panel stays where it is
        }
    pnlUIDialog->hide();
}

// ---- register maps and editor ----

void TfrmSelectCustomInstrument::LoadRegisterMaps()
{
    TRACE_METHOD("TfrmSelectCustomInstrument.LoadRegisterMaps");
    // Only table versions 0 and 1 have a file; any other version gives an empty path and the
    // exception below.
    const QString path = G_RegisterTableVer == 0   ? DatFile0Path
                         : G_RegisterTableVer == 1 ? DatFile1Path
                                                   : QString();
    Trace::Send(QStringLiteral("register map file: ") + path);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw Exception(QStringLiteral("Missing register map file: ") + path);
    if (!FServices.Catalogue)
        throw Exception(QStringLiteral("No register-map catalogue"));
    FServices.Catalogue->LoadMapList(path);
    QCoreApplication::processEvents();
    FServices.Catalogue->LoadFullRegisterTable(path);
    // Set only when both loads return; an exception leaves it as it was.
    FRegisterMapsLoaded = true;
}

void TfrmSelectCustomInstrument::CreateRegisterEditor()
{
    QWidget* editor = RegisterEditorFactory ? RegisterEditorFactory(this) : nullptr;
    // With no factory, or a factory that gives null, the view stays without an editor and nothing
    // is reported.
    if (!editor)
        return;
    FRegisterEditor = editor;
    QCoreApplication::processEvents();
    editor->hide();
    // Made a plain child of the register page, so it is drawn inside the page and not as a window
    // of its own.
    editor->setParent(tsConfigReg, Qt::Widget);
    // The editor covers the loading movie in the same cell.
    auto* grid = qobject_cast<QGridLayout*>(tsConfigReg->layout());
    // A page that has a grid already gets the editor in its cell (0, 0); otherwise a grid without
    // margins is made first.
    if (!grid) {
        grid = new QGridLayout(tsConfigReg);
        grid->setContentsMargins(0, 0, 0, 0);
    }
    grid->addWidget(editor, 0, 0);
    editor->raise();
    if (auto* view = qobject_cast<TfrmSelectBase*>(editor))
        view->SetViewMode(2);
    editor->show();
}

// ---- link statistics, sounds ----

void TfrmSelectCustomInstrument::ButtonMouseEnter()
{
    UI().PlaySound(QStringLiteral("wavButtonOver"));
}

void TfrmSelectCustomInstrument::WatchButtons(QWidget* root)
{
    if (!root)
        return;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        // Only push and tool buttons are watched; check boxes and radio buttons are left out.
        if (!qobject_cast<QPushButton*>(b) && !qobject_cast<QToolButton*>(b))
            continue;
        if (qobject_cast<QTabBar*>(b->parentWidget()))
            continue; // a tab bar's scroll arrows
        // The set lets a second call on the same tree skip buttons it already watches.
        if (!FWatchedButtons.contains(b)) {
            FWatchedButtons.insert(b);
            b->installEventFilter(this);
        }
    }
}

void TfrmSelectCustomInstrument::actModbusStatsExecute()
{
    TdlgModbusStats* stats = ModbusStatsDialog();
    // Only a window that is not maximized, minimized or full-screen places the box beside it: a
    // frame at x 100 and 800 wide puts it at x 900, with the same top.
    if (window()->windowState() == Qt::WindowNoState) {
        const QRect view = window()->frameGeometry();
        stats->move(view.left() + view.width(), view.top());
    }
    // Shown without exec, so the statistics box does not block the view.
    stats->show();
}
