// What the main-screen movie does with the view's commands and the user's clicks: the order of
// its reports on play, its timers (shortened), the live-update switch without echo, the page
// bar, the states a page goes through, and commands it does not know.
#include "Wait.h"
#include "movie_interface_layout.h"
#include "movie_interface_logic.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <set>

using namespace MovieInterface;

namespace {

// Each test gets one movie whose reports arrive through the callback as "command/argument" strings
// in seen. SetUp shortens the shared MovieTiming values, and TearDown puts them back.
class MovieLogicTest : public ::testing::Test
{
  protected:
    // This copy is taken when the fixture is built, before SetUp shortens the timing.
    // MovieTiming() is assigned through as a shared reference, so without this restore the next
    // test would inherit the shortened or changed values.
    TMovieTiming saved = MovieTiming();
    QStringList seen; // "command/argument"
    std::unique_ptr<TMovieInterfaceLogic> movie;

    // With a 30 ms intro, a 40 ms clock and a 25 ms period unit, every timed event falls far
    // inside waitFor's default 3000 ms limit.
    void SetUp() override
    {
        MovieTiming().IntroMs = 30;
        MovieTiming().SecondMs = 40;
        MovieTiming().PeriodUnitMs = 25;
        movie = std::make_unique<TMovieInterfaceLogic>(
            [this](const QString& c, const QString& a) { seen << c + "/" + a; });
    }
    void TearDown() override
    {
        // The movie is destroyed first and the shared timing is restored afterwards, so the next
        // test starts from the saved values.
        movie.reset();
        MovieTiming() = saved;
    }
    void send(const QString& text)
    {
        // One text may hold several commands separated by ';', as in "SetBarPos(400);SC". Each is
        // run in the order written, and RunCommand's result is ignored here.
        for (const TMovieCommand& c : ParseMovieCommands(text))
            movie->RunCommand(c);
    }
    // This is true only if done() turned true within ms. A timeout gives false, which the callers'
    // ASSERT_TRUE turns into a failure.
    bool waitFor(const std::function<bool()>& done, int ms = 3000)
    {
        return Wait::WaitUntil(done, ms) == Wait::TWaitResult::Done;
    }
    // Play starts the 30 ms intro, and this returns once Ready() reports the end of it.
    bool playToReady()
    {
        movie->Play();
        return waitFor([&] { return movie->Ready(); });
    }
    // This returns everything recorded so far and empties seen, so later expectations only see
    // reports that come after the call.
    QStringList take()
    {
        QStringList s = seen;
        seen.clear();
        return s;
    }
};

} // namespace

// Play reports the version and asks for live updates at once. READY comes only when the intro
// ends. A second Play after Stop sends none of these again.
TEST_F(MovieLogicTest, PlayReportsVersionAsksForLiveUpdatesThenReady)
{
    EXPECT_FALSE(movie->Ready());
    movie->Play();
    // Both reports are already in seen when Play returns, before the intro timer has had a chance
    // to fire.
    EXPECT_EQ(seen,
              (QStringList{"Flash_Version/movie_interface 2.1", "Flash_Update/GETLIVEUPDATES"}));
    ASSERT_TRUE(waitFor([&] { return movie->Ready(); }));
    // READY being third means nothing else was reported between the request for live updates and
    // the end of the intro.
    EXPECT_EQ(seen.value(2), "Flash_Update/READY");
    EXPECT_EQ(seen.count("Flash_Update/READY"), 1);
    // Stopping and playing again repeats none of it.
    movie->Stop();
    take();
    movie->Play();
    // filter matches substrings, so any report whose text contains these words would fail the
    // check.
    EXPECT_TRUE(seen.filter("Flash_Version").isEmpty());
    EXPECT_TRUE(seen.filter("GETLIVEUPDATES").isEmpty());
    EXPECT_TRUE(seen.filter("READY").isEmpty());
}

