#pragma once
// How the user moves around the device view, without widgets: the movie commands of the page
// actions (the actions are entries of the page registry) that move the menu bar, and the page
// sequences of the slide-in panel (open, Apply, OK, Cancel, Refresh, back to the main screen)
// with their busy guards and failure paths. The navigation owns the view's state (the open page,
// whether the panel is out, the busy guards, the link settings a page write left pending, which
// it hands to the view's take-over after Apply and OK) and holds each page's hooks, which the
// assembly hands over; the view supplies the other steps through TRv5NavHost.
#include "header.h"
#include "pd_pagehooks.h"
#include "pd_pageregistry.h"
#include "pd_pendinglink.h"

#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class TQueueArgument;

// ---- page actions ----

// "SetBarPos(400);SC"; empty for a page without an action.
QString PageActionCommand(TUIDialogPage Page);
// Puts the movie's bar and title band back on the page whose sheet the panel shows, without
// clicking it: "SetBarPos(400)", and the sheet's own command after it for a page another page
// opened ("SetBarPos(448);GC"). Empty for dpMain.
QString PageRestoreCommand(TUIDialogPage Sheet);
// The movie shows the page open with its buttons, without a click: "SetBarPos(400);ShowPage".
// Empty for a page without an action.
QString PageShowCommand(TUIDialogPage Page);
// The autorun start pages move the bar to the flow archive without opening it:
// "SetBarPos(152);GoToFA".
QString ArchiveBarCommand();
// Whether the action of ActionPage shows a tick while Current is open: a page opened from
// another page (gas composition, the output tests) ticks the action it belongs to.
bool PageActionTicked(TUIDialogPage ActionPage, TUIDialogPage Current);

// ---- page sequences ----

// The steps the sequences call besides the page hooks, one per operation of the view.
class TRv5NavHost
{
  public:
    virtual ~TRv5NavHost() = default;
    // The slide-in panel shows the page's sheet, whatever the page's hooks do.
    virtual void ShowSheet(TUIDialogPage Page) = 0;
    // The page whose sheet the slide-in panel shows (a page another page opened included).
    virtual TUIDialogPage SheetOnShow() const = 0;
    // Takes over the link settings a page write left pending.
    virtual void ApplyCommSettings(TPendingLink& Pending) = 0;
    // Tells the movie the page is left ("DoPageExit(..);StopWaitBitsSave").
    virtual void NotifyPageExit(TUIDialogPage Page) = 0;
    virtual void RereadUIPageData() = 0;
    // The panel, the movie, the event loop.
    virtual void OpenUIPanel() = 0;
    virtual void CloseUIPanel() = 0;
    virtual void SendMovie(const QString& Text) = 0;
    virtual QString PageCode(TUIDialogPage Page) const = 0;
    virtual void ProcessMessages() = 0;
    virtual void PostFocusPage(TUIDialogPage Page) = 0;
    // The focused control takes over what the user typed.
    virtual void CommitFocusedEdit() = 0;
    // Whether the link runs below the rate that shows wait feedback.
    virtual bool SlowLink() const = 0;
    virtual void StartSaveWait() = 0;
    virtual void StopWait() = 0;
    virtual void PlaySound(const QString& Name) = 0;
    virtual void DailyLog(const QString& Line) = 0;
};

class TRv5Navigation
{
  public:
    explicit TRv5Navigation(TRv5NavHost& Host) : H(Host) {}

    // ---- the view's state ----
    // The page the panel shows and its buttons work on (dpMain: none).
    TUIDialogPage CurrentPage() const { return FCurrentPage; }
    // A page opened from another page's button (gas composition, the output tests) becomes the
    // current page.
    void SetCurrentPage(TUIDialogPage Page) { FCurrentPage = Page; }
    bool PanelOpen() const { return FUIPanelOpen; }
    // The view's panel tells as it slides out and back.
    void SetPanelOpen(bool Open) { FUIPanelOpen = Open; }
    // The busy guards: a page is being read, or Apply, OK, Cancel or Refresh runs.
    bool PageBusy() const { return FPageBusy; }
    bool ApplyBusy() const { return FApplyBusy; }
    bool OKBusy() const { return FOKBusy; }
    bool CancelBusy() const { return FCancelBusy; }
    bool RefreshBusy() const { return FRefreshBusy; }
    // What the communications page's write left for the take-over after Apply and OK.
    const TPendingLink& PendingLink() const { return FPendingLink; }
    // The communications page records what its write leaves (-1: that one not).
    void RecordPendingLink(int SlaveAddress, int BaudRate, int PowerMode)
    {
        FPendingLink.Record(SlaveAddress, BaudRate, PowerMode);
    }

