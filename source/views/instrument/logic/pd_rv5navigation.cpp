#include "pd_rv5navigation.h"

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

QString ArchiveBarCommand()
{
    return MovieCommandText(kSetBarPos, QString::number(PageSpec(dpFlowArchive).BarPos)) + u';' +
           kGoToFA;
}

bool PageActionTicked(TUIDialogPage ActionPage, TUIDialogPage Current)
{
    return Current == ActionPage || PageSpec(Current).ActionPage == ActionPage;
}

// ---- link settings ----

TLinkSettings TakeOverLinkSettings(TLinkSettings Link, int& NewSlaveAddress, int& NewBaudRate,
                                   int& NewPowerMode, std::vector<QString>* Names)
{
    auto took = [Names](const char* name) {
        if (Names)
            Names->push_back(QString::fromLatin1(name));
    };
    if (NewSlaveAddress > 0) {
        took("FNewSlaveAddress");
        Link.SlaveAddress = std::exchange(NewSlaveAddress, 0);
    }
    if (NewBaudRate > 0) {
        took("FNewBaudRate");
        Link.DeviceBaud = std::exchange(NewBaudRate, 0);
        if (Link.NegotiatedBaud < Link.DeviceBaud)
            Link.NegotiatedBaud = Link.DeviceBaud;
    }
    if (NewPowerMode >= 0) {
        took("FNewPowerMode");
        Link.PowerMode = std::exchange(NewPowerMode, -1);
    }
    return Link;
}

QString LinkSettingsLogLine(const TLinkSettings& Link)
{
    return QStringLiteral("Slave Addr: %1, Baud: %2, Power: %3")
        .arg(Link.SlaveAddress)
        .arg(Link.DeviceBaud)
        .arg(Link.PowerMode);
}

// ---- autorun ----

std::vector<TQueuedOperation> AutorunLogOperations(bool AllLogs, bool AlwaysMarkAsRead)
{
    const QString main = QStringLiteral("MAIN");
    std::vector<TQueuedOperation> ops{
        {QStringLiteral("AUTORUN"), QStringLiteral("AUTORUNGOTOARCHIVEPAGE")},
        {main, QStringLiteral("FA")},
    };
    const QString which = AllLogs ? QStringLiteral("ALL") : QStringLiteral("NEW");
    for (const char* log : {"DAILYLOGS", "HOURLYLOGS", "EVENTLOGS"})
        ops.push_back({main, QStringLiteral("DOWNLOAD") + which + QLatin1String(log)});
    if (AlwaysMarkAsRead)
        for (const char* op : {"MARKALLDAILYASREAD", "MARKALLHOURLYASREAD", "MARKALLEVENTSASREAD"})
            ops.push_back({main, QString::fromLatin1(op)});
    ops.push_back({main, QStringLiteral("AUTODOWNLOADWATCHDOG")});
    return ops;
}

TNavTimings& NavTimings()
{
    static TNavTimings timings;
    return timings;
}

// ---- web site ----

