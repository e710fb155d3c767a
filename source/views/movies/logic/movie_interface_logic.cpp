#include "movie_interface_logic.h"

#include "Guarded.h"
#include "Trace.h"
#include "movie_interface_layout.h"

#include <cmath>

using namespace MovieInterface;

TMovieTiming& MovieTiming()
{
    static TMovieTiming timing;
    return timing;
}

namespace {
bool isPageCode(const QString& code)
{
    return PageIndexOfCode(code).has_value();
}
void traceIgnored(const TMovieCommand& c, const char* why)
{
    Trace::Send(QStringLiteral("movie_interface: %1 ignored (%2)")
                    .arg(MovieCommandText(c.Name, c.Argument), QLatin1String(why)));
}
} // namespace

TMovieInterfaceLogic::TMovieInterfaceLogic(TRaise raise, QObject* parent)
    : QObject(parent), FRaise(std::move(raise))
{
    FClock.start();
    FIntroTimer.setSingleShot(true);
    connectGuarded(&FIntroTimer, &QTimer::timeout, this, [this] { BecomeReady(); });
    connectGuarded(&FSecondTimer, &QTimer::timeout, this, [this] { OnSecond(); });
    connectGuarded(&FUpdateTimer, &QTimer::timeout, this, [this] { OnUpdatePeriod(); });
}

void TMovieInterfaceLogic::Raise(const QString& command, const QString& argument)
{
    if (FRaise)
        FRaise(command, argument);
}

// ---- timeline ----

void TMovieInterfaceLogic::Play()
{
    FPlaying = true;
    if (!FStarted) {
        FStarted = true;
        FIntroStart = FClock.elapsed();
        Raise(kFlash_Version, QStringLiteral("movie_interface 2.1"));
        Raise(kFlash_Update, kGETLIVEUPDATES);
    }
    if (!FReady) {
        FIntroTimer.start(std::max(0, MovieTiming().IntroMs));
    } else {
        FSecondTimer.start(std::max(1, MovieTiming().SecondMs));
        if (FPeriodS > 0)
            FUpdateTimer.start(std::max(1, FPeriodS * MovieTiming().PeriodUnitMs));
    }
    emit Changed();
}

void TMovieInterfaceLogic::Stop()
{
    FPlaying = false;
    FIntroTimer.stop();
    FSecondTimer.stop();
    FUpdateTimer.stop();
    emit Changed();
}

qint64 TMovieInterfaceLogic::IntroElapsed() const
{
    return FIntroStart < 0 ? -1 : FClock.elapsed() - FIntroStart;
}

void TMovieInterfaceLogic::BecomeReady()
{
    if (FReady)
        return;
    FReady = true;
    FIntroTimer.stop();
    Raise(kFlash_Update, kREADY);
    if (FPlaying) {
        FSecondTimer.start(std::max(1, MovieTiming().SecondMs));
        if (FPeriodS > 0)
            FUpdateTimer.start(FPeriodS * std::max(1, MovieTiming().PeriodUnitMs));
    }
    emit Changed();
}

// A page command can come before the movie was played or finished its intro (the autorun start
// pages never play it): the movie plays and comes to its ready state first, so the screen does
// not stay on the intro.
void TMovieInterfaceLogic::EnsureReady()
{
    if (!FStarted || !FPlaying)
        Play();
    BecomeReady();
}

void TMovieInterfaceLogic::OnSecond()
{
    if (FPlaying && FReady)
        Raise(kFlash_Update, kClockTick);
}

void TMovieInterfaceLogic::OnUpdatePeriod()
{
    if (FPlaying && FReady && FLiveUpdates)
        Raise(kFlash_Update, kUpdateTick);
}

void TMovieInterfaceLogic::SetPeriod(int seconds)
{
    // The movie's update period is never below one second.
    seconds = std::max(1, seconds);
    if (seconds == FPeriodS && FUpdateTimer.isActive())
        return;
    FPeriodS = seconds;
    if (FPlaying && FReady)
        FUpdateTimer.start(FPeriodS * std::max(1, MovieTiming().PeriodUnitMs));
}

// ---- commands ----

bool TMovieInterfaceLogic::SetLiveFromArgument(const TMovieCommand& c)
{
    const QString a = c.Argument.trimmed().toUpper();
    if (a != kTrue && a != kFalse) {
        traceIgnored(c, "argument");
        return false;
    }
    // The view tells the movie its state; the movie never answers with Change_Setting, which
    // would write the view's temporary "off" over the user's setting.
    FLiveUpdates = a == kTrue;
    return true;
}

