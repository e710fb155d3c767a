// The welcome movie loaded from the real resource bundle: its reports, the display commands,
// the click on the display and what it paints.
#include "MovieHost.h"
#include "Wait.h"
#include "movie_welcome.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QResource>
#include <gtest/gtest.h>

// SetUp registers the bundle beside the test binary and shortens the intro to 60 ms. It then
// builds an 800 by 520 host, loads the movie by name and records every FSCommand into seen.
// TearDown destroys the host while the bundle is still registered, then restores the intro length
// and unregisters the bundle.
class MovieWelcomeTest : public ::testing::Test
{
  protected:
    const QString bundle = QCoreApplication::applicationDirPath() + "/rvdeskr.rcc";
    std::unique_ptr<TMovieHost> host;
    QStringList seen; // FSCommand reports as "command/argument"
    // The static is read before SetUp overwrites it with 60, so TearDown can put the original back
    // for later tests.
    int savedIntro = TMovieWelcome::IntroMs();

    void SetUp() override
    {
        ASSERT_TRUE(QResource::registerResource(bundle)) << "the bundle is built beside the tests";
        RegisterWelcomeMovie();
        TMovieWelcome::IntroMs() = 60;
        host = std::make_unique<TMovieHost>();
        host->resize(800, 520);
        host->SetBackgroundColor(QColor(48, 48, 48));
        host->LoadMovieFromResource("MOVIE", "movie_welcome");
        QObject::connect(host.get(), &TMovieHost::FSCommand,
                         [this](const QString& c, const QString& a) { seen << c + "/" + a; });
    }
    void TearDown() override
    {
        host.reset();
        TMovieWelcome::IntroMs() = savedIntro;
        QResource::unregisterResource(bundle);
    }
    TMovieWelcome& movie() { return *static_cast<TMovieWelcome*>(host->Movie()); }
    QStringList reports() const { return seen; }
    void send(const QString& text) { host->SetVariable(TMovieHost::kCommandVariable, text); }
    // Plays the movie and polls for up to 5000 ms until a DoneIntro report arrives. It returns
    // false on a timeout so callers can ASSERT on it.
    bool playIntro()
    {
        host->Play();
        return Wait::WaitUntil([&] { return reports().contains("Flash_Update/DoneIntro"); },
                               5000) == Wait::TWaitResult::Done;
    }
    // Dark pixels of the segments that are on inside a line's part of the display.
    int darkPixels(const QRectF& area)
    {
        const QImage image = host->grab().toImage();
        int dark = 0;
        // The bounds are truncated to int and the right and bottom edges are excluded. Any pixel
        // whose gray value is below 70 counts as dark.
        for (int y = int(area.top()); y < int(area.bottom()); ++y)
            for (int x = int(area.left()); x < int(area.right()); ++x)
                if (qGray(image.pixel(x, y)) < 70)
                    ++dark;
        return dark;
    }
    QRectF lineArea(double top, double bottom)
    {
        // The top and bottom arguments are fractions of the display height, and 14 pixels are
        // trimmed from each side. For a display 100 high at y 0, lineArea(0.15, 0.45) spans y 15
        // to 45.
        const QRectF d = movie().DisplayRect();
        return QRectF(d.left() + 14, d.top() + d.height() * top, d.width() - 28,
                      d.height() * (bottom - top));
    }
};

TEST_F(MovieWelcomeTest, PlayReportsVersionThenTheEndOfTheIntroOnce)
{
    EXPECT_EQ(host->MovieName(), "movie_welcome");
    ASSERT_TRUE(playIntro());
    // Lets any report still queued arrive before the counts are checked.
    QCoreApplication::processEvents();
    ASSERT_GE(reports().size(), 2);
    EXPECT_EQ(reports()[0], "Flash_Version/" + TMovieWelcome::kVersion);
    EXPECT_EQ(reports().count("Flash_Update/DoneIntro"), 1);
    EXPECT_EQ(host->GetVariable("IntroDone"), "1");
    // Stopping and playing again neither repeats the intro nor the version.
    host->Stop();
    host->Play();
    Wait::Sleep(100);
    // Two reports mean the stop and replay added neither a second version report nor a second
    // DoneIntro.
    EXPECT_EQ(reports().size(), 2);
}

