#include "pd_rv5navigation.h"

#include "Trace.h"
#include "dm_AccessQueue.h"
#include "movie_interface_protocol.h"
#include "pd_viewrequests.h"

#include <QRegularExpression>

#include <iterator>
#include <utility>

using namespace MovieInterface;

namespace {

QString pageName(TUIDialogPage Page)
{
    return TUIDialogPageName(Page);
}

// Runs a step on the way out of a failure; a second failure there must not hide the first.
template <class F> void quietly(F&& step)
{
    try {
        step();
    } catch (...) {
    }
}

// Stops the save wait however Apply ends.
struct TStopWaitScope
{
    TRv5NavHost& Host;
    ~TStopWaitScope()
    {
        quietly([&] { Host.StopWait(); });
    }
};

} // namespace

// ---- page actions ----

QString PageActionCommand(TUIDialogPage Page)
{
    const TPageSpec& a = PageSpec(Page);
    return a.Action ? MovieInterface::PageCommandText(QString::fromLatin1(a.Code)) : QString();
}

QString PageRestoreCommand(TUIDialogPage Sheet)
{
    const TPageSpec& sheet = PageSpec(Sheet);
    const TPageSpec& bar = sheet.Action ? sheet : PageSpec(sheet.ActionPage);
    if (!bar.Action)
        return {};
    QString text = MovieCommandText(kSetBarPos, QString::number(bar.BarPos));
    // The sheets other pages open carry a command of their own in the movie.
    switch (Sheet) {
    case dpGasComposition:
        return text + u';' + kGC;
    case dpTestAnalogOutput:
        return text + u';' + kAOTest;
    case dpTestPulseOutput:
        return text + u';' + kPOTest;
    default:
        return text;
    }
}

QString PageShowCommand(TUIDialogPage Page)
{
    const TPageSpec& a = PageSpec(Page);
    if (!a.Action)
        return {};
    return MovieCommandText(kSetBarPos, QString::number(a.BarPos)) + u';' + kShowPage;
}

QString ArchiveBarCommand()
{
    return MovieCommandText(kSetBarPos, QString::number(PageSpec(dpFlowArchive).BarPos)) + u';' +
           kGoToFA;
}

bool PageActionTicked(TUIDialogPage ActionPage, TUIDialogPage Current)
{
    return Current == ActionPage || PageSpec(Current).ActionPage == ActionPage;
}

// ---- page sequences ----

// ---- the pages' hooks ----

void TRv5Navigation::SetPageHooks(TUIDialogPage Page, std::unique_ptr<TRv5PageHooks> Hooks)
{
    if (Page < 0 || Page >= TUIDialogPageCount)
        return;
    TPageSlot& slot = FPages[Page];
    slot.Served = Hooks.get();
    slot.Lifetime.clear();
    slot.Owned = std::move(Hooks);
}

void TRv5Navigation::SetPageHooks(TUIDialogPage Page, TRv5PageHooks& Hooks, QObject& Lifetime)
{
    if (Page < 0 || Page >= TUIDialogPageCount)
        return;
    TPageSlot& slot = FPages[Page];
    slot.Owned.reset();
    slot.Served = &Hooks;
    slot.Lifetime = &Lifetime;
}

TRv5PageHooks* TRv5Navigation::PageHooks(TUIDialogPage Page) const
{
    if (Page < 0 || Page >= TUIDialogPageCount)
        return nullptr;
    const TPageSlot& slot = FPages[Page];
    return slot.Owned || slot.Lifetime ? slot.Served : nullptr;
}

void TRv5Navigation::CallPageHook(TUIDialogPage Page, void (TRv5PageHooks::*Hook)()) const
{
    if (TRv5PageHooks* h = PageHooks(Page))
        (h->*Hook)();
}

void TRv5Navigation::ExitEveryPage(void (TRv5PageHooks::*Exit)())
{
    // Taken first: the open page's way out may change the current page.
    const TUIDialogPage open = FCurrentPage;
    if (open != dpMain)
        CallPageHook(open, Exit);
    for (int page = 0; page < TUIDialogPageCount; ++page)
        if (page != open)
            CallPageHook(TUIDialogPage(page), Exit);
}

