// The welcome movie's painting: the instrument's front, its display, the intro and the loading
// picture, on the fixed canvas.
#include "movie_welcome.h"
#include "movie_welcome_canvas.h"

#include "header.h"

#include <QPainter>
#include <QPainterPath>

using namespace WelcomeCanvas;

namespace {

// Line rectangles inside the glass, in canvas units. The second line starts 132 units in, to the
// right of the unit labels printed at that height.
const std::array<QRectF, TMovieWelcome::kLines> kLineRect{
    QRectF(kGlass.left() + 8, kGlass.top() + 24, kGlass.width() - 16, 66),
    QRectF(kGlass.left() + 132, kGlass.top() + 97, kGlass.width() - 140, 28),
    QRectF(kGlass.left() + 8, kGlass.top() + 134, kGlass.width() - 16, 42),
};
// The status lamp's centre. The switch targets and the link labels are placed on its height.
const QPointF kLed(262, 384);

// Intro phases as parts of its length: fade in, lamp test, model and version, done.
constexpr double kFadeEnd = 0.22, kLampEnd = 0.58;

const QColor kSegment(0x17, 0x1e, 0x16);

LcdSegments::TStyle segmentStyle()
{
    LcdSegments::TStyle s;
    s.On = kSegment;
    // Ghost and shadow use the lit segment's colour at alpha 14 and 42.
    s.Ghost = QColor(kSegment.red(), kSegment.green(), kSegment.blue(), 14);
    s.Shadow = QColor(kSegment.red(), kSegment.green(), kSegment.blue(), 42);
    return s;
}

QFont canvasFont(qreal pixelSize, int weight, qreal spacing = 0)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // setPixelSize takes an int, so the fractional sizes used here are cut down: 8.5 becomes 8.
    f.setPixelSize(int(pixelSize));
    f.setWeight(QFont::Weight(weight));
    // Zero spacing leaves the font's default letter spacing.
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

void drawScrew(QPainter& p, const QPointF& c)
{
    // The gradient's centre sits up and to the left of the screw, so its highlight falls there.
    QRadialGradient g(c + QPointF(-2, -2), 9);
    g.setColorAt(0, QColor(0xe8, 0xea, 0xec));
    g.setColorAt(0.6, QColor(0x9a, 0xa0, 0xa6));
    g.setColorAt(1, QColor(0x5d, 0x63, 0x69));
    p.setPen(QPen(QColor(0x20, 0x25, 0x2b), 1));
    p.setBrush(g);
    p.drawEllipse(c, 8, 8);
    // Two short crossed strokes make the screw's slots.
    p.setPen(QPen(QColor(0x3a, 0x3f, 0x45), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-4.5, -1.5), c + QPointF(4.5, 1.5));
    p.drawLine(c + QPointF(-1.5, 4.5), c + QPointF(1.5, -4.5));
}

// A magnetic-switch target on the front: a ring with its function printed below.
void drawSwitchTarget(QPainter& p, const QPointF& c, const QString& label)
{
    QRadialGradient g(c, 17);
    g.setColorAt(0, QColor(0x3d, 0x47, 0x52));
    g.setColorAt(1, QColor(0x26, 0x2d, 0x35));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x8c, 0x98, 0xa5), 1.6));
    p.drawEllipse(c, 16, 16);
    p.setPen(QPen(QColor(0xe0, 0x7a, 0x1f), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 6, 6);
    p.setPen(QColor(0xb7, 0xc0, 0xca));
    p.setFont(canvasFont(9, QFont::DemiBold, 1));
    // The label is centred in an 80-unit-wide box, 20 units below the ring's centre.
    p.drawText(QRectF(c.x() - 40, c.y() + 20, 80, 14), Qt::AlignCenter, label);
}

// A rounded panel with a vertical gradient, a dark outline and a light inner edge.
void drawPanel(QPainter& p, const QRectF& r, qreal radius, const QList<QColor>& gradient,
               const QColor& outline, int edgeAlpha)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    for (int i = 0; i < gradient.size(); ++i)
        g.setColorAt(gradient.size() > 1 ? qreal(i) / (gradient.size() - 1) : 0, gradient[i]);
    p.setPen(QPen(outline, 1.5));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, edgeAlpha), 1.2));
    p.setBrush(Qt::NoBrush);
    // The inner edge is inset by 2 and its radius is reduced by 2, so it stays parallel to the
    // outline.
    p.drawRoundedRect(r.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
}

