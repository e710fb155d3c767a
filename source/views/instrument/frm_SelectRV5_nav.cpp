// The device view's navigation: the page actions and the panel's buttons, the reset of the main
// screen, advanced mode in and out, the autorun start pages, the wizard and options dialogs,
// configuration files, the clock and the flow total, the web site and the Testing menu. The
// sequences themselves are in pd_rv5navigation; these are the view's handlers around them.
#include "frm_SelectRV5.h"

#include "Guarded.h"
#include "MovieHost.h"
#include "Trace.h"
#include "UiService.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "hdr_wmessages.h"
#include "movie_interface_protocol.h"
#include "pd_dailylog.h"
#include "pd_logtables.h"
#include "pd_middletier.h"
#include "pd_rv5autorun.h"
#include "pd_rv5moviebridge.h"
#include "pd_rv5timings.h"
#include "pd_suimsg.h"
#include "pd_utils.h"
#include "pd_website.h"
#include "rzintlst_ext.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// The view's side of the page sequences.
class TViewNavHost : public TRv5NavHost
{
  public:
    // The view's MakeNavigation creates this host and keeps it in FNavHost, and every override
    // forwards to that view.
    explicit TViewNavHost(TfrmSelectRV5& view) : V(view) {}
    void ShowSheet(TUIDialogPage p) override { V.ShowPageSheet(p); }
    TUIDialogPage SheetOnShow() const override { return V.PageSheetOnShow(); }
    void ApplyCommSettings(TPendingLink& Pending) override
    {
        V.Device().ApplyCommSettings(Pending);
    }
    void NotifyPageExit(TUIDialogPage p) override { V.NotifyPageExit(p); }
    void RereadUIPageData() override { V.RereadUIPageData(); }
    void OpenUIPanel() override { V.OpenUIPanel(); }
    void CloseUIPanel() override { V.CloseUIPanel(); }
    void SendMovie(const QString& t) override { V.SendMovieCommand(t); }
    QString PageCode(TUIDialogPage p) const override
    {
        // Used by the navigation to build the exit and fade-buttons movie commands from a page's
        // Latin-1 code.
        return QString::fromLatin1(PageSpec(p).Code);
    }
    // In LaunchDialog and the OK sequences this runs after a wait-bits command, so the movie can
    // show it before the device is read or written.
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    // LaunchDialog calls this last, once the panel is open.
    void PostFocusPage(TUIDialogPage p) override { PostMessage(&V, WM_FOCUSPAGE, p); }
    // Apply and OK call this before reading the controls. A spin box turns its typed text into its
    // value, and a line edit gets editingFinished as if the user had left it.
    void CommitFocusedEdit() override
    {
        QWidget* focus = QApplication::focusWidget();
        // Focus in another window, or no focus at all, is left untouched.
        if (!focus || !V.isAncestorOf(focus))
            return;
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus))
            spin->interpretText();
        else if (auto* edit = qobject_cast<QLineEdit*>(focus))
            emit edit->editingFinished();
    }
    bool SlowLink() const override
    {
        // The same test RereadUIPageData makes: below FeedbackBelowBaud the sequences show wait
        // bits around device reads and writes.
        return TfrmSelectCustomInstrument::LinkBaud() < FeedbackBelowBaud;
    }
    void StartSaveWait() override { V.StartSaveWait(); }
    void StopWait() override { V.StopWait(); }
    void PlaySound(const QString& n) override { UI().PlaySound(n); }
    void DailyLog(const QString& l) override { DiskLog(l); }

  private:
    TfrmSelectRV5& V;
};

} // namespace

// ---- set-up ----

void TfrmSelectRV5::MakeNavigation()
{
    // The host comes first because TRv5Navigation is built on a reference to it.
    FNavHost = std::make_unique<TViewNavHost>(*this);
    FNav = std::make_unique<TRv5Navigation>(*FNavHost);
}

