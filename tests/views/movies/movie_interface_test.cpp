// The device view's three movies loaded from the real resource bundle through the movie host:
// FSCommands on the next turn, clicks at their positions, the keyboard, tooltips, the wait
// movie's labels and the loading indicator.
#include "MovieHost.h"
#include "Trace.h"
#include "Wait.h"
#include "movie_interface.h"
#include "movie_interface_protocol.h"
#include "movie_loading.h"
#include "movie_waitbits.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResource>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace MovieInterface;

class DeviceMoviesTest : public ::testing::Test
{
  protected:
    const QString bundle = QCoreApplication::applicationDirPath() + "/rvdeskr.rcc";
    TMovieTiming saved = MovieTiming();
    std::unique_ptr<TMovieHost> host;
    QStringList seen;

    void SetUp() override
    {
        ASSERT_TRUE(QResource::registerResource(bundle)) << "the bundle is built beside the tests";
        RegisterDeviceMovies();
        MovieTiming().IntroMs = 30;
        MovieTiming().SecondMs = 60000; // quiet unless a test asks
        host = load("movie_interface", QSize(792, 516));
    }
    void TearDown() override
    {
        host.reset();
        MovieTiming() = saved;
        QResource::unregisterResource(bundle);
    }
    std::unique_ptr<TMovieHost> load(const QString& name, QSize size)
    {
        auto h = std::make_unique<TMovieHost>();
        h->resize(size);
        h->SetBackgroundColor(QColor(0xE0, 0xDF, 0xE3));
        h->LoadMovieFromResource("MOVIE", name);
        QObject::connect(h.get(), &TMovieHost::FSCommand,
                         [this](const QString& c, const QString& a) { seen << c + "/" + a; });
        return h;
    }
    TMovieInterface& movie() { return *static_cast<TMovieInterface*>(host->Movie()); }
    void send(const QString& text) { host->SetVariable(TMovieHost::kCommandVariable, text); }
    bool waitFor(const std::function<bool()>& done, int ms = 3000)
    {
        return Wait::WaitUntil(done, ms) == Wait::TWaitResult::Done;
    }
    bool ready()
    {
        host->show();
        host->Play();
        return waitFor([&] { return seen.contains("Flash_Update/READY"); });
    }
    void click(const QPointF& design, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPointF at = movie().DesignToWidget(design);
        const QPointF global = movie().mapToGlobal(at);
        QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&movie(), &move);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
        QApplication::sendEvent(&movie(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&movie(), &release);
    }
    QStringList settle()
    {
        QCoreApplication::processEvents();
        QStringList s = seen;
        seen.clear();
        return s;
    }
};

TEST_F(DeviceMoviesTest, TheBundleNamesTheThreeMovies)
{
    EXPECT_EQ(host->MovieName(), "movie_interface");
    for (const char* name : {"movie_waitbits", "movie_loading"}) {
        auto h = load(name, QSize(430, 150));
        EXPECT_EQ(h->MovieName(), name);
    }
}

TEST_F(DeviceMoviesTest, FSCommandsArriveOnTheNextTurnInOrder)
{
    host->Play();
    EXPECT_TRUE(seen.isEmpty()) << "never inside the player's call";
    ASSERT_TRUE(waitFor([&] { return seen.contains("Flash_Update/READY"); }));
    EXPECT_EQ(seen.mid(0, 3), (QStringList{"Flash_Version/movie_interface 2.1",
                                           "Flash_Update/GETLIVEUPDATES", "Flash_Update/READY"}));
    seen.clear();
    send("SetBarPos(400);SC");
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(settle(), QStringList{"Button_Click/SC"});
    EXPECT_EQ(host->GetVariable("BarPage"), "SC");
    EXPECT_EQ(host->CommandLog(), QStringList{"SetBarPos(400);SC"});
}