TEST_F(MovieWelcomeTest, WithoutPlayTheIntroNeverEnds)
{
    // 150 ms is more than the 60 ms intro, so nothing is reported here only because Play was never
    // called.
    Wait::Sleep(150);
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_EQ(host->GetVariable("IntroDone"), "0");
}

TEST_F(MovieWelcomeTest, DisplayCommandsSetScrollAndStopTheLines)
{
    ASSERT_TRUE(playIntro());
    send("SetLCD1(  OSTRA );ScrollLCD3(CLICK TO DETECT RV-500);");
    EXPECT_EQ(host->GetVariable("LCD1"), "  OSTRA ");
    EXPECT_EQ(host->GetVariable("LCD3"), "CLICK TO DETECT RV-500");
    EXPECT_EQ(host->GetVariable("LCD1Scrolling"), "0");
    EXPECT_EQ(host->GetVariable("LCD3Scrolling"), "1");
    EXPECT_GT(darkPixels(lineArea(0.15, 0.45)), 200) << "line 1 shows the brand";

    // Clearing every line must leave no dark pixel from 15% to 90% of the display height.
    send("SetLCD1();SetLCD2();StopLCD3;SetLCD3();");
    for (const char* line : {"LCD1", "LCD2", "LCD3"})
        EXPECT_EQ(host->GetVariable(line), "") << line;
    EXPECT_EQ(host->GetVariable("LCD3Scrolling"), "0");
    EXPECT_EQ(darkPixels(lineArea(0.15, 0.9)), 0) << "a blank display shows no segment";

    // StopLCD2 keeps the text "ABC" but clears its scrolling flag. The lowercase setlcd9(x) and
    // Unknown(1), which has no closing semicolon, must change no line variable checked here.
    send("ScrollLCD2(ABC);StopLCD2;setlcd9(x);Unknown(1)");
    EXPECT_EQ(host->GetVariable("LCD2"), "ABC");
    EXPECT_EQ(host->GetVariable("LCD2Scrolling"), "0");
    EXPECT_EQ(host->CommandLog().size(), 3);
}

TEST_F(MovieWelcomeTest, AClickOnTheDisplayAsksForExpressConnect)
{
    ASSERT_TRUE(playIntro());
    seen.clear();
    // Events go straight to the movie widget rather than the host, and both press and release are
    // sent because a click is the pair.
    auto click = [&](QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&movie(), &press);
        QCoreApplication::sendEvent(&movie(), &release);
        QCoreApplication::processEvents();
    };
    click(QPointF(5, 5));
    EXPECT_TRUE(reports().isEmpty()) << "outside the display";
    // Only the centre of DisplayRect reports ExpressConnect; the press at (5, 5) produced nothing.
    click(movie().DisplayRect().center());
    EXPECT_EQ(reports(), QStringList{"Button_Click/ExpressConnect"});
}

TEST_F(MovieWelcomeTest, TheLoadingLabelShowsTheLoadingPicture)
{
    host->Play();
    host->TGotoLabel("_root", "Loading");
    host->TPlay("_root");
    EXPECT_EQ(movie().CurrentLabel(), "Loading");
    EXPECT_TRUE(host->IsPlaying());
    EXPECT_GT(darkPixels(lineArea(0.15, 0.45)), 200) << "LOADING on the first line";
    host->TStopPlay("_root");
    EXPECT_FALSE(host->IsPlaying());
}

TEST(WelcomeMovieIntro, ShowsTheProgramsVersionNotTheMovies)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1.0.0", " VER 1.0.0"},
        {"1.0.0.37 beta 2", " VER 1.0.0"},
        {"12.10.100", " VER 12.10"},
        {"2", "  VER 2"},
        {"", ""},
        {"beta", ""},
    };
    for (const auto& [version, line] : cases)
        EXPECT_EQ(TMovieWelcome::IntroVersionLine(version), line) << version;
}
