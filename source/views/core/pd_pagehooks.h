#pragma once
// What a page of the device view does at each step of the slide-in panel's life. The view's
// navigation holds one object per page (the assembly hands them over) and calls these in its
// sequences; a page without one does nothing.
#include <QString>

class QDateTime;
class QObject;
class TQueueArgument;

class TRv5PageHooks
{
  public:
    virtual ~TRv5PageHooks() = default;
    virtual void SetupDialog() {}
    virtual void GetDeviceData() {}
    virtual void PutUIData() {}
    virtual void GetUIData() {}
    virtual void ValidateDialog() {}
    virtual void PutDeviceData() {}
    virtual void FocusPageControl() {}
    virtual void UpdatePageControls() {}
    // The program options were confirmed and taken over: what a page shows of them follows at
    // once, open or not.
    virtual void ProgramOptionsApplied() {}
    // The page is left, another page opens, or the view leaves its main screen (welcome screen,
    // advanced mode, the View menu's main screen, closing): give back what the page took (an
    // output under test). The navigation runs it for every page, open or not, when another page
    // opens and at the view's ways out; OK and Cancel run it before the panel closes. A page that
    // still holds what it took afterwards (HoldsOutput) stops that way out: no other page opens
    // over it, the panel stays on it, the view and the program stay. A page that holds nothing
    // does nothing.
    virtual void ExitPage() {}
    // The same at a close without asking (Quit of the communication-problem prompt, a signal):
    // the give-back runs once, without a prompt; a failure is the page's to trace and log.
    virtual void ExitPageWithoutAsking() {}
    // The page still holds what it took: its give-back did not go through.
    virtual bool HoldsOutput() const { return false; }
    // The view's clock tick while the page's sheet shows: the device's time as the view keeps
    // it.
    virtual void ShowDeviceTime(const QDateTime& /*Time*/) {}
    // The view's clock poll of an output under test: the live value is read back.
    virtual void PollLive(QObject* /*Sender*/, TQueueArgument& /*Arg*/) {}
    // A log download of the autorun start pages ("DOWNLOADALLDAILYLOGS", ...,
    // "AUTODOWNLOADWATCHDOG"); false when the page has no such operation.
    virtual bool QueueLogRequest(const QString& /*Operation*/) { return false; }
    // The main screen's "HA" button: the hourly logs open.
    virtual void ShowHourlyLogs() {}
};
