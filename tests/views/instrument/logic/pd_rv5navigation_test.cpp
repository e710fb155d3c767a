// The device view's page sequences against a recording host: what each of open, Apply, OK,
// Cancel, Refresh and the reset does and in which order, the busy guards, and what is left
// behind when a step fails; the autorun order, the page actions and the web-site check.
#include "pd_rv5navigation.h"

#include "Exceptions.h"
#include "dm_AccessQueue.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Stands in for the view. Each host call is appended to Calls by name, followed by the page name
// unless the page is dpMain, so tests compare the exact order of calls.
class TRecordingHost : public TRv5NavHost
{
  public:
    QStringList Calls;
    QString FailAt; // the step that raises, "GetDeviceData" ...
    bool Slow = false;
    std::function<void()> During;     // runs inside PutDeviceData (a nested click)
    std::function<void()> DuringRead; // runs inside GetDeviceData
    TRv5Navigation* Nav = nullptr;

    // The step is recorded before the throw, so a failing step is still the last or near-last
    // entry in Calls.
    void step(const QString& name, TUIDialogPage page = dpMain)
    {
        Calls << (page == dpMain ? name : name + u' ' + TUIDialogPageName(page));
        if (name == FailAt)
            throw Exception(QStringLiteral("failed: ") + name);
    }
    // The tab sheet shown. ShowSheet sets it and SheetOnShow reads it back, so tests can check
    // that a failure restores it.
    TUIDialogPage Sheet = dpMain;
    void ShowSheet(TUIDialogPage p) override { Sheet = p; }
    TUIDialogPage SheetOnShow() const override { return Sheet; }
    void ApplyCommSettings(TPendingLink&) override { step("ApplyCommSettings"); }
    void NotifyPageExit(TUIDialogPage p) override { step("NotifyPageExit", p); }
    void RereadUIPageData() override { step("RereadUIPageData"); }
    // Reports the panel state back to the navigation, as the real view does; PanelOpen() depends
    // on these two calls.
    void OpenUIPanel() override
    {
        step("OpenUIPanel");
        Nav->SetPanelOpen(true);
    }
    void CloseUIPanel() override
    {
        step("CloseUIPanel");
        Nav->SetPanelOpen(false);
    }
    void SendMovie(const QString& t) override { step(QStringLiteral("movie:") + t); }
    // dpKFactor gives "KF"; every other page gives "P" plus its enum value. These codes appear
    // inside movie commands such as FadeButtons(KF) and DoPageExit(P1).
    QString PageCode(TUIDialogPage p) const override
    {
        return p == dpKFactor ? QStringLiteral("KF") : QStringLiteral("P%1").arg(int(p));
    }
    // Does nothing, so nested clicks happen only through the During and DuringRead hooks.
    void ProcessMessages() override {}
    void PostFocusPage(TUIDialogPage p) override { step("PostFocusPage", p); }
    void CommitFocusedEdit() override { step("CommitFocusedEdit"); }
    bool SlowLink() const override { return Slow; }
    void StartSaveWait() override { step("StartSaveWait"); }
    void StopWait() override { step("StopWait"); }
    void PlaySound(const QString& n) override { step(QStringLiteral("sound:") + n); }
    void DailyLog(const QString& l) override { step(QStringLiteral("log:") + l); }
};

// A page's hooks, recorded with the host's steps.
class TRecordingPage : public TRv5PageHooks
{
  public:
    TRecordingPage(TRecordingHost& host, TUIDialogPage page) : H(host), P(page) {}
    void SetupDialog() override { H.step("SetupDialog", P); }
    // std::exchange clears DuringRead before running it, so the hook fires once even if it
    // launches another page read. It runs before this read is recorded.
    void GetDeviceData() override
    {
        if (H.DuringRead)
            std::exchange(H.DuringRead, nullptr)();
        H.step("GetDeviceData", P);
    }
    void PutUIData() override { H.step("PutUIData", P); }
    void UpdatePageControls() override { H.step("UpdatePageControls", P); }
    void ShowHourlyLogs() override { H.step("ShowHourlyLogs", P); }
    void ValidateDialog() override { H.step("ValidateDialog", P); }
    void GetUIData() override { H.step("GetUIData", P); }
    // Same one-shot pattern for During, which fires inside the first write only.
    void PutDeviceData() override
    {
        if (H.During)
            std::exchange(H.During, nullptr)();
        H.step("PutDeviceData", P);
    }