void TfrmSelectRV5::BuildNavigation()
{
    // Connects an action to a parameterless member function through connectGuarded.
    auto on = [this](QAction* a, void (TfrmSelectRV5::*f)()) {
        connectGuarded(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
    };
    for (const TPageSpec& p : PageActions()) {
        QAction* a = actPages[p.Page];
        a->setCheckable(true);
        // The page is copied out of the loop's spec so that the lambda captures the enum value
        // itself.
        const TUIDialogPage page = p.Page;
        connect(a, &QAction::triggered, this, [this, page] {
            guarded([&] { actPageExecute(page); });
            // Runs after the guarded call, so the ticks and enabled states follow whatever page
            // the action left current.
            UpdateNavigationActions();
        });
    }
    on(actResetDisplay, &TfrmSelectRV5::actResetDisplayExecute);
    on(actModbusRegistersMenu, &TfrmSelectRV5::actModbusRegistersExecute);
    on(actExitAdvancedMode, &TfrmSelectRV5::actExitAdvancedModeExecute);
    on(actQuickConfig, &TfrmSelectRV5::actQuickConfigExecute);
    on(actProgramOptions, &TfrmSelectRV5::actProgramOptionsExecute);
    on(actSaveConfigFile, &TfrmSelectRV5::actSaveConfigFileExecute);
    on(actLoadConfigFile, &TfrmSelectRV5::actLoadConfigFileExecute);
    on(actTolmarkWebsite, &TfrmSelectRV5::actTolmarkWebsiteExecute);
    on(actTestUIWaitBits, &TfrmSelectRV5::actTestUIWaitBitsExecute);
    on(actGenerateSampleData, &TfrmSelectRV5::actGenerateSampleDataExecute);
    using R = TRv5Request;
    using N = TRv5Navigation;
    // Each of the panel's four buttons queues its TRv5Navigation callback through Request with an
    // empty argument and the source text "MAIN".
    const QString main = QStringLiteral("MAIN");
    connectGuarded(dxbPageRefresh, &QAction::triggered, this,
                   [this, main] { Request(R::DialogRefresh, &N::Queued_DialogRefresh, {}, main); });
    connectGuarded(dxbPageApply, &QAction::triggered, this,
                   [this, main] { Request(R::DialogApply, &N::Queued_DialogApply, {}, main); });
    connectGuarded(dxbPageOK, &QAction::triggered, this,
                   [this, main] { Request(R::DialogOK, &N::Queued_DialogOK, {}, main); });
    connectGuarded(dxbPageCancel, &QAction::triggered, this,
                   [this, main] { Request(R::DialogCancel, &N::Queued_DialogCancel, {}, main); });
    UpdateNavigationActions();
}

void TfrmSelectRV5::UpdateNavigationActions()
{
    // Called from BuildNavigation and from handlers; before MakeNavigation there is no FNav to
    // ask.
    if (!FNav)
        return;
    const bool mainScreen = pgcMain->currentWidget() == tsIdentification;
    const bool closed = !FNav->PanelOpen();
    for (const TPageSpec& p : PageActions()) {
        // A page can be opened only from the identification tab, with the panel closed and no page
        // being read.
        actPages[p.Page]->setEnabled(closed && !FNav->PageBusy() && mainScreen);
        // The tick goes on the current page's action, and also on the action of the page a current
        // sheet belongs to through its ActionPage.
        actPages[p.Page]->setChecked(PageActionTicked(p.Page, FNav->CurrentPage()));
    }
    actResetDisplay->setEnabled(mainScreen);
    actModbusRegistersMenu->setEnabled(mainScreen);
    // Also without an editor (a register-map file that was missing): the way back stays.
    actExitAdvancedMode->setVisible(pgcMain->currentWidget() == tsConfigReg && !DirectAccessMode);
    // The wizard needs a loaded device, a closed panel, no direct access mode and a wizard
    // callback.
    actQuickConfig->setEnabled(FDeviceLoaded && closed && !DirectAccessMode && bool(ConfigWizard));
    actSaveConfigFile->setEnabled(closed && !DirectAccessMode);
    actLoadConfigFile->setEnabled(closed);
    // Sample data needs both the middle tier and the queue.
    actGenerateSampleData->setEnabled(FServices.Tier && FServices.Queue);
}

// ---- pages ----

void TfrmSelectRV5::actPageExecute(TUIDialogPage Page)
{
    // Repeats the conditions UpdateNavigationActions enables the actions by, because the state can
    // change between that update and the trigger.
    if (FNav->PanelOpen() || FNav->PageBusy() || pgcMain->currentWidget() != tsIdentification)
        return;
    // For a page whose spec has no Action, PageActionCommand gives an empty text.
    SendMovieCommand(PageActionCommand(Page));
}

void TfrmSelectRV5::actResetDisplayExecute()
{
    TRACE_METHOD("TfrmSelectRV5.actResetDisplayExecute");
    // The menu works while a request waits on the device: the give-back and the reset must not
    // run inside that wait, where the master refuses a second exchange. The running request
    // ends at once, and the reset runs as the next request.
    FNav->StartResetDisplay();
    Request(TRv5Request::ResetDisplay, &TfrmSelectRV5::Queued_ResetDisplay);
}

void TfrmSelectRV5::Queued_ResetDisplay(QObject*, TQueueArgument&)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_ResetDisplay");
    FNav->ResetDisplay(); // false: the view stays on the output under test
}

