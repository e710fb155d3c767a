// Pictures of the device's main screen for a person to look at (skipped unless
// RVDESK_SCREENSHOTS names a folder): a full update of realistic texts at the design size and
// larger, a page being read, a faded bar, the wait movie and the loading indicator.
#include "MovieHost.h"
#include "Screenshot.h"
#include "Wait.h"
#include "movie_interface.h"
#include "movie_waitbits.h"

#include <QMouseEvent>
#include <QResource>

using namespace MovieInterface;

namespace {

// These are 40 texts in payload order, ending with the font sizes. The blank entry exercises an
// empty field.
QString realisticFullUpdate()
{
    const QStringList texts{
        "7:00 AM",
        "245.6300 pulses/gal",
        "4 seconds",
        "Low sensitivity",
        "corrected to\r14.73 psi A, 60.0 \u00b0F",
        "4mA = 0.00 gal/min\r20mA = 250.00 gal/min",
        "1.00 gal/pulse\r50 ms pulse duration",
        "1,234,567.8 gal",
        "123.45 gal/min",
        "8,456.2 gal",
        "17,890.4 gal",
        "12 unread, 384 max",
        "230 unread, 768 max",
        "3 unread, 345 max",
        "12.05 V",
        "3.58 V",
        "21.4 \u00b0C, 70.5 \u00b0F",
        "12/12/26 05:04:09 PM",
        "12345678",
        "",
        "012345",
        "GAL",
        "GAL",
        "MIN",
        "ON",
        "OFF",
        "OFF",
        "1",
        "2",
        "[ Output: 11.902 mA ]",
        "[ Output: 2.058 Hz ]",
        "14",
        "13",
        "14",
        "14",
        "14",
        "14",
        "14",
        "14",
        "14",
    };
    // The leading StopWait ends any summary wait before the texts are applied.
    return "StopWait;FullUpdate(" + JoinMoviePayload(texts) + ")";
}

// The screenshots run only when the environment asks for them. They load the movie bundle from
// resources, and a 20 ms intro keeps start-up short.
class DeviceMovieScreenshot : public ::testing::Test
{
  protected:
    // The resource bundle is expected beside the test executable.
    const QString bundle = QCoreApplication::applicationDirPath() + "/rvdeskr.rcc";
    TMovieTiming saved = MovieTiming();
    void SetUp() override
    {
        SKIP_UNLESS_SCREENSHOTS();
        ASSERT_TRUE(QResource::registerResource(bundle));
        RegisterDeviceMovies();
        MovieTiming().IntroMs = 20;
    }
    void TearDown() override
    {
        MovieTiming() = saved;
        QResource::unregisterResource(bundle);
    }
    // This builds a played host of the given size that has reached Ready, has live updates on and
    // shows the realistic full update.
    std::unique_ptr<TMovieHost> mainScreen(QSize size)
    {
        auto host = std::make_unique<TMovieHost>();
        host->resize(size);
        host->SetBackgroundColor(QColor(0xE0, 0xDF, 0xE3));
        host->LoadMovieFromResource("MOVIE", "movie_interface");
        host->show();
        host->Play();
        // The WaitUntil result is not checked, so the setup carries on after 3 s even if Ready
        // never turned "1".
        Wait::WaitUntil([&] { return host->GetVariable("Ready") == "1"; }, 3000);
        // Commands reach the movie the way the view sends them, by setting the host's command
        // variable.
        host->SetVariable(TMovieHost::kCommandVariable, "SetLiveUpdates(TRUE)");
        host->SetVariable(TMovieHost::kCommandVariable, realisticFullUpdate());
        Wait::Sleep(450); // let the bar settle
        return host;
    }
    void send(TMovieHost& host, const QString& text)
    {
        host.SetVariable(TMovieHost::kCommandVariable, text);
    }
};

} // namespace

TEST_F(DeviceMovieScreenshot, MainScreen)
{
    // One shot is taken at 792×516 and one at 1280×800, to see how the screen scales.
    auto host = mainScreen(QSize(792, 516));
    EXPECT_TRUE(SaveScreenshot(*host, "main_792x516"));
    auto large = mainScreen(QSize(1280, 800));
    EXPECT_TRUE(SaveScreenshot(*large, "main_1280x800"));
}

TEST_F(DeviceMovieScreenshot, SummaryWaitAndPageRead)
{
    auto host = mainScreen(QSize(792, 516));
    send(*host, "StartWait");
    Wait::Sleep(120);
    EXPECT_TRUE(SaveScreenshot(*host, "main_summary_wait"));
    // The StartWaitBitsRead before any page is open and the one after TC both go through, and the
    // shot is taken 700 ms later.
    send(*host, "StopWait;StartWaitBitsRead;SetBarPos(294);TC;StartWaitBitsRead");
    Wait::Sleep(700);
    EXPECT_TRUE(SaveScreenshot(*host, "main_page_read_wait"));
}