bool TRv5Navigation::LeaveOpenPage()
{
    ExitEveryPage(&TRv5PageHooks::ExitPage);
    return !PageHoldsOutput();
}

void TRv5Navigation::LeaveOpenPageWithoutAsking()
{
    ExitEveryPage(&TRv5PageHooks::ExitPageWithoutAsking);
}

bool TRv5Navigation::GiveBackBeforeClosing(TUIDialogPage Page)
{
    if (!PageHoldsOutput())
        return true;
    if (LeaveOpenPage())
        return true;
    Trace::Send(QStringLiteral("Not closed, an output under test was not given back: ") +
                pageName(Page));
    return false;
}

bool TRv5Navigation::PageHoldsOutput() const
{
    for (int page = 0; page < TUIDialogPageCount; ++page)
        if (const TRv5PageHooks* h = PageHooks(TUIDialogPage(page)); h && h->HoldsOutput())
            return true;
    return false;
}

void TRv5Navigation::ProgramOptionsApplied() const
{
    for (int page = 0; page < TUIDialogPageCount; ++page)
        CallPageHook(TUIDialogPage(page), &TRv5PageHooks::ProgramOptionsApplied);
}

// ---- the queued callbacks ----

void TRv5Navigation::Queued_LaunchDialog(QObject*, TQueueArgument& Arg)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_LaunchDialog");
    const qintptr page = Arg.Value();
    if (page <= dpMain || page >= TUIDialogPageCount)
        return;
    LaunchDialog(TUIDialogPage(page));
}

void TRv5Navigation::Queued_DialogApply(QObject*, TQueueArgument&)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_DialogApply");
    DialogApply();
}

void TRv5Navigation::Queued_DialogOK(QObject*, TQueueArgument&)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_DialogOK");
    DialogOK();
}

void TRv5Navigation::Queued_DialogCancel(QObject*, TQueueArgument&)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_DialogCancel");
    DialogCancel();
}

void TRv5Navigation::Queued_DialogRefresh(QObject*, TQueueArgument&)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_DialogRefresh");
    DialogRefresh();
}

void TRv5Navigation::Queued_PollAnalogLive(QObject* Sender, TQueueArgument& Arg)
{
    if (TRv5PageHooks* test = PageHooks(dpTestAnalogOutput))
        test->PollLive(Sender, Arg);
}

void TRv5Navigation::Queued_PollPulseLive(QObject* Sender, TQueueArgument& Arg)
{
    if (TRv5PageHooks* test = PageHooks(dpTestPulseOutput))
        test->PollLive(Sender, Arg);
}

void TRv5Navigation::Queued_ShowHourlyLogs(QObject*, TQueueArgument&)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_ShowHourlyLogs");
    // The main screen's HOURLY LOG button shows what it names: Flow Archive opens as from its
    // action (the bar moves, the page reads the device, the panel slides in), with its hourly
    // grid brought to the front over the daily one that every opening selects before the panel
    // shows it.
    if (!FUIPanelOpen) {
        if (FPageBusy || WriteRunning())
            return;
        H.SendMovie(ArchiveBarCommand());
        LaunchDialog(dpFlowArchive, &TRv5PageHooks::ShowHourlyLogs);
    } else if (FCurrentPage == dpFlowArchive) {
        CallPageHook(dpFlowArchive, &TRv5PageHooks::ShowHourlyLogs);
    }
}

void TRv5Navigation::DropPendingLinkSettings()
{
    FPendingLink.Drop();
}

void TRv5Navigation::ForgetFailedOK()
{
    FFailedOKPage = dpMain;
    DropPendingLinkSettings();
}

void TRv5Navigation::ReturnToMainAfterFailure(TUIDialogPage Page)
{
    quietly([&] {
        H.SendMovie(PageExitCommandText(H.PageCode(Page)) + u';' + kStopWaitBitsSave + u';' +
                    kStopWaitBitsRead);
    });
    FCurrentPage = dpMain;
}

