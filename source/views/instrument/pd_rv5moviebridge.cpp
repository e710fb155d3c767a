#include "pd_rv5moviebridge.h"

#include "MovieHost.h"
#include "Trace.h"
#include "UiService.h"
#include "app_info.h"
#include "dm_AccessQueue.h"
#include "frm_SelectRV5.h"
#include "hdr_modbus.h"
#include "pd_dailylog.h"
#include "pd_middletier.h"
#include "pd_rv5requests.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>

namespace {

QDateTime deviceTime()
{
    return QDateTime::currentDateTime().addMSecs(qint64(DeviceClockOffset * 86400000.0));
}

// Ends an update the same way on every path: the movie's wait feedback stops unless the
// update's own command stopped it, and the busy flag is released.
struct TSummaryScope
{
    TRv5MovieBridge& Bridge;
    bool& Busy;
    bool Sent = false;
    TSummaryScope(TRv5MovieBridge& bridge, bool& busy) : Bridge(bridge), Busy(busy) { Busy = true; }
    ~TSummaryScope()
    {
        if (!Sent)
            guardedSend();
        Busy = false;
    }
    void guardedSend()
    {
        try {
            Bridge.Send(QStringLiteral("StopWait"));
        } catch (...) {
        }
    }
};

} // namespace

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
    if (command == QLatin1String("Button_Click"))
        ButtonClick(args);
    else if (command == QLatin1String("Flash_Update"))
        FlashUpdate(args);
    else if (command == QLatin1String("Flash_Version")) {
        DiskLog(QStringLiteral("* ") + args);
        const int blank = args.indexOf(u' ');
        DeviceFlashVersion = blank >= 0 ? args.mid(blank + 1) : args;
    } else if (command == QLatin1String("Change_Setting"))
        ChangeSetting(args);
}

void TRv5MovieBridge::ButtonClick(const QString& args)
{
    using R = TRv5Request;
    using F = TfrmSelectRV5;
    const QString flash = QStringLiteral("FLASH");
    if (const std::optional<int> page = PageOfCode(args)) {
        V.Request(R::LaunchDialogFromMovie, &F::Queued_LaunchDialog, *page, flash, args);
    } else if (args == QLatin1String("HA")) {
        V.Request(R::ShowHourlyLogs, &F::Queued_ShowHourlyLogs);
    } else if (args == QLatin1String("REALTIMEUPDATE")) {
        Trace::Send(QStringLiteral("FFirstUpdatePending: %1").arg(V.FFirstUpdatePending));
        V.Request(R::MovieRealTimeUpdate, V.FFirstUpdatePending ? &F::Queued_UpdateSummaryFull
                                                                : &F::Queued_UpdateSummaryRealTime);
    } else if (args == QLatin1String("FULLUPDATE")) {
        V.Request(R::MovieFullUpdate, &F::Queued_UpdateSummaryFull);
    } else if (args == QLatin1String("RESETFLOWTOTAL")) {
        V.Request(R::ResetFlowTotal, &F::Queued_ResetFlowTotal);
    } else if (args == QLatin1String("SYNCCLOCK")) {
        V.Request(R::SyncClock, &F::Queued_SynchronizeClock);
    } else if (args == QLatin1String("OK")) {
        V.Request(R::DialogOK, &F::Queued_DialogOK, {}, flash);
    } else if (args == QLatin1String("APPLY")) {
        V.Request(R::DialogApply, &F::Queued_DialogApply, {}, flash);
    } else if (args == QLatin1String("REFRESH")) {
        V.Request(R::DialogRefresh, &F::Queued_DialogRefresh, {}, flash);
    } else if (args == QLatin1String("CANCEL")) {
        V.Request(R::DialogCancel, &F::Queued_DialogCancel, {}, flash);
    }
}