TEST_F(DeviceMovieScreenshot, FadedBar)
{
    auto host = mainScreen(QSize(792, 516));
    send(*host, "SetBarPos(258);KF;GC");
    Wait::Sleep(450);
    EXPECT_TRUE(SaveScreenshot(*host, "main_page_open_kf_gas"));
    send(*host, "FadeButtons(KF)");
    // This shot is taken at once after the fade, with no settle sleep.
    EXPECT_TRUE(SaveScreenshot(*host, "main_faded_bar"));
}

TEST_F(DeviceMovieScreenshot, WaitMovieAndLoading)
{
    TMovieHost wait;
    wait.resize(TMovieWaitBits::kSize);
    wait.LoadMovieFromResource("MOVIE", "movie_waitbits");
    // The wait movie is moved between its read and save loops by label on its clip.
    wait.TGotoLabel(kWaitBitsClip, kReadLoop);
    wait.TPlay(kWaitBitsClip);
    wait.show();
    Wait::Sleep(500);
    EXPECT_TRUE(SaveScreenshot(wait, "waitbits_read"));
    wait.TGotoLabel(kWaitBitsClip, kSaveLoop);
    Wait::Sleep(700);
    EXPECT_TRUE(SaveScreenshot(wait, "waitbits_save"));

    TMovieHost loading;
    loading.resize(640, 400);
    loading.SetBackgroundColor(QColor(0xE0, 0xDF, 0xE3));
    loading.LoadMovieFromResource("MOVIE", "movie_loading");
    loading.SetLoop(true);
    loading.Play();
    loading.show();
    Wait::Sleep(300);
    EXPECT_TRUE(SaveScreenshot(loading, "loading"));
}

TEST_F(DeviceMovieScreenshot, IntroAndBeforeTheFirstUpdate)
{
    // A 3 s intro means the shot taken 2 s after Play falls inside the intro.
    MovieTiming().IntroMs = 3000;
    TMovieHost host;
    host.resize(792, 516);
    host.SetBackgroundColor(QColor(0xE0, 0xDF, 0xE3));
    host.LoadMovieFromResource("MOVIE", "movie_interface");
    host.show();
    host.Play();
    Wait::Sleep(2000);
    EXPECT_TRUE(SaveScreenshot(host, "main_intro_lamp_test"));
    Wait::WaitUntil([&] { return host.GetVariable("Ready") == "1"; }, 5000);
    EXPECT_TRUE(SaveScreenshot(host, "main_before_first_update"));
}

TEST_F(DeviceMovieScreenshot, OddValuesHoverAndPress)
{
    auto host = mainScreen(QSize(792, 516));
    QStringList texts;
    // 18 blanks plus the 22 texts appended below make the 40 texts of a full update.
    for (int i = 0; i < 18; ++i)
        texts << "";
    texts[1] = "Multipoint";
    texts[4] = "OFF";
    texts[7] = "NaN";
    texts[8] = "read error - please retry";
    texts[9] = "123,456,789,012,345.6789 x1000 std bbl";
    texts[16] = "a very long temperature text that cannot possibly fit its field";
    texts << "NAN"
          << ""
          << "OV RUN"
          << "BBL"
          << "BBL"
          << "DAY"
          << "OFF"
          << "ON"
          << "ON"
          << "x"
          << "2"
          << "OFF"
          << "OFF"
          << "14"
          << "14"
          << "14"
          << "14"
          << "14"
          << "14"
          << "14"
          << "6"
          << "14";
    // Unlike realisticFullUpdate, this text has no StopWait before it.
    send(*host, "FullUpdate(" + JoinMoviePayload(texts) + ")");
    auto& movie = *host->Movie();
    // This sends a synthetic mouse event at a design-space point, mapped to widget coordinates,
    // straight to the movie widget.
    auto mouse = [&](QEvent::Type type, const QPointF& design, Qt::MouseButtons buttons) {
        const QPointF at = static_cast<TMovieInterface&>(movie).DesignToWidget(design);
        QMouseEvent e(type, at, movie.mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(&movie, &e);
    };
    // A hover over the fourth bar button (index 3), then a press on the same spot for the second
    // shot.
    mouse(QEvent::MouseMove, BarRect(3).center(), Qt::NoButton);
    EXPECT_TRUE(SaveScreenshot(*host, "main_odd_values_hover"));
    mouse(QEvent::MouseButtonPress, BarRect(3).center(), Qt::LeftButton);
    EXPECT_TRUE(SaveScreenshot(*host, "main_pressed"));
}
