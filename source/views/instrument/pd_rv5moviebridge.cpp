/*
 * Connects the device view with its main-screen movie in both directions. FSCommand drops the
 * movie's events unless the main screen is the current tab. It then sends button clicks to queued
 * view or device requests, update events to clock sends and summary requests, and setting changes
 * to the live-update switch. Every outgoing command passes through Send, which traces it and sets
 * the movie's command variable. The live-update state lives in the device object and is mirrored
 * in the view's checkable action.
 */
#include "pd_rv5moviebridge.h"

#include "MovieHost.h"
#include "Trace.h"
#include "UiService.h"
#include "frm_SelectRV5.h"
#include "movie_interface_protocol.h"
#include "pd_dailylog.h"
#include "pd_deviceclock.h"
#include "pd_rv5requests.h"

#include <QAction>
#include <QCoreApplication>
#include <QTabWidget>

using namespace MovieInterface;

bool TRv5MovieBridge::MainScreenShown() const
{
    // The main screen is the identification tab; movie events that arrive while another tab is
    // current are ignored.
    return V.pgcMain->currentWidget() == V.tsIdentification;
}

void TRv5MovieBridge::Send(const QString& text)
{
    Trace::Send(QStringLiteral("=> ") + TMovieHost::kCommandVariable + QStringLiteral(": ") + text);
    V.ShockwaveFlashEx->SetVariable(TMovieHost::kCommandVariable, text);
}

// ---- movie to view ----

void TRv5MovieBridge::FSCommand(const QString& command, const QString& args)
{
    Trace::Send(QStringLiteral("<= FSCommand: %1, %2").arg(command, args));
    if (!MainScreenShown())
        return;
    if (command == kButton_Click)
        ButtonClick(args);
    else if (command == kFlash_Update)
        FlashUpdate(args);
    else if (command == kFlash_Version) {
        DiskLog(QStringLiteral("* ") + args);
        const int blank = args.indexOf(u' ');
        // Keeps what follows the first blank, so "movie_interface 0" stores "0"; with no blank,
        // the whole text is kept.
        DeviceFlashVersion = blank >= 0 ? args.mid(blank + 1) : args;
    } else if (command == kChange_Setting)
        ChangeSetting(args);
}

void TRv5MovieBridge::ButtonClick(const QString& args)
{
    using R = TRv5Request;
    using U = TRv5Requests::TSummaryUpdate;
    using N = TRv5Navigation;
    const QString flash = QStringLiteral("FLASH");
    // Page codes are checked first, so an argument that names a dialog page opens it before any
    // button word below is compared.
    if (const std::optional<TUIDialogPage> page = PageOfMovieCode(args)) {
        V.Request(R::LaunchDialogFromMovie, &N::Queued_LaunchDialog, *page, flash, args);
    } else if (args == kHA) {
        V.Request(R::ShowHourlyLogs, &N::Queued_ShowHourlyLogs);
    } else if (args == kREALTIMEUPDATE) {
        // While the first update is still pending, a real-time request is widened to a full one,
        // so every field is filled once.
        const bool full = V.Device().FirstUpdatePending();
        Trace::Send(QStringLiteral("FFirstUpdatePending: %1").arg(full));
        V.Device().RequestSummaryUpdate(R::MovieRealTimeUpdate, full ? U::Full : U::RealTime);
    } else if (args == kFULLUPDATE) {
        V.Device().RequestSummaryUpdate(R::MovieFullUpdate, U::Full);
    } else if (args == kRESETFLOWTOTAL) {
        V.Device().RequestOwn(R::ResetFlowTotal, &TRv5Requests::Queued_ResetFlowTotal);
    } else if (args == kSYNCCLOCK) {
        V.Device().RequestOwn(R::SyncClock, &TRv5Requests::Queued_SynchronizeClock);
    } else if (args == kOK) {
        V.Request(R::DialogOK, &N::Queued_DialogOK, {}, flash);
    } else if (args == kAPPLY) {
        V.Request(R::DialogApply, &N::Queued_DialogApply, {}, flash);
    } else if (args == kREFRESH) {
        V.Request(R::DialogRefresh, &N::Queued_DialogRefresh, {}, flash);
    } else if (args == kCANCEL) {
        V.Request(R::DialogCancel, &N::Queued_DialogCancel, {}, flash);
    }
}