std::optional<QUrl> WebsiteUrl(const QString& Setting)
{
    QString address = Setting.trimmed();
    if (address.isEmpty())
        return std::nullopt;
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch m = scheme.match(address);
    const QString rest = m.hasMatch() ? address.mid(m.capturedEnd()) : QString();
    if (m.hasMatch() && rest.startsWith(u"//")) {
        const QString s = m.captured(1).toLower();
        if (s != u"http" && s != u"https")
            return std::nullopt;
    } else if (m.hasMatch() && !(!rest.isEmpty() && rest.front().isDigit())) {
        return std::nullopt; // "mailto:", "javascript:" and the like; "host:8080" is an address
    } else {
        address.prepend(QStringLiteral("http://"));
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString s = url.scheme().toLower();
    if (s != u"http" && s != u"https")
        return std::nullopt;
    return url;
}

// ---- page sequences ----

void TRv5Navigation::DropPendingLinkSettings()
{
    S.NewSlaveAddress = 0;
    S.NewBaudRate = 0;
    S.NewPowerMode = -1;
}

void TRv5Navigation::ReturnToMainAfterFailure(TUIDialogPage Page)
{
    quietly([&] {
        H.SendMovie(PageExitCommandText(H.PageCode(Page)) + u';' + kStopWaitBitsSave + u';' +
                    kStopWaitBitsRead);
    });
    S.CurrentPage = dpMain;
}

bool TRv5Navigation::LaunchDialog(TUIDialogPage Page)
{
    if (S.PanelOpen && S.CurrentPage == Page)
        return false;
    // A page read while this or another page is read or written would mix two pages' values.
    if (S.PageBusy || WriteRunning())
        return false;
    TBusyGuard busy(S.PageBusy);
    // What an earlier write left pending belongs to no page any more.
    FFailedOKPage = dpMain;
    DropPendingLinkSettings();
    const TUIDialogPage previous = S.CurrentPage;
    try {
        H.SetupDialog(Page);
        if (H.SlowLink()) {
            H.SendMovie(kStartWaitBitsRead);
            H.ProcessMessages();
        }
        H.GetDeviceData(Page);
        H.PutUIData(Page);
        H.UpdatePageControls(Page);
        H.DailyLog(QStringLiteral("Open ") + pageName(Page));
        S.CurrentPage = Page;
        H.SendMovie(kStopWaitBitsRead);
        H.ProcessMessages();
        H.OpenUIPanel();
    } catch (...) {
        if (S.PanelOpen && previous != dpMain) {
            // The panel stays on the page it showed.
            S.CurrentPage = previous;
            quietly([&] { H.SetupDialog(previous); });
            quietly([&] { H.SendMovie(kStopWaitBitsRead); });
        } else {
            ReturnToMainAfterFailure(Page);
        }
        throw;
    }
    H.PostFocusPage(Page);
    return true;
}

bool TRv5Navigation::DialogApply()
{
    if (WriteRunning() || !S.PanelOpen || S.CurrentPage == dpMain)
        return false;
    TBusyGuard busy(S.ApplyBusy);
    const TUIDialogPage page = S.CurrentPage;
    H.PlaySound(QStringLiteral("wavBtnApply"));
    TStopWaitScope stop{H};
    if (H.SlowLink())
        H.StartSaveWait();
    try {
        H.CommitFocusedEdit();
        H.ValidateDialog(page);
        H.GetUIData(page);
        H.PutDeviceData(page);
    } catch (...) {
        // A Retry runs Apply again from the controls, which still hold the user's entries.
        DropPendingLinkSettings();
        throw;
    }
    H.ApplyCommSettings();
    H.DailyLog(QStringLiteral("-Apply ") + pageName(page));
    return true;
}

bool TRv5Navigation::RetryFailedOK()
{
    TBusyGuard busy(S.OKBusy);
    const TUIDialogPage page = FFailedOKPage;
    if (H.SlowLink()) {
        H.SendMovie(kStartWaitBitsSave);
        H.ProcessMessages();
    }
    try {
        H.PutDeviceData(page);
    } catch (...) {
        ReturnToMainAfterFailure(page);
        throw;
    }
    FFailedOKPage = dpMain;
    H.ApplyCommSettings();
    H.NotifyPageExit(page);
    H.DailyLog(QStringLiteral("OK ") + pageName(page));
    return true;
}

bool TRv5Navigation::DialogOK()
{
    if (WriteRunning())
        return false;
    if (S.CurrentPage == dpMain && !S.PanelOpen && FFailedOKPage != dpMain)
        return RetryFailedOK();
    if (!S.PanelOpen || S.CurrentPage == dpMain)
        return false;
    TBusyGuard busy(S.OKBusy);
    const TUIDialogPage page = S.CurrentPage;
    H.CommitFocusedEdit();
    H.PlaySound(page == dpFlowArchive || page == dpUserEvents ? QStringLiteral("wavClick")
                                                              : QStringLiteral("wavBtnOK"));
    try {
        // A failed validation keeps the page open with what the user entered.
        H.ValidateDialog(page);
        H.GetUIData(page);
    } catch (...) {
        DropPendingLinkSettings();
        throw;
    }
    H.SendMovie(FadeButtonsCommandText(H.PageCode(page)));
    H.ProcessMessages();
    H.CloseUIPanel();
    try {
        if (H.SlowLink()) {
            H.SendMovie(kStartWaitBitsSave);
            H.ProcessMessages();
        }
        H.PutDeviceData(page);
    } catch (...) {
        // The panel is closed: the movie goes back to its main screen, and the values stay in
        // the table for the queue's Retry; anything else drops them.
        FFailedOKPage = page;
        ReturnToMainAfterFailure(page);
        throw;
    }
    H.ApplyCommSettings();
    H.NotifyPageExit(page);
    H.DailyLog(QStringLiteral("OK ") + pageName(page));
    S.CurrentPage = dpMain;
    return true;
}

bool TRv5Navigation::DialogCancel()
{
    if (S.CancelBusy || (!S.PanelOpen && S.CurrentPage == dpMain))
        return false;
    TBusyGuard busy(S.CancelBusy);
    const TUIDialogPage page = S.CurrentPage;
    struct TBackToMain
    {
        TUIDialogPage& Current;
        ~TBackToMain() { Current = dpMain; }
    } back{S.CurrentPage};
    DropPendingLinkSettings();
    H.PlaySound(QStringLiteral("wavBtnCancel"));
    H.SendMovie(FadeButtonsCommandText(H.PageCode(page)));
    H.CloseUIPanel();
    H.NotifyPageExit(page);
    H.DailyLog(QStringLiteral("Cancel ") + pageName(page));
    return true;
}

bool TRv5Navigation::DialogRefresh()
{
    if (S.RefreshBusy || WriteRunning() || !S.PanelOpen || S.CurrentPage == dpMain)
        return false;
    TBusyGuard busy(S.RefreshBusy);
    const TUIDialogPage page = S.CurrentPage;
    H.RereadUIPageData();
    H.DailyLog(QStringLiteral("-Refresh ") + pageName(page));
    return true;
}

void TRv5Navigation::ResetDisplay()
{
    H.PlaySound(QStringLiteral("wavBtnCancel"));
    // The running request ends at its next turn; the queue's own busy state stays as it is, so
    // that nothing new starts before the interrupted request has returned.
    H.ImmediateAbort();
    FFailedOKPage = dpMain;
    DropPendingLinkSettings();
    H.CloseUIPanel();
    H.SendMovie(kReturnToMainScreen);
    S.CurrentPage = dpMain;
    S.PanelOpen = false;
    S.PageBusy = false;
}