void TRv5MovieBridge::FlashUpdate(const QString& args)
{
    using R = TRv5Request;
    using F = TfrmSelectRV5;
    if (args == QLatin1String("GETLIVEUPDATES")) {
        const bool on = V.LiveUpdatesSetting();
        Send(on ? QStringLiteral("SetLiveUpdates(TRUE)") : QStringLiteral("SetLiveUpdates(FALSE)"));
        V.actLiveUpdates->setChecked(on);
        return;
    }
    if (args == QLatin1String("READY")) {
        V.FFirstUpdatePending = true;
        Send(QStringLiteral("StartUpdateTimer(%1)").arg(4));
        return;
    }
    if (V.FUIPanelOpen || V.FPageBusy || !MainScreenShown())
        return;
    SendClock();
    if (args != QLatin1String("0"))
        return;
    if (V.FLiveUpdatesResumed) {
        V.FLiveUpdatesResumed = false;
        V.FFirstUpdatePending = true;
        V.Request(R::MovieTimerUpdate, &F::Queued_UpdateSummaryFull, 2);
        return;
    }
    Trace::Send(QStringLiteral("FFirstUpdatePending: %1").arg(V.FFirstUpdatePending));
    if (V.FFirstUpdatePending)
        V.Request(R::MovieTimerUpdate, &F::Queued_UpdateSummaryFull, 0);
    else
        V.Request(R::MovieTimerUpdate, &F::Queued_UpdateSummaryRealTime, 2);
}

void TRv5MovieBridge::ChangeSetting(const QString& args)
{
    if (args == QLatin1String("LIVEUPDATES_ON")) {
        V.FLiveUpdatesResumed = true;
        SetLiveUpdatesSetting(true);
    } else if (args == QLatin1String("LIVEUPDATES_OFF")) {
        SetLiveUpdatesSetting(false);
    }
}

void TRv5MovieBridge::SetLiveUpdatesSetting(bool on)
{
    if (V.Services().Settings)
        V.Services().Settings->Write(Settings::LiveUpdates, on);
    V.actLiveUpdates->setChecked(on);
}

void TRv5MovieBridge::LiveUpdatesToggled()
{
    const bool on = V.actLiveUpdates->isChecked();
    Send(on ? QStringLiteral("ToggleLiveUpdates(TRUE)")
            : QStringLiteral("ToggleLiveUpdates(FALSE)"));
    // The action already shows the state, so setting it again changes nothing.
    SetLiveUpdatesSetting(on);
}

void TRv5MovieBridge::RefreshSummary()
{
    UI().PlaySound(QStringLiteral("wavClick"));
    V.Request(TRv5Request::RefreshFullUpdate, &TfrmSelectRV5::Queued_UpdateSummaryFull);
}

// ---- summary updates ----

void TRv5MovieBridge::StartWaitFeedback(int Argument)
{
    if ((TfrmSelectRV5::LinkBaud() < FeedbackBelowBaud && Argument != 2) || Argument == 1) {
        Send(QStringLiteral("StartWait"));
        QCoreApplication::processEvents();
    }
}

void TRv5MovieBridge::ReadMaps(std::initializer_list<int> maps)
{
    for (int map : maps)
        V.Services().Tier->Read_MapRange(map);
}

template <class F> void TRv5MovieBridge::ReadDevice(F&& reads)
{
    auto failed = [this] {
        if (FLive.Failed(QDateTime::currentDateTime()))
            Send(QStringLiteral("SetStale(TRUE)"));
        V.SetStatusText(FLive.StatusText());
    };
    try {
        reads();
    } catch (const EModbusError&) {
        failed();
        throw;
    } catch (const ESerialPortError&) {
        failed();
        throw;
    }
    if (FLive.Answered(QDateTime::currentDateTime()))
        Send(QStringLiteral("SetStale(FALSE)"));
}

void TRv5MovieBridge::UpdateSummaryFull(int Argument)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_UpdateSummaryFull");
    if (!MainScreenShown() || V.FUIPanelOpen || V.FSummaryBusy || !V.Services().Tier)
        return;
    TSummaryScope scope(*this, V.FSummaryBusy);
    V.FFirstUpdatePending = true;
    StartWaitFeedback(Argument);
    V.FSummaryData = InitialSummaryData();
    ReadDevice([this] {
        ReadMaps({102, 200});
        if (const auto period = V.Services().Tier->FDataStore.LookupValue(200, 1035);
            period && std::isfinite(*period))
            Send(QStringLiteral("SetUpdatePeriod(%1)").arg(qRound64(*period)));
        ReadMaps({203, 204, 300, 301, 1004, 700, 502, 503, 504});
        V.Services().Tier->SetRealTimeDelta();
    });
    V.FSummaryData = GenerateSummaryData();
    V.SetStatusText(DeviceTypeText + QStringLiteral(" detected - serial no. ") + DeviceSerialNo);
    Send(FullUpdateCommand(V.FSummaryData));
    scope.Sent = true;
    V.FFirstUpdatePending = false;
    QCoreApplication::processEvents();
}

