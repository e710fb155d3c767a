#pragma once
// What the device's main-screen movie does, apart from painting: it takes the view's commands,
// keeps the summary, the live-update switch, the page bar and the wait states, runs the intro,
// the clock tick and the live-update timer, and raises the movie's FSCommands. The widget
// (movie_interface) paints this state and turns clicks into calls here.
#include "movie_interface_protocol.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

// The movies' timing; tests shorten it before they make a movie.
struct TMovieTiming
{
    int SecondMs = 1000;     // the clock tick ("Flash_Update" "1")
    int PeriodUnitMs = 1000; // one second of the live-update period
    int IntroMs = 1600;      // from play to "READY"
    int FrameMs = 40;        // animation frames
    // A page marked open for this long that the view's clock still finds on the main screen
    // never opened (its read failed); a faded bar the view never released in this long belongs
    // to a save that failed. The next clock update takes the movie back to its main state.
    int PageSettleMs = 3000;
    int FadeSettleMs = 60000;
};
TMovieTiming& MovieTiming();

enum class TWaitBits { None, Read, Save };

class TMovieInterfaceLogic : public QObject
{
    Q_OBJECT
  public:
    using TRaise = std::function<void(const QString& command, const QString& argument)>;
    explicit TMovieInterfaceLogic(TRaise raise, QObject* parent = nullptr);

    // The main timeline. The first play reports the version, asks for the live-update setting
    // and starts the intro, at whose end the movie reports "READY".
    void Play();
    void Stop();
    bool Playing() const { return FPlaying; }
    bool Ready() const { return FReady; }
    // Milliseconds since the intro began (-1 before the first play).
    qint64 IntroElapsed() const;

    // One command of the view. Unknown commands and arguments are traced and ignored; the
    // result says whether the command was understood.
    bool RunCommand(const TMovieCommand& command);

    // The user's actions. A button that is not active now does nothing.
    bool ButtonActive(const QString& code) const;
    void ClickButton(const QString& code);
    bool LiveSwitchActive() const;
    void ClickLiveSwitch();
    // The watermark clip played from "Home": the view is back from the register editor.
    void PlayWatermark();
    qint64 WatermarkElapsed() const; // -1 when never played

    bool LiveUpdates() const { return FLiveUpdates; }
    int UpdatePeriod() const { return FPeriodS; } // seconds; 0 before StartUpdateTimer
    const MovieInterface::TMovieSummary& Summary() const { return FSummary; }
    bool SummaryWait() const { return FSummaryWait; }
    // The values shown are no longer live (the device stopped answering).
    bool Stale() const { return FStale; }
    std::optional<int> BarPage() const { return FBarPage; }
    bool PageOpen() const { return FPageOpen; }
    bool Faded() const { return FFaded; }
    QString SubPage() const { return FSubPage; } // "GC", "AOTest", "POTest" or empty
    // What the title band names: "MAIN SCREEN", or the open page ("SYSTEM SETUP", "4-20 mA
    // OUTPUT TEST", ...).
    QString PageTitle() const;
    TWaitBits WaitBits() const { return FWaitBits; }
    qint64 Now() const { return FClock.elapsed(); }
    qint64 BarMovedAt() const { return FBarMovedAt; }
    std::optional<int> PreviousBarPage() const { return FPreviousBarPage; }

  signals:
    void Changed();
    // Only the device time changed (a clock command): the one text that shows it is stale.
    void TimeChanged();

  private:
    void Raise(const QString& command, const QString& argument);
    void BecomeReady();
    void EnsureReady();
    void MoveBar(std::optional<int> page);
    void ClickPage(int page);
    void BackToMain();
    void SetPeriod(int seconds);
    bool SetLiveFromArgument(const TMovieCommand& command);
    bool RunPageCommand(const TMovieCommand& command);
    // True when the movie went back to its main state.
    bool CheckPageSettled();
    void OnSecond();
    void OnUpdatePeriod();

    TRaise FRaise;
    QTimer FIntroTimer, FSecondTimer, FUpdateTimer;
    QElapsedTimer FClock;
    qint64 FIntroStart = -1, FWatermarkStart = -1, FBarMovedAt = -1;
    qint64 FPageMarkedAt = -1, FFadedAt = -1;
    bool FStarted = false, FPlaying = false, FReady = false;
    bool FLiveUpdates = true;
    int FPeriodS = 0;
    bool FFirstFillAsked = false;
    MovieInterface::TMovieSummary FSummary;
    bool FSummaryWait = false;
    bool FStale = false;
    std::optional<int> FBarPage, FPreviousBarPage;
    bool FPageOpen = false, FFaded = false;
    QString FSubPage;
    TWaitBits FWaitBits = TWaitBits::None;
};