TEST_F(MovieLogicTest, ClockTicksEverySecondAfterReadyOnly)
{
    movie->Play();
    // Right after Play the intro is still running, so no clock tick has come yet.
    EXPECT_FALSE(seen.contains("Flash_Update/1"));
    // At SecondMs of 40 ms, three ticks take about 120 ms, well inside the limit.
    ASSERT_TRUE(waitFor([&] { return seen.count("Flash_Update/1") >= 3; }));
    const qsizetype ready = seen.indexOf("Flash_Update/READY");
    EXPECT_LT(ready, seen.indexOf("Flash_Update/1"));
    EXPECT_FALSE(seen.contains("Flash_Update/0")) << "no update timer before StartUpdateTimer";
    movie->Stop();
    take();
    // 150 ms is more than three 40 ms clock periods, so a clock still running would have reported.
    Wait::Sleep(150);
    EXPECT_TRUE(seen.isEmpty()) << "a stopped movie is silent";
}

TEST_F(MovieLogicTest, UpdateTimerRunsAtTheMoviesPeriodWhileLiveUpdatesAreOn)
{
    ASSERT_TRUE(playToReady());
    take();
    // Live updates are switched on first, so the update timer, once started, can report at once.
    send("SetLiveUpdates(TRUE)");
    send("StartUpdateTimer(4)");
    EXPECT_EQ(seen, QStringList{"Button_Click/FULLUPDATE"}) << "the first start fills the screen";
    EXPECT_EQ(movie->UpdatePeriod(), 4);
    // A period of 4 units at PeriodUnitMs 25 means one "Flash_Update/0" every 100 ms.
    ASSERT_TRUE(waitFor([&] { return seen.count("Flash_Update/0") >= 2; }));

    // The sample period takes over; never below one second.
    struct
    {
        const char* command;
        int period;
    } periods[] = {{"SetUpdatePeriod(2)", 2},       {"SetUpdatePeriod(0)", 1},
                   {"SetUpdatePeriod(-5)", 1},      {"SetUpdatePeriod(x)", 1},
                   {"SetUpdatePeriod(1035)", 1035}, {"StartUpdateTimer(4)", 4}};
    // Zero, negative and unparsable periods all become 1, and a large value such as 1035 is kept.
    // A second StartUpdateTimer(4) sets the period back to 4 without another FULLUPDATE.
    for (const auto& p : periods) {
        send(p.command);
        EXPECT_EQ(movie->UpdatePeriod(), p.period) << p.command;
    }
    EXPECT_EQ(seen.count("Button_Click/FULLUPDATE"), 1) << "only the first start fills";

    // Switching live updates off stops only the update timer's reports. The 40 ms clock keeps
    // ticking.
    send("ToggleLiveUpdates(FALSE)");
    take();
    // 4 × 25 ms × 3 = 300 ms, three full update periods at period 4, so a running update timer
    // would certainly have reported.
    Wait::Sleep(4 * 25 * 3);
    EXPECT_FALSE(seen.contains("Flash_Update/0")) << "no updates while live updates are off";
    EXPECT_TRUE(seen.contains("Flash_Update/1")) << "the clock goes on";
    send("ToggleLiveUpdates(TRUE)");
    // Switching live updates back on resumes the updates without another StartUpdateTimer.
    ASSERT_TRUE(waitFor([&] { return seen.contains("Flash_Update/0"); }));
}