bool TRv5Navigation::LaunchDialog(TUIDialogPage Page, void (TRv5PageHooks::*BeforeOpen)())
{
    if (FUIPanelOpen && FCurrentPage == Page)
        return false;
    // A page read while this or another page is read or written would mix two pages' values.
    if (FPageBusy || WriteRunning())
        return false;
    TBusyGuard busy(FPageBusy);
    const bool afterFailure = std::exchange(FFailedLaunch, dpMain) == Page;
    // What an earlier write left pending belongs to no page any more.
    ForgetFailedOK();
    // An output under test is given back before the other page is read, whatever its opening
    // comes to; the panel is then on the output's page, which is where a failed opening leaves
    // it. A give-back that did not go through keeps the test page, its test running: the other
    // page does not open over an output cut off from the flow.
    const bool givenBack = LeaveOpenPage();
    const TUIDialogPage previous = FCurrentPage;
    const TUIDialogPage sheetBefore = H.SheetOnShow();
    if (!givenBack) {
        Trace::Send(QStringLiteral("Not opened, an output under test was not given back: ") +
                    pageName(Page));
        PutBackAfterLaunch(Page, previous, sheetBefore);
        return false;
    }
    try {
        H.ShowSheet(Page);
        CallPageHook(Page, &TRv5PageHooks::SetupDialog);
        if (H.SlowLink()) {
            H.SendMovie(kStartWaitBitsRead);
            H.ProcessMessages();
        }
        CallPageHook(Page, &TRv5PageHooks::GetDeviceData);
        CallPageHook(Page, &TRv5PageHooks::PutUIData);
        CallPageHook(Page, &TRv5PageHooks::UpdatePageControls);
        if (BeforeOpen)
            CallPageHook(Page, BeforeOpen);
        H.DailyLog(QStringLiteral("Open ") + pageName(Page));
        FCurrentPage = Page;
        H.SendMovie(kStopWaitBitsRead);
        if (afterFailure)
            H.SendMovie(PageShowCommand(Page));
        H.ProcessMessages();
        H.OpenUIPanel();
    } catch (...) {
        FFailedLaunch = Page;
        PutBackAfterLaunch(Page, previous, sheetBefore);
        throw;
    }
    H.PostFocusPage(Page);
    return true;
}

void TRv5Navigation::PutBackAfterLaunch(TUIDialogPage Page, TUIDialogPage Previous,
                                        TUIDialogPage SheetBefore)
{
    if (FUIPanelOpen && Previous != dpMain) {
        // The panel stays on the page it showed, and so do the movie's bar and title band,
        // which the click on the other page had moved; the page itself is not clicked again,
        // which would read it anew.
        FCurrentPage = Previous;
        quietly([&] { H.ShowSheet(SheetBefore); });
        quietly([&] { H.SendMovie(kStopWaitBitsRead); });
        quietly([&] { H.SendMovie(PageRestoreCommand(SheetBefore)); });
    } else {
        ReturnToMainAfterFailure(Page);
    }
}

bool TRv5Navigation::DialogApply()
{
    if (WriteRunning() || !FUIPanelOpen || FCurrentPage == dpMain)
        return false;
    TBusyGuard busy(FApplyBusy);
    const TUIDialogPage page = FCurrentPage;
    H.PlaySound(QStringLiteral("wavBtnApply"));
    TStopWaitScope stop{H};
    if (H.SlowLink())
        H.StartSaveWait();
    try {
        H.CommitFocusedEdit();
        CallPageHook(page, &TRv5PageHooks::ValidateDialog);
        CallPageHook(page, &TRv5PageHooks::GetUIData);
        CallPageHook(page, &TRv5PageHooks::PutDeviceData);
    } catch (...) {
        // A Retry runs Apply again from the controls, which still hold the user's entries.
        DropPendingLinkSettings();
        throw;
    }
    H.ApplyCommSettings(FPendingLink);
    H.DailyLog(QStringLiteral("-Apply ") + pageName(page));
    return true;
}

bool TRv5Navigation::RetryFailedOK()
{
    TBusyGuard busy(FOKBusy);
    const TUIDialogPage page = FFailedOKPage;
    if (H.SlowLink()) {
        H.SendMovie(kStartWaitBitsSave);
        H.ProcessMessages();
    }
    try {
        // The failed write dropped what the page recorded for the take-over; the page's
        // controls still hold the entries, so storing them again records exactly what this
        // write carries.
        CallPageHook(page, &TRv5PageHooks::GetUIData);
        CallPageHook(page, &TRv5PageHooks::PutDeviceData);
    } catch (...) {
        DropPendingLinkSettings();
        ReturnToMainAfterFailure(page);
        throw;
    }
    FFailedOKPage = dpMain;
    H.ApplyCommSettings(FPendingLink);
    CallPageHook(page, &TRv5PageHooks::ExitPage);
    H.NotifyPageExit(page);
    H.DailyLog(QStringLiteral("OK ") + pageName(page));
    return true;
}

