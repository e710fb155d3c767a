/*
 * The RV-500 device view's frame. The constructor builds three movie hosts, the panel's page tabs,
 * the navigation, the assembly's pages, then the actions, menus and movie bridge, in an order
 * where each step needs the ones before it. Device work goes to TRv5Requests, which reaches back
 * to the widgets only through the TViewRequestsHost adapter. Most instrument-layer hooks forward
 * either to the bridge or to the navigation. Requests queue a callback on the view or on the
 * navigation. Going back to the welcome screen first leaves the open page, then flushes the queue
 * and closes the baud session.
 */
#include "frm_SelectRV5.h"

#include "Guarded.h"
#include "MovieHost.h"
#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "hdr_wmessages.h"
#include "movie_interface.h"
#include "movie_interface_protocol.h"
#include "pd_dailylog.h"
#include "pd_mainwindow.h"
#include "pd_rv5autorun.h"
#include "pd_rv5moviebridge.h"
#include "pd_rv5session.h"
#include "pd_suimsg.h"
#include "pd_wellfolder.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The widgets' side of the view's device work.
class TViewRequestsHost : public IRv5RequestsHost
{
  public:
    // Holds a reference to the view, so the view must outlive it; the view keeps it in
    // FDeviceHost.
    explicit TViewRequestsHost(TfrmSelectRV5& view) : V(view) {}
    void SendMovie(const QString& Text) override { V.SendMovieCommand(Text); }
    bool SummaryShown() const override
    {
        // Both conditions must hold: the bridge reports its main screen, and the navigation's
        // slide-in panel is closed.
        return V.Bridge().MainScreenShown() && !V.Navigation().PanelOpen();
    }
    void SetStatusText(const QString& Text) override { V.SetStatusText(Text); }
    void SetMainCaption(const QString& Caption) override
    {
        // The caption reaches the main window as a posted message carrying the text, not by a
        // direct call.
        PostToMainWindow(WM_SETMAINCAPTION, 0, 0, Caption);
    }
    void ShowWait(const QString& Text) override { V.dlgWaitBox->ShowWait(Text); }
    void SetWaitMessage(const QString& Text) override { V.dlgWaitBox->SetWaitMessage(Text); }
    void HideWait() override { V.dlgWaitBox->HideWait(); }
    int TextWidth(const QString& Line, int PointSize) const override
    {
        // Measured on an off-screen image, as the movie's own canvas would.
        static const QImage canvas(1, 1, QImage::Format_RGB32);
        QFont font(QStringLiteral("Lucida Sans"));
        font.setPointSize(PointSize);
        return QFontMetrics(font, &canvas).horizontalAdvance(Line);
    }
    void ReturnToWelcome() override
    {
        // Calls the view's queued callback directly, without going through the queue, passing the
        // view as sender and an empty argument.
        TQueueArgument none;
        V.Queued_ReturnToWelcome(&V, none);
    }
    // A failed OK's values are not written after the file's.
    void ConfigFileLoadStarts() override { V.Navigation().ForgetFailedOK(); }

  private:
    TfrmSelectRV5& V;
};

} // namespace