// The view's Set and Toggle commands change the switch silently. Only the user's ClickLiveSwitch
// reports a Change_Setting.
TEST_F(MovieLogicTest, TheViewsLiveUpdateCommandsAreNeverEchoedTheUsersSwitchIs)
{
    ASSERT_TRUE(playToReady());
    take();
    const char* commands[] = {"SetLiveUpdates(FALSE)", "ToggleLiveUpdates(TRUE)",
                              "ToggleLiveUpdates(FALSE)", "SetLiveUpdates(TRUE)",
                              "ToggleLiveUpdates(maybe)"};
    // After SetLiveUpdates(TRUE), an argument that is neither TRUE nor FALSE still leaves the
    // switch on.
    const bool states[] = {false, true, false, true, true};
    for (int i = 0; i < 5; ++i) {
        send(commands[i]);
        EXPECT_EQ(movie->LiveUpdates(), states[i]) << commands[i];
    }
    EXPECT_TRUE(seen.filter("Change_Setting").isEmpty()) << seen.join(", ").toStdString();

    // The switch is on after the table, so the first click reports OFF and the second reports ON.
    movie->ClickLiveSwitch();
    movie->ClickLiveSwitch();
    EXPECT_EQ(seen,
              (QStringList{"Change_Setting/LIVEUPDATES_OFF", "Change_Setting/LIVEUPDATES_ON"}));
}

// SetBarPos picks the bar's page by position, and a following page code clicks it. GoToFA,
// ShowPage or a bare SetBarPos move the bar without a click. Position 17 matches no page, so the
// bar stays on TC from the case before.
TEST_F(MovieLogicTest, PageCommandsMoveTheBarAndClickAsTheUserWould)
{
    ASSERT_TRUE(playToReady());
    take();
    struct
    {
        const char* text;
        const char* bar;
        const char* click; // nullptr: no click
    } cases[] = {
        {"SetBarPos(400);SC", "SC", "SC"},         {"SetBarPos(364);MC", "MC", "MC"},
        {"SetBarPos(329);WI", "WI", "WI"},         {"SetBarPos(294);TC", "TC", "TC"},
        {"SetBarPos(258);KF", "KF", "KF"},         {"SetBarPos(223);AO", "AO", "AO"},
        {"SetBarPos(187);PO", "PO", "PO"},         {"SetBarPos(152);FA", "FA", "FA"},
        {"SetBarPos(116);UE", "UE", "UE"},         {"SetBarPos(152);GoToFA", "FA", nullptr},
        {"SetBarPos(294)", "TC", nullptr},         {"SetBarPos(17)", "TC", nullptr},
        {"SetBarPos(258);ShowPage", "KF", nullptr}};
    for (const auto& c : cases) {
        send(c.text);
        // BarPage() is an optional index into MoviePages(). It must be set after every case here.
        ASSERT_TRUE(movie->BarPage()) << c.text;
        EXPECT_EQ(MoviePages()[size_t(*movie->BarPage())].Code, c.bar) << c.text;
        // Each case produces either exactly one Button_Click for its code or no report at all.
        EXPECT_EQ(take(), c.click ? QStringList{QString("Button_Click/") + c.click} : QStringList{})
            << c.text;
    }
}

TEST_F(MovieLogicTest, APageCommandBeforeReadyBringsTheMovieToReadyFirst)
{
    // The autorun start pages never play the movie.
    send("SetBarPos(152);GoToFA");
    // A page command sent to a movie that was never played both starts it and ends the intro at
    // once.
    EXPECT_TRUE(movie->Ready());
    EXPECT_TRUE(movie->Playing());
    // The three start-up reports come in the same order Play gives them, with READY immediately
    // after.
    EXPECT_EQ(seen, (QStringList{"Flash_Version/movie_interface 2.1", "Flash_Update/GETLIVEUPDATES",
                                 "Flash_Update/READY"}));
    EXPECT_TRUE(movie->PageOpen());

    // In the middle of the intro too; the click follows the ready state.
    movie = std::make_unique<TMovieInterfaceLogic>(
        [this](const QString& c, const QString& a) { seen << c + "/" + a; });
    // A 60 s intro means only the page command can make this movie ready within the test.
    MovieTiming().IntroMs = 60000;
    movie->Play();
    take();
    send("SetBarPos(400);SC");
    // READY is reported before the page's click, so the view sees the movie ready before any page
    // opens.
    EXPECT_EQ(seen, (QStringList{"Flash_Update/READY", "Button_Click/SC"}));
    // Data commands do not end the intro.
    auto third = std::make_unique<TMovieInterfaceLogic>([](const QString&, const QString&) {});
    third->Play();
    // Neither a FullUpdate, even one with a short payload, nor StartWait ends the intro.
    third->RunCommand({"FullUpdate", "a|"});
    third->RunCommand({"StartWait", ""});
    EXPECT_FALSE(third->Ready());
}