void TRv5MovieBridge::FlashUpdate(const QString& args)
{
    using R = TRv5Request;
    using U = TRv5Requests::TSummaryUpdate;
    // The movie asks for the switch at start-up; the answer also sets the view's action to match.
    if (args == kGETLIVEUPDATES) {
        const bool on = V.Device().LiveUpdatesSetting();
        Send(SwitchCommandText(kSetLiveUpdates, on));
        V.actLiveUpdates->setChecked(on);
        return;
    }
    if (args == kREADY) {
        // READY marks the next summary as full and starts the movie's update timer with the first
        // period.
        V.Device().SetFirstUpdatePending();
        Send(MovieCommandText(kStartUpdateTimer, QString::number(kFirstUpdatePeriodS)));
        return;
    }
    // Nothing is sent while a dialog panel is open, a page is busy or another tab is shown.
    // Otherwise every update event refreshes the clock, and only the tick goes on to request data.
    if (V.Navigation().PanelOpen() || V.Navigation().PageBusy() || !MainScreenShown())
        return;
    SendClock();
    if (args != kUpdateTick)
        return;
    // When the device reports that live updates were resumed, a full update is requested in place
    // of the usual choice below.
    if (V.Device().TakeLiveUpdatesResumed()) {
        V.Device().SetFirstUpdatePending();
        V.Device().RequestSummaryUpdate(R::MovieTimerUpdate, U::Full, 2);
        return;
    }
    Trace::Send(QStringLiteral("FFirstUpdatePending: %1").arg(V.Device().FirstUpdatePending()));
    if (V.Device().FirstUpdatePending())
        V.Device().RequestSummaryUpdate(R::MovieTimerUpdate, U::Full, 0);
    else
        V.Device().RequestSummaryUpdate(R::MovieTimerUpdate, U::RealTime, 2);
}

void TRv5MovieBridge::ChangeSetting(const QString& args)
{
    if (args == kLIVEUPDATES_ON) {
        // The resume is marked before the setting is stored, so the next tick asks for a full
        // summary.
        V.Device().SetLiveUpdatesResumed();
        SetLiveUpdatesSetting(true);
    } else if (args == kLIVEUPDATES_OFF) {
        SetLiveUpdatesSetting(false);
    }
}

void TRv5MovieBridge::SetLiveUpdatesSetting(bool on)
{
    V.Device().SetLiveUpdatesSetting(on);
    V.actLiveUpdates->setChecked(on);
}

void TRv5MovieBridge::LiveUpdatesToggled()
{
    const bool on = V.actLiveUpdates->isChecked();
    Send(SwitchCommandText(kToggleLiveUpdates, on));
    // The action already shows the state, so setting it again changes nothing.
    SetLiveUpdatesSetting(on);
}

void TRv5MovieBridge::RefreshSummary()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    V.Device().RequestSummaryUpdate(TRv5Request::RefreshFullUpdate,
                                    TRv5Requests::TSummaryUpdate::Full);
}

// ---- clock ----

void TRv5MovieBridge::SendClock()
{
    Send(ClockUpdateCommand(DeviceTime()));
}

void TRv5MovieBridge::UpdateClockDisplay()
{
    // Any page hooks for the sheet on show are given the time first. The live polls below run only
    // while the panel is open, and only for the two test sheets.
    const TUIDialogPage sheet = V.PageSheetOnShow();
    if (TRv5PageHooks* page = V.Navigation().PageHooks(sheet))
        page->ShowDeviceTime(DeviceTime());
    if (!V.Navigation().PanelOpen())
        return;
    if (sheet == dpTestAnalogOutput)
        V.Request(TRv5Request::PollAnalogLive, &TRv5Navigation::Queued_PollAnalogLive);
    else if (sheet == dpTestPulseOutput)
        V.Request(TRv5Request::PollPulseLive, &TRv5Navigation::Queued_PollPulseLive);
}

// ---- wait animations ----

void TRv5MovieBridge::StartWaitAnimation(const QString& label)
{
    TMovieHost* wait = V.ShockwaveFlashWaitBits;
    wait->TGotoLabel(kWaitBitsClip, label);
    wait->TPlay(kWaitBitsClip);
    const QRect panel = V.pnlUIDialog->geometry();
    // Centres the animation over the dialog panel, lifted 24 pixels; raise keeps it above the
    // panel.
    wait->move(panel.left() + (panel.width() - wait->width()) / 2,
               panel.top() + (panel.height() - wait->height()) / 2 - 24);
    wait->raise();
    wait->show();
}

void TRv5MovieBridge::StopWaitAnimation()
{
    TMovieHost* wait = V.ShockwaveFlashWaitBits;
    // The clip returns to its home label before it stops, so the next start does not resume
    // mid-animation.
    wait->TGotoLabel(kWaitBitsClip, kReadHome);
    wait->TStopPlay(kWaitBitsClip);
    wait->hide();
}

void TRv5MovieBridge::NotifyPageExit(TUIDialogPage Page)
{
    // A single send carries the page-exit command and the stop command, separated by ';'. Pending
    // events are then processed before this returns.
    Send(PageExitCommandText(QString::fromLatin1(PageSpec(Page).Code)) + u';' + kStopWaitBitsSave);
    QCoreApplication::processEvents();
}
