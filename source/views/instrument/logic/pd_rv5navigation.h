#pragma once
// How the user moves around the device view, without widgets: the movie commands of the page
// actions (the actions are entries of the page registry) that move the menu bar, the page
// sequences of the slide-in panel (open, Apply, OK, Cancel, Refresh, back to the main screen)
// with their busy guards and failure paths, the take-over of new link settings after a write,
// the order of the autorun start requests and the web-site address check. The view supplies the
// steps through TRv5NavHost.
#include "header.h"
#include "pd_pageregistry.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// ---- page actions ----

// "SetBarPos(400);SC"; empty for a page without an action.
QString PageActionCommand(TUIDialogPage Page);
// The autorun start pages move the bar to the flow archive without opening it:
// "SetBarPos(152);GoToFA".
QString ArchiveBarCommand();
// Whether the action of ActionPage shows a tick while Current is open: a page opened from
// another page (gas composition, the output tests) ticks the action it belongs to.
bool PageActionTicked(TUIDialogPage ActionPage, TUIDialogPage Current);

// ---- link settings ----

struct TLinkSettings
{
    int SlaveAddress = 1;
    int DeviceBaud = 9600;
    int NegotiatedBaud = 9600;
    int PowerMode = 1;
};
// Takes over what a page write left pending (slave address and baud rate when > 0, power mode
// when >= 0) into Link and clears it (0, 0, -1); a new baud rate above the negotiated session
// rate raises the session rate too. Names lists the fields taken over.
TLinkSettings TakeOverLinkSettings(TLinkSettings Link, int& NewSlaveAddress, int& NewBaudRate,
                                   int& NewPowerMode, std::vector<QString>* Names = nullptr);
// The daily-log line of the link settings after a take-over.
QString LinkSettingsLogLine(const TLinkSettings& Link);

// ---- autorun ----

struct TQueuedOperation
{
    QString Source;
    QString Operation;
    bool operator==(const TQueuedOperation&) const = default;
};
// The requests of the log start pages, in queue order: the archive page, the three downloads
// of all or of new records, the three mark-as-read requests when asked, the download watchdog.
std::vector<TQueuedOperation> AutorunLogOperations(bool AllLogs, bool AlwaysMarkAsRead);

// Pauses of the navigation's device actions (ms); tests shorten them.
struct TNavTimings
{
    int ClockSettleMs = 500;      // after the clock is set, and again before it is read
    int FlowResetSettleMs = 2000; // after the reset word
    int FlowReadSettleMs = 1000;  // before the total is read again
    int ArchivePageMs = 250;      // the bar's move to the flow archive
    int TestWaitBitsMs = 2000;    // each step of the Testing menu's wait animations
};
TNavTimings& NavTimings();

// ---- the serial number ----

// Where the device keeps its serial number: two registers, first x 65536 + second (the text is
// SerialNumberText).
constexpr int kSerialNumberRegister = 32788;

// ---- page sequences ----

// The steps the sequences call, one per operation of the view.
class TRv5NavHost
{
  public:
    virtual ~TRv5NavHost() = default;
    // The page hooks.
    virtual void SetupDialog(TUIDialogPage Page) = 0;
    virtual void GetDeviceData(TUIDialogPage Page) = 0;
    virtual void PutUIData(TUIDialogPage Page) = 0;
    virtual void UpdatePageControls(TUIDialogPage Page) = 0;
    virtual void ValidateDialog(TUIDialogPage Page) = 0;
    virtual void GetUIData(TUIDialogPage Page) = 0;
    virtual void PutDeviceData(TUIDialogPage Page) = 0;
    virtual void ApplyCommSettings() = 0;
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
    // The running request ends at its next message-loop turn; the queue is emptied.
    virtual void ImmediateAbort() = 0;
};

// The view's fields the sequences keep, by reference (the view's own members).
struct TRv5NavState
{
    TUIDialogPage& CurrentPage;
    bool& PanelOpen; // kept by the host's OpenUIPanel / CloseUIPanel
    bool& PageBusy;
    bool& ApplyBusy;
    bool& OKBusy;
    bool& CancelBusy;
    bool& RefreshBusy;
    int& NewSlaveAddress;
    int& NewBaudRate;
    int& NewPowerMode;
};

class TRv5Navigation
{
  public:
    TRv5Navigation(TRv5NavHost& Host, TRv5NavState State) : H(Host), S(State) {}

    // Each returns whether it ran (false: a busy guard or an already open page turned it
    // away); failures propagate to the queue after the view is put right.
    bool LaunchDialog(TUIDialogPage Page);
    bool DialogApply();
    bool DialogOK();
    bool DialogCancel();
    bool DialogRefresh();
    void ResetDisplay();

    // Apply or OK is writing the current page.
    bool WriteRunning() const { return S.ApplyBusy || S.OKBusy; }
    // Drops link settings a failed write left behind, so that no later write takes them over.
    void DropPendingLinkSettings();
    // The page whose OK write failed: the queue's Retry runs OK again and writes it.
    TUIDialogPage FailedOKPage() const { return FFailedOKPage; }

  private:
    bool RetryFailedOK();
    // The movie back on its main screen after a failure that left the panel closed.
    void ReturnToMainAfterFailure(TUIDialogPage Page);

    TRv5NavHost& H;
    TRv5NavState S;
    TUIDialogPage FFailedOKPage = dpMain;
};
