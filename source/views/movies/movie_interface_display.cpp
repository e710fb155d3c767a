// The painting of the main screen's liquid-crystal display: the eight-digit total and the
// six-digit rate on fourteen-segment cells, the unit and state annunciators printed on the glass
// (dark when on), and the decimal points where the device puts them.
#include "LcdSegments.h"
#include "movie_interface.h"
#include "movie_interface_layout.h"
#include "movie_text.h"

#include <QPainter>

using namespace MovieInterface;

namespace {

const QColor kSegment(0x17, 0x1e, 0x16);

QFont designFont(qreal px, int weight = QFont::Normal, qreal spacing = 0)
{
    return MovieFont(px, weight, spacing);
}

LcdSegments::TStyle segmentStyle()
{
    LcdSegments::TStyle s;
    s.On = kSegment;
    s.Ghost = QColor(kSegment.red(), kSegment.green(), kSegment.blue(), 16);
    s.Shadow = QColor(kSegment.red(), kSegment.green(), kSegment.blue(), 40);
    return s;
}

// The display's geometry inside the bezel.
const QRectF kGlass = kLcdRect.adjusted(12, 12, -12, -12);
const QRectF kTotalDigits(kGlass.left() + 8, kGlass.top() + 18, 8 * 25.5, 50);
const QRectF kRateDigits(kTotalDigits.right() - 6 * 25.5, kGlass.top() + 80, 6 * 25.5, 36);

// An annunciator printed on the glass: dark when on, a ghost when off.
void drawAnnunciator(QPainter& p, const QPointF& at, const QString& text, bool on, qreal px = 8.5)
{
    p.setFont(designFont(px, QFont::Bold, 0.4));
    p.setPen(on ? kSegment : QColor(kSegment.red(), kSegment.green(), kSegment.blue(), 26));
    p.drawText(QRectF(at, QSizeF(60, px + 3)), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// A text right-aligned in count cells.
void drawCellsRight(QPainter& p, const QRectF& r, const QString& text, int count, bool lampTest)
{
    const QList<LcdSegments::TCell> cells = LcdSegments::TextToCells(text);
    LcdSegments::DrawCells(p, r, cells, int(cells.size()) - count, count, segmentStyle(), lampTest);
}

} // namespace

void TMovieInterface::PaintLcdBezel(QPainter& p) const
{
    // The display: a black gasket around a reflective glass.
    QLinearGradient bezel(kLcdRect.topLeft(), kLcdRect.bottomLeft());
    bezel.setColorAt(0, QColor(0x4b, 0x56, 0x63));
    bezel.setColorAt(1, QColor(0x2a, 0x31, 0x3a));
    p.setPen(QPen(QColor(0x1a, 0x1f, 0x25), 1.5));
    p.setBrush(bezel);
    p.drawRoundedRect(kLcdRect, 12, 12);
    p.setPen(QPen(QColor(0x0a, 0x0c, 0x0e), 3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(kGlass.adjusted(-3, -3, 3, 3), 6, 6);
    LcdSegments::DrawGlass(p, kGlass);
}

void TMovieInterface::PaintLcd(QPainter& p, bool lampTest) const
{
    const TMovieSummary& s = FLogic.Summary();
    const bool on = FLogic.Ready() || lampTest;
    if (!on && FLogic.IntroElapsed() < 0)
        return; // no power before the first play
    TLcdContent c;
    if (s.Received())
        c = LcdContent(s);
    else if (FLogic.Ready())
        c.Total = QStringLiteral("--------"), c.Rate = QStringLiteral("------");
    // Values the device no longer confirms fade, so nobody reads an old total as the current one.
    p.save();
    if (FLogic.Stale() && !lampTest)
        p.setOpacity(kStaleOpacity);
    drawCellsRight(p, kTotalDigits, c.Total, kTotalCells, lampTest);
    drawCellsRight(p, kRateDigits, c.Rate, kRateCells, lampTest);

    const qreal ax = kTotalDigits.right() + 10, top = kTotalDigits.top() + 4;
    const qreal col = 34, row = 12;
    const char* units[] = {"GAL", "BBL", "M3", "CF", "LIT"};
    auto unitBlock = [&](qreal y, const QString& active, bool x1000) {
        for (int i = 0; i < 5; ++i)
            drawAnnunciator(p, QPointF(ax + (i % 2) * col, y + (i / 2) * row),
                            QString::fromLatin1(units[i]),
                            lampTest || active == QLatin1String(units[i]));
        drawAnnunciator(p, QPointF(ax + col, y + 2 * row), QStringLiteral("x1000"),
                        lampTest || x1000);
    };
    unitBlock(top, c.VolumeUnit, c.VolumeX1000);
    unitBlock(kRateDigits.top() - 2, c.RateUnit, c.RateX1000);
    const char* bases[] = {"/SEC", "/MIN", "/HR", "/DAY"};
    for (int i = 0; i < 4; ++i)
        drawAnnunciator(p, QPointF(kRateDigits.left() + i * 38, kGlass.bottom() - 13),
                        QString::fromLatin1(bases[i]),
                        lampTest || c.TimeBase == QLatin1String(bases[i] + 1));
    drawAnnunciator(p, QPointF(kGlass.left() + 8, kGlass.top() + 4), QStringLiteral("TOTAL"), on);
    drawAnnunciator(p, QPointF(kGlass.left() + 8, kRateDigits.top() + 2), QStringLiteral("RATE"),
                    on);
    drawAnnunciator(p, QPointF(kGlass.left() + 62, kGlass.top() + 4), QStringLiteral("GAS CORR"),
                    lampTest || c.GasCorrection);
    p.restore();
    // The link annunciator blinks while the view reads the device and stays on while the device
    // does not answer.
    const bool comm =
        lampTest || FLogic.Stale() || (FLogic.SummaryWait() && (FLogic.Now() / 250) % 2 == 0);
    drawAnnunciator(p, QPointF(kGlass.right() - 40, kGlass.top() + 4), QStringLiteral("COMM"),
                    comm);
}
