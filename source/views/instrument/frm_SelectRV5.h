#pragma once
// The device view: the one view the main window hosts while an RV-500 is connected. Its main
// screen is a movie that imitates the device's display and menu bar; the movie's buttons open
// configuration and log pages in the slide-in panel; a second tab embeds the register map
// editor. This class is the frame: creation with its three movies, menus and actions, the
// panel's and the modes' widgets and their handlers. Its device work (every request of the
// view's table, the after-load read, the caption, the summary, the clock, the flow total,
// configuration files) is TRv5Requests's, which queues its own callbacks; the movie protocol
// lives in the movie bridge; the view's state and the pages' hooks are the navigation's
// (TRv5Navigation); each page's reads and writes are in the page object the assembly hands the
// navigation.
#include "frm_SelectCustomInstrument.h"
#include "pd_rv5navigation.h"
#include "pd_rv5requests.h"
#include "pd_rv5summary.h"
#include "pd_viewtools.h"

#include <QPointer>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>

class QMenu;
class TQueueArgument;
class TRv5MovieBridge;

class TfrmSelectRV5 : public TfrmSelectCustomInstrument
{
    Q_OBJECT
  public:
    // installPages puts the pages into the slide-in panel's tabs while the view is made, before
    // the buttons, actions and menus that follow them are wired (the view's assembly passes it).
    using TPageInstaller = std::function<void(TfrmSelectRV5& view)>;
    explicit TfrmSelectRV5(TInstrumentServices services = TInstrumentServices::Program(),
                           const TPageInstaller& installPages = {});
    ~TfrmSelectRV5() override;

    void InitializeViewOnCreate() override;

    // --- The pages in the slide-in panel (their hooks are the navigation's) ---
    // The posted focus of an opened page.
    void FocusPageControl(TUIDialogPage Page) override;
    // Puts a configuration page into its tab of the slide-in panel; the view owns it from here.
    void SetPage(TUIDialogPage Page, QWidget* Widget);
    // The slide-in panel's tab of a page (nullptr for dpMain).
    QWidget* PageTab(TUIDialogPage Page) const;
    // The panel shows the page's sheet.
    void ShowPageSheet(TUIDialogPage Page);
    // The page whose sheet the slide-in panel shows (dpMain: none).
    TUIDialogPage PageSheetOnShow() const;
    bool UIPanelOpen() const override;

    // --- After load ---
    void ReadDeviceAfterLoadView() override;
    void PrepAfterLoadView(int StartPage) override;
    void actUIUpdateUpdate() override;

    // --- Movie bridge (forwarded) ---
    void UpdateClockDisplay() override;
    void NotifyPageExit(TUIDialogPage Page) override;
    void StartReadWait() override;
    void StartSaveWait() override;
    void StopWait() override;
    void ShockwaveFlashExFSCommand(const QString& command, const QString& args);
    void actLiveUpdatesExecute();
    void actRefreshSummaryExecute();
    // Sends one command text to the main-screen movie.
    void SendMovieCommand(const QString& text);

    // --- Queued callbacks of the frame ---
    void Queued_ReturnToWelcome(QObject* Sender, TQueueArgument& Arg);
    void Queued_CloseBaudSession(QObject* Sender, TQueueArgument& Arg);
    void actFileReturnToSplashExecute();

    // Queues one request of the view's table with one of the view's callbacks (TRv5Requests
    // says how).
    using TRv5Callback = void (TfrmSelectRV5::*)(QObject*, TQueueArgument&);
    void Request(TRv5Request Id, TRv5Callback Callback, std::optional<qintptr> Argument = {},
                 const QString& Source = {}, const QString& Operation = {});
    // The same with one of the navigation's callbacks (a page opened, the panel's buttons).
    using TNavCallback = void (TRv5Navigation::*)(QObject*, TQueueArgument&);
    void Request(TRv5Request Id, TNavCallback Callback, std::optional<qintptr> Argument = {},
                 const QString& Source = {}, const QString& Operation = {});