TEST_F(MovieLogicTest, APageGoesThroughItsStatesAndPageExitResetsThemAll)
{
    ASSERT_TRUE(playToReady());
    send("StartWaitBitsRead");
    EXPECT_EQ(movie->WaitBits(), TWaitBits::Read);
    send("SetBarPos(258);KF");
    // Ending the read wait leaves the page open that KF opened during the wait.
    send("StopWaitBitsRead");
    EXPECT_EQ(movie->WaitBits(), TWaitBits::None);
    EXPECT_TRUE(movie->PageOpen());
    EXPECT_FALSE(movie->ButtonActive(kSYNCCLOCK)) << "main-screen buttons sleep under a page";
    EXPECT_FALSE(movie->LiveSwitchActive());
    EXPECT_TRUE(movie->ButtonActive(kOK));
    // A page's sub-code sent bare opens that sub-page, and its "_Close" form closes it.
    send("GC");
    EXPECT_EQ(movie->SubPage(), "GC");
    send("AOTest_Close");
    EXPECT_EQ(movie->SubPage(), "GC") << "closing another sub-page changes nothing";
    send("GC_Close");
    EXPECT_EQ(movie->SubPage(), "");
    send("GC");
    // Once the page's bar is faded, both the dialog buttons and the bar stop taking clicks.
    send("FadeButtons(KF)");
    EXPECT_TRUE(movie->Faded());
    EXPECT_FALSE(movie->ButtonActive(kOK));
    EXPECT_FALSE(movie->ButtonActive("SC")) << "a faded bar takes no clicks";
    send("StartWaitBitsSave");
    EXPECT_EQ(movie->WaitBits(), TWaitBits::Save);
    take();
    // DoPageExit clears the bar page, the open page, the fade and the sub-page. StopWaitBitsSave
    // clears the save wait. The only report is one FULLUPDATE.
    send("DoPageExit(KF);StopWaitBitsSave");
    EXPECT_FALSE(movie->BarPage());
    EXPECT_FALSE(movie->PageOpen());
    EXPECT_FALSE(movie->Faded());
    EXPECT_EQ(movie->SubPage(), "");
    EXPECT_EQ(movie->WaitBits(), TWaitBits::None);
    EXPECT_EQ(seen, QStringList{"Button_Click/FULLUPDATE"}) << "the page may have changed settings";
    EXPECT_TRUE(movie->ButtonActive(kSYNCCLOCK));

    // The reset of the main screen clears everything too, the summary's wait included.
    send("SetBarPos(223);AO;AOTest;StartWait;StartWaitBitsRead;FadeButtons(AO)");
    // ReturnToMainScreen also clears the summary wait that StartWait set. DoPageExit is not asked
    // to do that here.
    send("ReturnToMainScreen");
    EXPECT_FALSE(movie->BarPage());
    EXPECT_FALSE(movie->PageOpen() || movie->Faded() || movie->SummaryWait());
    EXPECT_EQ(movie->SubPage(), "");
    EXPECT_EQ(movie->WaitBits(), TWaitBits::None);
}

