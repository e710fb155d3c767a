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
#include <QLineEdit>
#include <QTabWidget>

using namespace MovieInterface;

bool TRv5MovieBridge::MainScreenShown() const
{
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
        DeviceFlashVersion = blank >= 0 ? args.mid(blank + 1) : args;
    } else if (command == kChange_Setting)
        ChangeSetting(args);
}

void TRv5MovieBridge::ButtonClick(const QString& args)
{
    using R = TRv5Request;
    using F = TfrmSelectRV5;
    using N = TRv5Navigation;
    const QString flash = QStringLiteral("FLASH");
    if (const std::optional<int> page = PageOfCode(args)) {
        V.Request(R::LaunchDialogFromMovie, &N::Queued_LaunchDialog, *page, flash, args);
    } else if (args == kHA) {
        V.Request(R::ShowHourlyLogs, &N::Queued_ShowHourlyLogs);
    } else if (args == kREALTIMEUPDATE) {
        const bool full = V.Device().FirstUpdatePending();
        Trace::Send(QStringLiteral("FFirstUpdatePending: %1").arg(full));
        V.Request(R::MovieRealTimeUpdate,
                  full ? &F::Queued_UpdateSummaryFull : &F::Queued_UpdateSummaryRealTime);
    } else if (args == kFULLUPDATE) {
        V.Request(R::MovieFullUpdate, &F::Queued_UpdateSummaryFull);
    } else if (args == kRESETFLOWTOTAL) {
        V.Request(R::ResetFlowTotal, &F::Queued_ResetFlowTotal);
    } else if (args == kSYNCCLOCK) {
        V.Request(R::SyncClock, &F::Queued_SynchronizeClock);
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
    using F = TfrmSelectRV5;
    if (args == kGETLIVEUPDATES) {
        const bool on = V.LiveUpdatesSetting();
        Send(SwitchCommandText(kSetLiveUpdates, on));
        V.actLiveUpdates->setChecked(on);
        return;
    }
    if (args == kREADY) {
        V.Device().SetFirstUpdatePending();
        Send(MovieCommandText(kStartUpdateTimer, QString::number(4)));
        return;
    }
    if (V.Navigation().PanelOpen() || V.Navigation().PageBusy() || !MainScreenShown())
        return;
    SendClock();
    if (args != kUpdateTick)
        return;
    if (V.Device().TakeLiveUpdatesResumed()) {
        V.Device().SetFirstUpdatePending();
        V.Request(R::MovieTimerUpdate, &F::Queued_UpdateSummaryFull, 2);
        return;
    }
    Trace::Send(QStringLiteral("FFirstUpdatePending: %1").arg(V.Device().FirstUpdatePending()));
    if (V.Device().FirstUpdatePending())
        V.Request(R::MovieTimerUpdate, &F::Queued_UpdateSummaryFull, 0);
    else
        V.Request(R::MovieTimerUpdate, &F::Queued_UpdateSummaryRealTime, 2);
}

void TRv5MovieBridge::ChangeSetting(const QString& args)
{
    if (args == kLIVEUPDATES_ON) {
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
    V.Request(TRv5Request::RefreshFullUpdate, &TfrmSelectRV5::Queued_UpdateSummaryFull);
}

// ---- clock ----

void TRv5MovieBridge::SendClock()
{
    Send(ClockUpdateCommand(DeviceTime()));
}

void TRv5MovieBridge::UpdateClockDisplay()
{
    QWidget* page = V.pgcUIDialog->currentWidget();
    if (page && page == V.PageTab(dpSystemConfig)) {
        const QDateTime t = DeviceTime();
        const QLocale c = QLocale::c();
        if (auto* date = page->findChild<QLineEdit*>(QStringLiteral("edtSC_RealDate")))
            date->setText(c.toString(t, QStringLiteral("MM/dd/yyyy")));
        if (auto* time = page->findChild<QLineEdit*>(QStringLiteral("edtSC_RealTime")))
            time->setText(c.toString(t, QStringLiteral("hh:mm:ss AP")));
    }
    if (!V.Navigation().PanelOpen())
        return;
    if (page && page == V.PageTab(dpTestAnalogOutput))
        V.Request(TRv5Request::PollAnalogLive, &TRv5Navigation::Queued_PollAnalogLive);
    else if (page && page == V.PageTab(dpTestPulseOutput))
        V.Request(TRv5Request::PollPulseLive, &TRv5Navigation::Queued_PollPulseLive);
}

// ---- wait animations ----

void TRv5MovieBridge::StartWaitAnimation(const QString& label)
{
    TMovieHost* wait = V.ShockwaveFlashWaitBits;
    wait->TGotoLabel(kWaitBitsClip, label);
    wait->TPlay(kWaitBitsClip);
    const QRect panel = V.pnlUIDialog->geometry();
    wait->move(panel.left() + (panel.width() - wait->width()) / 2,
               panel.top() + (panel.height() - wait->height()) / 2 - 24);
    wait->raise();
    wait->show();
}

void TRv5MovieBridge::StopWaitAnimation()
{
    TMovieHost* wait = V.ShockwaveFlashWaitBits;
    wait->TGotoLabel(kWaitBitsClip, kReadHome);
    wait->TStopPlay(kWaitBitsClip);
    wait->hide();
}

void TRv5MovieBridge::NotifyPageExit(TUIDialogPage Page)
{
    Send(PageExitCommandText(PageCode(Page)) + u';' + kStopWaitBitsSave);
    QCoreApplication::processEvents();
}