bool TMovieInterfaceLogic::RunCommand(const TMovieCommand& c)
{
    bool understood = true;
    if (c.Name == kSetLiveUpdates || c.Name == kToggleLiveUpdates) {
        understood = SetLiveFromArgument(c);
    } else if (c.Name == kStartUpdateTimer || c.Name == kSetUpdatePeriod) {
        bool ok = false;
        const double seconds = c.Argument.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(seconds)) {
            traceIgnored(c, "argument");
            return false;
        }
        SetPeriod(int(std::min(seconds, 86400.0)));
        // The first start fills the screen once, whether live updates are on or not.
        if (c.Name == kStartUpdateTimer && !FFirstFillAsked && FReady) {
            FFirstFillAsked = true;
            Raise(kButton_Click, kFULLUPDATE);
        }
    } else if (c.Name == kSetStale) {
        const QString a = c.Argument.trimmed().toUpper();
        if (a != kTrue && a != kFalse) {
            traceIgnored(c, "argument");
            return false;
        }
        FStale = a == kTrue;
    } else if (c.Name == kStartWait) {
        FSummaryWait = true;
    } else if (c.Name == kStopWait) {
        FSummaryWait = false;
    } else if (c.Name == kFullUpdate || c.Name == kRealTimeUpdate) {
        const QString problem = c.Name == kFullUpdate ? FSummary.ApplyFullUpdate(c.Argument)
                                                      : FSummary.ApplyRealTimeUpdate(c.Argument);
        if (!problem.isEmpty())
            Trace::Send(QStringLiteral("movie_interface: %1: %2").arg(c.Name, problem));
    } else if (c.Name == kClockUpdate) {
        FSummary.SetDeviceTime(c.Argument);
        if (!CheckPageSettled()) {
            emit TimeChanged();
            return true;
        }
    } else {
        understood = RunPageCommand(c);
    }
    emit Changed();
    return understood;
}

bool TMovieInterfaceLogic::RunPageCommand(const TMovieCommand& c)
{
    static const QStringList known{kSetBarPos,
                                   kGoToFA,
                                   kShowPage,
                                   kReturnToMainScreen,
                                   kFadeButtons,
                                   kDoPageExit,
                                   kStartWaitBitsRead,
                                   kStopWaitBitsRead,
                                   kStartWaitBitsSave,
                                   kStopWaitBitsSave,
                                   kGC,
                                   kGC_Close,
                                   kAOTest,
                                   kAOTest_Close,
                                   kPOTest,
                                   kPOTest_Close};
    if (!known.contains(c.Name) && !isPageCode(c.Name)) {
        traceIgnored(c, "unknown command");
        return false;
    }
    EnsureReady();
    if (const auto page = PageIndexOfCode(c.Name)) {
        // "SetBarPos(y);CODE": the code clicks its button, as the user would.
        ClickPage(*page);
    } else if (c.Name == kSetBarPos) {
        bool ok = false;
        const auto page = PageIndexOfBarPos(c.Argument.trimmed().toInt(&ok));
        if (!ok || !page) {
            traceIgnored(c, "no page at that position");
            return false;
        }
        MoveBar(page);
    } else if (c.Name == kGoToFA) {
        MoveBar(PageIndexOfCode(QStringLiteral("FA")));
        FPageOpen = true;
        FFaded = false;
        FPageMarkedAt = FClock.elapsed();
    } else if (c.Name == kShowPage) {
        if (!FBarPage) {
            traceIgnored(c, "no page at the bar");
            return false;
        }
        FPageOpen = true;
        FFaded = false;
        FPageMarkedAt = FClock.elapsed();
        FSubPage.clear();
    } else if (c.Name == kReturnToMainScreen) {
        BackToMain();
        FSummaryWait = false;
    } else if (c.Name == kFadeButtons) {
        if (!FFaded)
            FFadedAt = FClock.elapsed();
        FFaded = true;
    } else if (c.Name == kDoPageExit) {
        BackToMain();
        // The page may have changed the device's settings: show them anew.
        Raise(kButton_Click, kFULLUPDATE);
    } else if (c.Name == kStartWaitBitsRead) {
        FWaitBits = TWaitBits::Read;
    } else if (c.Name == kStartWaitBitsSave) {
        FWaitBits = TWaitBits::Save;
    } else if (c.Name == kStopWaitBitsRead) {
        if (FWaitBits == TWaitBits::Read)
            FWaitBits = TWaitBits::None;
    } else if (c.Name == kStopWaitBitsSave) {
        if (FWaitBits == TWaitBits::Save)
            FWaitBits = TWaitBits::None;
    } else if (c.Name == kGC || c.Name == kAOTest || c.Name == kPOTest) {
        FSubPage = c.Name;
    } else if (c.Name.endsWith(QLatin1String("_Close"))) {
        if (FSubPage + QStringLiteral("_Close") == c.Name)
            FSubPage.clear();
    }
    return true;
}