// Every button laid out wakes and sleeps with its group: the bar while it is not faded, the
// dialog buttons on an open page that waits for nothing, the main screen's while no page covers
// them; none before the movie is ready or once it stops. A button given only a place behaves
// as its neighbours do.
TEST_F(MovieLogicTest, EachLaidOutButtonTakesClicksWhenItsGroupDoes)
{
    // The states are entered in order, each building on the one before, and one movie is used
    // throughout. bar, dialog and main give the expected activity of each group.
    const struct
    {
        const char* state;
        std::function<void()> enter;
        bool bar, dialog, main;
    } states[] = {
        {"before play", [] {}, false, false, false},
        {"the intro",
         [&] {
             // A 60 s intro keeps the movie unready while this state is checked.
             MovieTiming().IntroMs = 60000;
             movie->Play();
         },
         false, false, false},
        {"the main screen",
         [&] {
             MovieTiming().IntroMs = 0;
             ASSERT_TRUE(playToReady());
         },
         true, false, true},
        {"a page", [&] { send("SetBarPos(258);KF"); }, true, true, false},
        {"a page reading", [&] { send("StartWaitBitsRead"); }, true, false, false},
        {"a page read", [&] { send("StopWaitBitsRead"); }, true, true, false},
        {"a faded page", [&] { send("FadeButtons(KF)"); }, false, false, false},
        {"the main screen again", [&] { send("DoPageExit(KF)"); }, true, false, true},
        {"stopped", [&] { movie->Stop(); }, false, false, false},
    };
    // This collects the groups that have at least one laid-out button, so the loop below exercises
    // all three groups.
    std::set<TButtonGroup> laidOut;
    for (const TMovieButton& b : MovieButtons())
        laidOut.insert(b.Group);
    EXPECT_EQ(laidOut.size(), 3u) << "every group has its buttons";
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        s.enter();
        for (const TMovieButton& b : MovieButtons()) {
            // The expected activity is chosen by group: Bar gives s.bar, Dialog gives s.dialog,
            // and any other group gives s.main.
            const bool expected = b.Group == TButtonGroup::Bar      ? s.bar
                                  : b.Group == TButtonGroup::Dialog ? s.dialog
                                                                    : s.main;
            EXPECT_EQ(movie->ButtonActive(b.Code), expected) << b.Code.toStdString();
        }
    }
    EXPECT_FALSE(movie->ButtonActive(kFULLUPDATE)) << "a code that is no button";
}

TEST_F(MovieLogicTest, TheTitleBandNamesThePageThatIsOpen)
{
    ASSERT_TRUE(playToReady());
    // The cases run in sequence on one movie, so each title depends on the state the earlier rows
    // left. Closing a sub-page falls back to its page's title, and ShowPage shows the bar's page
    // rather than an open test sub-page.
    const std::pair<const char*, const char*> cases[] = {
        {"StopWait", "MAIN SCREEN"},
        {"SetBarPos(400);SC", "SYSTEM SETUP"},
        {"SetBarPos(364);MC", "COMMUNICATIONS PORT"},
        {"SetBarPos(258);KF", "K-FACTOR ENTRY"},
        {"GC", "GAS COMPOSITION"},
        {"GC_Close", "K-FACTOR ENTRY"},
        {"SetBarPos(223);AO", "4-20 mA OUTPUT"},
        {"AOTest", "4-20 mA OUTPUT TEST"},
        {"SetBarPos(187);PO;POTest", "PULSE OUTPUT TEST"},
        {"DoPageExit(PO)", "MAIN SCREEN"},
        {"GoToFA", "FLOW ARCHIVE"},
        {"ReturnToMainScreen", "MAIN SCREEN"},
        {"SetBarPos(116)", "MAIN SCREEN"}, // the bar moves, no page opens
        // A page the view opened after a failed attempt shows itself without a click.
        {"SetBarPos(294);ShowPage", "TURBINE INPUT"},
        {"SetBarPos(223);AO;AOTest;ShowPage", "4-20 mA OUTPUT"},
        {"ReturnToMainScreen;ShowPage", "MAIN SCREEN"}, // no page at the bar: nothing to show
    };
    for (const auto& [commands, title] : cases) {
        send(commands);
        EXPECT_EQ(movie->PageTitle(), title) << commands;
    }
}