TfrmSelectRV5::TfrmSelectRV5(TInstrumentServices services, const TPageInstaller& installPages)
    : TfrmSelectCustomInstrument(services)
{
    TRACE_METHOD("TfrmSelectRV5.FormCreate");
    setObjectName(QStringLiteral("frmSelectRV5"));
    FProductName = QStringLiteral("RV-500");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MovieInterface::kBackground);
    setPalette(pal);

    // The loading movie fills the register tab through a zero-margin grid and loops.
    ShockwaveFlashLoading = new TMovieHost(tsConfigReg);
    ShockwaveFlashLoading->setObjectName(QStringLiteral("ShockwaveFlashLoading"));
    ShockwaveFlashLoading->SetBackgroundColor(MovieInterface::kBackground);
    ShockwaveFlashLoading->SetMenu(false);
    ShockwaveFlashLoading->SetLoop(true);
    auto* regLayout = new QGridLayout(tsConfigReg);
    regLayout->setContentsMargins(0, 0, 0, 0);
    regLayout->addWidget(ShockwaveFlashLoading, 0, 0);

    // The wait-bits movie sits on the identification page at a fixed 430x150 size, hidden and not
    // looping.
    ShockwaveFlashWaitBits = new TMovieHost(tsIdentification);
    ShockwaveFlashWaitBits->setObjectName(QStringLiteral("ShockwaveFlashWaitBits"));
    ShockwaveFlashWaitBits->SetMenu(false);
    ShockwaveFlashWaitBits->SetLoop(false);
    ShockwaveFlashWaitBits->resize(430, 150);
    ShockwaveFlashWaitBits->hide();
    // ShockwaveFlashEx belongs to the instrument layer; only its looping is set here, and
    // InitializeViewOnCreate sets it again.
    ShockwaveFlashEx->SetLoop(false);

    // FDeviceHost must exist before FDevice, which takes a reference to it. It is declared before
    // FDevice, so it is destroyed after it.
    FDeviceHost = std::make_unique<TViewRequestsHost>(*this);
    FDevice = std::make_unique<TRv5Requests>(FServices.Queue, FServices.Tier, FServices.Settings,
                                             *FDeviceHost, this);
    // The tabs must exist before installPages runs: SetPage silently drops a page whose tab is
    // still nullptr.
    BuildPageTabs();
    // The navigation is made before the pages so that the pages can hand it their hooks.
    MakeNavigation();
    if (installPages)
        installPages(*this);
    // Runs after installPages, so the buttons of the installed pages also play the button-over
    // sound.
    WatchButtons(pgcUIDialog);
    // BuildActions reads FDevice for the live-update setting. BuildMenus adds the action pointers
    // BuildActions sets, so this order is required.
    BuildActions();
    BuildMenus();
    FBridge = std::make_unique<TRv5MovieBridge>(*this);
    BuildNavigation();
    // Commands from the main-screen movie reach the bridge through ShockwaveFlashExFSCommand.
    connectGuarded(ShockwaveFlashEx, &TMovieHost::FSCommand, this,
                   [this](const QString& command, const QString& args) {
                       ShockwaveFlashExFSCommand(command, args);
                   });

    // Starts on the main page, with the system-config tab preselected in the panel.
    pgcMain->setCurrentWidget(tsIdentification);
    pgcUIDialog->setCurrentWidget(FPageTabs[dpSystemConfig]);
}

TfrmSelectRV5::~TfrmSelectRV5() = default;

void TfrmSelectRV5::BuildPageTabs()
{
    for (const TPageSpec& p : PageSpecs()) {
        // Specs with no sheet name get no tab, and their FPageTabs entry stays nullptr.
        if (p.Table.Sheet.isEmpty())
            continue;
        auto* tab = new QWidget;
        tab->setObjectName(p.Table.Sheet);
        // The tab's title drops the sheet name's first two characters; for example, a sheet
        // "tsAlarms" would show "Alarms".
        pgcUIDialog->addTab(tab, p.Table.Sheet.mid(2));
        FPageTabs[p.Page] = tab;
    }
}

QWidget* TfrmSelectRV5::PageTab(TUIDialogPage Page) const
{
    // Pages at or below dpMain, or at or past the count, give nullptr instead of indexing out of
    // range. Pages in range that got no tab also give nullptr, because FPageTabs is
    // value-initialised.
    return Page > dpMain && Page < TUIDialogPageCount ? FPageTabs[Page] : nullptr;
}

