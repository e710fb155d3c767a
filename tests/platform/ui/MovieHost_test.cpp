// The movie host with a small test movie: variables, the recorded commands and
// the FSCommand signal that arrives only on the next event-loop turn.
#include "MovieHost.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QResource>
#include <gtest/gtest.h>

namespace {

class TEchoMovie : public TMovieClip
{
  public:
    QList<TMovieCommand> commands;

  protected:
    void RunCommand(const TMovieCommand& command) override
    {
        commands << command;
        if (command.Name == "Echo")
            RaiseFSCommand("Echoed", command.Argument);
    }
};

} // namespace

class MovieHostTest : public ::testing::Test
{
  protected:
    QTemporaryDir tmp;
    void SetUp() override
    {
        RegisterMovieWidget("test_echo", [] { return std::make_unique<TEchoMovie>(); });
    }
    QString descriptor(const QByteArray& text)
    {
        const QString path = tmp.path() + "/movie";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
};

TEST_F(MovieHostTest, LoadsTheWidgetItsDescriptorNames)
{
    TMovieHost host;
    host.resize(300, 200);
    host.show();
    host.LoadMovie(descriptor("# a test movie\nwidget = test_echo\n"));
    ASSERT_TRUE(host.HasMovie());
    EXPECT_EQ(host.MovieName(), "test_echo");
    EXPECT_EQ(host.Movie()->geometry(), host.rect());
    host.resize(400, 250);
    EXPECT_EQ(host.Movie()->size(), QSize(400, 250));
}

TEST_F(MovieHostTest, RefusesMissingResourcesAndUnknownWidgets)
{
    TMovieHost host;
    EXPECT_THROW(host.LoadMovie(tmp.path() + "/none"), EMovieError);
    EXPECT_THROW(host.LoadMovie(descriptor("widget=no_such_movie\n")), EMovieError);
    EXPECT_THROW(host.LoadMovie(descriptor("nothing here\n")), EMovieError);
    EXPECT_FALSE(host.HasMovie());
    // Without a movie every operation does nothing.
    host.Play();
    host.TGotoLabel("_root", "Loading");
    host.SetVariable(TMovieHost::kCommandVariable, "Echo(1)");
    EXPECT_FALSE(host.IsPlaying());
    EXPECT_EQ(host.GetVariable("x"), "");
    EXPECT_EQ(host.CommandLog(), QStringList{"Echo(1)"});
}

TEST_F(MovieHostTest, CommandsRunInOrderAndAreRecorded)
{
    TMovieHost host;
    host.LoadMovie(descriptor("widget=test_echo"));
    auto* movie = static_cast<TEchoMovie*>(host.Movie());
    host.SetVariable(TMovieHost::kCommandVariable, "A(1);B");
    host.SetVariable(TMovieHost::kCommandVariable, "C(x;y)");
    host.SetVariable("Other", "value");
    EXPECT_EQ(movie->commands, (QList<TMovieCommand>{{"A", "1"}, {"B", ""}, {"C", "x;y"}}));
    EXPECT_EQ(host.CommandLog(), (QStringList{"A(1);B", "C(x;y)"}));
    EXPECT_EQ(host.GetVariable("Other"), "value");
    EXPECT_EQ(host.GetVariable(TMovieHost::kCommandVariable), "C(x;y)");
    host.ClearCommandLog();
    EXPECT_TRUE(host.CommandLog().isEmpty());
}

TEST_F(MovieHostTest, FSCommandArrivesOnTheNextTurnOnly)
{
    auto host = std::make_unique<TMovieHost>();
    host->LoadMovie(descriptor("widget=test_echo"));
    QStringList seen;
    QObject::connect(host.get(), &TMovieHost::FSCommand,
                     [&](const QString& c, const QString& a) { seen << c + "/" + a; });
    host->SetVariable(TMovieHost::kCommandVariable, "Echo(hello)");
    EXPECT_TRUE(seen.isEmpty()) << "never inside the movie's own code";
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, QStringList{"Echoed/hello"});

    // A host freed before the turn delivers nothing and does not crash.
    host->SetVariable(TMovieHost::kCommandVariable, "Echo(late)");
    host.reset();
    QCoreApplication::processEvents();
}

TEST_F(MovieHostTest, PlayerStateAndBackground)
{
    TMovieHost host;
    host.SetBackgroundColor(QColor(48, 48, 48));
    host.SetLoop(false);
    host.LoadMovie(descriptor("widget=test_echo"));
    EXPECT_EQ(host.Movie()->palette().color(QPalette::Window), QColor(48, 48, 48));
    EXPECT_FALSE(host.IsPlaying());
    host.Play();
    EXPECT_TRUE(host.IsPlaying());
    host.TGotoLabel("_root", "Loading");
    EXPECT_EQ(host.Movie()->CurrentLabel(), "Loading");
    host.TGotoLabel("clip1", "Other");
    EXPECT_EQ(host.Movie()->CurrentLabel(), "Loading") << "only the main timeline's label";
    host.Stop();
    EXPECT_FALSE(host.IsPlaying());
}