TEST_F(DeviceMoviesTest, EachClickPositionRaisesItsButton)
{
    ASSERT_TRUE(ready());
    settle();
    struct
    {
        QPointF at;
        const char* raised; // empty: nothing
    } mainScreen[] = {
        {{56, 116}, "SC"},
        {{56, 152}, "MC"},
        {{56, 187}, "WI"},
        {{56, 222}, "TC"},
        {{56, 258}, "KF"},
        {{56, 293}, "AO"},
        {{56, 329}, "PO"},
        {{56, 364}, "FA"},
        {{56, 400}, "UE"},
        {{56, 30}, ""},
        {{56, 470}, ""},
        {{300, 300}, ""},
        {{748, 28}, "REALTIMEUPDATE"},
        {{kTotalsPanel.right() - 30, 73}, "RESETFLOWTOTAL"},
        {{kLogsPanel.right() - 40, kLogsPanel.top() + 11}, "HA"},
        {{kDevicePanel.right() - 30, kDevicePanel.top() + 11}, "SYNCCLOCK"},
        {{720, 494}, ""}, // the dialog buttons sleep on the main screen
    };
    for (const auto& c : mainScreen) {
        click(c.at);
        const QStringList got = settle();
        EXPECT_EQ(got, *c.raised ? QStringList{QString("Button_Click/") + c.raised} : QStringList{})
            << c.at.x() << "," << c.at.y();
        send("ReturnToMainScreen");
    }
    // With a page open: the dialog buttons below the panel area.
    send("SetBarPos(364);MC");
    settle();
    struct
    {
        QPointF at;
        const char* raised;
    } page[] = {{{MovieButton("REFRESH")->Rect.center()}, "REFRESH"},
                {{MovieButton("APPLY")->Rect.center()}, "APPLY"},
                {{MovieButton("OK")->Rect.center()}, "OK"},
                {{MovieButton("CANCEL")->Rect.center()}, "CANCEL"},
                {{kDevicePanel.right() - 30, kDevicePanel.top() + 11}, ""},
                {{748, 28}, ""}};
    for (const auto& c : page) {
        click(c.at);
        EXPECT_EQ(settle(),
                  *c.raised ? QStringList{QString("Button_Click/") + c.raised} : QStringList{})
            << c.raised;
    }
    // A press and release on different buttons, or the right button, is no click.
    const QPointF a = movie().DesignToWidget({56, 116}), b = movie().DesignToWidget({56, 152});
    QMouseEvent press(QEvent::MouseButtonPress, a, movie().mapToGlobal(a), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&movie(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, b, movie().mapToGlobal(b), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&movie(), &release);
    click({56, 116}, Qt::RightButton);
    EXPECT_TRUE(settle().isEmpty());
}

TEST_F(DeviceMoviesTest, ClicksFollowTheScaledPicture)
{
    host->resize(1280, 800); // wider than the design: bands left and right
    ASSERT_TRUE(ready());
    settle();
    click({56, 400});
    click(kLiveSwitch.center());
    EXPECT_EQ(settle(), QStringList{"Button_Click/UE"}) << "the switch sleeps under a page";
    send("DoPageExit(UE)");
    settle();
    click(kLiveSwitch.center());
    click(kLiveSwitch.center());
    EXPECT_EQ(settle(),
              (QStringList{"Change_Setting/LIVEUPDATES_OFF", "Change_Setting/LIVEUPDATES_ON"}));
    // Outside the picture nothing answers.
    const QTransform t = ShowAllTransform(host->size(), kDesignSize);
    ASSERT_GT(t.dx(), 20);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 200), QPointF(5, 200), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&movie(), &press);
    EXPECT_TRUE(settle().isEmpty());
}

TEST_F(DeviceMoviesTest, KeyboardWalksTheActiveButtonsAndClicks)
{
    ASSERT_TRUE(ready());
    settle();
    movie().setFocus();
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&movie(), &press);
    };
    key(Qt::Key_Down); // the first button: System Setup
    key(Qt::Key_Down); // Communications Port
    key(Qt::Key_Space);
    EXPECT_EQ(settle(), QStringList{"Button_Click/MC"});
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    EXPECT_EQ(settle(), QStringList{"Button_Click/SC"});
}

// The keyboard once in the page bar: a click takes the focus to what was clicked, and another
// widget that takes the focus takes it from the bar, so that Enter and Space never press a bar
// button the keyboard left there (it would open that page and drop the page's edits).
TEST_F(DeviceMoviesTest, AClickOrAnotherWidgetTakesTheFocusFromThePageBar)
{
    ASSERT_TRUE(ready());
    auto* edit = new QLineEdit(host.get()); // an edit of the page, beside the movie
    edit->show();
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    auto key = [&](int k) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&movie(), &press);
    };
    // A click as the window system delivers it, which gives the focus on the press.
    auto realClick = [&](const QPointF& design) {
        QTest::mouseClick(&movie(), Qt::LeftButton, {}, movie().DesignToWidget(design).toPoint());
    };
    const QPointF nothing = kDevicePanel.center(); // asleep under a page
    struct
    {
        const char* Name;
        std::function<void()> Then;
        const char* Focus; // the button Enter presses afterwards; empty: none
    } cases[] = {
        {"a click on Apply", [&] { realClick(MovieButton(kAPPLY)->Rect.center()); }, "APPLY"},
        {"a click on Pulse Output", [&] { realClick(MovieButton("PO")->Rect.center()); }, "PO"},
        {"a click where no button answers", [&] { realClick(nothing); }, ""},
        {"an edit takes the focus, a click where no button answers gives it back",
         [&] {
             edit->setFocus(Qt::MouseFocusReason);
             ASSERT_TRUE(edit->hasFocus());
             realClick(nothing);
             ASSERT_TRUE(movie().hasFocus());
         },
         ""},
        {"an edit takes the focus, the view gives it back",
         [&] {
             edit->setFocus(Qt::MouseFocusReason);
             movie().setFocus(Qt::OtherFocusReason);
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        send("SetBarPos(152);MC"); // a page open: the bar and the dialog buttons answer
        movie().setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 20 && movie().FocusCode() != "WI"; ++i)
            key(Qt::Key_Down);
        ASSERT_EQ(movie().FocusCode(), "WI");
        settle();
        c.Then();
        EXPECT_EQ(movie().FocusCode(), c.Focus);
        settle();
        key(Qt::Key_Return);
        EXPECT_EQ(settle(),
                  *c.Focus ? QStringList{QString("Button_Click/") + c.Focus} : QStringList{});
        send("ReturnToMainScreen");
    }
}