// The annunciators above the first line: printed faintly, dark in the lamp test.
void drawAnnunciators(QPainter& p, const QColor& colour)
{
    static const QStringList top{"TOTAL", "RATE", "x1000", "BATT", "COMM"};
    p.setPen(colour);
    p.setFont(canvasFont(9, QFont::Bold, 0.6));
    // Five labels at 62-unit steps, starting 10 units in from the glass's left edge.
    for (int i = 0; i < top.size(); ++i)
        p.drawText(QRectF(kGlass.left() + 10 + i * 62, kGlass.top() + 5, 60, 14), Qt::AlignLeft,
                   top[i]);
}

} // namespace

// ---- painting ----

void TMovieWelcome::paintEvent(QPaintEvent*)
{
    // The cache is rebuilt when the widget's size or its device pixel ratio changes, since both
    // are compared in device pixels. The backdrop is painted in widget coordinates; the instrument
    // is painted in canvas coordinates through DesignTransform.
    if (FStaticCache.size() != size() * devicePixelRatioF()) {
        FStaticCache = QPixmap(size() * devicePixelRatioF());
        FStaticCache.setDevicePixelRatio(devicePixelRatioF());
        QPainter cp(&FStaticCache);
        cp.setRenderHint(QPainter::Antialiasing);
        cp.setRenderHint(QPainter::TextAntialiasing);
        PaintBackdrop(cp);
        cp.setTransform(DesignTransform());
        PaintInstrument(cp);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qint64 now = FClock.elapsed();
    const bool inIntro = FIntroStart >= 0 && !FIntroDone;
    // phase runs from 0 to 1 over the intro and is 1.0 outside it. The std::max keeps the division
    // defined when IntroMs is 0.
    const double phase = inIntro ? double(now - FIntroStart) / std::max(1, IntroMs()) : 1.0;
    // During the fade the window colour goes down first, then the cached picture is drawn over it
    // at rising opacity. At phase 0.11 the opacity is 0.5. This branch returns below, so the
    // opacity never carries into the display.
    if (inIntro && phase < kFadeEnd) {
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.setOpacity(phase / kFadeEnd);
    }
    p.drawPixmap(0, 0, FStaticCache);
    p.setTransform(DesignTransform());
    // Before the first Play on the main timeline, only the unpowered instrument shows: no lamp,
    // hover frame or display.
    if (FIntroStart < 0 && !IsPlaying() && CurrentLabel().isEmpty()) {
        // Not started yet: the instrument without power.
        return;
    }
    PaintLed(p);
    if (FHover) {
        p.setPen(QPen(QColor(0x7c, 0xc4, 0xff, 170), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(kBezel.adjusted(-3, -3, 3, 3), 15, 15);
    }
    // The loading picture replaces both the intro and the display lines.
    if (CurrentLabel() == QLatin1String("Loading")) {
        PaintLoading(p);
        return;
    }
    if (inIntro) {
        if (phase < kFadeEnd)
            return;
        // The lamp-test phase draws the lines with lampTest set and the annunciators dark.
        if (phase < kLampEnd) {
            PaintDisplay(p, true);
            return;
        }
        const LcdSegments::TStyle style = segmentStyle();
        LcdSegments::DrawText(p, kLineRect[0], QStringLiteral(" RV-500"), kCells[0], style);
        LcdSegments::DrawText(p, kLineRect[1], QString(), kCells[1], style);
        LcdSegments::DrawText(p, kLineRect[2], IntroVersionLine(AppVersionText), kCells[2], style);
        return;
    }
    PaintDisplay(p, false);
}

void TMovieWelcome::PaintBackdrop(QPainter& p) const
{
    // Painted in widget coordinates, so the backdrop also fills the margins outside the scaled
    // canvas.
    const QColor base = palette().color(QPalette::Window);
    p.fillRect(rect(), base);
    // A soft light from above the instrument and a darker floor.
    QRadialGradient light(QPointF(width() / 2.0, height() * 0.38),
                          std::max(width(), height()) * 0.6);
    light.setColorAt(0, base.lighter(150));
    light.setColorAt(1, QColor(base.red(), base.green(), base.blue(), 0));
    p.fillRect(rect(), light);
}

void TMovieWelcome::PaintInstrument(QPainter& p) const
{
    // Shadow under the housing.
    for (int i = 0; i < 10; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 14));
        // Ten stacked rounded rectangles at alpha 14, each one unit larger than the last. Where
        // they overlap near the housing the shadow is darkest, and it fades outward.
        p.drawRoundedRect(kBody.translated(0, 6).adjusted(-i, -i + 2, i, i), 30 + i, 30 + i);
    }
    // The housing: painted cast metal with a lit upper edge.
    drawPanel(p, kBody, 30,
              {QColor(0x6a, 0x77, 0x86), QColor(0x4b, 0x56, 0x63), QColor(0x33, 0x3b, 0x45)},
              QColor(0x1a, 0x1f, 0x25), 60);
    // The front label, set into the housing.
    const QRectF face = kBody.adjusted(22, 22, -22, -22);
    // The label is inset 22 units from the housing on every side.
    drawPanel(p, face, 16, {QColor(0x2c, 0x34, 0x3d), QColor(0x1f, 0x25, 0x2c)},
              QColor(0x16, 0x1a, 0x1f), 28);

    // Maker and model.
    p.setPen(Qt::white);
    p.setFont(canvasFont(25, QFont::Black, 4));
    p.drawText(QRectF(face.left() + 26, face.top() + 18, 200, 34), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("OSTRA"));
    p.fillRect(QRectF(face.left() + 28, face.top() + 54, 44, 3.5), QColor(0xe0, 0x7a, 0x1f));
    p.setPen(QColor(0x9d, 0xa9, 0xb5));
    p.setFont(canvasFont(8.5, QFont::DemiBold, 1.6));
    p.drawText(QRectF(face.left() + 78, face.top() + 48, 200, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("FLOW METER ELECTRONICS"));
    p.setPen(QColor(0xe4, 0xe9, 0xee));
    p.setFont(canvasFont(24, QFont::Bold, 1));
    p.drawText(QRectF(face.right() - 176, face.top() + 18, 150, 34),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("RV-500"));

    // The display window: a black gasket around the glass.
    QLinearGradient bezel(kBezel.topLeft(), kBezel.bottomLeft());
    bezel.setColorAt(0, QColor(0x0c, 0x0e, 0x10));
    bezel.setColorAt(1, QColor(0x1c, 0x20, 0x24));
    p.setPen(QPen(QColor(0x5f, 0x6a, 0x76), 1.2));
    p.setBrush(bezel);
    p.drawRoundedRect(kBezel, 12, 12);
    LcdSegments::DrawGlass(p, kGlass);
    // Annunciators, printed faintly on the glass; the lamp test shows them dark.
    drawAnnunciators(p, QColor(kSegment.red(), kSegment.green(), kSegment.blue(), 30));
    p.setFont(canvasFont(8, QFont::Bold, 0.4));
    // Offsets are from a point 10 units in and 98 units down on the glass: five volume units on
    // one row and four time units 14 units below.
    const std::array<std::pair<const char*, QPointF>, 9> units{{{"GAL", {0, 0}},
                                                                {"BBL", {28, 0}},
                                                                {"M3", {56, 0}},
                                                                {"CF", {78, 0}},
                                                                {"LIT", {98, 0}},
                                                                {"/SEC", {0, 14}},
                                                                {"/MIN", {30, 14}},
                                                                {"/HR", {60, 14}},
                                                                {"/DAY", {84, 14}}}};
    for (const auto& [text, at] : units)
        p.drawText(QRectF(kGlass.left() + 10 + at.x(), kGlass.top() + 98 + at.y(), 40, 14),
                   Qt::AlignLeft, QString::fromLatin1(text));
    // Glare across the glass.
    QPainterPath glare;
    glare.moveTo(kGlass.left(), kGlass.top());
    glare.lineTo(kGlass.left() + kGlass.width() * 0.45, kGlass.top());
    glare.lineTo(kGlass.left() + kGlass.width() * 0.22, kGlass.bottom());
    glare.lineTo(kGlass.left(), kGlass.bottom());
    glare.closeSubpath();
    p.fillPath(glare, QColor(255, 255, 255, 16));

    // Below the display: the status lamp, the magnetic switches and the link.
    p.setPen(QColor(0xb7, 0xc0, 0xca));
    p.setFont(canvasFont(9, QFont::DemiBold, 1));
    p.drawText(QRectF(kLed.x() - 40, kLed.y() + 20, 80, 14), Qt::AlignCenter,
               QStringLiteral("STATUS"));
    drawSwitchTarget(p, QPointF(372, kLed.y()), QStringLiteral("DISPLAY"));
    drawSwitchTarget(p, QPointF(452, kLed.y()), QStringLiteral("RESET"));
    p.setPen(QColor(0x9d, 0xa9, 0xb5));
    p.setFont(canvasFont(8.5, QFont::DemiBold, 1));
    p.drawText(QRectF(500, kLed.y() - 18, 80, 14), Qt::AlignRight, QStringLiteral("RS-485"));
    p.drawText(QRectF(490, kLed.y() - 3, 90, 14), Qt::AlignRight, QStringLiteral("MODBUS RTU"));
    p.setPen(QColor(0x6f, 0x7b, 0x88));
    p.setFont(canvasFont(8, QFont::Normal, 1));
    p.drawText(QRectF(face.left(), face.bottom() - 26, face.width(), 14), Qt::AlignCenter,
               QStringLiteral("MAGNET TO OPERATE  \u2022  BATTERY POWERED"));

    // One screw 14 units in from each corner of the housing.
    for (const QPointF& c :
         {kBody.topLeft() + QPointF(14, 14), kBody.topRight() + QPointF(-14, 14),
          kBody.bottomLeft() + QPointF(14, -14), kBody.bottomRight() + QPointF(-14, -14)})
        drawScrew(p, c);
}

void TMovieWelcome::PaintDisplay(QPainter& p, bool lampTest) const
{
    const LcdSegments::TStyle style = segmentStyle();
    // FirstCell is read at paint time, so a scrolling line moves with each repaint that Tick asks
    // for.
    for (int i = 0; i < kLines; ++i)
        LcdSegments::DrawCells(p, kLineRect[i], FLine[i].Cells, FirstCell(FLine[i]), kCells[i],
                               style, lampTest);
    if (lampTest)
        drawAnnunciators(p, kSegment);
}

void TMovieWelcome::PaintLoading(QPainter& p) const
{
    const LcdSegments::TStyle style = segmentStyle();
    const qint64 t = FClock.elapsed() - FLoadingStart;
    LcdSegments::DrawText(p, kLineRect[0], QStringLiteral("LOADING"), kCells[0], style);
    // A bar that fills the bottom line cell by cell, then starts again.
    const int filled = int((t / 90) % (kCells[2] + 1));
    QList<LcdSegments::TCell> bar;
    for (int i = 0; i < kCells[2]; ++i)
        bar.append(
            LcdSegments::TCell{std::uint16_t(i < filled ? LcdSegments::segG1 | LcdSegments::segG2 |
                                                              LcdSegments::segA | LcdSegments::segD
                                                        : 0)});
    // The bar is drawn from cell 0, with no scrolling.
    LcdSegments::DrawCells(p, kLineRect[2], bar, 0, kCells[2], style);
    // A turning arc around the status lamp.
    p.setPen(QPen(QColor(0xe0, 0x7a, 0x1f), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt measures angles in sixteenths of a degree. The start angle falls by 0.6° per ms (600° a
    // second), and the modulo keeps it within one turn. The arc spans 100°.
    p.drawArc(QRectF(kLed.x() - 15, kLed.y() - 15, 30, 30), int(-t * 0.6 * 16) % (360 * 16),
              100 * 16);
}

void TMovieWelcome::PaintLed(QPainter& p) const
{
    // The lamp flashes briefly every 1.5 s while the instrument runs, quickly while loading.
    const qint64 t = FClock.elapsed();
    const bool loading = CurrentLabel() == QLatin1String("Loading");
    // Outside loading, the lamp is on for the first 160 ms of each 1500 ms. While loading, it
    // toggles every 150 ms. It stays dark while the movie is stopped.
    const bool on = IsPlaying() && (loading ? (t / 150) % 2 == 0 : t % 1500 < 160);
    const QColor lamp = loading ? QColor(0xff, 0xa8, 0x2a) : QColor(0x4c, 0xe0, 0x6a);
    QRadialGradient g(kLed + QPointF(-1.5, -1.5), 8);
    g.setColorAt(0, on ? lamp.lighter(160) : QColor(0x3c, 0x44, 0x3e));
    g.setColorAt(1, on ? lamp : QColor(0x1e, 0x24, 0x20));
    p.setPen(QPen(QColor(0x0e, 0x11, 0x14), 1.2));
    p.setBrush(g);
    p.drawEllipse(kLed, 6.5, 6.5);
    if (on) {
        // The halo is drawn only while the lamp is lit.
        QRadialGradient halo(kLed, 18);
        halo.setColorAt(0, QColor(lamp.red(), lamp.green(), lamp.blue(), 90));
        halo.setColorAt(1, QColor(lamp.red(), lamp.green(), lamp.blue(), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(kLed, 18, 18);
    }
}

void RegisterWelcomeMovie()
{
    // The factory builds a new movie on each call.
    RegisterMovieWidget(TMovieWelcome::kName, [] { return std::make_unique<TMovieWelcome>(); });
}
