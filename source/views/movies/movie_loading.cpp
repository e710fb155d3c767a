/*
 * Paints a loading indicator and scales it into the widget: twelve spokes that spin with a fading
 * tail, and a caption under them. Play and Stop pass to the base clip and then call UpdateTimer.
 * UpdateTimer runs the frame timer only while the clip plays and the widget is visible. Each tick
 * repaints, and paintEvent works out the spin phase from the elapsed clock. When the clip does not
 * loop, the tick handler stops it once a full cycle has passed since the clock was last started.
 */
#include "movie_loading.h"

#include "Guarded.h"
#include "movie_interface_logic.h"
#include "movie_text.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr QSizeF kCanvas(300, 200);
constexpr int kCycleMs = 1200;
} // namespace

TMovieLoading::TMovieLoading()
{
    setObjectName(kName);
    FClock.start();
    connectGuarded(&FFrames, &QTimer::timeout, this, [this] {
        // Without looping the indicator turns once and rests.
        if (!Loop() && FClock.elapsed() >= kCycleMs)
            Stop();
        update();
    });
}

void TMovieLoading::Play()
{
    TMovieClip::Play();
    // Restarting the clock makes the spin begin at the top spoke. It also restarts the one-cycle
    // limit that applies when the clip does not loop.
    FClock.restart();
    UpdateTimer();
}

void TMovieLoading::Stop()
{
    TMovieClip::Stop();
    UpdateTimer();
}

void TMovieLoading::PlayClip(const QString& target)
{
    // Only the root target, by name or as an empty string, drives this movie, and any other clip
    // name is ignored.
    if (target == QLatin1String("_root") || target.isEmpty())
        Play();
}

void TMovieLoading::StopClip(const QString& target)
{
    if (target == QLatin1String("_root") || target.isEmpty())
        Stop();
}

void TMovieLoading::showEvent(QShowEvent*)
{
    UpdateTimer();
}

void TMovieLoading::hideEvent(QHideEvent*)
{
    // Hiding stops the timer directly, and showing lets UpdateTimer decide again from the play
    // state.
    FFrames.stop();
}

void TMovieLoading::UpdateTimer()
{
    if (IsPlaying() && isVisible())
        FFrames.start(std::max(10, MovieTiming().FrameMs));
    else
        FFrames.stop();
    update();
}

void TMovieLoading::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), palette().color(QPalette::Window));
    // The indicator keeps a readable size: at most 1.5 times the canvas.
    QTransform t = ShowAllTransform(size(), kCanvas);
    // If the show-all scale were 2 for a 600 x 400 widget, it would be capped at 1.5, so the 450 x
    // 300 drawing is centred with offsets of 75 and 50.
    const qreal scale = std::min(t.m11(), 1.5);
    t = QTransform(scale, 0, 0, scale, (width() - kCanvas.width() * scale) / 2,
                   (height() - kCanvas.height() * scale) / 2);
    p.setTransform(t);

    const QPointF c(150, 84);
    // The phase runs from 0 up to 1 over each 1200 ms, and a stopped indicator always shows phase
    // 0.
    const qreal phase = IsPlaying() ? std::fmod(FClock.elapsed() / double(kCycleMs), 1.0) : 0;
    // Twelve spokes around the centre, the leading one darkest.
    const int spokes = 12;
    const int lead = int(phase * spokes);
    for (int i = 0; i < spokes; ++i) {
        // The age counts spokes behind the lead spoke. At phase 0.5 the lead is 6: spoke 6 has age
        // 0 and alpha 255, while spoke 7 has age 11 and alpha 57.
        const int age = (lead - i + spokes) % spokes;
        // Angles start at minus 90 degrees, so spoke 0 points straight up, because y grows
        // downward.
        const qreal a = 2 * M_PI * i / spokes - M_PI / 2;
        const QPointF dir(std::cos(a), std::sin(a));
        QColor col(0x3b, 0x53, 0x6e);
        col.setAlpha(IsPlaying() ? 255 - age * 18 : 90);
        p.setPen(QPen(col, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + dir * 22, c + dir * 40);
    }
    p.setFont(MovieFont(15, QFont::DemiBold));
    p.setPen(QColor(0x2b, 0x33, 0x3d));
    p.drawText(QRectF(0, 140, kCanvas.width(), 24), Qt::AlignCenter, QStringLiteral("Loading"));
}