TEST_F(DeviceMoviesTest, HoverFollowsTheMouseAndTooltipsNameThePages)
{
    ASSERT_TRUE(ready());
    auto move = [&](const QPointF& design) {
        const QPointF at = movie().DesignToWidget(design);
        QMouseEvent e(QEvent::MouseMove, at, movie().mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&movie(), &e);
    };
    auto tip = [&](const QPointF& design) {
        const QPoint at = movie().DesignToWidget(design).toPoint();
        QHelpEvent e(QEvent::ToolTip, at, movie().mapToGlobal(at));
        QApplication::sendEvent(&movie(), &e);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    move({56, 258});
    EXPECT_EQ(movie().HoverCode(), "KF");
    move({300, 300});
    EXPECT_EQ(movie().HoverCode(), "");
    for (const TMoviePage& page : MoviePages()) {
        const QRectF r = BarRect(*PageIndexOfCode(page.Code));
        EXPECT_EQ(tip(r.center()), page.Caption) << page.Code.toStdString();
    }
    EXPECT_EQ(tip({748, 28}), "Read the RV-500 now");
    tip({300, 300});
    EXPECT_TRUE(waitFor([] { return !QToolTip::isVisible(); })) << "no tip away from the buttons";
    // A faded bar shows no hover.
    send("SetBarPos(258);KF;FadeButtons(KF)");
    move({56, 116});
    EXPECT_EQ(movie().HoverCode(), "");
}

TEST_F(DeviceMoviesTest, TimersReportThroughTheHost)
{
    MovieTiming().SecondMs = 30;
    MovieTiming().PeriodUnitMs = 20;
    host = load("movie_interface", QSize(792, 516));
    ASSERT_TRUE(ready());
    send("SetLiveUpdates(TRUE)");
    send("StartUpdateTimer(4)");
    ASSERT_TRUE(waitFor(
        [&] { return seen.count("Flash_Update/0") >= 2 && seen.count("Flash_Update/1") >= 2; }));
    EXPECT_EQ(seen.count("Button_Click/FULLUPDATE"), 1);
}

TEST_F(DeviceMoviesTest, ALoadedAndStoppedMovieComesToReadyOnAPageCommand)
{
    host->Stop(); // as the view leaves it after loading
    send("SetBarPos(152);GoToFA");
    EXPECT_EQ(settle(), (QStringList{"Flash_Version/movie_interface 2.1",
                                     "Flash_Update/GETLIVEUPDATES", "Flash_Update/READY"}));
    EXPECT_EQ(host->GetVariable("Ready"), "1");
    EXPECT_EQ(host->GetVariable("BarPage"), "FA");
    EXPECT_EQ(host->GetVariable("PageOpen"), "1");
}

TEST_F(DeviceMoviesTest, TheWatermarkPlayedFromHomeAsksForLiveUpdates)
{
    ASSERT_TRUE(ready());
    send("ToggleLiveUpdates(FALSE)");
    settle();
    host->TGotoLabel(kWatermarkClip, kWatermarkHome);
    host->TPlay(kWatermarkClip);
    EXPECT_EQ(settle(), QStringList{"Flash_Update/GETLIVEUPDATES"});
    EXPECT_EQ(host->GetVariable("LiveUpdates"), "0")
        << "the view answers; the movie does not guess";
}

TEST_F(DeviceMoviesTest, WaitMovieLabelsOfItsClip)
{
    auto wait = load("movie_waitbits", TMovieWaitBits::kSize);
    wait->Play();
    wait->Stop(); // loaded and stopped, as the view keeps it
    struct
    {
        const char* action;
        const char* label;
        bool playing;
    } steps[] = {{"goto ReadLoop", "ReadLoop", false}, {"play", "ReadLoop", true},
                 {"goto ReadHome", "ReadHome", true},  {"stop", "ReadHome", false},
                 {"goto SaveLoop", "SaveLoop", false}, {"play", "SaveLoop", true},
                 {"goto Nowhere", "SaveLoop", true},   {"other clip", "SaveLoop", true}};
    for (const auto& s : steps) {
        const QString a = s.action;
        if (a.startsWith("goto "))
            wait->TGotoLabel(kWaitBitsClip, a.mid(5));
        else if (a == "play")
            wait->TPlay(kWaitBitsClip);
        else if (a == "stop")
            wait->TStopPlay(kWaitBitsClip);
        else
            wait->TGotoLabel("mcOther", kReadHome);
        EXPECT_EQ(wait->GetVariable("Label"), s.label) << s.action;
        EXPECT_EQ(wait->GetVariable("ClipPlaying"), s.playing ? "1" : "0") << s.action;
    }
    EXPECT_TRUE(seen.isEmpty()) << "the wait movie raises nothing";
}

TEST_F(DeviceMoviesTest, LoadingIndicatorLoopsAndPaints)
{
    auto loading = load("movie_loading", QSize(640, 400));
    loading->SetLoop(true);
    loading->Play();
    loading->show();
    EXPECT_TRUE(loading->IsPlaying());
    const QImage first = loading->grab().toImage();
    ASSERT_TRUE(waitFor([&] { return loading->grab().toImage() != first; }))
        << "the indicator turns";
    Wait::Sleep(1500);
    EXPECT_TRUE(loading->IsPlaying()) << "looping, it never ends by itself";
}

TEST_F(DeviceMoviesTest, BadCommandsAreTracedAndBadPayloadsShowWhatTheyCan)
{
    ASSERT_TRUE(ready());
    QStringList traced;
    const int sink = Trace::AddSink([&](const QString& line) { traced << line; });
    QStringList many;
    for (int i = 0; i < 45; ++i)
        many << QString("x%1").arg(i);
    QStringList badSizes = many.mid(0, 31);
    badSizes << "abc"
             << "-4"
             << "0"
             << "1e9"
             << ""
             << "nan"
             << "7"
             << "14.5"
             << "***";
    const QString huge(3000, 'W');
    struct
    {
        QString text;
        bool traced;    // a line names the payload or the command
        int text7Index; // which field no. 7 shows: -1 "***"
    } cases[] = {
        {"FullUpdate()", true, -1},
        {"FullUpdate(only one|)", true, -1},
        {"StopWait;FullUpdate(" + JoinMoviePayload(many) + ")", true, 7},
        {"RealTimeUpdate(a|b|c|)", true, 0},
        {"FullUpdate(" + JoinMoviePayload(badSizes) + ")", false, 7},
        {"FullUpdate(" + huge + "|" + huge + "\r" + huge + "|)", true, -1},
        {"FullUpdate(a (b|c|)", true, -1},
        {"Explode(1)", true, -2},
        {"SetBarPos(9999)", true, -2},
        {"ToggleLiveUpdates(yes)", true, -2},
        {"StartUpdateTimer(abc)", true, -2},
    };
    for (const auto& c : cases) {
        traced.clear();
        const QString before = host->GetVariable("Text7");
        send(c.text);
        EXPECT_EQ(!traced.filter("movie_interface").isEmpty(), c.traced)
            << c.text.left(60).toStdString();
        const QString text7 = host->GetVariable("Text7");
        if (c.text7Index == -1)
            EXPECT_EQ(text7, "***") << c.text.left(60).toStdString();
        else if (c.text7Index == -2)
            EXPECT_EQ(text7, before) << "an ignored command changes nothing";
        else if (c.text.contains("RealTimeUpdate"))
            EXPECT_EQ(text7, "a");
        else
            EXPECT_EQ(text7, "x7");
        // Painting what arrived never fails, small or large.
        for (const QSize size : {QSize(792, 516), QSize(160, 90), QSize(1280, 800)}) {
            host->resize(size);
            EXPECT_FALSE(host->grab().isNull());
        }
    }
    Trace::RemoveSink(sink);
    send("FullUpdate(" + JoinMoviePayload(badSizes) + ")");
    EXPECT_EQ(movie().Logic().Summary().FontSize(stGasCorrection), 14) << "abc";
    EXPECT_EQ(movie().Logic().Summary().FontSize(stAnalogOutput), 5) << "-4";
    EXPECT_EQ(movie().Logic().Summary().FontSize(stPulseOutput), 5) << "0";
    EXPECT_EQ(movie().Logic().Summary().FontSize(stAnalogCurrent), 14) << "1e9";
}

// The title band's texts fit where they are drawn (a text wider than its place loses letters):
// every page's name beside the product name, and both states of the live switch.
TEST_F(DeviceMoviesTest, TheTitleBandsTextsFitTheirPlaces)
{
    const QFontMetricsF title(TMovieInterface::PageTitleFont());
    QStringList titles{"MAIN SCREEN", "GAS COMPOSITION"};
    for (const TMoviePage& page : MoviePages())
        titles << page.Caption.toUpper() + " TEST";
    for (const QString& t : titles)
        EXPECT_LE(title.horizontalAdvance("FLOW METER ELECTRONICS  \u2022  " + t),
                  kPageTitle.width())
            << t.toStdString();
    EXPECT_LE(kPageTitle.right(), kLiveLabel.left());
    const QFontMetricsF live(TMovieInterface::LiveLabelFont());
    for (const char* label : {"LIVE ON", "LIVE OFF"})
        EXPECT_LE(live.horizontalAdvance(label), kLiveLabel.width()) << label;
}

// On a page the dialog buttons look alike: none is drawn as the default button, since Enter
// presses none of them.
TEST_F(DeviceMoviesTest, NoDialogButtonLooksLikeTheDefault)
{
    ASSERT_TRUE(ready());
    send("SetBarPos(400);SC");
    ASSERT_TRUE(movie().Logic().PageOpen());
    const QImage picture = movie().grab().toImage();
    // A point of each face beside its caption.
    auto face = [&](const QString& code) {
        const QRectF r = MovieButton(code)->Rect;
        return picture.pixelColor(
            movie().DesignToWidget(QPointF(r.left() + 4, r.center().y())).toPoint());
    };
    const QColor cancel = face(kCANCEL);
    for (const QString& code : {kOK, kAPPLY, kREFRESH})
        EXPECT_EQ(face(code), cancel) << code.toStdString();
}

// A clock tick paints the device time alone and a frame of the turning arrow while the view
// reads the device the refresh button alone: a whole picture costs milliseconds, each second
// and each frame. What such a paint leaves is the picture a whole paint gives.
TEST_F(DeviceMoviesTest, AClockTickAndTheTurningArrowPaintOnlyTheirPlaces)
{
    struct TPaints : QObject
    {
        QRegion All;
        int Count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) {
                All += static_cast<QPaintEvent*>(e)->region();
                ++Count;
            }
            return false;
        }
    } paints;
    const auto painted = [&](int count) {
        paints.All = {};
        paints.Count = 0;
        return waitFor([&] { return paints.Count >= count; });
    };
    // Until the paints have covered the whole picture: what a change of everything asked for
    // is on screen, and nothing of it is left to land after the next step.
    const auto paintedWhole = [&] {
        paints.All = {};
        paints.Count = 0;
        return waitFor([&] { return paints.All.contains(movie().rect()); });
    };
    // The share of the picture the paints covered.
    const auto share = [&] {
        const QRect r = paints.All.boundingRect();
        return double(r.width()) * r.height() / (movie().width() * movie().height());
    };
    // The painted places, for a failure's message.
    const auto places = [&] {
        QStringList rects;
        for (const QRect& r : paints.All)
            rects << QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        return rects.join("; ").toStdString();
    };
    ASSERT_TRUE(ready());
    QStringList texts;
    for (int i = 0; i < 45; ++i)
        texts << QString("x%1").arg(i);
    send(FullUpdateCommandText(texts));
    movie().installEventFilter(&paints);
    ASSERT_TRUE(paintedWhole());

    const QImage before = movie().grab().toImage();
    send("ClockUpdate(03/04/2026 10:11:12)");
    ASSERT_TRUE(painted(1));
    EXPECT_LT(share(), 0.03) << places();
    const QImage ticked = movie().grab().toImage();
    EXPECT_NE(ticked, before) << "the new time shows";
    host->resize(host->size() + QSize(1, 0));
    host->resize(host->size() - QSize(1, 0)); // a whole paint
    EXPECT_EQ(movie().grab().toImage(), ticked);

    send("StartWait");
    ASSERT_TRUE(paintedWhole()); // the wait begins
    ASSERT_TRUE(painted(3));
    EXPECT_LT(share(), 0.03) << places();
    send("StopWait");
    movie().removeEventFilter(&paints);
}
