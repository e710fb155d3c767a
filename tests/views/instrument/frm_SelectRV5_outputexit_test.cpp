// An output under test on the simulated RV-500, and every way out of it as a user takes them:
// given back when another page opens and on every way out after; kept with its test page while
// the give-back does not go through (another page, OK, Cancel, the view's ways out); given back
// without a prompt at a close without asking (Quit, a signal); Quit in the close's own box, from
// the window's close box and from File > Exit; a signal from any state; a way out taken while
// the test page's live read waits on the device; the close's give-back after the baud session
// lapsed.
#include "NavigationFixture.h"

#include "app/ui/ModalAnswer.h"
#include "device/LogSimFixture.h"
#include "dlg_CommError.h"
#include "movie_interface.h"
#include "movie_interface_layout.h"
#include "pd_modbus.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <csignal>

namespace {

// Waits, events flowing, also once a signal's shutdown has ended every wait of the program's
// own (the close may still be unwinding then).
bool waitThroughShutdown(const std::function<bool()>& done, int ms = 20000)
{
    QTimer tick;
    tick.start(5);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The frame of the master's transmit line ("12:00:00 TX> 01 06 ...").
QByteArray sentFrame(const QByteArray& line)
{
    const int at = line.indexOf("> ");
    return at < 0 ? QByteArray() : QByteArray::fromHex(line.mid(at + 2).replace(' ', ""));
}

} // namespace

// ---- an output under test, and the ways out of it ----

namespace {

enum class TWayOut { Close, Welcome, AdvancedMode, MainScreen, OK, Cancel, PageFails };
struct TOutputWayOutCase
{
    bool analog;  // else the pulse output
    bool enabled; // the output's source was 1 when the test opened
    TWayOut way;  // after another page opened over the test
};
void PrintTo(const TOutputWayOutCase& c, std::ostream* os)
{
    static const char* const ways[] = {"close", "welcome", "advanced mode", "main screen",
                                       "OK",    "Cancel",  "page fails"};
    *os << (c.analog ? "analog" : "pulse") << '/' << (c.enabled ? "enabled" : "not enabled") << '/'
        << ways[int(c.way)];
}

} // namespace

class TOutputWayOutTest : public TNavigationTest,
                          public ::testing::WithParamInterface<TOutputWayOutCase>
{
};

// The user tests an output, then clicks Turbine Input in the movie's bar (it stays live during a
// test): the output goes back to its source before the page is read, and every way out after
// that leaves it there. An output that was not enabled is never written.
TEST_P(TOutputWayOutTest, TheOutputIsGivenBackWhenAnotherPageOpensAndStaysSo)
{
    const TOutputWayOutCase c = GetParam();
    if (c.way == TWayOut::AdvancedMode)
        withRegisterMaps();
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    const int source = outputSource(c.analog);
    TpgOutputTest* test = startOutputTest(c.analog, c.enabled ? 1 : 0);
    ASSERT_TRUE(test);
    const TUIDialogPage outputPage = test->Kind().OutputPage;
    EXPECT_EQ(sim->Register(source), 0);
    EXPECT_EQ(v->Navigation().CurrentPage(), test->Kind().Page);

    sim->ClearJournal();
    if (c.way == TWayOut::PageFails) {
        // The source's write goes through; the page's reads after it go unanswered.
        TSimFault deaf{TSimFault::TKind::Deaf, -1};
        deaf.From = [](const TSimRequest& r) { return r.Function == 0x03; };
        sim->InjectFault(deaf);
        queueUi->OnPrompt = [&] { sim->ClearFaults(); };
        queueUi->answers = {mrAbort};
    }
    clickMovie("TC");
    if (c.way == TWayOut::PageFails) {
        ASSERT_TRUE(waitFor([&] { return !queueUi->shown.empty() && idle(); }));
        // The panel goes back to the output's page, not to a test whose output is back.
        EXPECT_TRUE(pageOpen(outputPage));
        EXPECT_EQ(v->PageSheetOnShow(), outputPage);
        EXPECT_FALSE(movie().Logic().PageTitle().endsWith(" TEST"))
            << movie().Logic().PageTitle().toStdString();
        EXPECT_EQ(movie().Logic().BarPage(),
                  MovieInterface::PageIndexOfCode(QString::fromLatin1(PageSpec(outputPage).Code)));
    } else {
        ASSERT_TRUE(waitFor([&] { return pageOpen(dpTurbineConfig) && idle(); }));
    }
    EXPECT_FALSE(test->Testing());
    EXPECT_EQ(sim->Register(source), c.enabled ? 1 : 0);
    EXPECT_EQ(SimWritesTo(*sim, source), c.enabled ? std::vector<int>{1} : std::vector<int>{})
        << "given back before the page was read, once";

    switch (c.way) {
    case TWayOut::Close:
        form->close();
        ASSERT_TRUE(waitFor([&] { return !form->isVisible(); }));
        break;
    case TWayOut::Welcome:
        v->actFileReturnToSplash->trigger();
        ASSERT_TRUE(waitFor([&] { return welcome() != nullptr; }));
        break;
    case TWayOut::AdvancedMode:
        v->actModbusRegistersMenu->trigger();
        ASSERT_TRUE(
            waitFor([&] { return v->pgcMain->currentWidget() == v->tsConfigReg && idle(); }));
        break;
    case TWayOut::MainScreen:
    case TWayOut::OK:
    case TWayOut::Cancel:
    case TWayOut::PageFails: // the output's page, left by Cancel
        (c.way == TWayOut::MainScreen ? v->actResetDisplay
         : c.way == TWayOut::OK       ? v->dxbPageOK
                                      : v->dxbPageCancel)
            ->trigger();
        ASSERT_TRUE(waitFor([&] { return mainScreen() && idle(); }));
        break;
    }
    EXPECT_EQ(sim->Register(source), c.enabled ? 1 : 0);
    EXPECT_EQ(SimWritesTo(*sim, source), c.enabled ? std::vector<int>{1} : std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(, TOutputWayOutTest, ::testing::ValuesIn([] {
                             std::vector<TOutputWayOutCase> cases;
                             for (bool analog : {true, false})
                                 for (TWayOut way :
                                      {TWayOut::Close, TWayOut::Welcome, TWayOut::AdvancedMode,
                                       TWayOut::MainScreen, TWayOut::OK, TWayOut::Cancel,
                                       TWayOut::PageFails})
                                     cases.push_back({analog, true, way});
                             cases.push_back({true, false, TWayOut::Close});
                             cases.push_back({false, false, TWayOut::OK});
                             return cases;
                         }()));

class TGiveBackFailsTest : public TNavigationTest, public ::testing::WithParamInterface<int>
{
};

// The device does not hear the source written back as another page opens over an analog test;
// the technician answers the prompt. Retry gives the output back and the page opens; Abort keeps
// the test, and the next way out gives it back; Quit gives it back as the program closes.
TEST_P(TGiveBackFailsTest, TheOutputIsGivenBackWhateverThePromptIsAnswered)
{
    const int answer = GetParam();
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    const int source = outputSource(true);
    TpgOutputTest* test = startOutputTest(true);
    ASSERT_TRUE(test);
    ASSERT_EQ(sim->Register(source), 0);

    sim->InjectFault(deafFromSourceWrite(source));
    queueUi->OnPrompt = [&] { sim->ClearFaults(); };
    queueUi->answers = {answer};
    queueUi->main = form.get(); // where Quit closes the program
    clickMovie("TC");
    ASSERT_TRUE(waitFor([&] { return !queueUi->shown.empty(); }));
    if (answer == mrNo) {
        ASSERT_TRUE(waitFor([&] { return !form->isVisible(); }));
        EXPECT_EQ(sim->Register(source), 1) << "given back as the program closed";
        return;
    }
    ASSERT_TRUE(waitFor([&] { return idle() && !v->Navigation().PageBusy(); }));
    if (answer == mrRetry) {
        EXPECT_TRUE(waitFor([&] { return pageOpen(dpTurbineConfig) && idle(); }));
        EXPECT_FALSE(test->Testing());
        EXPECT_EQ(sim->Register(source), 1);
    } else {
        EXPECT_TRUE(test->Testing()) << "the test holds the output until a way out gives it back";
        EXPECT_EQ(sim->Register(source), 0);
        EXPECT_TRUE(pageOpen(test->Kind().Page)) << "Turbine Input did not open over it";
        v->actResetDisplay->trigger();
        ASSERT_TRUE(waitFor([&] { return mainScreen() && idle(); }));
        EXPECT_FALSE(test->Testing());
        EXPECT_EQ(sim->Register(source), 1);
    }
    EXPECT_EQ(queueUi->shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(, TGiveBackFailsTest, ::testing::Values(mrRetry, mrAbort, mrNo),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == mrRetry   ? "Retry"
                                                : i.param == mrAbort ? "Abort"
                                                                     : "Quit");
                         });

// ---- the ways out of a test page, as a user takes them ----

namespace {

enum class TWayOutOfTest {
    MainScreen,
    AnotherPage,
    Welcome,
    AdvancedMode,
    OK,
    Cancel,
    Done,
    FileExit,
    WindowClose
};
const char* WayOutName(TWayOutOfTest w)
{
    static const char* const names[] = {"main screen",   "another page", "welcome screen",
                                        "advanced mode", "OK",           "Cancel",
                                        "Done",          "File > Exit",  "window's close box"};
    return names[int(w)];
}
void PrintTo(TWayOutOfTest w, std::ostream* os)
{
    *os << WayOutName(w);
}

} // namespace

class TWayOutTest : public TNavigationTest
{
  protected:
    // The window system's close box: a spontaneous close event to the native window (File >
    // Exit closes the window from the program instead).
    void closeFromTitleBar()
    {
        QCloseEvent e;
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::instance()->notify(form->windowHandle(), &e);
    }
    // The View and File menus, the movie's bar (Turbine Input), the frame's OK and Cancel, the
    // test page's Done, the window's close box.
    void takeWayOut(TWayOutOfTest way, TpgOutputTest& test)
    {
        TfrmSelectRV5* v = rv5();
        switch (way) {
        case TWayOutOfTest::MainScreen:
            v->actResetDisplay->trigger();
            break;
        case TWayOutOfTest::AnotherPage:
            clickMovie("TC");
            break;
        case TWayOutOfTest::Welcome:
            v->actFileReturnToSplash->trigger();
            break;
        case TWayOutOfTest::AdvancedMode:
            v->actModbusRegistersMenu->trigger();
            break;
        case TWayOutOfTest::OK:
            v->dxbPageOK->trigger();
            break;
        case TWayOutOfTest::Cancel:
            v->dxbPageCancel->trigger();
            break;
        case TWayOutOfTest::Done:
            test.btnDoneTesting->click();
            break;
        case TWayOutOfTest::FileExit:
            v->actBaseFileExit->trigger();
            break;
        case TWayOutOfTest::WindowClose:
            closeFromTitleBar();
            break;
        }
    }
    // The boxes that the test's give-back raised: while the device stays deaf the test page's
    // live read asks again on its own, and those do not count.
    long giveBackBoxes(const TpgOutputTest& test) const
    {
        return std::count_if(
            queueUi->shown.begin(), queueUi->shown.end(),
            [&](const QStringList& d) { return d.value(0).contains(test.Kind().Exit); });
    }
};

// ---- an output whose give-back does not go through keeps the test open ----

namespace {

struct TKeptOutputCase
{
    bool analog;
    int answer; // mrAbort, mrCancel (the box closed) or mrNo (Quit, the device staying deaf)
    // OK, Cancel, Done or another page: with the device hearing again, after Abort or the box
    // closed; and first, the way out whose give-back is not heard.
    TWayOutOfTest then;
    TWayOutOfTest first = TWayOutOfTest::AnotherPage;
    // The device stays deaf after the answer until the second way out, instead of hearing
    // again while the box is up.
    bool staysDeaf = false;
};
void PrintTo(const TKeptOutputCase& c, std::ostream* os)
{
    *os << (c.analog ? "analog" : "pulse") << '/' << WayOutName(c.first) << '/'
        << (c.answer == mrAbort    ? "Abort"
            : c.answer == mrCancel ? "box closed"
                                   : "Quit")
        << '/' << (c.answer == mrNo ? "-" : WayOutName(c.then)) << (c.staysDeaf ? "/deaf" : "");
}

} // namespace

class TKeptOutputTest : public TWayOutTest, public ::testing::WithParamInterface<TKeptOutputCase>
{
};

// Turbine Input is clicked in the movie's bar during a test, or the test page's OK or Cancel, and
// the device does not hear the source written back. Whatever the prompt is answered, Turbine
// Input does not open over an output cut off from the flow, and the panel does not close over
// it: the test page stays with its band and bar, its test running, and no OK or Cancel is
// logged, until a way out with the device hearing again gives the output back (whether it hears
// again while the box is up, or stays deaf until then). Quit closes the program without a second
// prompt, and the daily log says the output was not given back.
TEST_P(TKeptOutputTest, AnotherPageDoesNotOpenWhileTheOutputIsNotGivenBack)
{
    const TKeptOutputCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    const int source = outputSource(c.analog);
    TpgOutputTest* test = startOutputTest(c.analog);
    ASSERT_TRUE(test);
    const TUIDialogPage testPage = test->Kind().Page;
    const TUIDialogPage outputPage = test->Kind().OutputPage;

    sim->ClearJournal();
    sim->InjectFault(deafFromSourceWrite(source));
    if (c.answer != mrNo && !c.staysDeaf)
        queueUi->OnPrompt = [&] { sim->ClearFaults(); };
    queueUi->answers = {c.answer};
    queueUi->main = form.get();
    takeWayOut(c.first, *test);
    ASSERT_TRUE(waitFor([&] { return !queueUi->shown.empty(); }));
    if (c.answer == mrNo) {
        ASSERT_TRUE(waitFor([&] { return !form->isVisible(); }));
        EXPECT_EQ(queueUi->shown.size(), 1u) << "the close asked nothing more";
        EXPECT_FALSE(mapRead(200)) << "Turbine Input was read";
        EXPECT_EQ(sim->Register(source), 0);
        EXPECT_TRUE(dailyLog().contains("output under test not given back"));
        return;
    }
    ASSERT_TRUE(waitFor([&] { return idle() && !v->Navigation().PageBusy(); }));
    settle(); // what the opening would do next has had its turn
    EXPECT_TRUE(test->Testing());
    EXPECT_EQ(sim->Register(source), 0);
    EXPECT_TRUE(pageOpen(testPage));
    EXPECT_EQ(v->PageSheetOnShow(), testPage);
    EXPECT_TRUE(movie().Logic().PageTitle().endsWith(" TEST"))
        << movie().Logic().PageTitle().toStdString();
    EXPECT_EQ(movie().Logic().BarPage(),
              MovieInterface::PageIndexOfCode(QString::fromLatin1(PageSpec(outputPage).Code)));
    EXPECT_FALSE(mapRead(200)) << "Turbine Input was read";
    EXPECT_FALSE(dailyLog().contains("Open dpTurbineConfig"));
    const QString testPageName = TUIDialogPageName(testPage);
    EXPECT_FALSE(dailyLog().contains("OK " + testPageName));
    EXPECT_FALSE(dailyLog().contains("Cancel " + testPageName));
    EXPECT_EQ(giveBackBoxes(*test), 1);
    if (c.staysDeaf) {
        // The test page's live read goes on and asks again on its own; its boxes are closed
        // unanswered. The device then hears again.
        ASSERT_TRUE(waitFor([&] { return queueUi->shown.size() > 1; }));
        EXPECT_TRUE(test->Testing());
        EXPECT_TRUE(pageOpen(testPage));
        sim->ClearFaults();
        ASSERT_TRUE(waitFor([&] { return idle(); }));
    }

    takeWayOut(c.then, *test);
    switch (c.then) {
    case TWayOutOfTest::OK:
    case TWayOutOfTest::Cancel:
        ASSERT_TRUE(waitFor([&] { return mainScreen() && idle(); }));
        EXPECT_TRUE(
            dailyLog().contains((c.then == TWayOutOfTest::OK ? "OK " : "Cancel ") + testPageName));
        break;
    case TWayOutOfTest::Done:
        ASSERT_TRUE(waitFor([&] { return pageOpen(outputPage) && drained(); }));
        break;
    case TWayOutOfTest::AnotherPage:
        ASSERT_TRUE(waitFor([&] { return pageOpen(dpTurbineConfig) && idle(); }));
        EXPECT_TRUE(mapRead(200));
        break;
    default:
        FAIL() << "not a way out of this test";
    }
    EXPECT_FALSE(test->Testing());
    EXPECT_EQ(sim->Register(source), 1);
    EXPECT_EQ(giveBackBoxes(*test), 1);
    if (!c.staysDeaf) {
        EXPECT_EQ(queueUi->shown.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , TKeptOutputTest, ::testing::ValuesIn([] {
        std::vector<TKeptOutputCase> cases;
        for (bool analog : {true, false}) {
            for (TWayOutOfTest then : {TWayOutOfTest::OK, TWayOutOfTest::Cancel,
                                       TWayOutOfTest::Done, TWayOutOfTest::AnotherPage})
                cases.push_back({analog, mrAbort, then});
            cases.push_back({analog, mrCancel, TWayOutOfTest::Done});
            cases.push_back({analog, mrNo, TWayOutOfTest::OK});
            // The test page's own OK and Cancel.
            for (TWayOutOfTest first : {TWayOutOfTest::OK, TWayOutOfTest::Cancel})
                for (bool staysDeaf : {false, true})
                    cases.push_back({analog, mrAbort, first, first, staysDeaf});
            cases.push_back({analog, mrNo, TWayOutOfTest::OK,
                             analog ? TWayOutOfTest::OK : TWayOutOfTest::Cancel});
        }
        return cases;
    }()));

class TViewStaysTest : public TWayOutTest, public ::testing::WithParamInterface<TWayOutOfTest>
{
};

// The view's ways out during a test, the source's write unheard and the prompt answered Abort:
// the view stays on the test page, its test running. The same way out with the device hearing
// again gives the output back and goes on.
TEST_P(TViewStaysTest, AWayOutWhoseGiveBackIsAbortedKeepsTheView)
{
    const TWayOutOfTest way = GetParam();
    if (way == TWayOutOfTest::AdvancedMode)
        withRegisterMaps();
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    const int source = outputSource(true);
    TpgOutputTest* test = startOutputTest(true);
    ASSERT_TRUE(test);
    queueUi->main = form.get();

    sim->InjectFault(deafFromSourceWrite(source));
    queueUi->OnPrompt = [&] { sim->ClearFaults(); };
    queueUi->answers = {mrAbort};
    takeWayOut(way, *test);
    ASSERT_TRUE(waitFor([&] { return !queueUi->shown.empty() && idle(); }));
    settle();
    ASSERT_EQ(rv5(), v) << "the view stays";
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(test->Testing());
    EXPECT_EQ(sim->Register(source), 0);
    EXPECT_TRUE(pageOpen(test->Kind().Page));
    EXPECT_EQ(v->pgcMain->currentWidget(), v->tsIdentification);

    queueUi->OnPrompt = nullptr;
    takeWayOut(way, *test);
    switch (way) {
    case TWayOutOfTest::Welcome:
        ASSERT_TRUE(waitFor([&] { return welcome() != nullptr; }));
        break;
    case TWayOutOfTest::FileExit:
        ASSERT_TRUE(waitFor([&] { return !form->isVisible(); }));
        break;
    case TWayOutOfTest::MainScreen:
        ASSERT_TRUE(waitFor([&] { return mainScreen() && idle(); }));
        break;
    case TWayOutOfTest::AdvancedMode:
        ASSERT_TRUE(
            waitFor([&] { return v->pgcMain->currentWidget() == v->tsConfigReg && idle(); }));
        break;
    default:
        FAIL() << "not a way out of this test";
    }
    EXPECT_EQ(sim->Register(source), 1);
    EXPECT_EQ(queueUi->shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(, TViewStaysTest,
                         ::testing::Values(TWayOutOfTest::Welcome, TWayOutOfTest::FileExit,
                                           TWayOutOfTest::MainScreen, TWayOutOfTest::AdvancedMode));

// ---- a close without asking ----

class TCloseOnSignalTest : public TWayOutTest
{
  protected:
    // What was so as the port was released.
    struct TAtRelease
    {
        bool released = false;
        int source = -1;
        int goodAnswers = 0;
        bool shutdown = false;
    };
    TAtRelease atRelease;
    bool closed = false; // the main window's close sequence has run
    // Watches the port's release, which ends the close sequence's work on the link, and the
    // main window's close.
    void watchRelease(int source)
    {
        LinkHooks().ReleasePort = [this, source, release = LinkHooks().ReleasePort] {
            atRelease = {true, sim->Register(source), Modbus->GoodPackets,
                         Wait::ShutdownRequested()};
            if (release)
                release();
        };
        QObject::connect(form.get(), &TfrmMainForm::Closed, form.get(), [this] { closed = true; });
    }
    // The program has ended: the close sequence ran to its end and gave up the port.
    bool ended() const { return closed && atRelease.released; }
};

class TQuitDeafTest : public TCloseOnSignalTest, public ::testing::WithParamInterface<bool>
{
};

// Quit of the prompt while the device stays deaf (with and without a baud session): the one
// prompt answered Quit is all the user sees, and the program ends.
TEST_P(TQuitDeafTest, QuitWithTheDeviceDeafAsksNothingMore)
{
    openBaudSession = GetParam();
    ASSERT_NO_FATAL_FAILURE(startView());
    ASSERT_EQ(BaudSessionOpen, openBaudSession);
    const int source = outputSource(true);
    ASSERT_TRUE(startOutputTest(true));
    watchRelease(source);
    sim->InjectFault(deafFromSourceWrite(source));
    queueUi->answers = {mrNo};
    queueUi->main = form.get();
    clickMovie("TC");
    ASSERT_TRUE(waitFor([&] { return !form->isVisible(); }));
    EXPECT_EQ(queueUi->shown.size(), 1u);
    EXPECT_TRUE(atRelease.released);
    EXPECT_EQ(sim->Register(source), 0);
    EXPECT_TRUE(dailyLog().contains("output under test not given back"));
    EXPECT_TRUE(dailyLog().contains("Application shutdown"));
}

INSTANTIATE_TEST_SUITE_P(, TQuitDeafTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "BaudSession" : "NoSession");
                         });

// SIGTERM during a test, the device keeping to its line rate: the source is written back and
// its answer read before the port is released, and only then does every wait end.
TEST_F(TCloseOnSignalTest, ASignalGivesTheOutputBackBeforeThePortIsReleased)
{
    pacedSim = true;
    ASSERT_NO_FATAL_FAILURE(startView());
    const int source = outputSource(true);
    ASSERT_TRUE(startOutputTest(true));
    ASSERT_EQ(sim->Register(source), 0);
    watchRelease(source);
    const int goodBefore = Modbus->GoodPackets;
    form->CloseOnSignal(SIGTERM);
    ASSERT_TRUE(waitFor([&] { return !form->isVisible(); }));
    ASSERT_TRUE(atRelease.released);
    EXPECT_EQ(atRelease.source, 1);
    EXPECT_GT(atRelease.goodAnswers, goodBefore) << "the write's answer was read";
    EXPECT_TRUE(atRelease.shutdown) << "every wait ends once the output is back";
    EXPECT_FALSE(dailyLog().contains("output under test not given back"));
}

// SIGTERM with the device deaf: the close waits for the give-back no longer than its tries
// take, says so in the daily log, and ends.
TEST_F(TCloseOnSignalTest, ASignalWithTheDeviceDeafEndsWithinTheBound)
{
    ASSERT_NO_FATAL_FAILURE(startView());
    const int source = outputSource(true);
    ASSERT_TRUE(startOutputTest(true));
    watchRelease(source);
    sim->InjectFault({TSimFault::TKind::Deaf, -1});
    const int bound = AccessQueue->OneExchangeBoundMs();
    QElapsedTimer clock;
    clock.start();
    form->CloseOnSignal(SIGTERM);
    ASSERT_TRUE(waitFor([&] { return !form->isVisible(); }));
    const qint64 took = clock.elapsed();
    // The bound covers the give-back; a request running at the signal and the session's close
    // end at once, so a second more is plenty.
    EXPECT_LT(took, bound + 1000) << "bound " << bound;
    EXPECT_EQ(sim->Register(source), 0);
    EXPECT_TRUE(atRelease.shutdown);
    EXPECT_TRUE(dailyLog().contains("output under test not given back"));
    EXPECT_TRUE(queueUi->shown.empty());
}

// ---- Quit in the close's own box ----

namespace {

struct TCloseBoxCase
{
    TWayOutOfTest by; // the window's close box or File > Exit
    int answer;       // mrNo (Quit), mrAbort or mrCancel (the box closed)
};
void PrintTo(const TCloseBoxCase& c, std::ostream* os)
{
    *os << WayOutName(c.by) << '/'
        << (c.answer == mrNo      ? "Quit"
            : c.answer == mrAbort ? "Abort"
                                  : "box closed");
}

} // namespace

class TCloseBoxTest : public TCloseOnSignalTest, public ::testing::WithParamInterface<TCloseBoxCase>
{
};

// The window is closed during a test while the device stays deaf to the source: the close's
// give-back brings the box. Quit ends the program with nothing more asked. Abort or the box
// closed refuse the close: the window stays, shown and with its native window, on the test page
// with its test running; a signal then ends the program within its bound.
TEST_P(TCloseBoxTest, QuitInTheClosesBoxEndsTheProgramAndAbortKeepsIt)
{
    const TCloseBoxCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startView());
    const int source = outputSource(true);
    TpgOutputTest* test = startOutputTest(true);
    ASSERT_TRUE(test);
    watchRelease(source);
    sim->InjectFault(deafFromSourceWrite(source));
    queueUi->answers = {c.answer};
    queueUi->main = form.get();
    // No request under way: the close asks at once.
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    takeWayOut(c.by, *test);
    ASSERT_TRUE(waitFor([&] { return !queueUi->shown.empty() && (closed || idle()); }));
    if (c.answer == mrNo) {
        ASSERT_TRUE(waitThroughShutdown([&] { return ended(); }));
        EXPECT_EQ(queueUi->shown.size(), 1u) << "the close asked nothing more";
        EXPECT_EQ(sim->Register(source), 0);
        EXPECT_TRUE(dailyLog().contains("output under test not given back"));
        EXPECT_TRUE(dailyLog().contains("Application shutdown"));
        return;
    }
    // The test page's live read, unanswered by the deaf device, asks again on its own; only the
    // give-back's box counts.
    settle();
    EXPECT_FALSE(closed);
    EXPECT_FALSE(atRelease.released);
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(form->windowHandle());
    EXPECT_TRUE(form->windowHandle()->handle()) << "the native window is gone";
    EXPECT_FALSE(form->CloseWithoutAsking());
    EXPECT_TRUE(test->Testing());
    EXPECT_TRUE(pageOpen(test->Kind().Page));
    EXPECT_EQ(sim->Register(source), 0);
    EXPECT_EQ(giveBackBoxes(*test), 1);

    const int bound = AccessQueue->OneExchangeBoundMs();
    QElapsedTimer clock;
    clock.start();
    form->CloseOnSignal(SIGTERM);
    ASSERT_TRUE(waitThroughShutdown([&] { return ended(); }));
    EXPECT_LT(clock.elapsed(), bound + 1000) << "bound " << bound;
    EXPECT_EQ(giveBackBoxes(*test), 1);
    EXPECT_TRUE(dailyLog().contains("output under test not given back"));
    EXPECT_TRUE(dailyLog().contains("Application shutdown"));
}

INSTANTIATE_TEST_SUITE_P(
    , TCloseBoxTest, ::testing::ValuesIn([] {
        std::vector<TCloseBoxCase> cases;
        for (TWayOutOfTest by : {TWayOutOfTest::WindowClose, TWayOutOfTest::FileExit})
            for (int answer : {mrNo, mrAbort, mrCancel})
                cases.push_back({by, answer});
        return cases;
    }()));

// SIGTERM while the close's own box is up (the program's box, not a script): the box is closed,
// nothing more is asked, and the program ends within the bound counted from the signal.
TEST_F(TCloseOnSignalTest, ASignalWhileTheClosesBoxIsUpEndsWithinTheBound)
{
    ASSERT_NO_FATAL_FAILURE(startView());
    const int source = outputSource(true);
    ASSERT_TRUE(startOutputTest(true));
    watchRelease(source);
    SetAccessQueueUi(std::make_unique<TCommErrorPrompt>(form.get()));
    queueUi = nullptr;
    sim->InjectFault(deafFromSourceWrite(source));
    const int bound = AccessQueue->OneExchangeBoundMs();
    QElapsedTimer clock;
    bool boxUp = false;
    AnswerNextModal(
        [&](QWidget*) {
            boxUp = true;
            clock.start();
            form->CloseOnSignal(SIGTERM);
        },
        4000);
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    rv5()->actBaseFileExit->trigger();
    ASSERT_TRUE(waitThroughShutdown([&] { return ended(); }));
    ASSERT_TRUE(boxUp);
    EXPECT_LT(clock.elapsed(), bound + 1000) << "bound " << bound;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(sim->Register(source), 0);
    EXPECT_TRUE(atRelease.shutdown);
    EXPECT_TRUE(dailyLog().contains("output under test not given back"));
}

// A second signal while the close gives the output back to a deaf device: the give-back's wait
// ends at once instead of at its time-out, and the program ends.
TEST_F(TCloseOnSignalTest, ASecondSignalEndsTheGiveBackWithoutWaitingForTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(startView());
    const int source = outputSource(true);
    ASSERT_TRUE(startOutputTest(true));
    watchRelease(source);
    sim->InjectFault({TSimFault::TKind::Deaf, -1});
    bool second = false;
    const TListener onSend =
        Modbus->OnDataTransmitted.Listen([&](QObject*, const QByteArray& line) {
            const QByteArray frame = sentFrame(line);
            const auto byte = [&](int i) { return std::uint8_t(frame[i]); };
            if (second || frame.size() < 4 || (byte(1) != 0x06 && byte(1) != 0x10) ||
                (byte(2) << 8 | byte(3)) != source)
                return;
            second = true;
            QTimer::singleShot(0, form.get(), [this] { form->CloseOnSignal(SIGINT); });
        });
    const int timeoutsBefore = Modbus->ResponseTimeouts;
    form->CloseOnSignal(SIGTERM);
    ASSERT_TRUE(waitThroughShutdown([&] { return ended(); }));
    EXPECT_TRUE(second) << "the give-back's write went out";
    EXPECT_EQ(Modbus->ResponseTimeouts, timeoutsBefore) << "the give-back was waited out";
    EXPECT_EQ(sim->Register(source), 0);
    EXPECT_TRUE(atRelease.shutdown);
    EXPECT_TRUE(dailyLog().contains("output under test not given back"));
}

// ---- a way out taken inside the live read's wait ----

namespace {

struct TExitDuringReadCase
{
    bool analog;
    TWayOutOfTest way;
    int atMs; // after the live read's frame went out
};
void PrintTo(const TExitDuringReadCase& c, std::ostream* os)
{
    *os << (c.analog ? "analog" : "pulse") << '/' << WayOutName(c.way) << '/' << c.atMs << "ms";
}

// How late the device answers a read: the live read's wait is long enough to act in.
constexpr int kLateReplyMs = 150;

} // namespace

class TExitDuringReadTest : public TCloseOnSignalTest,
                            public ::testing::WithParamInterface<TExitDuringReadCase>
{
};

// The user leaves a test while the test page's live read waits on a slow device: the way out is
// taken from inside that exchange's wait, as the program takes a click then, at moments from the
// frame's send to just before the answer. No give-back runs inside that wait, where the master
// refuses a second exchange: no box comes, and the output is back on its source.
TEST_P(TExitDuringReadTest, AWayOutTakenWhileTheLiveReadWaitsGivesTheOutputBackWithoutABox)
{
    const TExitDuringReadCase c = GetParam();
    if (c.way == TWayOutOfTest::AdvancedMode)
        withRegisterMaps();
    pacedSim = true;
    ASSERT_NO_FATAL_FAILURE(startView());
    TfrmSelectRV5* v = rv5();
    const int source = outputSource(c.analog);
    TpgOutputTest* test = startOutputTest(c.analog);
    ASSERT_TRUE(test);
    const TUIDialogPage outputPage = test->Kind().OutputPage;
    watchRelease(source);
    queueUi->main = form.get();
    sim->ClearJournal();
    TSimFault late{TSimFault::TKind::LateReply, -1, kLateReplyMs};
    late.From = [](const TSimRequest& r) { return r.Function == 0x03; };
    sim->InjectFault(late);

    const auto wayOutDone = [&] {
        switch (c.way) {
        case TWayOutOfTest::MainScreen:
        case TWayOutOfTest::OK:
        case TWayOutOfTest::Cancel:
            return mainScreen() && idle();
        case TWayOutOfTest::AnotherPage:
            return pageOpen(dpTurbineConfig) && idle();
        case TWayOutOfTest::Welcome:
            return welcome() != nullptr;
        case TWayOutOfTest::AdvancedMode:
            return v->pgcMain->currentWidget() == v->tsConfigReg && idle();
        case TWayOutOfTest::Done:
            return pageOpen(outputPage) && !test->Testing() && idle();
        case TWayOutOfTest::FileExit:
        case TWayOutOfTest::WindowClose:
            return ended();
        }
        return false;
    };

    const QString poll =
        c.analog ? QStringLiteral("POLLANALOGLIVE") : QStringLiteral("POLLPULSELIVE");
    bool sent = false;
    bool fired = false;
    bool insideWait = false;
    const TListener onSend = Modbus->OnDataTransmitted.Listen([&](QObject*, const QByteArray&) {
        if (sent || AccessQueue->CurrentOperation() != poll)
            return;
        sent = true;
        QTimer::singleShot(c.atMs, form.get(), [&] {
            insideWait = AccessQueue->CurrentOperation() == poll && Modbus->ExchangeDepth() > 0;
            fired = true;
            takeWayOut(c.way, *test);
        });
    });
    // The view's clock queues a live read each second.
    ASSERT_TRUE(waitFor([&] { return fired; }));
    ASSERT_TRUE(waitThroughShutdown(wayOutDone));
    EXPECT_TRUE(insideWait) << "the way out was taken after the live read's wait";
    EXPECT_TRUE(queueUi->shown.empty())
        << (queueUi->shown.empty() ? std::string()
                                   : queueUi->shown.front().join(" / ").toStdString());
    EXPECT_EQ(sim->Register(source), 1);
    EXPECT_EQ(SimWritesTo(*sim, source), std::vector<int>{1});
}

INSTANTIATE_TEST_SUITE_P(, TExitDuringReadTest, ::testing::ValuesIn([] {
                             std::vector<TExitDuringReadCase> cases;
                             for (bool analog : {true, false})
                                 for (int way = 0; way <= int(TWayOutOfTest::WindowClose); ++way)
                                     for (int atMs : {0, kLateReplyMs / 2, kLateReplyMs - 5})
                                         cases.push_back({analog, TWayOutOfTest(way), atMs});
                             return cases;
                         }()));

// ---- the close's give-back after the baud session lapsed ----

// A baud session, and the close's give-back box left up longer than the device keeps its session:
// the device is back at its own rate, and hears again, when the user answers Quit. The close's
// give-back checks the session first, as every other request does, so its write is heard.
TEST_F(TCloseOnSignalTest, QuitAfterTheBaudSessionLapsedGivesTheOutputBack)
{
    openBaudSession = true;
    ASSERT_NO_FATAL_FAILURE(startView());
    ASSERT_TRUE(BaudSessionOpen);
    ASSERT_NE(NegotiatedBaud, DeviceBaud);
    const int source = outputSource(true);
    ASSERT_TRUE(startOutputTest(true));
    watchRelease(source);
    // Longer than the program keeps a session without a ping, as a device's limit is.
    const int deviceLimit = int(TdmAccessQueue::SessionLifeMs) + 300;
    sim->WithDevice([&](TSimDevice& d) { d.Rv500.SessionInactivityMs = deviceLimit; });
    sim->InjectFault(deafFromSourceWrite(source));
    queueUi->OnPrompt = [&] {
        sim->ClearFaults();
        Wait::Sleep(deviceLimit + 500); // the box stays up
    };
    queueUi->answers = {mrNo};
    queueUi->main = form.get();
    // The close's own box: no other request runs between the answer and the close's give-back.
    ASSERT_TRUE(waitFor([&] { return idle(); }));
    rv5()->actBaseFileExit->trigger();
    ASSERT_TRUE(waitThroughShutdown([&] { return ended(); }, 40000));
    EXPECT_EQ(queueUi->shown.size(), 1u);
    EXPECT_EQ(atRelease.source, 1);
    EXPECT_FALSE(dailyLog().contains("output under test not given back"));
}