    // ---- the pages' hooks ----
    // Hooks the navigation keeps for as long as it lives.
    void SetPageHooks(TUIDialogPage Page, std::unique_ptr<TRv5PageHooks> Hooks);
    // Hooks that are a page object of the view's panel: served for as long as Lifetime lives.
    void SetPageHooks(TUIDialogPage Page, TRv5PageHooks& Hooks, QObject& Lifetime);
    TRv5PageHooks* PageHooks(TUIDialogPage Page) const;
    // Runs one hook of a page; nothing for a page without hooks.
    void CallPageHook(TUIDialogPage Page, void (TRv5PageHooks::*Hook)()) const;
    // Every page gives back what it took (an output under test, also one whose page another
    // page replaced) before the view leaves its main screen or another page opens. False when a
    // page still holds it (the give-back did not go through): the way out goes no further.
    bool LeaveOpenPage();
    // The same at a close without asking: no prompt, and the close goes on whatever comes.
    void LeaveOpenPageWithoutAsking();
    // A page still holds what it took.
    bool PageHoldsOutput() const;
    // The program options were taken over: every page follows.
    void ProgramOptionsApplied() const;

    // ---- the sequences ----
    // Each returns whether it ran (false: a busy guard or an already open page turned it
    // away); failures propagate to the queue after the view is put right.
    // BeforeOpen (a page hook) runs once the page is filled, before the panel slides out.
    bool LaunchDialog(TUIDialogPage Page, void (TRv5PageHooks::*BeforeOpen)() = nullptr);
    bool DialogApply();
    bool DialogOK();
    bool DialogCancel();
    bool DialogRefresh();
    // The View menu's main screen in two steps. The click: the sound; the reset's request row
    // ends the running request (a live read waiting on the device, say) at once. The reset,
    // once that request has returned, as a request of its own, so that a give-back never runs
    // inside another exchange's wait: an output under test goes back to its source, then the panel
    // closes and the movie returns to its main screen. False when the output was not given back:
    // the view stays on its test page.
    void StartResetDisplay();
    bool ResetDisplay();

    // The queued callbacks of the page buttons (the page as the argument) and of the panel's
    // buttons.
    void Queued_LaunchDialog(QObject* Sender, TQueueArgument& Arg);
    void Queued_DialogApply(QObject* Sender, TQueueArgument& Arg);
    void Queued_DialogOK(QObject* Sender, TQueueArgument& Arg);
    void Queued_DialogCancel(QObject* Sender, TQueueArgument& Arg);
    void Queued_DialogRefresh(QObject* Sender, TQueueArgument& Arg);
    // Served by the pages in the panel: the live read-back of an output under test on the
    // view's clock, and the main screen's "HA" button, which opens the hourly logs.
    void Queued_PollAnalogLive(QObject* Sender, TQueueArgument& Arg);
    void Queued_PollPulseLive(QObject* Sender, TQueueArgument& Arg);
    void Queued_ShowHourlyLogs(QObject* Sender, TQueueArgument& Arg);

    // Apply or OK is writing the current page.
    bool WriteRunning() const { return FApplyBusy || FOKBusy; }
    // Drops link settings a failed write left behind, so that no later write takes them over.
    void DropPendingLinkSettings();
    // The page whose OK write failed: the queue's Retry, or OK from the Actions menu after an
    // Abort, runs OK again on it: its controls are stored again and written, and the take-over
    // follows that write.
    TUIDialogPage FailedOKPage() const { return FFailedOKPage; }
    // Another writer of the device's configuration takes over (the wizard, a configuration
    // file, advanced mode's register editor): the failed OK's values may be stale by then and
    // are not written again, whatever that writer comes to.
    void ForgetFailedOK();

  private:
    bool RetryFailedOK();
    // OK and Cancel: an output under test goes back to its source before the panel closes;
    // false when it did not (the test page stays, with its test running).
    bool GiveBackBeforeClosing(TUIDialogPage Page);
    // The movie back on its main screen after a failure that left the panel closed.
    void ReturnToMainAfterFailure(TUIDialogPage Page);
    // A page that did not open leaves the panel, the movie's bar and its title band as they were
    // before its click: on Previous with SheetBefore shown, or on the main screen.
    void PutBackAfterLaunch(TUIDialogPage Page, TUIDialogPage Previous, TUIDialogPage SheetBefore);
    // Runs a hook of every page, the open page's first: its way out may move the panel to the
    // page it came from.
    void ExitEveryPage(void (TRv5PageHooks::*Exit)());

    struct TPageSlot
    {
        std::unique_ptr<TRv5PageHooks> Owned;
        TRv5PageHooks* Served = nullptr;
        QPointer<QObject> Lifetime;
    };

    TRv5NavHost& H;
    std::array<TPageSlot, TUIDialogPageCount> FPages;
    TUIDialogPage FCurrentPage = dpMain;
    bool FUIPanelOpen = false;
    bool FPageBusy = false;
    bool FApplyBusy = false;
    bool FOKBusy = false;
    bool FCancelBusy = false;
    bool FRefreshBusy = false;
    TPendingLink FPendingLink;
    TUIDialogPage FFailedOKPage = dpMain;
    // The page whose opening failed last: the movie was put back before the queue asked the
    // user, so an opening on Retry brings the movie to the page.
    TUIDialogPage FFailedLaunch = dpMain;
};