void TfrmSelectRV5::BuildActions()
{
    actExitAdvancedMode =
        NewViewAction("actExitAdvancedMode", QStringLiteral("&Exit to RV-500 Main"),
                      QKeySequence("Ctrl+Shift+E"));
    // Created hidden.
    actExitAdvancedMode->setVisible(false);
    // Reuses the list layer's actReturnToSplash rather than making a new action: it is renamed,
    // recaptioned and given a new shortcut. It is added to the view with a window context, so the
    // shortcut works anywhere in the view's window.
    actFileReturnToSplash = actReturnToSplash;
    actFileReturnToSplash->setObjectName(QStringLiteral("actFileReturnToSplash"));
    actFileReturnToSplash->setText(QStringLiteral("&Return To Welcome Screen"));
    actFileReturnToSplash->setShortcut(QKeySequence("Ctrl+Shift+Home"));
    actFileReturnToSplash->setShortcutContext(Qt::WindowShortcut);
    addAction(actFileReturnToSplash);
    connectGuarded(actFileReturnToSplash, &QAction::triggered, this,
                   [this] { actFileReturnToSplashExecute(); });
    actSaveConfigFile =
        NewViewAction("actSaveConfigFile", QStringLiteral("&Save Configuration File..."));
    actLoadConfigFile =
        NewViewAction("actLoadConfigFile", QStringLiteral("Load Configuration File"));
    actQuickConfig = NewViewAction("actQuickConfig", QStringLiteral("Configuration &Wizard..."),
                                   QKeySequence("Ctrl+Shift+W"));
    // Likewise reuses the layer's actModbusRegisters, changing only its caption.
    actModbusRegistersMenu = actModbusRegisters;
    actModbusRegistersMenu->setText(QStringLiteral("&Advanced Access"));
    actLiveUpdates =
        NewViewAction("actLiveUpdates", QStringLiteral("&Live Updates on RV-500 Main Screen"));
    actLiveUpdates->setCheckable(true);
    // The tick starts from the setting TRv5Requests keeps.
    actLiveUpdates->setChecked(FDevice->LiveUpdatesSetting());
    connectGuarded(actLiveUpdates, &QAction::triggered, this, [this] { actLiveUpdatesExecute(); });
    actRefreshSummary =
        NewViewAction("actRefreshSummary", QStringLiteral("&Refresh RV-500 Main Screen"),
                      QKeySequence(Qt::Key_F5));
    connectGuarded(actRefreshSummary, &QAction::triggered, this,
                   [this] { actRefreshSummaryExecute(); });
    actProgramOptions = NewViewAction("actProgramOptions", QStringLiteral("Program &Options..."),
                                      QKeySequence("Ctrl+Shift+O"));
    actResetDisplay = NewViewAction("actResetDisplay", QStringLiteral("&RV-500 Main Screen"));
    // One action per PageActions entry, indexed by page; pages without an entry stay nullptr in
    // actPages.
    for (const TPageSpec& p : PageActions())
        actPages[p.Page] = NewViewAction(p.Action, QString::fromUtf8(p.Caption));

    actTolmarkWebsite = NewViewAction("actTolmarkWebsite", QStringLiteral("Company Website"));
    actHelpReadMe =
        NewViewAction("actHelpReadMe", QStringLiteral("&ReadMe File"), QKeySequence(Qt::Key_F1));
    actQuickStart = NewViewAction("actQuickStart", QStringLiteral("&RV-500 HDT Quick Start Guide"),
                                  QKeySequence("Ctrl+F1"));
    actQuickStartWP =
        NewViewAction("actQuickStartWP", QStringLiteral("&RV-500 SW Quick Start Guide"));
    actQuickStartWP->setVisible(false);
    actProductManual = NewViewAction("actProductManual", QStringLiteral("RV-500 HDT &User Manual"),
                                     QKeySequence("Shift+F1"));
    actProductManualWP =
        NewViewAction("actProductManualWP", QStringLiteral("RV-500 S&W User Manual"));
    actHelpCommHints = NewViewAction("actHelpCommHints", QStringLiteral("&Comm. Troubleshooting"));
    // Binds a base-class member function pointer, so one helper wires every help item that takes
    // no argument.
    auto forward = [this](QAction* a, void (TfrmSelectBase::*f)()) {
        connectGuarded(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
    };
    forward(actHelpReadMe, &TfrmSelectBase::ShowReadMe);
    forward(actHelpCommHints, &TfrmSelectBase::ShowCommHints);
    connectGuarded(actProductManual, &QAction::triggered, this,
                   [this] { ShowProductManual(false); });
    connectGuarded(actProductManualWP, &QAction::triggered, this,
                   [this] { ShowProductManual(true); });
    connectGuarded(actQuickStart, &QAction::triggered, this,
                   [this] { ShowQuickStartGuide(false); });
    connectGuarded(actQuickStartWP, &QAction::triggered, this,
                   [this] { ShowQuickStartGuide(true); });

    // The panel's button actions carry Ctrl+Alt shortcuts; the Actions menu that lists them is
    // hidden in BuildMenus.
    dxbPageRefresh =
        NewViewAction("dxbPageRefresh", QStringLiteral("Refresh"), QKeySequence("Ctrl+Alt+R"));
    dxbPageApply =
        NewViewAction("dxbPageApply", QStringLiteral("Apply"), QKeySequence("Ctrl+Alt+A"));
    dxbPageOK = NewViewAction("dxbPageOK", QStringLiteral("OK"), QKeySequence("Ctrl+Alt+O"));
    dxbPageCancel =
        NewViewAction("dxbPageCancel", QStringLiteral("Cancel"), QKeySequence("Ctrl+Alt+C"));

    actTestAbort = NewViewAction("actTestAbort", QStringLiteral("Abort"));
    // Abort goes straight to the requests' AbortAccess, not through a queued request.
    connectGuarded(actTestAbort, &QAction::triggered, this, [this] { FDevice->AbortAccess(); });
    actTestWaitBitsDialog =
        NewViewAction("actTestWaitBitsDialog", QStringLiteral("Test WaitBits dialog"));
    actTestUIWaitBits = NewViewAction("actTestUIWaitBits", QStringLiteral("Test UI WaitBits"));
    actGenerateSampleData =
        NewViewAction("actGenerateSampleData", QStringLiteral("Generate Sample Data"));
}

void TfrmSelectRV5::BuildMenus()
{
    // The device view's own menus take the place of the list's; it has no tool buttons.
    QMenuBar* bar = dxSelectBarManager.SelectMenu;
    // The list layer's menus and tool buttons are removed before the device menus are added.
    bar->clear();
    dxSelectBarManager.SelectToolbar->clear();
    auto menu = [bar](const char* name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    mnuFile = menu("mnuFile", QStringLiteral("&File"));
    mnuFile->addActions({actExitAdvancedMode, actFileReturnToSplash, actSaveConfigFile});
    mnuFile->addSeparator();
    // Exit gets Ctrl+X in this view.
    actBaseFileExit->setShortcut(QKeySequence("Ctrl+X"));
    mnuFile->addAction(actBaseFileExit);
    mnuOptions = menu("mnuOptions", QStringLiteral("&Options"));
    mnuOptions->addActions({actQuickConfig, actModbusRegistersMenu, actModbusStats});
    mnuOptions->addSeparator();
    mnuOptions->addActions({actLiveUpdates, actRefreshSummary});
    mnuOptions->addSeparator();
    mnuOptions->addAction(actProgramOptions);
    // The live-update item's picture follows its state when the menu opens.
    connectGuarded(mnuOptions, &QMenu::aboutToShow, this, [this] {
        // Play icon while live updates are ticked, pause icon otherwise.
        actLiveUpdates->setIcon(style()->standardIcon(
            actLiveUpdates->isChecked() ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
    });
    mnuView = menu("mnuView", QStringLiteral("&View"));
    mnuView->addAction(actResetDisplay);
    mnuView->addSeparator();
    for (const TPageSpec& p : PageActions())
        mnuView->addAction(actPages[p.Page]);
    mnuHelp = menu("mnuHelp", QStringLiteral("&Help"));
    mnuHelp->addActions({actTolmarkWebsite, actHelpReadMe});
    mnuHelp->addSeparator();
    mnuHelp->addActions(
        {actQuickStart, actQuickStartWP, actProductManual, actProductManualWP, actHelpCommHints});
    mnuHelp->addSeparator();
    mnuHelp->addAction(actHelpAbout);
    mnuActions = menu("mnuActions", QStringLiteral("Actions"));
    mnuActions->addActions({dxbPageRefresh, dxbPageApply, dxbPageOK, dxbPageCancel});
    // The menu is built but its bar entry is hidden.
    mnuActions->menuAction()->setVisible(false);
    mnuTesting = menu("mnuTesting", QStringLiteral("Testing"));
    mnuTesting->addActions(
        {actTestAbort, actTestWaitBitsDialog, actTestUIWaitBits, actGenerateSampleData});
    // The Testing menu shows only when settings exist and DebugMode is set.
    mnuTesting->menuAction()->setVisible(FServices.Settings && FServices.Settings->DebugMode);
}

// ---- creation and showing ----

void TfrmSelectRV5::LoadMovie(TMovieHost* host, const QString& name)
{
    // Every movie loads from the "MOVIE" resource type under the given name.
    host->LoadMovieFromResource(QStringLiteral("MOVIE"), name);
}

void TfrmSelectRV5::InitializeViewOnCreate()
{
    // The base layer initialises first; the device movies are registered before any of the three
    // loads.
    TfrmSelectCustomInstrument::InitializeViewOnCreate();
    Trace::Send(QStringLiteral("Before Load Flash"));
    RegisterDeviceMovies();
    ShockwaveFlashEx->hide();
    ShockwaveFlashEx->SetBackgroundColor(MovieInterface::kBackground);
    ShockwaveFlashEx->SetMenu(false);
    ShockwaveFlashEx->SetLoop(false);
    // The main-screen movie stays hidden and stopped until PrepAfterLoadView shows it. The loading
    // movie plays at once, and the wait-bits movie is loaded stopped.
    LoadMovie(ShockwaveFlashEx, QStringLiteral("movie_interface"));
    ShockwaveFlashEx->Stop();
    LoadMovie(ShockwaveFlashLoading, QStringLiteral("movie_loading"));
    ShockwaveFlashLoading->Play();
    LoadMovie(ShockwaveFlashWaitBits, QStringLiteral("movie_waitbits"));
    ShockwaveFlashWaitBits->Stop();
    Trace::Send(QStringLiteral("After Load Flash"));
}

void TfrmSelectRV5::showEvent(QShowEvent* e)
{
    TfrmSelectCustomInstrument::showEvent(e);
    // Only the first show does this work; later shows only run the base layer's handler.
    if (FShown)
        return;
    FShown = true;
    guarded([&] {
        // The movie takes the identification page's size here, since the page has its real size
        // once shown.
        ShockwaveFlashEx->setGeometry(tsIdentification->rect());
        ShockwaveFlashLoading->show();
        PostMessage(this, WM_AFTERSHOW);
    });
}

bool TfrmSelectRV5::event(QEvent* e)
{
    if (e->type() == TWinMessageEvent::EventType()) {
        switch (static_cast<TWinMessageEvent*>(e)->Msg) {
        // WM_AFTERSHOW is consumed here and never reaches the base layer.
        case WM_AFTERSHOW:
            return true;
        case WM_AUTORUNADVANCED:
        case WM_AUTORUNALLLOGS:
        case WM_AUTORUNNEWLOGS:
        case WM_EXITADVANCEDMODE:
            // The autorun start messages and the register editor's way back are handled by
            // NavigationMessage, whose result becomes the event's.
            return NavigationMessage(static_cast<TWinMessageEvent*>(e)->Msg);
        default:
            break;
        }
    }
    return TfrmSelectCustomInstrument::event(e);
}

void TfrmSelectRV5::ViewCloseQuery(QObject* Sender, bool& CanClose)
{
    // The base layer decides first. LeaveOpenPage is tried only when the base allows the close, so
    // a refused close never leaves the page.
    TfrmSelectCustomInstrument::ViewCloseQuery(Sender, CanClose);
    // An output whose give-back did not go through keeps the view, and the program, open.
    if (CanClose && !FNav->LeaveOpenPage())
        CanClose = false;
}

void TfrmSelectRV5::ViewCloseWithoutAsking()
{
    // Leaves the open page without any prompt.
    FNav->LeaveOpenPageWithoutAsking();
}

// ---- requests ----

void TfrmSelectRV5::Request(TRv5Request Id, TRv5Callback Callback, std::optional<qintptr> Argument,
                            const QString& Source, const QString& Operation)
{
    // The view's member callback is wrapped by MemberCallback before queuing.
    FDevice->Request(Id, MemberCallback(this, Callback), Argument, Source, Operation);
}

void TfrmSelectRV5::Request(TRv5Request Id, TNavCallback Callback, std::optional<qintptr> Argument,
                            const QString& Source, const QString& Operation)
{
    // The navigation lives as long as the view, which the queue calls back only while it lives.
    FDevice->Request(
        Id,
        [view = QPointer<TfrmSelectRV5>(this), Callback](QObject* sender, TQueueArgument& arg) {
            // If the view is gone when the queue answers, the callback is skipped.
            if (view)
                (view->Navigation().*Callback)(sender, arg);
        },
        Argument, Source, Operation);
}

// ---- after load ----

void TfrmSelectRV5::ReadDeviceAfterLoadView()
{
    TRACE_METHOD("TfrmSelectRV5.ReadDeviceAfterLoadView");
    // In direct access mode the after-load device read is skipped.
    if (!DirectAccessMode)
        FDevice->ReadDeviceAfterLoad();
}

void TfrmSelectRV5::PrepAfterLoadView(int StartPage)
{
    TRACE_METHOD("TfrmSelectRV5.PrepAfterLoadView");
    try {
        // WM_ACTIVATEINSTANCE is sent to the main window after each of the movie's steps below.
        SendToMainWindow(WM_ACTIVATEINSTANCE);
        ShockwaveFlashEx->show();
        SendToMainWindow(WM_ACTIVATEINSTANCE);
        // Take the page's size again, as the movie may have been hidden at its creation size.
        ShockwaveFlashEx->setGeometry(tsIdentification->rect());
        SendToMainWindow(WM_ACTIVATEINSTANCE);
        ShockwaveFlashEx->lower();
        SendToMainWindow(WM_ACTIVATEINSTANCE);
        // The normalised start page picks the mode. With 1, the register tab opens and advanced
        // autorun is posted; 2 posts all-logs; 3 posts new-logs; anything else just plays the main
        // screen. For example, 2 shows the movie and posts WM_AUTORUNALLLOGS, which event() passes
        // to NavigationMessage.
        switch (NormalizedStartPage(StartPage)) {
        case 1:
            pgcMain->setCurrentWidget(tsConfigReg);
            PostMessage(this, WM_AUTORUNADVANCED);
            break;
        case 2:
            ShockwaveFlashEx->show();
            PostMessage(this, WM_AUTORUNALLLOGS);
            break;
        case 3:
            ShockwaveFlashEx->show();
            PostMessage(this, WM_AUTORUNNEWLOGS);
            break;
        default:
            ShockwaveFlashEx->show();
            ShockwaveFlashEx->Play();
            break;
        }
    } catch (const std::exception& e) {
        // Silent aborts pass through unchanged. Any other std::exception is traced, reported to
        // the user, and ends the program.
        if (IsSilentAbort(e))
            throw;
        Trace::Send(QStringLiteral("PrepAfterLoadView: ") + ExceptionMessage(e));
        MsgError(QStringLiteral(
            "Error occurred on initializing graphics engine. Please restart program."));
        // The ordinary way out, so the baud session and the port are closed.
        if (TMainWindowLink* main = MainWindow())
            main->QuitWithoutAsking();
    }
}

// ---- caption ----

void TfrmSelectRV5::actUIUpdateUpdate()
{
    TfrmSelectCustomInstrument::actUIUpdateUpdate();
    const bool mainScreen = pgcMain->currentWidget() == tsIdentification;
    // For example, with the device loaded and the main page current, opening the panel disables
    // Live Updates and Refresh.
    const bool summaryActions = FDeviceLoaded && !FNav->PanelOpen() && mainScreen;
    actLiveUpdates->setEnabled(summaryActions);
    actRefreshSummary->setEnabled(summaryActions);
    UpdateNavigationActions();
    // Only pages flagged IdleUpdate whose tab is currently shown get their UpdatePageControls hook
    // on each idle pass.
    for (const TPageSpec& p : PageSpecs())
        if (p.IdleUpdate && pgcUIDialog->currentWidget() == FPageTabs[p.Page])
            FNav->CallPageHook(p.Page, &TRv5PageHooks::UpdatePageControls);
}

// ---- pages ----

void TfrmSelectRV5::SetPage(TUIDialogPage Page, QWidget* Widget)
{
    QWidget* tab = PageTab(Page);
    // An out-of-range page, a page with no tab, or a null widget is ignored.
    if (!tab || !Widget)
        return;
    // The layout is made on the first page put into a tab. Later calls for the same page stack
    // further widgets into it.
    if (!tab->layout()) {
        auto* l = new QVBoxLayout(tab);
        l->setContentsMargins(0, 0, 0, 0);
    }
    // Reparenting to the tab makes the tab, and so the view, own the widget.
    Widget->setParent(tab);
    tab->layout()->addWidget(Widget);
}

void TfrmSelectRV5::ShowPageSheet(TUIDialogPage Page)
{
    if (QWidget* tab = PageTab(Page))
        pgcUIDialog->setCurrentWidget(tab);
}

TUIDialogPage TfrmSelectRV5::PageSheetOnShow() const
{
    // Returns the first spec whose tab is the panel's current one; dpMain is skipped, and also
    // returned when nothing matches.
    for (const TPageSpec& spec : PageSpecs())
        if (spec.Page != dpMain && PageTab(spec.Page) == pgcUIDialog->currentWidget())
            return spec.Page;
    return dpMain;
}

void TfrmSelectRV5::FocusPageControl(TUIDialogPage Page)
{
    FNav->CallPageHook(Page, &TRv5PageHooks::FocusPageControl);
}

bool TfrmSelectRV5::UIPanelOpen() const
{
    // Gives false until MakeNavigation has made the navigation.
    return FNav && FNav->PanelOpen();
}

void TfrmSelectRV5::SetUIPanelOpen(bool Open)
{
    // Unlike UIPanelOpen, this needs the navigation to exist.
    FNav->SetPanelOpen(Open);
}

// ---- movie bridge ----

void TfrmSelectRV5::UpdateClockDisplay()
{
    FBridge->UpdateClockDisplay();
}
void TfrmSelectRV5::NotifyPageExit(TUIDialogPage Page)
{
    FBridge->NotifyPageExit(Page);
}
void TfrmSelectRV5::StartReadWait()
{
    FBridge->StartWaitAnimation(MovieInterface::kReadLoop);
}
void TfrmSelectRV5::StartSaveWait()
{
    FBridge->StartWaitAnimation(MovieInterface::kSaveLoop);
}
void TfrmSelectRV5::StopWait()
{
    FBridge->StopWaitAnimation();
}
void TfrmSelectRV5::ShockwaveFlashExFSCommand(const QString& command, const QString& args)
{
    FBridge->FSCommand(command, args);
}
void TfrmSelectRV5::actLiveUpdatesExecute()
{
    FBridge->LiveUpdatesToggled();
}
void TfrmSelectRV5::actRefreshSummaryExecute()
{
    FBridge->RefreshSummary();
}
void TfrmSelectRV5::SendMovieCommand(const QString& text)
{
    FBridge->Send(text);
}

// ---- back to the welcome screen ----

void TfrmSelectRV5::actFileReturnToSplashExecute()
{
    // Going back is queued as a request, so it runs after the requests already in the queue, by
    // way of Queued_ReturnToWelcome.
    Request(TRv5Request::ReturnToWelcome, &TfrmSelectRV5::Queued_ReturnToWelcome);
}

void TfrmSelectRV5::Queued_ReturnToWelcome(QObject*, TQueueArgument&)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_ReturnToWelcome");
    if (!FNav->LeaveOpenPage())
        return; // the view stays on the output under test
    UI().PlaySound(QStringLiteral("wavDisconnect"));
    // The register editor is told of the disconnect only if it implements IRegisterEditor.
    if (auto* editor = dynamic_cast<IRegisterEditor*>(FRegisterEditor.data()))
        editor->SetDeviceConnected(false);
    FDeviceLoaded = false;
    // Pending requests are flushed before the baud session's close is queued, so only that close
    // remains.
    FDevice->FlushQueue();
    if (BaudSessionOpen) {
        // The box appears only if 300 ms pass first; THideOnExit hides it when this block ends.
        dlgWaitBox->ShowWaitDelayed(300, QStringLiteral("Closing communications link"));
        THideOnExit<TWaitBox2aDialog> hide(dlgWaitBox);
        Request(TRv5Request::CloseBaudSession, &TfrmSelectRV5::Queued_CloseBaudSession);
    }
    // Posted whether or not a baud session was open.
    PostToMainWindow(WM_RETURNTOWELCOME);
}

void TfrmSelectRV5::Queued_CloseBaudSession(QObject*, TQueueArgument&)
{
    // Runs as the queued callback of the CloseBaudSession request; the sender and argument are
    // unused.
    CloseDeviceBaudSession();
}
