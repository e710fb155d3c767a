/*
 * Paints the device-transfer wait card: an instrument and a monitor joined by a dotted track, bits
 * moving along it, and a status caption. The player drives the movie through GotoLabel, PlayClip
 * and StopClip, which set the clip state in FLabel and FClipPlaying. paintEvent reads only that
 * state and the clock. UpdateTimer runs the frame timer only while the clip plays and is not at
 * the rest label, so each tick repaints. PaintWaitBits is a free function that draws the transfer
 * into any painter and rect at a given phase.
 */
#include "movie_waitbits.h"

#include "Guarded.h"
#include "movie_interface_logic.h"
#include "movie_interface_protocol.h"
#include "movie_text.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace MovieInterface;

namespace {

// A small RV-500: a slate housing with a green display.
void paintInstrument(QPainter& p, const QRectF& r)
{
    // Every measure is a fraction of r, so the instrument scales with the rect it is given.
    QLinearGradient body(r.topLeft(), r.bottomLeft());
    body.setColorAt(0, QColor(0x5d, 0x6a, 0x79));
    body.setColorAt(1, QColor(0x33, 0x3b, 0x45));
    p.setPen(QPen(QColor(0x1a, 0x1f, 0x25), 1.2));
    p.setBrush(body);
    p.drawRoundedRect(r, r.width() * 0.12, r.width() * 0.12);
    const QRectF glass(r.left() + r.width() * 0.14, r.top() + r.height() * 0.16, r.width() * 0.72,
                       r.height() * 0.36);
    p.setPen(QPen(QColor(0x0c, 0x0e, 0x10), 2));
    p.setBrush(QColor(0xb9, 0xc6, 0xa5));
    p.drawRoundedRect(glass, 2, 2);
    p.setPen(QColor(0x1b, 0x22, 0x18));
    p.setFont(MovieFont(glass.height() * 0.5, QFont::Bold));
    p.drawText(glass, Qt::AlignCenter, QStringLiteral("8888"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe0, 0x7a, 0x1f));
    p.drawEllipse(QPointF(r.center().x(), r.top() + r.height() * 0.72), r.width() * 0.07,
                  r.width() * 0.07);
}

// A monitor on its stand.
void paintComputer(QPainter& p, const QRectF& r)
{
    // The upper 70% of r is the screen, and the neck and foot below it use the rest.
    const QRectF screen(r.left(), r.top(), r.width(), r.height() * 0.7);
    p.setPen(QPen(QColor(0x2a, 0x30, 0x37), 1.2));
    p.setBrush(QColor(0x3b, 0x43, 0x4d));
    p.drawRoundedRect(screen, 4, 4);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0, QColor(0x6f, 0xa8, 0xdc));
    glass.setColorAt(1, QColor(0x2f, 0x5f, 0x96));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawRect(screen.adjusted(4, 4, -4, -4));
    p.setBrush(QColor(0x3b, 0x43, 0x4d));
    p.drawRect(QRectF(r.center().x() - r.width() * 0.08, screen.bottom(), r.width() * 0.16,
                      r.height() * 0.18));
    p.drawRoundedRect(QRectF(r.center().x() - r.width() * 0.3, r.bottom() - r.height() * 0.12,
                             r.width() * 0.6, r.height() * 0.12),
                      2, 2);
}

} // namespace

void PaintWaitBits(QPainter& p, const QRectF& rect, qreal phase, bool toDevice, bool moving)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = rect.height();
    // Both pictures are sized from the rect height only: the instrument is 0.46h wide on the left
    // and the monitor 0.62h wide on the right. A wider rect therefore only lengthens the track
    // between them.
    const QRectF device(rect.left() + h * 0.12, rect.top() + h * 0.18, h * 0.46, h * 0.64);
    const QRectF computer(rect.right() - h * 0.12 - h * 0.62, rect.top() + h * 0.2, h * 0.62,
                          h * 0.56);
    paintInstrument(p, device);
    paintComputer(p, computer);
    // The link: a dashed track with bits travelling along it.
    const qreal y = rect.top() + h * 0.46;
    const qreal x0 = device.right() + h * 0.08, x1 = computer.left() - h * 0.08;
    p.setPen(QPen(QColor(0x8a, 0x93, 0x9e), 1.5, Qt::DotLine));
    p.drawLine(QPointF(x0, y), QPointF(x1, y));
    // When nothing moves, only the empty track is drawn.
    if (!moving) {
        p.restore();
        return;
    }
    static const char bits[] = "10110010";
    const int n = 8;
    p.setFont(MovieFont(h * 0.2, QFont::Bold));
    for (int i = 0; i < n; ++i) {
        // Each bit sits one eighth of the track after the one before, so the eight bits are spread
        // evenly. At phase 0.9, for example, bit 3 is at t = 0.275.
        qreal t = std::fmod(phase + qreal(i) / n, 1.0);
        // Reversing t makes the bits run from the computer towards the instrument.
        if (toDevice)
            t = 1.0 - t;
        const qreal x = x0 + (x1 - x0) * t;
        // Bits fade in and out at the ends of the track.
        const qreal edge = std::min(t, 1.0 - t);
        // Alpha ramps up over the outer sixth at each end. At t = 0.1, edge times 6 is 0.6, giving
        // alpha 153, and bits are fully opaque from about t = 0.167 to 0.833.
        const int alpha = int(255 * std::clamp(edge * 6, 0.0, 1.0));
        const QColor c =
            toDevice ? QColor(0xd9, 0x6a, 0x12, alpha) : QColor(0x1f, 0x6f, 0xc4, alpha);
        p.setPen(c);
        const QRectF cell(x - h * 0.08, y - h * 0.14, h * 0.16, h * 0.24);
        p.drawText(cell, Qt::AlignCenter, QString(QLatin1Char(bits[i])));
    }
    p.restore();
}