  private:
    TRecordingHost& H;
    TUIDialogPage P;
};

// Each page after dpMain gets recording hooks; dpMain has none.
struct NavFixture : ::testing::Test
{
    TRecordingHost Host;
    TRv5Navigation Nav{Host};

    NavFixture()
    {
        // Must be set before any call that opens or closes the panel, since the host writes the
        // panel state through it.
        Host.Nav = &Nav;
        for (int p = dpMain + 1; p < TUIDialogPageCount; ++p)
            Nav.SetPageHooks(TUIDialogPage(p),
                             std::make_unique<TRecordingPage>(Host, TUIDialogPage(p)));
    }
    // The view's state, as the navigation keeps it.
    TUIDialogPage Current() const { return Nav.CurrentPage(); }
    bool PanelOpen() const { return Nav.PanelOpen(); }
    // The link settings pending for ApplyCommSettings. When none are pending, slave and baud read
    // 0 and power reads -1.
    int NewSlave() const { return Nav.PendingLink().SlaveAddress(); }
    int NewBaud() const { return Nav.PendingLink().BaudRate(); }
    int NewPower() const { return Nav.PendingLink().PowerMode(); }
    // What a page's GetUIData leaves pending (-1: that one not).
    void leave(int slave, int baud, int power) { Nav.RecordPendingLink(slave, baud, power); }

    // Asserts the launch succeeded, then clears Calls so the test sees only what follows the open.
    void open(TUIDialogPage page)
    {
        ASSERT_TRUE(Nav.LaunchDialog(page));
        Host.Calls.clear();
    }
    // All five busy guards must be down after every path, the failing ones included. Otherwise
    // later clicks would be ignored.
    bool noBusyFlag() const
    {
        return !Nav.PageBusy() && !Nav.ApplyBusy() && !Nav.OKBusy() && !Nav.CancelBusy() &&
               !Nav.RefreshBusy();
    }
};

} // namespace

TEST_F(NavFixture, OpenReadsFillsLogsAndOpensThePanelThenFocuses)
{
    // With a slow link, the page read is wrapped in the StartWaitBitsRead and StopWaitBitsRead
    // movie commands.
    Host.Slow = true;
    ASSERT_TRUE(Nav.LaunchDialog(dpKFactor));
    // Read and fill come first and the log entry follows. Only then does the panel open, and focus
    // is posted last.
    EXPECT_EQ(
        Host.Calls,
        (QStringList{"SetupDialog dpKFactor", "movie:StartWaitBitsRead", "GetDeviceData dpKFactor",
                     "PutUIData dpKFactor", "UpdatePageControls dpKFactor", "log:Open dpKFactor",
                     "movie:StopWaitBitsRead", "OpenUIPanel", "PostFocusPage dpKFactor"}));
    EXPECT_EQ(Current(), dpKFactor);
    EXPECT_TRUE(PanelOpen());
    EXPECT_TRUE(noBusyFlag());
    // The same page again does nothing.
    Host.Calls.clear();
    // Launching the page already current returns false without any call.
    EXPECT_FALSE(Nav.LaunchDialog(dpKFactor));
    EXPECT_TRUE(Host.Calls.isEmpty());
}

// The HOURLY LOG button opens Flow Archive with its hourly log in front before the panel
// slides out, so the daily grid never shows on the way; on the open page it only changes tabs.
TEST_F(NavFixture, TheHourlyLogButtonBringsItsLogToTheFrontBeforeThePanelOpens)
{
    // Called as the queue would call it, with no owner and an empty argument.
    TQueueArgument none;
    Nav.Queued_ShowHourlyLogs(nullptr, none);
    EXPECT_EQ(Current(), dpFlowArchive);
    EXPECT_TRUE(PanelOpen());
    const qsizetype hourly = Host.Calls.indexOf("ShowHourlyLogs dpFlowArchive");
    // indexOf gives -1 when absent, so presence is asserted before the order checks compare
    // positions.
    ASSERT_GE(hourly, 0) << Host.Calls.join(" | ").toStdString();
    EXPECT_GT(hourly, Host.Calls.indexOf("PutUIData dpFlowArchive"));
    EXPECT_LT(hourly, Host.Calls.indexOf("OpenUIPanel"));
    Host.Calls.clear();
    Nav.Queued_ShowHourlyLogs(nullptr, none);
    // With Flow Archive already open, only the tab changes.
    EXPECT_EQ(Host.Calls, QStringList{"ShowHourlyLogs dpFlowArchive"});
}

