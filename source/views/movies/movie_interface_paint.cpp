// The painting of the device's main screen. Everything is drawn in design units; the static
// parts (backdrop, side bar, panel frames and captions, the display's bezel) are cached at the
// widget's size, the rest is drawn on every frame.
#include "movie_interface.h"
#include "movie_interface_layout.h"
#include "movie_text.h"
#include "movie_waitbits.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace MovieInterface;

namespace {

// The one warm colour: the underline below the side bar's name, the marker on the selected page's
// tab and the sub-page badges.
const QColor kAccent(0xe0, 0x7a, 0x1f);
// The side bar's gradient ends; paintEvent also uses them when the bar runs past the design to the
// window's edges, so the two fills meet without a seam.
const QColor kSideTop(0x34, 0x44, 0x56), kSideBottom(0x1f, 0x29, 0x34);
const QColor kInk(0x1d, 0x23, 0x2b), kMuted(0x5b, 0x64, 0x70);
const QColor kPanelFill(0xf8, 0xf8, 0xfa), kPanelLine(0xa3, 0xa8, 0xb3);
const QColor kTitleTop(0x4d, 0x67, 0x85), kTitleBottom(0x3a, 0x50, 0x69);
// The summary's text for a value it does not have; PaintDeviceTime compares the device time
// against it.
const QString kMissing = QStringLiteral("***");

QFont designFont(qreal px, int weight = QFont::Normal, qreal spacing = 0)
{
    return MovieFont(px, weight, spacing);
}

// A cubic ease-out on a clamped fraction, so a motion covers most of its way early: t = 0.5 gives
// 1 - 0.125 = 0.875. Times before the start or past the end clamp to 0 and 1.
qreal easeOut(qreal t)
{
    t = std::clamp(t, 0.0, 1.0);
    return 1 - (1 - t) * (1 - t) * (1 - t);
}

// Lines of text in a rectangle at a size that fits: the given size, smaller when the longest
// line or the lines together do not fit, and elided below the smallest size.
void drawFitted(QPainter& p, const QRectF& r, const QStringList& lines, qreal px, int flags,
                const QColor& colour, int weight = QFont::Normal)
{
    // An empty list draws nothing. The summary's blank value is a list with one empty line, so it
    // still goes through the fit.
    if (lines.isEmpty())
        return;
    // The size is in design units, because the painter already carries the design-to-widget
    // transform.
    const TFittedText fitted = FitMovieText(lines, px, r.size(), weight);
    p.setFont(fitted.Font);
    p.setPen(colour);
    p.drawText(r, flags, fitted.Lines.join(u'\n'));
}

void drawPanel(QPainter& p, const QRectF& r, const QString& title)
{
    // A soft shadow, the body, and a title strip.
    p.setPen(Qt::NoPen);
    // Three translucent layers, each shifted 0.7 further down and 0.4 wider on each side and
    // below; where they overlap, their alpha of 10 adds up, so the shadow is darkest next to the
    // panel.
    for (int i = 1; i <= 3; ++i) {
        p.setBrush(QColor(0, 0, 0, 10));
        p.drawRoundedRect(r.translated(0, i * 0.7).adjusted(-i * 0.4, 0, i * 0.4, i * 0.4), 7, 7);
    }
    p.setPen(QPen(kPanelLine, 1));
    p.setBrush(kPanelFill);
    p.drawRoundedRect(r, 6, 6);
    // The strip rounds only its upper corners: a rounded rectangle of title height, joined with a
    // square rectangle over its lower half, so its bottom edge meets the body's straight edge.
    QPainterPath strip;
    const QRectF t(r.left(), r.top(), r.width(), kPanelTitle);
    strip.addRoundedRect(t, 6, 6);
    QPainterPath square;
    square.addRect(t.adjusted(0, kPanelTitle / 2, 0, 0));
    strip = strip.united(square);
    QLinearGradient g(t.topLeft(), t.bottomLeft());
    g.setColorAt(0, kTitleTop);
    g.setColorAt(1, kTitleBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(strip);
    p.setPen(Qt::white);
    p.setFont(designFont(10.5, QFont::Bold, 1.2));
    p.drawText(t.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
}

// Vertical centring is always added, so callers give only the horizontal alignment.
void drawCaption(QPainter& p, const QRectF& r, const QString& text, int flags = Qt::AlignLeft)
{
    p.setPen(kMuted);
    p.setFont(designFont(10.5));
    p.drawText(r, flags | Qt::AlignVCenter, text);
}

} // namespace

// Where the device panel shows the device time, in the design's coordinates.
QRectF TMovieInterface::DeviceTimeRect()
{
    // The same origin that PaintStatic and PaintSummary use for the device panel. The time starts
    // 94 to the right, past the 90-wide "Device time" caption, on the third row (40 down), and
    // runs to 10 short of the panel's right edge.
    const qreal dx = kDevicePanel.left() + 10, dy = kDevicePanel.top() + kPanelTitle + 5;
    return QRectF(dx + 94, dy + 40, kDevicePanel.right() - 10 - dx - 94, 19);
}

QFont TMovieInterface::PageTitleFont()
{
    return designFont(10, QFont::DemiBold, 1.6);
}

QFont TMovieInterface::LiveLabelFont()
{
    return designFont(9.5, QFont::Bold, 1);
}

// ---- the whole picture ----

void TMovieInterface::paintEvent(QPaintEvent* e)
{
    // Both pixmaps are sized in device pixels, so on a display with a ratio of 2 a 400 x 300
    // widget caches 800 x 600.
    const qreal dpr = devicePixelRatioF();
    // The static cache is rebuilt only when the size or the pixel ratio changes. A kept frame was
    // painted over the old cache, so it is dropped as well.
    if (FStaticCache.size() != size() * dpr) {
        FFrameWhole = false;
        FStaticCache = QPixmap(size() * dpr);
        FStaticCache.setDevicePixelRatio(dpr);
        // The background is filled first, so that the margins the aspect-keeping scale leaves
        // around the design show the backdrop.
        FStaticCache.fill(kBackground);
        QPainter cp(&FStaticCache);
        cp.setRenderHint(QPainter::Antialiasing);
        cp.setRenderHint(QPainter::TextAntialiasing);
        // Where the window's shape differs from the design's, the side bar and the title band
        // run on to the window's edges.
        const QTransform t = Transform();
        // The side bar mapped to the widget: its fill runs from the widget's left edge to the
        // bar's right edge over the full height, and the title band runs from there to the right
        // edge.
        const QRectF bar = t.mapRect(QRectF(0, 0, kPanelArea.left(), kDesignSize.height()));
        QLinearGradient side(0, 0, 0, height());
        side.setColorAt(0, kSideTop);
        side.setColorAt(1, kSideBottom);
        cp.fillRect(QRectF(0, 0, bar.right(), height()), side);
        const QRectF band = t.mapRect(QRectF(0, 0, kDesignSize.width(), 50));
        QLinearGradient bandFill(0, band.top(), 0, band.bottom());
        bandFill.setColorAt(0, QColor(0xf4, 0xf4, 0xf6));
        bandFill.setColorAt(1, QColor(0xe6, 0xe5, 0xe9));
        cp.fillRect(QRectF(bar.right(), 0, width() - bar.right(), band.bottom()), bandFill);
        // The band's lower line is one design unit high; m11 is that unit in widget pixels, the
        // same both ways because the scale keeps the aspect.
        cp.fillRect(QRectF(bar.right(), band.bottom(), width() - bar.right(), t.m11()),
                    QColor(0xb4, 0xb8, 0xc1));
        // Only the pre-window parts above are drawn in widget pixels; the design is painted over
        // them through the transform.
        cp.setTransform(t);
        PaintStatic(cp);
    }
    // With no kept frame, a paint of the whole widget is drawn straight to the screen and nothing
    // is stored. Only a partial paint, or a later paint once a frame is kept, goes through FFrame.
    if (!FFrameWhole && e->rect() == rect()) {
        // A new picture goes straight to the screen; it is kept only when a paint asks for it.
        QPainter p(this);
        paintFrame(p, rect());
        return;
    }
    // A new or resized frame is wholly stale, so the first pass below paints it all. From then on
    // it is marked as held.
    if (!FFrameWhole || FFrame.size() != size() * dpr) {
        FFrame = QPixmap(size() * dpr);
        FFrame.setDevicePixelRatio(dpr);
        FFrameStale = rect();
        FFrameWhole = true;
    }
    // Only the stale region is painted again, clipped to it; paintFrame gets that region's
    // bounding rectangle to choose how much to draw. The stale region is then cleared, and the
    // whole frame is copied out.
    if (!FFrameStale.isEmpty()) {
        QPainter p(&FFrame);
        p.setClipRegion(FFrameStale);
        paintFrame(p, FFrameStale.boundingRect());
        FFrameStale = {};
    }
    QPainter(this).drawPixmap(0, 0, FFrame);
}

void TMovieInterface::paintFrame(QPainter& p, const QRect& stale) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // IntroElapsed is negative before the first play.
    const bool started = FLogic.IntroElapsed() >= 0;
    // The intro's progress: 1 once ready, otherwise the elapsed part of IntroMs, kept from
    // dividing by zero by the max. With IntroMs of 2000 and 300 ms elapsed it is 0.15, and the
    // fade below gives opacity 0.5.
    const qreal intro =
        FLogic.Ready()
            ? 1.0
            : (started ? FLogic.IntroElapsed() / qreal(std::max(1, MovieTiming().IntroMs)) : 0.0);
    // The opacity set here is not restored, so it also dims every part drawn after it in this
    // frame. Before the intro starts the screen stays at a fixed 0.35.
    if (intro < 0.3) {
        // The screen fades in at the start of the intro.
        p.fillRect(rect(), kBackground);
        p.setOpacity(started ? intro / 0.3 : 0.35);
    }
    // The cache is already at widget size, so it is drawn before the transform is set.
    p.drawPixmap(0, 0, FStaticCache);
    // The cheaper branches are taken only when the stale rectangle lies wholly inside the widget
    // area of the device time or of the refresh button. A full-widget paint never does, so it
    // always takes PaintDynamic. The title-band branch redraws the whole band, so the page name
    // and the live switch are repainted with the arrow.
    p.setTransform(Transform());
    // A clock tick leaves all but the device time as it was, a frame of the turning arrow all
    // but the title band.
    if (FLogic.Ready() && !FLogic.PageOpen() && WidgetArea(DeviceTimeRect()).contains(stale))
        PaintDeviceTime(p);
    else if (FLogic.Ready() && RefreshArea().contains(stale))
        PaintTitleBand(p);
    else
        PaintDynamic(p);
}

// It is drawn only into the cache, which is rebuilt on a size change alone, so nothing here may
// depend on the logic's state; values and buttons belong in PaintDynamic.
void TMovieInterface::PaintStatic(QPainter& p) const
{
    const QRectF all(QPointF(0, 0), kDesignSize);
    p.fillRect(all, kBackground);
    // The side bar that carries the page buttons.
    QLinearGradient side(0, 0, 0, kDesignSize.height());
    side.setColorAt(0, kSideTop);
    side.setColorAt(1, kSideBottom);
    p.fillRect(QRectF(0, 0, kPanelArea.left(), kDesignSize.height()), side);
    // A one-unit dark edge between the side bar and the panel area.
    p.fillRect(QRectF(kPanelArea.left() - 1, 0, 1, kDesignSize.height()), QColor(0, 0, 0, 60));
    p.setPen(Qt::white);
    p.setFont(designFont(19, QFont::Black, 3));
    p.drawText(QRectF(0, 14, kPanelArea.left(), 26), Qt::AlignCenter, QStringLiteral("OSTRA"));
    // The accent underline, 36 units wide and centred under the side bar's name.
    p.fillRect(QRectF(kPanelArea.left() / 2 - 18, 42, 36, 3), kAccent);
    p.setPen(QColor(0xa9, 0xb6, 0xc4));
    p.setFont(designFont(9, QFont::DemiBold, 1.5));
    p.drawText(QRectF(0, 50, kPanelArea.left(), 14), Qt::AlignCenter, QStringLiteral("RV-500"));
    p.setPen(QColor(0x7d, 0x8b, 0x9a));
    p.setFont(designFont(8, QFont::DemiBold, 1.6));
    p.drawText(QRectF(0, 78, kPanelArea.left(), 12), Qt::AlignCenter, QStringLiteral("PAGES"));

    // The title band.
    QLinearGradient band(0, 0, 0, kPanelArea.top());
    band.setColorAt(0, QColor(0xf4, 0xf4, 0xf6));
    band.setColorAt(1, QColor(0xe6, 0xe5, 0xe9));
    p.fillRect(QRectF(kPanelArea.left(), 0, kDesignSize.width() - kPanelArea.left(), 50), band);
    // The band's lower line at y 50, the same line paintEvent carries on to the window's edge.
    p.fillRect(QRectF(kPanelArea.left(), 50, kDesignSize.width() - kPanelArea.left(), 1),
               QColor(0xb4, 0xb8, 0xc1));
    p.setPen(kInk);
    p.setFont(designFont(21, QFont::Bold, 0.5));
    p.drawText(QRectF(124, 8, 120, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("RV-500"));

    // Only the bezel and the glass are static; the digits and the annunciators come from PaintLcd
    // on each frame.
    PaintLcdBezel(p);

    // The summary panels and their captions.
    drawPanel(p, kConfigPanel, QStringLiteral("CONFIGURATION"));
    drawPanel(p, kDevicePanel, QStringLiteral("DEVICE"));
    drawPanel(p, kTotalsPanel, QStringLiteral("FLOW"));
    drawPanel(p, kOutputsPanel, QStringLiteral("OUTPUTS"));
    drawPanel(p, kLogsPanel, QStringLiteral("LOG RECORDS"));
    // The configuration rows are 21 apart and 19 high. PaintSummary puts the values on the same
    // rows, 104 from the panel's left, past these 90-wide captions. The fifth row holds the
    // two-line gas-correction caption at a smaller size, beside a 34-high value.
    const qreal cx = kConfigPanel.left() + 10, cy = kConfigPanel.top() + kPanelTitle + 6;
    const char* config[] = {"Contract hour", "K-factor", "Sample period", "Sensitivity"};
    for (int i = 0; i < 4; ++i)
        drawCaption(p, QRectF(cx, cy + i * 21, 90, 19), QString::fromLatin1(config[i]));
    p.setPen(kMuted);
    p.setFont(designFont(9.5));
    p.drawText(QRectF(cx, cy + 4 * 21 + 1, 56, 34), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Gas\ncorrection"));
    // The flow rows are 23 apart. Their values are drawn right-aligned at the same heights in
    // PaintSummary.
    const qreal tx = kTotalsPanel.left() + 10, ty = kTotalsPanel.top() + kPanelTitle + 6;
    const char* totals[] = {"Total", "Rate", "Today", "Yesterday"};
    for (int i = 0; i < 4; ++i)
        drawCaption(p, QRectF(tx, ty + i * 23, 70, 21), QString::fromLatin1(totals[i]));
    // Two output blocks: 4-20 mA from oy and Pulse from oy + 68, split by a rule at oy + 62.
    // PaintSummary puts their values at oy, oy + 36, oy + 68 and oy + 104.
    const qreal ox = kOutputsPanel.left() + 10, oy = kOutputsPanel.top() + kPanelTitle + 6;
    p.setPen(kInk);
    p.setFont(designFont(10.5, QFont::Bold));
    p.drawText(QRectF(ox, oy, 50, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("4-20"));
    p.drawText(QRectF(ox, oy + 13, 50, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("mA"));
    p.drawText(QRectF(ox, oy + 68, 50, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Pulse"));
    p.fillRect(QRectF(ox, oy + 62, kOutputsPanel.width() - 20, 1), QColor(0xd8, 0xda, 0xdf));
    // The log values start 80 from the panel's left, on these rows.
    const qreal lx = kLogsPanel.left() + 10, ly = kLogsPanel.top() + kPanelTitle + 6;
    const char* logs[] = {"Daily", "Hourly", "Events"};
    for (int i = 0; i < 3; ++i)
        drawCaption(p, QRectF(lx, ly + i * 23, 70, 21), QString::fromLatin1(logs[i]));
    // The first device row holds two captions, Supply at dx and Battery at dx + 150. Their values
    // sit at dx + 52 and dx + 210; the temperature and the time sit at dx + 94.
    const qreal dx = kDevicePanel.left() + 10, dy = kDevicePanel.top() + kPanelTitle + 5;
    drawCaption(p, QRectF(dx, dy, 50, 19), QStringLiteral("Supply"));
    drawCaption(p, QRectF(dx + 150, dy, 56, 19), QStringLiteral("Battery"));
    drawCaption(p, QRectF(dx, dy + 20, 90, 19), QStringLiteral("Temperature"));
    drawCaption(p, QRectF(dx, dy + 40, 90, 19), QStringLiteral("Device time"));
}

// The order sets what lies on top: the band, the bar and the watermark first, then the page area
// or the display and the summary, and the dialog buttons last.
void TMovieInterface::PaintDynamic(QPainter& p) const
{
    const bool ready = FLogic.Ready();
    // Unlike paintFrame, a negative elapsed time gives a negative intro here; the lamp test then
    // stays off, and PaintLcd draws nothing before the first play.
    const qreal intro =
        ready ? 1.0 : FLogic.IntroElapsed() / qreal(std::max(1, MovieTiming().IntroMs));
    PaintTitleBand(p);
    PaintBar(p);
    PaintWatermark(p);
    if (FLogic.PageOpen())
        PaintPageArea(p);
    else {
        // The display runs its lamp test in the second part of the intro.
        PaintLcd(p, !ready && intro >= 0.45);
        // Until ready, the panels show their captions only.
        if (ready)
            PaintSummary(p);
    }
    PaintDialogButtons(p);
}

// ---- the title band: live updates and the refresh button ----

void TMovieInterface::PaintTitleBand(QPainter& p) const
{
    // The band names the page that is open.
    p.setPen(kMuted);
    p.setFont(PageTitleFont());
    p.drawText(kPageTitle, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("FLOW METER ELECTRONICS  \u2022  ") + FLogic.PageTitle());

    // An inactive switch is still drawn, at 0.45 opacity.
    const bool active = FLogic.LiveSwitchActive();
    const bool live = FLogic.LiveUpdates();
    p.save();
    p.setOpacity(active ? 1.0 : 0.45);
    // A 40 x 20 track at the right end of the switch's area. The knob, of radius 8, is centred 10
    // from the end it marks, which leaves a 2-unit rim.
    const QRectF track(kLiveSwitch.right() - 42, kLiveSwitch.center().y() - 10, 40, 20);
    p.setPen(kMuted);
    p.setFont(LiveLabelFont());
    p.drawText(kLiveLabel, Qt::AlignRight | Qt::AlignVCenter,
               live ? QStringLiteral("LIVE ON") : QStringLiteral("LIVE OFF"));
    QColor trackColour = live ? QColor(0x3c, 0x9a, 0x4e) : QColor(0xa6, 0xab, 0xb4);
    if (FHover == QLatin1String("LIVE"))
        trackColour = trackColour.lighter(112);
    p.setPen(QPen(trackColour.darker(130), 1));
    p.setBrush(trackColour);
    p.drawRoundedRect(track, 10, 10);
    const QPointF knob(live ? track.right() - 10 : track.left() + 10, track.center().y());
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    // The knob greys while the mouse holds it.
    p.setBrush(FPressed == QLatin1String("LIVE") ? QColor(0xe4, 0xe4, 0xe4) : Qt::white);
    p.drawEllipse(knob, 8, 8);
    // The focus ring is shown only while the widget itself has focus.
    if (FFocus == QLatin1String("LIVE") && hasFocus()) {
        p.setPen(QPen(QColor(0x2f, 0x7b, 0xd6), 1.5, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(kLiveSwitch.adjusted(-2, -2, 2, 2), 6, 6);
    }
    p.restore();

    // The pointer is dereferenced without a check, so the button table must hold the refresh
    // button.
    const TMovieButton* refresh = MovieButton(kREALTIMEUPDATE);
    PaintButton(p, *refresh, FLogic.ButtonActive(kREALTIMEUPDATE));
    // A circular arrow, turning while the view reads the device.
    const QPointF c = refresh->Rect.center();
    // One turn every 900 ms while the summary is awaited. At Now 1350, 1350 / 900 = 1.5 keeps a
    // fraction of 0.5, so the arrow is at 180 degrees. When nothing is awaited it rests at 0.
    const qreal turn = FLogic.SummaryWait() ? std::fmod(FLogic.Now() / 900.0, 1.0) * 360 : 0;
    p.save();
    p.translate(c);
    p.rotate(turn);
    // Dimmed only when the button is inactive and nothing is being read.
    p.setOpacity(FLogic.ButtonActive(kREALTIMEUPDATE) || FLogic.SummaryWait() ? 1 : 0.4);
    p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The angles are in sixteenths of a degree: the arc starts at 40 degrees and sweeps 280, which
    // leaves an 80-degree gap.
    p.drawArc(QRectF(-7, -7, 14, 14), 40 * 16, 280 * 16);
    QPainterPath head;
    // The head sits at the arc's 40-degree end. Its y is negated because the widget's y axis
    // points down, while Qt's arc angles turn counterclockwise from three o'clock.
    const qreal a = 40 * M_PI / 180;
    const QPointF tip(7 * std::cos(a), -7 * std::sin(a));
    head.moveTo(tip + QPointF(-1, -5));
    head.lineTo(tip + QPointF(4, 1));
    head.lineTo(tip + QPointF(-3, 2));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawPath(head);
    p.restore();
}

// ---- buttons ----

void TMovieInterface::PaintButton(QPainter& p, const TMovieButton& b, bool active) const
{
    // Hover, press and focus show only on active buttons. A press also needs the mouse over the
    // button, so dragging off shows it raised again.
    const bool hover = active && FHover == b.Code;
    const bool pressed = active && FPressed == b.Code && hover;
    const bool focus = active && FFocus == b.Code && hasFocus();
    p.save();
    if (!active)
        p.setOpacity(0.45);
    // The one-unit drop of a pressed button is why RefreshArea reaches one unit lower.
    const QRectF r = b.Rect.translated(0, pressed ? 1 : 0);
    // No button is drawn as the default one: Enter presses none of them (the page's actions have
    // their Ctrl+Alt keys).
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, hover ? QColor(0xff, 0xff, 0xff) : QColor(0xfa, 0xfa, 0xfb));
    g.setColorAt(1, pressed ? QColor(0xc9, 0xcc, 0xd3) : QColor(0xdf, 0xe1, 0xe6));
    p.setPen(QPen(hover ? QColor(0x5b, 0x8d, 0xc9) : kPanelLine, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 4, 4);
    if (!b.Caption.isEmpty()) {
        p.setPen(kInk);
        // Dialog captions are larger and tighter (12 against 8.5) than those of the panels' small
        // buttons.
        p.setFont(designFont(b.Group == TButtonGroup::Dialog ? 12 : 8.5, QFont::Bold,
                             b.Group == TButtonGroup::Dialog ? 0.3 : 0.8));
        p.drawText(r, Qt::AlignCenter, b.Caption);
    }
    if (focus) {
        p.setPen(QPen(QColor(0x2f, 0x7b, 0xd6), 1.5, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(-2, -2, 2, 2), 5, 5);
    }
    p.restore();
}

void TMovieInterface::PaintBar(QPainter& p) const
{
    // The bar slides from the page it left to the page it marks.
    const auto page = FLogic.BarPage();
    if (page) {
        // The tab reaches 8 units past the bar's button, and its path 10 more, into the panel
        // area, so the selected page's tab joins the backdrop.
        QRectF to = BarRect(*page).adjusted(0, -1, 8, 1);
        const auto from = FLogic.PreviousBarPage();
        // With no move recorded, t is 1. Otherwise the move eases over 260 ms: at 130 ms,
        // easeOut(0.5) puts the tab 87.5% of the way from the old page to the new.
        const qreal t =
            FLogic.BarMovedAt() < 0 ? 1 : easeOut((FLogic.Now() - FLogic.BarMovedAt()) / 260.0);
        QRectF r = to;
        // With a page to come from, the tab slides at full opacity; without one, it stays in place
        // and fades in by t.
        if (from) {
            const QRectF f = BarRect(*from).adjusted(0, -1, 8, 1);
            r.moveTop(f.top() + (to.top() - f.top()) * t);
        }
        p.save();
        p.setOpacity(from ? 1.0 : t);
        QPainterPath tab;
        tab.addRoundedRect(r.adjusted(0, 0, 10, 0), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(kBackground);
        p.drawPath(tab);
        // A 4-wide accent stripe on the tab's left, inset 4 at the top and the bottom.
        p.fillRect(QRectF(r.left(), r.top() + 4, 4, r.height() - 8), kAccent);
        p.restore();
    }
    const bool faded = FLogic.Faded();
    for (const TMovieButton& b : MovieButtons()) {
        if (b.Group != TButtonGroup::Bar)
            continue;
        const bool active = FLogic.ButtonActive(b.Code);
        // The new page's button takes the selected look only 180 ms after a move. At 100 ms it is
        // still drawn as a quiet key, while the tab slides towards it.
        const bool selected = page && MoviePages()[size_t(*page)].Code == b.Code &&
                              (FLogic.BarMovedAt() < 0 || FLogic.Now() - FLogic.BarMovedAt() > 180);
        const bool hover = active && FHover == b.Code;
        const bool pressed = hover && FPressed == b.Code;
        p.save();
        // Faded wins over inactive, so a faded bar is at 0.35 even where buttons are active.
        if (faded)
            p.setOpacity(0.35);
        else if (!active)
            p.setOpacity(0.55); // the intro
        // A selected button has no key of its own; the tab behind it serves as one.
        if (!selected) {
            // A quiet key on the bar; brighter under the mouse, sunk while pressed.
            p.setPen(QPen(QColor(255, 255, 255, hover ? 60 : 22), 1));
            p.setBrush(pressed ? QColor(0, 0, 0, 60)
                               : (hover ? QColor(255, 255, 255, 34) : QColor(255, 255, 255, 9)));
            p.drawRoundedRect(b.Rect.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        }
        const QRectF text = b.Rect.adjusted(12, 0, -4, 0).translated(0, pressed ? 1 : 0);
        p.setPen(selected ? kInk : (hover ? Qt::white : QColor(0xc8, 0xd2, 0xdc)));
        p.setFont(designFont(10, selected ? QFont::Bold : QFont::DemiBold));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, b.Caption);
        // A sub-page shown under the page (gas composition, output test) gets a tag.
        const QString sub = FLogic.SubPage();
        QString tag;
        if (selected && sub == kGC && b.Code == QLatin1String("KF"))
            tag = QStringLiteral("GAS");
        else if (selected && ((sub == kAOTest && b.Code == QLatin1String("AO")) ||
                              (sub == kPOTest && b.Code == QLatin1String("PO"))))
            tag = QStringLiteral("TEST");
        if (!tag.isEmpty()) {
            // The badge is 28 x 11 at the button's upper right. Tags appear only on the selected
            // button.
            const QRectF badge(b.Rect.right() - 30, b.Rect.top() + 3, 28, 11);
            p.setPen(Qt::NoPen);
            p.setBrush(kAccent);
            p.drawRoundedRect(badge, 3, 3);
            p.setPen(Qt::white);
            p.setFont(designFont(7, QFont::Bold));
            p.drawText(badge, Qt::AlignCenter, tag);
        }
        // A lighter ring than the panels' focus ring, to show on the dark bar.
        if (FFocus == b.Code && hasFocus()) {
            p.setPen(QPen(QColor(0x8c, 0xc4, 0xff), 1.5, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(b.Rect.adjusted(1, 1, -1, -1), 5, 5);
        }
        p.restore();
    }
}

void TMovieInterface::PaintDialogButtons(QPainter& p) const
{
    if (!FLogic.PageOpen())
        return;
    p.save();
    if (FLogic.Faded())
        p.setOpacity(0.35);
    for (const TMovieButton& b : MovieButtons())
        if (b.Group == TButtonGroup::Dialog)
            PaintButton(p, b, FLogic.ButtonActive(b.Code));
    p.restore();
}

// ---- the summary ----

void TMovieInterface::PaintSummary(QPainter& p) const
{
    const TMovieSummary& s = FLogic.Summary();
    // Until the first summary arrives, each field gets one empty line and shows nothing.
    auto lines = [&](int i) { return s.Received() ? s.LabelLines(i) : QStringList{QString()}; };
    const int left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    p.save();
    // The stale fade covers the values only; the buttons are drawn after the restore, and the
    // device time sets its own fade.
    if (FLogic.Stale())
        p.setOpacity(kStaleOpacity);

    const qreal cx = kConfigPanel.left() + 104, cy = kConfigPanel.top() + kPanelTitle + 6;
    for (int i = 0; i < 4; ++i)
        drawFitted(p, QRectF(cx, cy + i * 21, kConfigPanel.right() - 10 - cx, 19), lines(i), 12.5,
                   left, kInk, QFont::DemiBold);
    // The gas-correction value is a kWideText-wide block ending 4 from the panel's right, on the
    // fifth row.
    const qreal gx = kConfigPanel.right() - 4 - kWideText;
    drawFitted(p, QRectF(gx, cy + 4 * 21, kWideText, 34), lines(stGasCorrection),
               s.FontSize(stGasCorrection), left, kInk, QFont::DemiBold);

    const qreal tx = kTotalsPanel.right() - 10 - kTotalText,
                ty = kTotalsPanel.top() + kPanelTitle + 6;
    // The same order as the captions in PaintStatic; the total and the rate are bold.
    const int totals[] = {stGrandTotal, stFlowRate, stDailyTotal, stPreviousDay};
    for (int i = 0; i < 4; ++i)
        drawFitted(p, QRectF(tx, ty + i * 23, kTotalText, 21), lines(totals[i]),
                   s.FontSize(totals[i]), right, kInk, i < 2 ? QFont::Bold : QFont::DemiBold);

    const qreal ox = kOutputsPanel.right() - 10 - kWideText,
                oy = kOutputsPanel.top() + kPanelTitle + 6;
    drawFitted(p, QRectF(ox, oy, kWideText, 34), lines(stAnalogOutput), s.FontSize(stAnalogOutput),
               left, kInk, QFont::DemiBold);
    drawFitted(p, QRectF(ox, oy + 36, kWideText, 20), lines(stAnalogCurrent),
               s.FontSize(stAnalogCurrent), left, QColor(0x1f, 0x5f, 0xa8), QFont::Bold);
    drawFitted(p, QRectF(ox, oy + 68, kWideText, 34), lines(stPulseOutput),
               s.FontSize(stPulseOutput), left, kInk, QFont::DemiBold);
    drawFitted(p, QRectF(ox, oy + 104, kWideText, 20), lines(stPulseFrequency),
               s.FontSize(stPulseFrequency), left, QColor(0x1f, 0x5f, 0xa8), QFont::Bold);

    const qreal lx = kLogsPanel.left() + 80, ly = kLogsPanel.top() + kPanelTitle + 6;
    // The three log values are taken as consecutive indices from stUnreadDaily.
    for (int i = 0; i < 3; ++i)
        drawFitted(p, QRectF(lx, ly + i * 23, kLogsPanel.right() - 10 - lx, 21),
                   lines(stUnreadDaily + i), 12.5, left, kInk, QFont::DemiBold);

    const qreal dx = kDevicePanel.left() + 10, dy = kDevicePanel.top() + kPanelTitle + 5;
    drawFitted(p, QRectF(dx + 52, dy, 94, 19), lines(stSupplyVoltage), 12.5, left, kInk,
               QFont::DemiBold);
    drawFitted(p, QRectF(dx + 210, dy, kDevicePanel.right() - 10 - dx - 210, 19),
               lines(stBatteryVoltage), 12.5, left, kInk, QFont::DemiBold);
    drawFitted(p, QRectF(dx + 94, dy + 20, kDevicePanel.right() - 10 - dx - 94, 19),
               lines(stTemperature), 12.5, left, kInk, QFont::DemiBold);
    p.restore();
    // The same call the clock-tick path makes, so both paths draw the time alike.
    PaintDeviceTime(p);

    // The refresh button is left out; PaintTitleBand draws it with its arrow.
    for (const TMovieButton& b : MovieButtons())
        if (b.Group == TButtonGroup::Main && b.Code != kREALTIMEUPDATE)
            PaintButton(p, b, FLogic.ButtonActive(b.Code));
}

// At a scale of 2 with no offset, the design rectangle (10, 10, 20 x 10) maps to (20, 20, 40 x 20)
// and grows to (17, 17, 46 x 26).
QRect TMovieInterface::WidgetArea(const QRectF& design) const
{
    // A few pixels around, for the edges antialiasing softens and a focus ring.
    return Transform().mapRect(design).toAlignedRect().adjusted(-3, -3, 3, 3);
}

QRect TMovieInterface::RefreshArea() const
{
    // The button, pressed a pixel lower.
    return WidgetArea(MovieButton(kREALTIMEUPDATE)->Rect.adjusted(0, 0, 0, 1));
}

void TMovieInterface::PaintDeviceTime(QPainter& p) const
{
    const TMovieSummary& s = FLogic.Summary();
    p.save();
    if (FLogic.Stale())
        p.setOpacity(kStaleOpacity);
    // The clock runs from its own command, also before the first summary arrives.
    const bool noTime = !s.Received() && s.Text(stDeviceTime) == kMissing;
    drawFitted(p, DeviceTimeRect(), noTime ? QStringList{QString()} : s.LabelLines(stDeviceTime),
               12.5, Qt::AlignLeft | Qt::AlignVCenter, kInk, QFont::DemiBold);
    p.restore();
}

// ---- a page open: the area under the slide-in panel ----

void TMovieInterface::PaintPageArea(QPainter& p) const
{
    const QRectF area = kPanelArea.adjusted(4, 6, -4, -4);
    p.setPen(QPen(kPanelLine, 1));
    p.setBrush(QColor(0xec, 0xec, 0xef));
    p.drawRoundedRect(area, 8, 8);
    const auto page = FLogic.BarPage();
    if (page) {
        p.setPen(QColor(0x9a, 0xa0, 0xaa));
        p.setFont(designFont(22, QFont::Bold, 1));
        p.drawText(area.adjusted(0, 0, 0, -200), Qt::AlignCenter,
                   MoviePages()[size_t(*page)].Caption);
    }
    // The progress card is centred in the area, 430 x 150. The word under it follows whether the
    // wait is a save.
    if (FLogic.WaitBits() != TWaitBits::None) {
        const bool save = FLogic.WaitBits() == TWaitBits::Save;
        const QRectF card(area.center().x() - 215, area.center().y() - 60, 430, 150);
        p.setPen(QPen(kPanelLine, 1));
        p.setBrush(kPanelFill);
        p.drawRoundedRect(card, 10, 10);
        // The wait-bits animation repeats every 1400 ms.
        PaintWaitBits(p, QRectF(card.left() + 30, card.top() + 6, card.width() - 60, 100),
                      std::fmod(FLogic.Now() / 1400.0, 1.0), save, true);
        p.setPen(kInk);
        p.setFont(designFont(15, QFont::DemiBold));
        p.drawText(QRectF(card.left(), card.bottom() - 40, card.width(), 28), Qt::AlignCenter,
                   save ? QStringLiteral("Saving to the RV-500")
                        : QStringLiteral("Reading from the RV-500"));
    }
}

// ---- the watermark ----

void TMovieInterface::PaintWatermark(QPainter& p) const
{
    // The maker's mark at the foot of the side bar; played from "Home" it fades in anew.
    const qint64 t = FLogic.WatermarkElapsed();
    // Not playing (negative) shows the mark fully. Played from "Home", it eases in over 1200 ms:
    // at 600 ms, easeOut(0.5) gives 0.875.
    const qreal alpha = t < 0 ? 1.0 : easeOut(t / 1200.0);
    p.save();
    p.setOpacity(alpha);
    p.setPen(QColor(255, 255, 255, 46));
    p.setFont(designFont(26, QFont::Black, 2));
    p.drawText(QRectF(0, 446, kPanelArea.left(), 34), Qt::AlignCenter, QStringLiteral("RV"));
    p.setFont(designFont(9, QFont::Bold, 3));
    p.drawText(QRectF(0, 478, kPanelArea.left(), 14), Qt::AlignCenter, QStringLiteral("500"));
    p.restore();
}