TMovieWaitBits::TMovieWaitBits()
{
    setObjectName(kName);
    resize(kSize);
    FClock.start();
    connectGuarded(&FFrames, &QTimer::timeout, this, [this] { update(); });
}

bool TMovieWaitBits::IsClip(const QString& target) const
{
    // Accepts the bare clip name, or any dotted path whose last part is that name.
    return target == kWaitBitsClip || target.endsWith(QStringLiteral(".") + kWaitBitsClip);
}

void TMovieWaitBits::Play()
{
    TMovieClip::Play();
    UpdateTimer();
}

void TMovieWaitBits::Stop()
{
    TMovieClip::Stop();
    UpdateTimer();
}

void TMovieWaitBits::GotoLabel(const QString& target, const QString& label)
{
    // The base clip records the label first, and only then does this movie filter for its own clip
    // and its three labels.
    TMovieClip::GotoLabel(target, label);
    if (!IsClip(target))
        return;
    if (label != kReadLoop && label != kSaveLoop && label != kReadHome)
        return; // the player ignores labels a clip does not have
    // Restarting the clock resets both the bit phase and the caption's dots on every accepted
    // label.
    FLabel = label;
    FClock.restart();
    update();
}

void TMovieWaitBits::PlayClip(const QString& target)
{
    // A play for this clip only sets the clip flag, while a root play runs the base movie. In both
    // cases the timer is checked again afterwards.
    if (IsClip(target))
        FClipPlaying = true;
    else if (target == QLatin1String("_root") || target.isEmpty())
        Play();
    UpdateTimer();
}

void TMovieWaitBits::StopClip(const QString& target)
{
    if (IsClip(target))
        FClipPlaying = false;
    else if (target == QLatin1String("_root") || target.isEmpty())
        Stop();
    UpdateTimer();
}

QString TMovieWaitBits::GetVariable(const QString& name) const
{
    if (name == QLatin1String("Label"))
        return FLabel;
    if (name == QLatin1String("ClipPlaying"))
        return FClipPlaying ? QStringLiteral("1") : QStringLiteral("0");
    return TMovieClip::GetVariable(name);
}

void TMovieWaitBits::UpdateTimer()
{
    // The rest label never animates, even while the clip plays.
    if (FClipPlaying && FLabel != kReadHome)
        FFrames.start(std::max(10, MovieTiming().FrameMs));
    else
        FFrames.stop();
    update();
}

void TMovieWaitBits::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), palette().color(QPalette::Window));
    // All drawing below uses the fixed 430 x 150 design space, mapped onto the widget by
    // ShowAllTransform.
    p.setTransform(ShowAllTransform(size(), QSizeF(kSize)));
    const QRectF card(3, 3, kSize.width() - 6, kSize.height() - 6);
    QLinearGradient g(card.topLeft(), card.bottomLeft());
    g.setColorAt(0, QColor(0xfb, 0xfb, 0xfc));
    g.setColorAt(1, QColor(0xe9, 0xeb, 0xef));
    p.setPen(QPen(QColor(0x8d, 0x95, 0xa1), 1.2));
    p.setBrush(g);
    p.drawRoundedRect(card, 10, 10);

    const bool moving = FClipPlaying && FLabel != kReadHome;
    const bool save = FLabel == kSaveLoop;
    // The bits repeat every 1400 ms.
    const qreal phase = std::fmod(FClock.elapsed() / 1400.0, 1.0);
    // The picture band is inset 30 on each side and is 100 high, and save turns the bits towards
    // the device.
    PaintWaitBits(p, QRectF(card.left() + 30, card.top() + 6, card.width() - 60, 100), phase, save,
                  moving);
    QString text = QStringLiteral("Ready");
    if (FLabel == kReadLoop)
        text = QStringLiteral("Reading from the RV-500");
    else if (save)
        text = QStringLiteral("Saving to the RV-500");
    if (moving)
        text += QString(int(FClock.elapsed() / 400 % 4), u'.');
    p.setPen(QColor(0x2b, 0x33, 0x3d));
    p.setFont(MovieFont(15, QFont::DemiBold));
    p.drawText(QRectF(card.left() + 20, card.bottom() - 40, card.width() - 40, 28), Qt::AlignCenter,
               text);
}