TEST_F(NavFixture, AFailedPageReadStopsTheReadAnimationAndLeavesTheMainScreen)
{
    Host.Slow = true;
    Host.FailAt = "GetDeviceData";
    // SetupDialog runs, then the read throws; the exception reaches the caller.
    EXPECT_THROW(Nav.LaunchDialog(dpSystemConfig), Exception);
    // The cleanup is a single movie command naming the page code: P1, that is dpSystemConfig's
    // enum value.
    EXPECT_EQ(Host.Calls.last(), "movie:DoPageExit(P1);StopWaitBitsSave;StopWaitBitsRead");
    EXPECT_FALSE(Host.Calls.contains("OpenUIPanel"));
    EXPECT_FALSE(Host.Calls.contains("PostFocusPage dpSystemConfig"));
    EXPECT_EQ(Current(), dpMain);
    EXPECT_FALSE(PanelOpen());
    EXPECT_TRUE(noBusyFlag());
}

// A page that fails to open while another is shown leaves the panel, the movie's bar and its
// title band on the page that was shown, a page opened from another page's button included,
// and does not click that page again (which would read it anew).
TEST_F(NavFixture, APageThatFailsToOpenLeavesPanelBarAndTitleOnThePageShown)
{
    // The SetBarPos command for a page's bar position.
    const auto bar = [](TUIDialogPage p) {
        return QStringLiteral("movie:SetBarPos(%1)").arg(PageSpec(p).BarPos);
    };
    // Current is the page the navigation holds, Sheet is the host's tab sheet, and Restore is the
    // last movie command expected after the failed open. Sub-pages restore their parent's bar plus
    // a suffix, e.g. dpTestAnalogOutput restores dpAnalogOutput's bar with ";AOTest".
    struct Case
    {
        TUIDialogPage Current, Sheet;
        QString Restore;
    } cases[] = {
        {dpTurbineConfig, dpTurbineConfig, bar(dpTurbineConfig)},
        {dpKFactor, dpGasComposition, bar(dpKFactor) + ";GC"},
        {dpTestAnalogOutput, dpTestAnalogOutput, bar(dpAnalogOutput) + ";AOTest"},
        {dpTestPulseOutput, dpTestPulseOutput, bar(dpPulseOutput) + ";POTest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TUIDialogPageName(c.Current).toStdString());
        // Returns to the main screen between cases so each starts from the same state.
        Nav.ResetDisplay();
        Host.FailAt.clear();
        // Pages with no action of their own are reached by opening their ActionPage and then
        // setting the current page directly.
        open(PageSpec(c.Current).Action ? c.Current : PageSpec(c.Current).ActionPage);
        Nav.SetCurrentPage(c.Current);
        Host.Sheet = c.Sheet;
        Host.Calls.clear();
        Host.FailAt = "GetDeviceData";
        EXPECT_THROW(Nav.LaunchDialog(dpSystemConfig), Exception);
        EXPECT_EQ(Current(), c.Current);
        EXPECT_TRUE(PanelOpen());
        EXPECT_EQ(Host.Sheet, c.Sheet);
        EXPECT_EQ(Host.Calls.last(), c.Restore);
        // No call names the shown page, so it is neither reopened nor reread.
        EXPECT_TRUE(Host.Calls.filter(TUIDialogPageName(c.Current)).isEmpty())
            << Host.Calls.join(" | ").toStdString();
        EXPECT_TRUE(noBusyFlag());
    }
}

TEST_F(NavFixture, ApplyWritesTakesOverTheLinkAndKeepsThePanel)
{
    open(dpModbusConfig);
    Host.Slow = true;
    ASSERT_TRUE(Nav.DialogApply());
    // Apply order: sound, wait box, commit of the focused edit, validation, storing the controls,
    // the write, the link take-over, then a log entry with a leading '-'. The wait box is stopped
    // last.
    EXPECT_EQ(Host.Calls, (QStringList{"sound:wavBtnApply", "StartSaveWait", "CommitFocusedEdit",
                                       "ValidateDialog dpModbusConfig", "GetUIData dpModbusConfig",
                                       "PutDeviceData dpModbusConfig", "ApplyCommSettings",
                                       "log:-Apply dpModbusConfig", "StopWait"}));
    EXPECT_TRUE(PanelOpen());
    EXPECT_EQ(Current(), dpModbusConfig);
    EXPECT_TRUE(noBusyFlag());
}

TEST_F(NavFixture, OKWritesClosesAndReturnsToTheMainScreen)
{
    struct Case
    {
        TUIDialogPage Page;
        const char* Sound;
    };
    // Only the K-factor page plays the OK sound here; Flow Archive and User Events play a click.
    for (const Case c : {Case{dpKFactor, "sound:wavBtnOK"}, Case{dpFlowArchive, "sound:wavClick"},
                         Case{dpUserEvents, "sound:wavClick"}}) {
        open(c.Page);
        ASSERT_TRUE(Nav.DialogOK());
        const QString name = TUIDialogPageName(c.Page);
        const QString code = Host.PageCode(c.Page);
        // The panel fades and closes before the write. The link take-over and the exit notice
        // follow only a successful write.
        EXPECT_EQ(Host.Calls,
                  (QStringList{"CommitFocusedEdit", c.Sound, "ValidateDialog " + name,
                               "GetUIData " + name, "movie:FadeButtons(" + code + ")",
                               "CloseUIPanel", "PutDeviceData " + name, "ApplyCommSettings",
                               "NotifyPageExit " + name, "log:OK " + name}));
        EXPECT_EQ(Current(), dpMain);
        EXPECT_FALSE(PanelOpen());
        EXPECT_TRUE(noBusyFlag());
    }
}

TEST_F(NavFixture, AFailedValidationKeepsThePageOpenAndWritesNothing)
{
    for (const char* failing : {"ValidateDialog", "GetUIData"}) {
        open(dpAnalogOutput);
        Host.FailAt = failing;
        // Records power 0 as pending; the later check that power reads -1 shows the failure
        // discards it.
        leave(-1, -1, 0); // as a half-done GetUIData may leave it
        EXPECT_THROW(Nav.DialogOK(), Exception);
        EXPECT_THROW(Nav.DialogApply(), Exception);
        // A non-zero count would mean a write happened.
        EXPECT_FALSE(Host.Calls.filter("PutDeviceData").size());
        EXPECT_FALSE(Host.Calls.contains("CloseUIPanel"));
        EXPECT_TRUE(PanelOpen());
        EXPECT_EQ(Current(), dpAnalogOutput);
        EXPECT_EQ(NewPower(), -1);
        EXPECT_TRUE(noBusyFlag());
        Host.FailAt.clear();
        // Closes the page because open() asserts a successful launch, and relaunching the current
        // page returns false.
        ASSERT_TRUE(Nav.DialogCancel());
    }
}

TEST_F(NavFixture, AFailedApplyWriteKeepsThePanelAndDropsTheNewLinkSettings)
{
    open(dpModbusConfig);
    Host.FailAt = "PutDeviceData";
    // A pending slave 7 and baud 19200 are dropped by the failed write, back to 0, 0 and -1.
    leave(7, 19200, 0);
    EXPECT_THROW(Nav.DialogApply(), Exception);
    EXPECT_FALSE(Host.Calls.contains("ApplyCommSettings"));
    // StopWait still runs after the failed write.
    EXPECT_EQ(Host.Calls.last(), "StopWait");
    EXPECT_TRUE(PanelOpen());
    EXPECT_EQ(Current(), dpModbusConfig);
    EXPECT_EQ(NewSlave(), 0);
    EXPECT_EQ(NewBaud(), 0);
    EXPECT_EQ(NewPower(), -1);
    EXPECT_TRUE(noBusyFlag());
}

TEST_F(NavFixture, AFailedOKWriteReturnsToTheMainScreenAndRetryWritesTheSamePage)
{
    open(dpModbusConfig);
    Host.FailAt = "PutDeviceData";
    leave(-1, 19200, -1); // left by GetUIData
    EXPECT_THROW(Nav.DialogOK(), Exception);
    // The panel had already closed before the write, so the failure leaves through DoPageExit for
    // P2 (dpModbusConfig).
    EXPECT_EQ(Host.Calls.last(), "movie:DoPageExit(P2);StopWaitBitsSave;StopWaitBitsRead");
    EXPECT_FALSE(Host.Calls.contains("ApplyCommSettings"));
    EXPECT_EQ(Current(), dpMain);
    EXPECT_FALSE(PanelOpen());
    EXPECT_TRUE(noBusyFlag());

    // The queue's Retry runs OK again: the page stores its controls again, which records the
    // link settings for the take-over anew, and writes them.
    Host.FailAt.clear();
    Host.Calls.clear();
    // The retry skips the sound, validation and panel close; it stores the controls and writes the
    // page recorded by the failed OK.
    ASSERT_TRUE(Nav.DialogOK());
    EXPECT_EQ(Host.Calls, (QStringList{"GetUIData dpModbusConfig", "PutDeviceData dpModbusConfig",
                                       "ApplyCommSettings", "NotifyPageExit dpModbusConfig",
                                       "log:OK dpModbusConfig"}));
    // A successful retry forgets that page, so a further OK on the main screen returns false and
    // calls nothing.
    EXPECT_EQ(Nav.FailedOKPage(), dpMain);
    Host.Calls.clear();
    EXPECT_FALSE(Nav.DialogOK());
    EXPECT_TRUE(Host.Calls.isEmpty());
}

TEST_F(NavFixture, AfterAnAbortedOKNoOtherPageTakesOverItsLinkSettings)
{
    open(dpModbusConfig);
    Host.FailAt = "PutDeviceData";
    leave(9, 19200, -1);
    EXPECT_THROW(Nav.DialogOK(), Exception);
    // Aborted: the user opens another page and applies it.
    Host.FailAt.clear();
    open(dpWellsiteInfo);
    // Opening another page discards the slave and baud left by the aborted OK.
    EXPECT_EQ(NewSlave(), 0);
    EXPECT_EQ(NewBaud(), 0);
    ASSERT_TRUE(Nav.DialogApply());
    int slave = NewSlave(), baud = NewBaud(), power = NewPower();
    // With nothing pending, the take-over keeps slave 1 and baud 9600, not the 9 and 19200 of the
    // aborted OK.
    const TLinkSettings link = TakeOverLinkSettings({1, 9600, 9600, 1}, slave, baud, power);
    EXPECT_EQ(link.SlaveAddress, 1);
    EXPECT_EQ(link.DeviceBaud, 9600);
}

TEST_F(NavFixture, ASecondWriteOrAPageOpenWhileAWriteRunsIsIgnored)
{
    open(dpTurbineConfig);
    // Starts true so each check fails unless the nested call really ran and returned false.
    bool nestedOK = true, nestedApply = true, nestedOpen = true, nestedRefresh = true;
    // Runs inside the first PutDeviceData: while OK is writing, every other action must refuse.
    Host.During = [&] {
        nestedOK = Nav.DialogOK();
        nestedApply = Nav.DialogApply();
        nestedOpen = Nav.LaunchDialog(dpKFactor);
        nestedRefresh = Nav.DialogRefresh();
    };
    ASSERT_TRUE(Nav.DialogOK());
    EXPECT_FALSE(nestedOK);
    EXPECT_FALSE(nestedApply);
    EXPECT_FALSE(nestedOpen);
    EXPECT_FALSE(nestedRefresh);
    // Exactly one write despite the nested OK and Apply.
    EXPECT_EQ(Host.Calls.filter("PutDeviceData").size(), 1);
    EXPECT_FALSE(Host.Calls.contains("SetupDialog dpKFactor"));

    open(dpTurbineConfig);
    // The Apply busy guard also blocks OK.
    Host.During = [&] { nestedOK = Nav.DialogOK(); };
    ASSERT_TRUE(Nav.DialogApply());
    EXPECT_FALSE(nestedOK);
    EXPECT_EQ(Host.Calls.filter("PutDeviceData").size(), 1);
    EXPECT_TRUE(noBusyFlag());
}

TEST_F(NavFixture, CancelClosesWithoutWritingEvenWhenAStepFails)
{
    open(dpKFactor);
    // Cancel discards the pending slave 3 as well.
    leave(3, -1, -1);
    ASSERT_TRUE(Nav.DialogCancel());
    // Cancel validates nothing, writes nothing and takes over no link settings.
    EXPECT_EQ(Host.Calls,
              (QStringList{"sound:wavBtnCancel", "movie:FadeButtons(KF)", "CloseUIPanel",
                           "NotifyPageExit dpKFactor", "log:Cancel dpKFactor"}));
    EXPECT_EQ(Current(), dpMain);
    EXPECT_EQ(NewSlave(), 0);

    open(dpKFactor);
    // When the exit notice throws, the page is already back on the main screen and no guard stays
    // up.
    Host.FailAt = "NotifyPageExit";
    EXPECT_THROW(Nav.DialogCancel(), Exception);
    EXPECT_EQ(Current(), dpMain);
    EXPECT_TRUE(noBusyFlag());
}

TEST_F(NavFixture, RefreshRereadsTheOpenPageOnly)
{
    // With no page open, all four actions return false without any host call.
    EXPECT_FALSE(Nav.DialogRefresh());
    EXPECT_FALSE(Nav.DialogApply());
    EXPECT_FALSE(Nav.DialogOK());
    EXPECT_FALSE(Nav.DialogCancel());
    EXPECT_TRUE(Host.Calls.isEmpty());
    open(dpUserEvents);
    ASSERT_TRUE(Nav.DialogRefresh());
    // Refresh only rereads the open page and logs; the panel stays.
    EXPECT_EQ(Host.Calls, (QStringList{"RereadUIPageData", "log:-Refresh dpUserEvents"}));
    EXPECT_TRUE(PanelOpen());
}

TEST_F(NavFixture, ResetDisplayBringsTheMainScreenBackFromAnyState)
{
    open(dpPulseOutput);
    // A page read that never returned: the user resets the main screen while it waits.
    bool reset = false;
    // Runs inside the dpWellsiteInfo read, as if the read never returned and the user reset the
    // screen while waiting.
    Host.DuringRead = [&] {
        leave(-1, 38400, -1);
        Host.Calls.clear();
        // StartResetDisplay precedes ResetDisplay, as the view calls them.
        Nav.StartResetDisplay();
        EXPECT_TRUE(Nav.ResetDisplay());
        reset = true;
        EXPECT_EQ(Host.Calls,
                  (QStringList{"sound:wavBtnCancel", "CloseUIPanel", "movie:ReturnToMainScreen"}));
        EXPECT_EQ(Current(), dpMain);
        EXPECT_FALSE(PanelOpen());
        EXPECT_FALSE(Nav.PageBusy());
        // The baud left pending during the read is dropped by the reset.
        EXPECT_EQ(NewBaud(), 0);
        // PageBusy is down after the reset, so a new page can open while the outer read is still
        // on the stack.
        EXPECT_TRUE(Nav.LaunchDialog(dpSystemConfig));
    };
    // The outer launch's result is not checked; only whether the reset ran inside it.
    Nav.LaunchDialog(dpWellsiteInfo);
    EXPECT_TRUE(reset);
}

// ---- autorun ----

// ---- page actions ----

TEST(PageActions, CommandsMoveTheBarAndTicksFollowTheOpenPage)
{
    // One command per PageActions entry, in that order: its bar position, then its page code.
    const QStringList expected{"SetBarPos(400);SC", "SetBarPos(364);MC", "SetBarPos(329);WI",
                               "SetBarPos(294);TC", "SetBarPos(258);KF", "SetBarPos(223);AO",
                               "SetBarPos(187);PO", "SetBarPos(152);FA", "SetBarPos(116);UE"};
    QStringList got;
    for (const TPageSpec& a : PageActions())
        got << PageActionCommand(a.Page);
    EXPECT_EQ(got, expected);
    // A sub-page has no command of its own.
    EXPECT_TRUE(PageActionCommand(dpGasComposition).isEmpty());
    EXPECT_EQ(ArchiveBarCommand(), "SetBarPos(152);GoToFA");

    // The first argument is the action and the second the open page. An action is ticked for its
    // own page and its sub-pages (Gas Composition under K-factor, the test pages under their
    // output pages); no action is ticked on the main screen.
    EXPECT_TRUE(PageActionTicked(dpKFactor, dpGasComposition));
    EXPECT_TRUE(PageActionTicked(dpAnalogOutput, dpTestAnalogOutput));
    EXPECT_TRUE(PageActionTicked(dpPulseOutput, dpTestPulseOutput));
    EXPECT_FALSE(PageActionTicked(dpPulseOutput, dpTestAnalogOutput));
    EXPECT_FALSE(PageActionTicked(dpSystemConfig, dpMain));
    EXPECT_TRUE(PageActionTicked(dpUserEvents, dpUserEvents));
}