// DialogRefresh reaches this through the host. The current page's GetDeviceData reads the device,
// then PutUIData fills the controls.
void TfrmSelectRV5::RereadUIPageData()
{
    TRACE_METHOD("TfrmSelectCustomInstrument.RereadUIPageData");
    UI().PlaySound(QStringLiteral("wavReRead"));
    // Its destructor stops the wait however the hooks end, including when one throws; StopWait
    // runs through guarded.
    struct TStop
    {
        TfrmSelectRV5* view;
        ~TStop()
        {
            guarded([&] { view->StopWait(); });
        }
    };
    if (LinkBaud() < FeedbackBelowBaud)
        StartReadWait();
    // Set up after the optional StartReadWait, so StopWait runs even on a fast link where no wait
    // was started.
    TStop stop{this};
    FNav->CallPageHook(FNav->CurrentPage(), &TRv5PageHooks::GetDeviceData);
    FNav->CallPageHook(FNav->CurrentPage(), &TRv5PageHooks::PutUIData);
}

// ---- advanced mode ----

void TfrmSelectRV5::actModbusRegistersExecute()
{
    Request(TRv5Request::EnterAdvancedMode, &TfrmSelectRV5::Queued_EnterAdvancedMode);
}

void TfrmSelectRV5::Queued_EnterAdvancedMode(QObject*, TQueueArgument&)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_EnterAdvancedMode");
    // LeaveOpenPage asks every page to exit and fails while a page still holds an output.
    if (!FNav->LeaveOpenPage())
        return; // the view stays on the output under test
    // Drops the retry of a failed OK and any pending link settings before the view leaves the
    // device screen.
    FNav->ForgetFailedOK();
    pgcMain->setCurrentWidget(tsConfigReg);
    // Lets pending events run, so the switch to the register tab can show before the maps load and
    // the editor is built.
    QCoreApplication::processEvents();
    // Register maps load once, and only when a catalogue service is there.
    if (!FRegisterMapsLoaded && FServices.Catalogue)
        LoadRegisterMaps();
    // The editor is built once and kept across visits; only an editor implementing IRegisterEditor
    // is told the device is connected.
    if (!FRegisterEditor) {
        CreateRegisterEditor();
        if (auto* editor = dynamic_cast<IRegisterEditor*>(FRegisterEditor.data()))
            editor->SetDeviceConnected(true);
    }
    // Turns the movie's live updates off while the register tab is in use.
    SendMovieCommand(MovieInterface::SwitchCommandText(MovieInterface::kToggleLiveUpdates, false));
    DiskLog(QStringLiteral("Enter Advanced Mode"));
    UpdateNavigationActions();
}

void TfrmSelectRV5::actExitAdvancedModeExecute()
{
    // The editor stops its polling and answers with WM_EXITADVANCEDMODE; without an editor the
    // view answers itself.
    if (FRegisterEditor)
        PostMessage(FRegisterEditor.data(), WM_BACKTODEVICESCREEN);
    else
        PostMessage(this, WM_EXITADVANCEDMODE);
}