TEST_F(MovieLogicTest, ClicksRaiseButtonClickOnlyForActiveButtons)
{
    // Before Play, neither a bar code nor a main-screen code produces a report.
    movie->ClickButton("SC");
    movie->ClickButton(kHA);
    EXPECT_TRUE(seen.filter("Button_Click").isEmpty())
        << "nothing is active before the movie plays";
    ASSERT_TRUE(playToReady());
    take();
    for (const char* code : {"HA", "REALTIMEUPDATE", "RESETFLOWTOTAL", "SYNCCLOCK"})
        movie->ClickButton(code);
    // With no page open, the dialog buttons are asleep.
    for (const char* code : {"OK", "APPLY", "CANCEL", "REFRESH"})
        movie->ClickButton(code); // no page open
    // An unknown code is ignored without a report.
    movie->ClickButton("NOSUCH");
    EXPECT_EQ(take(), (QStringList{"Button_Click/HA", "Button_Click/REALTIMEUPDATE",
                                   "Button_Click/RESETFLOWTOTAL", "Button_Click/SYNCCLOCK"}));
    // Opening WI wakes the dialog buttons and puts HA and SYNCCLOCK to sleep, so only the four
    // dialog clicks are reported after WI.
    movie->ClickButton("WI");
    for (const char* code : {"OK", "APPLY", "CANCEL", "REFRESH", "HA", "SYNCCLOCK"})
        movie->ClickButton(code);
    // The bar stays active under an open page, so PO is reported.
    movie->ClickButton("PO"); // another page while one is open
    EXPECT_EQ(take(),
              (QStringList{"Button_Click/WI", "Button_Click/OK", "Button_Click/APPLY",
                           "Button_Click/CANCEL", "Button_Click/REFRESH", "Button_Click/PO"}));
    // While the page is read the dialog buttons wait; a failed read leaves the bar usable.
    send("StartWaitBitsRead");
    // During a page read, OK is dropped without a report.
    movie->ClickButton("OK");
    EXPECT_TRUE(seen.isEmpty());
    // A bar click during the read is reported, and it also clears the read wait.
    movie->ClickButton("PO");
    EXPECT_EQ(take(), QStringList{"Button_Click/PO"});
    EXPECT_EQ(movie->WaitBits(), TWaitBits::None);
}