void TRv5MovieBridge::UpdateSummaryRealTime(int Argument)
{
    TRACE_METHOD("TfrmSelectRV5.Queued_UpdateSummaryRealTime");
    if (!MainScreenShown() || V.FUIPanelOpen || V.FSummaryBusy || !V.Services().Tier)
        return;
    TSummaryScope scope(*this, V.FSummaryBusy);
    StartWaitFeedback(Argument);
    ReadDevice([this] { ReadMaps({200, 300, 301, 700, 502, 503, 504}); });
    V.FSummaryData = GenerateSummaryData();
    V.SetStatusText(DeviceTypeText + QStringLiteral(" detected - serial no. ") + DeviceSerialNo);
    Send(RealTimeUpdateCommand(V.FSummaryData));
    scope.Sent = true;
    QCoreApplication::processEvents();
}

TSummaryData TRv5MovieBridge::GenerateSummaryData()
{
    TSummarySource source;
    const TDataStore* store = V.Services().Tier ? &V.Services().Tier->FDataStore : nullptr;
    source.Value = [store](int map, int var) -> std::optional<double> {
        return store ? store->LookupValue(map, var) : std::nullopt;
    };
    source.DeviceTime = deviceTime();
    // Measured on an off-screen image, as the movie's own canvas would.
    static const QImage canvas(1, 1, QImage::Format_RGB32);
    source.TextWidth = [](const QString& line, int size) {
        QFont font(QStringLiteral("Lucida Sans"));
        font.setPointSize(size);
        return QFontMetrics(font, &canvas).horizontalAdvance(line);
    };
    return ::GenerateSummaryData(source);
}

// ---- clock ----

void TRv5MovieBridge::SendClock()
{
    Send(ClockUpdateCommand(deviceTime()));
}

void TRv5MovieBridge::UpdateClockDisplay()
{
    QWidget* page = V.pgcUIDialog->currentWidget();
    if (page && page == V.PageTab(dpSystemConfig)) {
        const QDateTime t = deviceTime();
        const QLocale c = QLocale::c();
        if (auto* date = page->findChild<QLineEdit*>(QStringLiteral("edtSC_RealDate")))
            date->setText(c.toString(t, QStringLiteral("MM/dd/yyyy")));
        if (auto* time = page->findChild<QLineEdit*>(QStringLiteral("edtSC_RealTime")))
            time->setText(c.toString(t, QStringLiteral("hh:mm:ss AP")));
    }
    if (!V.FUIPanelOpen)
        return;
    if (page && page == V.PageTab(dpTestAnalogOutput))
        V.Request(TRv5Request::PollAnalogLive, &TfrmSelectRV5::Queued_PollAnalogLive);
    else if (page && page == V.PageTab(dpTestPulseOutput))
        V.Request(TRv5Request::PollPulseLive, &TfrmSelectRV5::Queued_PollPulseLive);
}

// ---- wait animations ----

void TRv5MovieBridge::StartWaitAnimation(const QString& label)
{
    TMovieHost* wait = V.ShockwaveFlashWaitBits;
    wait->TGotoLabel(QStringLiteral("mcWaitBits"), label);
    wait->TPlay(QStringLiteral("mcWaitBits"));
    const QRect panel = V.pnlUIDialog->geometry();
    wait->move(panel.left() + (panel.width() - wait->width()) / 2,
               panel.top() + (panel.height() - wait->height()) / 2 - 24);
    wait->raise();
    wait->show();
}

void TRv5MovieBridge::StopWaitAnimation()
{
    TMovieHost* wait = V.ShockwaveFlashWaitBits;
    wait->TGotoLabel(QStringLiteral("mcWaitBits"), QStringLiteral("ReadHome"));
    wait->TStopPlay(QStringLiteral("mcWaitBits"));
    wait->hide();
}

void TRv5MovieBridge::NotifyPageExit(TUIDialogPage Page)
{
    Send(QStringLiteral("DoPageExit(") + PageCode(Page) + QStringLiteral(");StopWaitBitsSave"));
    QCoreApplication::processEvents();
}
