#pragma once
// The movie player of the views. A movie resource (":/MOVIE/<name>") is a small descriptor of
// "key=value" lines whose "widget" names a native, painted movie widget registered here. The
// host offers the player's operations (load, play, stop, go to a frame label of a named clip,
// play and stop a clip, set and get a variable) and reports the movie's FSCommand events as one
// signal that is always delivered on the next turn of the event loop, so a handler never runs
// inside the movie's own code. The program talks to a movie by setting its variable
// "CommandFromHost" to one or more commands ("Name(argument)", separated by ";"); the host
// keeps every such text, so tests can see what a movie was told.
#include "Exceptions.h"
#include "MovieCommands.h"

#include <QColor>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <memory>

RV_DECLARE_EXCEPTION(EMovieError, Exception);

// The content of a movie: a painted widget with a main timeline ("_root") and named clips.
class TMovieClip : public QWidget
{
    Q_OBJECT
  public:
    explicit TMovieClip(QWidget* parent = nullptr);

    virtual void Play() { FPlaying = true; }
    virtual void Stop() { FPlaying = false; }
    bool IsPlaying() const { return FPlaying; }
    // Jumps the clip (a target path such as "_root") to a frame label; unknown labels are
    // ignored, as the player does.
    virtual void GotoLabel(const QString& target, const QString& label);
    virtual void PlayClip(const QString& target) {}
    virtual void StopClip(const QString& target) {}
    virtual void SetLoop(bool loop) { FLoop = loop; }
    bool Loop() const { return FLoop; }
    // Variables: "CommandFromHost" runs its commands; others are kept. A movie may answer
    // variables of its own state (GetVariable is virtual for that).
    virtual void SetVariable(const QString& name, const QString& value);
    virtual QString GetVariable(const QString& name) const;
    // The frame label of the main timeline the movie last went to (empty at the start).
    QString CurrentLabel() const { return FLabel; }

    // Set by the host: how the movie raises an FSCommand.
    std::function<void(const QString& command, const QString& argument)> OnFSCommand;

  protected:
    // One command of a "CommandFromHost" text; unknown commands are ignored.
    virtual void RunCommand(const TMovieCommand& command) {}
    void RaiseFSCommand(const QString& command, const QString& argument);
    void SetCurrentLabel(const QString& label) { FLabel = label; }

  private:
    bool FPlaying = false;
    bool FLoop = false;
    QString FLabel;
    QMap<QString, QString> FVariables;
};

// The transform that shows a canvas of the design size in an area of the given size, whole and
// centred, keeping its aspect ("show all").
QTransform ShowAllTransform(const QSizeF& area, const QSizeF& design);

using TMovieFactory = std::function<std::unique_ptr<TMovieClip>()>;
// Makes a movie widget known under the name its descriptors give ("movie_welcome").
void RegisterMovieWidget(const QString& name, TMovieFactory factory);
bool MovieWidgetRegistered(const QString& name);

class TMovieHost : public QWidget
{
    Q_OBJECT
  public:
    explicit TMovieHost(QWidget* parent = nullptr);
    ~TMovieHost() override;

    // Loads the movie of a resource path (":/MOVIE/movie_welcome"), replacing any movie shown.
    // Raises EMovieError when the resource cannot be read or names no registered widget.
    void LoadMovie(const QString& resourcePath);
    // The resource of that type and name in the bundle (":/" + type + "/" + name).
    void LoadMovieFromResource(const QString& resourceType, const QString& resourceName);
    bool HasMovie() const { return bool(FMovie); }
    QString MovieName() const { return FMovieName; }
    TMovieClip* Movie() const { return FMovie; }

    // The player's operations. Without a movie they do nothing (GetVariable gives "").
    void Play();
    void Stop();
    bool IsPlaying() const;
    void TGotoLabel(const QString& target, const QString& label);
    void TPlay(const QString& target);
    void TStopPlay(const QString& target);
    void SetVariable(const QString& name, const QString& value);
    QString GetVariable(const QString& name) const;

    void SetBackgroundColor(const QColor& colour);
    QColor BackgroundColor() const { return FBackground; }
    void SetLoop(bool loop);
    bool Loop() const { return FLoop; }
    // The player's context menu; the movies here have none, so only the flag is kept.
    void SetMenu(bool menu) { FMenu = menu; }
    bool Menu() const { return FMenu; }

    // Every text set to "CommandFromHost", in order, since the host was made or last cleared.
    const QStringList& CommandLog() const { return FCommandLog; }
    void ClearCommandLog() { FCommandLog.clear(); }

    static inline const QString kCommandVariable = QStringLiteral("CommandFromHost");

  signals:
    // The movie raised an FSCommand; delivered on the next event-loop turn.
    void FSCommand(const QString& command, const QString& argument);

  protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    QPointer<TMovieClip> FMovie;
    QString FMovieName;
    QColor FBackground{Qt::black};
    bool FLoop = false;
    bool FMenu = false;
    QStringList FCommandLog;
};