TEST_F(MovieLogicTest, DataCommandsAndUnknownCommands)
{
    ASSERT_TRUE(playToReady());
    take();
    QStringList texts;
    // The texts are "v0" to "v39", one per summary field, so each text shows where it landed.
    for (int i = 0; i < kSummaryTexts; ++i)
        texts << QString("v%1").arg(i);
    // StopWait then FullUpdate puts every text in place. "v7" at stGrandTotal shows that field
    // sits at index 7.
    send("StopWait;FullUpdate(" + JoinMoviePayload(texts) + ")");
    EXPECT_EQ(movie->Summary().Text(stGrandTotal), "v7");
    send("StartWait");
    EXPECT_TRUE(movie->SummaryWait());
    // A real-time payload starts at kFirstRealTimeText. It leaves the earlier fields as the full
    // update set them and ends the summary wait through the leading StopWait.
    send("StopWait;RealTimeUpdate(" + JoinMoviePayload(texts.mid(kFirstRealTimeText)) + ")");
    EXPECT_FALSE(movie->SummaryWait());
    EXPECT_EQ(movie->Summary().Text(stContractHour), "v0") << "a real-time update keeps 0 to 6";
    // ClockUpdate stores its argument unchanged as the device time text.
    send("ClockUpdate(12/12/26 05:04:09 PM)");
    EXPECT_EQ(movie->Summary().Text(stDeviceTime), "12/12/26 05:04:09 PM");
    // In this table, only the lower-case "false" clears the stale flag. Both "TRUE" and an
    // unrecognised word set it.
    for (const auto& [command, stale] : {std::pair{"SetStale(TRUE)", true},
                                         {"SetStale(maybe)", true},
                                         {"SetStale(false)", false}}) {
        send(command);
        EXPECT_EQ(movie->Stale(), stale) << command;
    }

    // RunCommand returns false for an unknown command and for an argument it cannot use: a bar
    // position that is not a number, or an empty live-update or stale value.
    EXPECT_FALSE(movie->RunCommand({"Explode", "now"}));
    EXPECT_FALSE(movie->RunCommand({"SetBarPos", "abc"}));
    EXPECT_FALSE(movie->RunCommand({"SetLiveUpdates", ""}));
    EXPECT_FALSE(movie->RunCommand({"SetStale", ""}));
    EXPECT_TRUE(movie->RunCommand({"FadeButtons", ""}))
        << "the view sends FadeButtons() for pages without a code";
    // None of the data commands or rejected commands produced a report.
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(MovieLogicTest, TheWatermarkFromHomeAsksForTheLiveUpdateSettingAgain)
{
    ASSERT_TRUE(playToReady());
    send("ToggleLiveUpdates(FALSE)"); // entering the register editor
    take();
    // PlayWatermark asks the view for the live-update setting again and reports nothing else.
    movie->PlayWatermark();
    EXPECT_EQ(seen, QStringList{"Flash_Update/GETLIVEUPDATES"});
    EXPECT_GE(movie->WatermarkElapsed(), 0);
}

TEST_F(MovieLogicTest, APageThatNeverOpenedOrWasNeverLeftDoesNotFreezeTheScreen)
{
    // Settle times of 60 ms for a page and 120 ms for a fade. The sleeps below fall on either side
    // of these.
    MovieTiming().PageSettleMs = 60;
    MovieTiming().FadeSettleMs = 120;
    ASSERT_TRUE(playToReady());
    // The clock comes only while the view's panel is closed and no page is being opened.
    send("SetBarPos(329);WI;StartWaitBitsRead");
    send("ClockUpdate(12/12/26 05:04:09 PM)");
    // A clock update inside PageSettleMs does not count as a failed read, so the page stays open.
    EXPECT_TRUE(movie->PageOpen()) << "between the click and the page's read";
    // 80 ms is more than PageSettleMs of 60.
    Wait::Sleep(80);
    // A clock update after the settle time, with the page still in its read wait, closes the page,
    // clears the bar page and ends the wait.
    send("ClockUpdate(12/12/26 05:04:10 PM)"); // the read failed and was aborted
    EXPECT_FALSE(movie->PageOpen());
    EXPECT_FALSE(movie->BarPage());
    EXPECT_EQ(movie->WaitBits(), TWaitBits::None);

    // A save with the panel closed gets the clock too; the fade stays while the save may run.
    send("SetBarPos(329);WI");
    send("FadeButtons(WI);StartWaitBitsSave");
    // 80 ms is still inside FadeSettleMs of 120, so a clock update must leave the fade and the
    // save wait alone.
    Wait::Sleep(80);
    send("ClockUpdate(12/12/26 05:04:11 PM)");
    EXPECT_TRUE(movie->Faded());
    EXPECT_EQ(movie->WaitBits(), TWaitBits::Save);
    // 80 + 60 = 140 ms is past FadeSettleMs of 120, so the next clock update ends the stuck save.
    Wait::Sleep(60);
    send("ClockUpdate(12/12/26 05:04:12 PM)"); // the save failed: no DoPageExit
    EXPECT_FALSE(movie->Faded());
    EXPECT_FALSE(movie->PageOpen());
    EXPECT_TRUE(movie->ButtonActive("WI"));
    EXPECT_TRUE(seen.filter("FULLUPDATE").isEmpty()) << "only a page exit asks for a full update";
}