void TfrmSelectRV5::Queued_ExitAdvancedMode(QObject*, TQueueArgument&)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_ExitAdvancedMode");
    pgcMain->setCurrentWidget(tsIdentification);
    DiskLog(QStringLiteral("Exit Advanced Mode"));
    ShockwaveFlashEx->show();
    ShockwaveFlashEx->Play();
    // With a page open in the panel, the watermark clip is left where it is.
    if (!FNav->PanelOpen()) {
        ShockwaveFlashEx->TGotoLabel(MovieInterface::kWatermarkClip,
                                     MovieInterface::kWatermarkHome);
        ShockwaveFlashEx->TPlay(MovieInterface::kWatermarkClip);
    }
    UpdateNavigationActions();
    FDevice->ExitAdvancedMode();
}

// ---- window messages ----

bool TfrmSelectRV5::NavigationMessage(int Msg)
{
    // A view without a queue (shown alone) runs the request at once.
    auto request = [this](TRv5Request Id, TRv5Callback Callback) {
        // Besides queueing, the fallback calls the callback directly with the view as sender and a
        // default-built argument.
        if (FServices.Queue) {
            Request(Id, Callback);
        } else {
            TQueueArgument none;
            (this->*Callback)(this, none);
        }
    };
    // True for the three handled messages; anything else returns false for the caller to handle.
    switch (Msg) {
    case WM_AUTORUNADVANCED:
        guarded([&] {
            request(TRv5Request::EnterAdvancedModeAutorun,
                    &TfrmSelectRV5::Queued_EnterAdvancedMode);
        });
        return true;
    case WM_AUTORUNALLLOGS:
    case WM_AUTORUNNEWLOGS:
        // Both autorun log messages share AutorunLogs, with the flag true only for the all-logs
        // one.
        guarded([&] { AutorunLogs(Msg == WM_AUTORUNALLLOGS); });
        return true;
    case WM_EXITADVANCEDMODE:
        guarded([&] {
            request(TRv5Request::ExitAdvancedMode, &TfrmSelectRV5::Queued_ExitAdvancedMode);
        });
        return true;
    default:
        return false;
    }
}

// Empties the three log tables, then maps each row of AutorunLogOperations to a request. With
// AllLogs and no mark, that is 6 rows: the archive page, FA, the three DOWNLOADALL downloads and
// AUTODOWNLOADWATCHDOG. The last four go to the Flow Archive page's QueueLogRequest. The mark flag
// reads as false without a settings service.
void TfrmSelectRV5::AutorunLogs(bool AllLogs)
{
    TRACE_METHOD("TfrmSelectRV5.AutorunLogs");
    // The tables the log pages show and the autosaves write: an autorun starts from none.
    if (TMiddleTier* tier = FServices.Tier)
        for (TLogTable* t : {&tier->FDailyLogs, &tier->FHourlyLogs, &tier->FUserEvents})
            t->EmptyTable();
    const bool mark =
        FServices.Settings && FServices.Settings->Read(Settings::ArchiveAlwaysMarkAsRead);
    // The first request's row aborts the queue; the rest go behind it in order.
    for (const TQueuedOperation& op : AutorunLogOperations(AllLogs, mark)) {
        // Only the operation text is matched; the row's source is not used here.
        if (op.Operation == u"AUTORUNGOTOARCHIVEPAGE")
            Request(TRv5Request::AutorunGoToArchivePage,
                    &TfrmSelectRV5::Queued_AutorunGoToArchivePage);
        else if (op.Operation == u"FA")
            Request(TRv5Request::LaunchFlowArchive, &TRv5Navigation::Queued_LaunchDialog,
                    dpFlowArchive);
        else if (TRv5PageHooks* archive = FNav->PageHooks(dpFlowArchive);
                 !archive || !archive->QueueLogRequest(op.Operation))
            Trace::Send(QStringLiteral("Autorun: no log operation ") + op.Operation);
    }
}

void TfrmSelectRV5::Queued_AutorunGoToArchivePage(QObject*, TQueueArgument&)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_AutorunGoToArchivePage");
    // Moves the movie's bar to the archive page, then waits ArchivePageMs with events running
    // before the request ends and FA runs.
    SendMovieCommand(ArchiveBarCommand());
    DelayWithMessages(NavTimings().ArchivePageMs);
}