bool TRv5Navigation::DialogOK()
{
    if (WriteRunning())
        return false;
    if (FCurrentPage == dpMain && !FUIPanelOpen && FFailedOKPage != dpMain)
        return RetryFailedOK();
    if (!FUIPanelOpen || FCurrentPage == dpMain)
        return false;
    TBusyGuard busy(FOKBusy);
    const TUIDialogPage page = FCurrentPage;
    H.CommitFocusedEdit();
    H.PlaySound(page == dpFlowArchive || page == dpUserEvents ? QStringLiteral("wavClick")
                                                              : QStringLiteral("wavBtnOK"));
    try {
        // A failed validation keeps the page open with what the user entered.
        CallPageHook(page, &TRv5PageHooks::ValidateDialog);
        CallPageHook(page, &TRv5PageHooks::GetUIData);
    } catch (...) {
        DropPendingLinkSettings();
        throw;
    }
    if (!GiveBackBeforeClosing(page)) {
        DropPendingLinkSettings();
        return false;
    }
    H.SendMovie(FadeButtonsCommandText(H.PageCode(page)));
    H.ProcessMessages();
    H.CloseUIPanel();
    try {
        if (H.SlowLink()) {
            H.SendMovie(kStartWaitBitsSave);
            H.ProcessMessages();
        }
        CallPageHook(page, &TRv5PageHooks::PutDeviceData);
    } catch (...) {
        // The panel is closed: the movie goes back to its main screen, and the values stay in
        // the table for the queue's Retry; anything else drops them.
        FFailedOKPage = page;
        ReturnToMainAfterFailure(page);
        throw;
    }
    H.ApplyCommSettings(FPendingLink);
    CallPageHook(page, &TRv5PageHooks::ExitPage);
    H.NotifyPageExit(page);
    H.DailyLog(QStringLiteral("OK ") + pageName(page));
    FCurrentPage = dpMain;
    return true;
}

bool TRv5Navigation::DialogCancel()
{
    if (FCancelBusy || (!FUIPanelOpen && FCurrentPage == dpMain))
        return false;
    TBusyGuard busy(FCancelBusy);
    const TUIDialogPage page = FCurrentPage;
    H.PlaySound(QStringLiteral("wavBtnCancel"));
    if (!GiveBackBeforeClosing(page))
        return false;
    struct TBackToMain
    {
        TUIDialogPage& Current;
        ~TBackToMain() { Current = dpMain; }
    } back{FCurrentPage};
    DropPendingLinkSettings();
    H.SendMovie(FadeButtonsCommandText(H.PageCode(page)));
    H.CloseUIPanel();
    CallPageHook(page, &TRv5PageHooks::ExitPage);
    H.NotifyPageExit(page);
    H.DailyLog(QStringLiteral("Cancel ") + pageName(page));
    return true;
}

bool TRv5Navigation::DialogRefresh()
{
    if (FRefreshBusy || WriteRunning() || !FUIPanelOpen || FCurrentPage == dpMain)
        return false;
    TBusyGuard busy(FRefreshBusy);
    const TUIDialogPage page = FCurrentPage;
    H.RereadUIPageData();
    H.DailyLog(QStringLiteral("-Refresh ") + pageName(page));
    return true;
}

void TRv5Navigation::StartResetDisplay()
{
    // The reset's own request ends the one running (its row says so).
    H.PlaySound(QStringLiteral("wavBtnCancel"));
}

bool TRv5Navigation::ResetDisplay()
{
    // An output under test goes back first, or the view stays on it.
    if (!LeaveOpenPage())
        return false;
    ForgetFailedOK();
    FFailedLaunch = dpMain;
    H.CloseUIPanel();
    H.SendMovie(kReturnToMainScreen);
    FCurrentPage = dpMain;
    FUIPanelOpen = false;
    FPageBusy = false;
    return true;
}