QString TMovieInterfaceLogic::PageTitle() const
{
    if (!FPageOpen || !FBarPage)
        return QStringLiteral("MAIN SCREEN");
    QString title = MoviePages()[size_t(*FBarPage)].Caption;
    if (FSubPage == kGC)
        title = QStringLiteral("Gas Composition");
    else if (FSubPage == kAOTest || FSubPage == kPOTest)
        title += QStringLiteral(" Test");
    // Capitals like the rest of the band, but a unit keeps its case.
    QStringList words = title.split(u' ');
    for (QString& w : words)
        if (w != QLatin1String("mA"))
            w = w.toUpper();
    return words.join(u' ');
}

void TMovieInterfaceLogic::MoveBar(std::optional<int> page)
{
    if (page == FBarPage)
        return;
    FPreviousBarPage = FBarPage;
    FBarPage = page;
    FBarMovedAt = FClock.elapsed();
}

void TMovieInterfaceLogic::ClickPage(int page)
{
    MoveBar(page);
    FPageOpen = true;
    FFaded = false;
    FPageMarkedAt = FClock.elapsed();
    FSubPage.clear();
    FWaitBits = TWaitBits::None;
    Raise(kButton_Click, MoviePages()[size_t(page)].Code);
}

void TMovieInterfaceLogic::BackToMain()
{
    MoveBar(std::nullopt);
    FPageOpen = false;
    FFaded = false;
    FSubPage.clear();
    FWaitBits = TWaitBits::None;
}

// The view sends the clock only while its panel is closed and no page is being opened. A page
// the movie marked open a while ago that still gets the clock never opened: its read failed,
// and the view sends nothing more for it. A faded bar is normal while the view saves with the
// panel closed, but one that outlives any save belongs to a save that failed. Either way the
// movie goes back to its main state rather than freeze there.
bool TMovieInterfaceLogic::CheckPageSettled()
{
    const qint64 now = FClock.elapsed();
    const bool pageLost = FPageOpen && !FFaded && now - FPageMarkedAt >= MovieTiming().PageSettleMs;
    const bool fadeLost = FFaded && now - FFadedAt >= MovieTiming().FadeSettleMs;
    if (!pageLost && !fadeLost)
        return false;
    Trace::Send(pageLost ? QStringLiteral("movie_interface: the page did not open; main screen")
                         : QStringLiteral("movie_interface: the page was not left; main screen"));
    BackToMain();
    return true;
}

// ---- the user's actions ----

bool TMovieInterfaceLogic::ButtonActive(const QString& code) const
{
    if (!FReady || !FPlaying)
        return false;
    // The layout's group says which state wakes a button, so that a button laid out once
    // behaves as its neighbours do.
    const TMovieButton* button = MovieButton(code);
    if (!button)
        return false;
    switch (button->Group) {
    case TButtonGroup::Bar:
        return !FFaded;
    case TButtonGroup::Dialog:
        return FPageOpen && !FFaded && FWaitBits == TWaitBits::None;
    case TButtonGroup::Main:
        return !FPageOpen;
    }
    return false;
}

void TMovieInterfaceLogic::ClickButton(const QString& code)
{
    if (!ButtonActive(code))
        return;
    if (const auto page = PageIndexOfCode(code))
        ClickPage(*page);
    else
        Raise(kButton_Click, code);
    emit Changed();
}

bool TMovieInterfaceLogic::LiveSwitchActive() const
{
    return FReady && FPlaying && !FPageOpen;
}

void TMovieInterfaceLogic::ClickLiveSwitch()
{
    if (!LiveSwitchActive())
        return;
    FLiveUpdates = !FLiveUpdates;
    Raise(kChange_Setting, FLiveUpdates ? kLIVEUPDATES_ON : kLIVEUPDATES_OFF);
    emit Changed();
}

void TMovieInterfaceLogic::PlayWatermark()
{
    EnsureReady();
    FWatermarkStart = FClock.elapsed();
    // Back on the main screen after the register editor, which turned live updates off: the
    // movie asks for the user's setting again.
    Raise(kFlash_Update, kGETLIVEUPDATES);
    emit Changed();
}

qint64 TMovieInterfaceLogic::WatermarkElapsed() const
{
    return FWatermarkStart < 0 ? -1 : FClock.elapsed() - FWatermarkStart;
}