    // --- Navigation, modes and file actions (frm_SelectRV5_nav.cpp) ---
    void Queued_EnterAdvancedMode(QObject* Sender, TQueueArgument& Arg);
    void Queued_ExitAdvancedMode(QObject* Sender, TQueueArgument& Arg);
    void Queued_AutorunGoToArchivePage(QObject* Sender, TQueueArgument& Arg);
    void Queued_ConfigWizard(QObject* Sender, TQueueArgument& Arg);
    void Queued_ProgramOptions(QObject* Sender, TQueueArgument& Arg);
    // Refresh: the open page read again, with the reread sound and the wait animation.
    void RereadUIPageData();
    void actPageExecute(TUIDialogPage Page);
    void actResetDisplayExecute();
    void Queued_ResetDisplay(QObject* Sender, TQueueArgument& Arg);
    void actModbusRegistersExecute();
    void actExitAdvancedModeExecute();
    void actQuickConfigExecute();
    void actProgramOptionsExecute();
    void actSaveConfigFileExecute();
    void actLoadConfigFileExecute();
    void actTolmarkWebsiteExecute();
    void actTestUIWaitBitsExecute();
    void actGenerateSampleDataExecute();
    // The autorun start actions and the register editor's way back, as window messages.
    bool NavigationMessage(int Msg);
    // The navigation's actions enabled, shown and ticked as the view is now (idle update).
    void UpdateNavigationActions();
    // The view's state and the pages' hooks.
    TRv5Navigation& Navigation() const { return *FNav; }
    // The view's device work.
    TRv5Requests& Device() const { return *FDevice; }
    // How a web address is opened (the desktop's browser; tests replace it).
    std::function<void(const QUrl&)> OnOpenUrl;
    // The configuration wizard (the assembly gives the program's; the action stays disabled
    // without one): runs it and tells whether it completed.
    std::function<bool()> ConfigWizard;
    // The program options dialog (the assembly gives the program's; nothing runs without one).
    TProgramOptionsRunner ProgramOptions;

    // --- Components ---
    TMovieHost* ShockwaveFlashLoading;
    TMovieHost* ShockwaveFlashWaitBits;
    QAction* actExitAdvancedMode;
    QAction* actFileReturnToSplash; // the list layer's "Return To Intro Screen"
    QAction* actSaveConfigFile;
    QAction* actLoadConfigFile;
    QAction* actQuickConfig;
    QAction* actModbusRegistersMenu; // "&Advanced Access"
    QAction* actLiveUpdates;
    QAction* actRefreshSummary;
    QAction* actProgramOptions;
    QAction* actResetDisplay;
    std::array<QAction*, TUIDialogPageCount> actPages{}; // the nine page actions
    QAction* actTolmarkWebsite;
    QAction* actHelpReadMe;
    QAction* actQuickStart;
    QAction* actQuickStartWP;
    QAction* actProductManual;
    QAction* actProductManualWP;
    QAction* actHelpCommHints;
    QAction* dxbPageRefresh;
    QAction* dxbPageApply;
    QAction* dxbPageOK;
    QAction* dxbPageCancel;
    QAction* actTestAbort;
    QAction* actTestWaitBitsDialog;
    QAction* actTestUIWaitBits;
    QAction* actGenerateSampleData;
    // mnuFile, mnuOptions, mnuHelp: the list layer's names, given the device view's menus.
    QMenu* mnuView;
    QMenu* mnuActions;
    QMenu* mnuTesting;

    TRv5MovieBridge& Bridge() const { return *FBridge; }

  protected:
    bool event(QEvent* e) override;
    // The open page is left: an output under test goes back to its source before the program
    // closes or another view takes over. When it does not go back the close is refused, and the
    // view stays on the test page.
    void ViewCloseQuery(QObject* Sender, bool& CanClose) override;
    void ViewCloseWithoutAsking() override;
    void showEvent(QShowEvent* e) override;
    void SetUIPanelOpen(bool Open) override;

  private:
    void BuildActions();
    // The navigation, before the pages hand it their hooks (frm_SelectRV5_nav.cpp).
    void MakeNavigation();
    // The navigation's handlers and actions (frm_SelectRV5_nav.cpp).
    void BuildNavigation();
    void AutorunLogs(bool AllLogs);
    void BuildMenus();
    void BuildPageTabs();
    // Loads a movie of the bundle; a movie that is not there fails the view's creation.
    void LoadMovie(TMovieHost* host, const QString& name);

    std::unique_ptr<IRv5RequestsHost> FDeviceHost;
    std::unique_ptr<TRv5Requests> FDevice;
    std::unique_ptr<TRv5MovieBridge> FBridge;
    std::unique_ptr<TRv5NavHost> FNavHost;
    std::unique_ptr<TRv5Navigation> FNav;
    std::array<QWidget*, TUIDialogPageCount> FPageTabs{};
    bool FShown = false;
};