// ---- wizard and options ----

void TfrmSelectRV5::actQuickConfigExecute()
{
    // Checked again when the queued request runs, since the callback can be cleared in between.
    if (ConfigWizard)
        Request(TRv5Request::ConfigWizard, &TfrmSelectRV5::Queued_ConfigWizard);
}

void TfrmSelectRV5::Queued_ConfigWizard(QObject*, TQueueArgument&)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_ConfigWizard");
    if (!ConfigWizard)
        return;
    FNav->ForgetFailedOK();
    // A TLivePause on the device spans the wizard. ConfigWizardDone then gets whether the wizard
    // completed, and only a completed run logs the link settings.
    TRv5Requests::TLivePause pause(*FDevice);
    const bool completed = ConfigWizard();
    if (completed)
        LogLinkSettings();
    FDevice->ConfigWizardDone(completed);
}

void TfrmSelectRV5::actProgramOptionsExecute()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    Request(TRv5Request::ProgramOptions, &TfrmSelectRV5::Queued_ProgramOptions);
}

void TfrmSelectRV5::Queued_ProgramOptions(QObject*, TQueueArgument&)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_ProgramOptions");
    if (!ProgramOptions)
        return;
    TRv5Requests::TLivePause pause(*FDevice);
    // Two separate outcomes. Confirmed passes the dialog's choices on to the pages and the
    // editor's auto-logging. ReturnToWelcome keeps the pause and queues the return to the welcome
    // screen after that handling.
    const TProgramOptionsRun run = ProgramOptions(true);
    const bool cleared = run.ReturnToWelcome;
    if (cleared)
        pause.StayPaused();
    if (run.Confirmed) {
        FNav->ProgramOptionsApplied();
        // The register editor's data log follows the dialog's choice.
        if (auto* editor = dynamic_cast<IRegisterEditor*>(FRegisterEditor.data());
            editor && FServices.Settings)
            editor->SetAutoLogging(FServices.Settings->Read(Settings::AutoLogging));
    }
    if (cleared)
        Request(TRv5Request::WatchdogReturnToWelcome, &TfrmSelectRV5::Queued_ReturnToWelcome);
}

// ---- configuration files ----

void TfrmSelectRV5::actSaveConfigFileExecute()
{
    // Saving and loading go through the device's own RequestOwn rather than the view's Request.
    FDevice->RequestOwn(TRv5Request::SaveConfigFile, &TRv5Requests::Queued_SaveConfigFile);
}

void TfrmSelectRV5::actLoadConfigFileExecute()
{
    FDevice->RequestOwn(TRv5Request::LoadConfigFile, &TRv5Requests::Queued_LoadConfigFile);
}

// ---- web site and the Testing menu ----

void TfrmSelectRV5::actTolmarkWebsiteExecute()
{
    // A callback set in OnOpenUrl takes the link; without one, QDesktopServices opens it with the
    // system's handler.
    OpenCompanyWebsite([this](const QUrl& url) {
        if (OnOpenUrl)
            OnOpenUrl(url);
        else
            QDesktopServices::openUrl(url);
    });
}

// A Testing-menu check that shows the read wait, then the save wait, each for TestWaitBitsMs, with
// a gap of the same length between them. At 1000 ms the whole run takes about 3 seconds, with
// events handled throughout.
void TfrmSelectRV5::actTestUIWaitBitsExecute()
{
    const int pause = NavTimings().TestWaitBitsMs;
    StartReadWait();
    DelayWithMessages(pause);
    StopWait();
    DelayWithMessages(pause);
    StartSaveWait();
    DelayWithMessages(pause);
    StopWait();
}

void TfrmSelectRV5::actGenerateSampleDataExecute()
{
    // Through the queue like every device operation: the session is kept alive, and the main
    // screen's updates wait instead of running between the page writes.
    FDevice->RequestOwn(TRv5Request::GenerateSampleData, &TRv5Requests::Queued_GenerateSampleData);
}
