#include "LcdSegments.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <array>

namespace LcdSegments {

void DrawGlass(QPainter& p, const QRectF& glass)
{
    QLinearGradient face(glass.topLeft(), glass.bottomRight());
    face.setColorAt(0, QColor(0xc9, 0xd3, 0xb8));
    face.setColorAt(1, QColor(0xa4, 0xb0, 0x93));
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(glass, 4, 4);
    QLinearGradient inner(glass.topLeft(), glass.topLeft() + QPointF(0, 10));
    inner.setColorAt(0, QColor(0, 0, 0, 70));
    inner.setColorAt(1, QColor(0, 0, 0, 0));
    p.setBrush(inner);
    p.drawRoundedRect(glass, 4, 4);
}

namespace {

// The cell's design grid: 10 wide, 18 high, segments 1.7 thick with small gaps between them.
constexpr qreal W = 10, H = 18, T = 1.7, L = T / 2, G = 0.35;
constexpr qreal xL = L, xR = W - L, xC = W / 2, yT = L, yM = H / 2, yB = H - L;
constexpr qreal kDiag = 1.5;         // width of a diagonal band where it meets the box corner
constexpr qreal kGlyphWidth = W + 2; // room for the point

QPolygonF horizontal(qreal x0, qreal x1, qreal y)
{
    return QPolygonF(
        {{x0, y}, {x0 + L, y - L}, {x1 - L, y - L}, {x1, y}, {x1 - L, y + L}, {x0 + L, y + L}});
}

QPolygonF vertical(qreal x, qreal y0, qreal y1)
{
    return QPolygonF(
        {{x, y0}, {x + L, y0 + L}, {x + L, y1 - L}, {x, y1}, {x - L, y1 - L}, {x - L, y0 + L}});
}

// A band from the box's upper-left corner to its lower-right one (falling) or from the
// upper-right to the lower-left (rising).
QPolygonF diagonal(qreal x0, qreal y0, qreal x1, qreal y1, bool falling)
{
    if (falling)
        return QPolygonF({{x0, y0},
                          {x0 + kDiag, y0},
                          {x1, y1 - kDiag},
                          {x1, y1},
                          {x1 - kDiag, y1},
                          {x0, y0 + kDiag}});
    return QPolygonF({{x1, y0},
                      {x1, y0 + kDiag},
                      {x0 + kDiag, y1},
                      {x0, y1},
                      {x0, y1 - kDiag},
                      {x1 - kDiag, y0}});
}

struct TSegmentShapes
{
    std::array<QPainterPath, 15> shape;
    TSegmentShapes()
    {
        const qreal dx0 = xL + L + G, dx1 = xC - L - G, dx2 = xC + L + G, dx3 = xR - L - G;
        const qreal dy0 = yT + L + G, dy1 = yM - L - G, dy2 = yM + L + G, dy3 = yB - L - G;
        const std::array<QPolygonF, 14> polygons = {
            horizontal(xL + G, xR - G, yT),      // A
            vertical(xR, yT + G, yM - G),        // B
            vertical(xR, yM + G, yB - G),        // C
            horizontal(xL + G, xR - G, yB),      // D
            vertical(xL, yM + G, yB - G),        // E
            vertical(xL, yT + G, yM - G),        // F
            horizontal(xL + G, xC - G, yM),      // G1
            horizontal(xC + G, xR - G, yM),      // G2
            diagonal(dx0, dy0, dx1, dy1, true),  // TL
            vertical(xC, yT + G, yM - G),        // TV
            diagonal(dx2, dy0, dx3, dy1, false), // TR
            diagonal(dx0, dy2, dx1, dy3, false), // BL
            vertical(xC, yM + G, yB - G),        // BV
            diagonal(dx2, dy2, dx3, dy3, true),  // BR
        };
        for (std::size_t i = 0; i < polygons.size(); ++i)
            shape[i].addPolygon(polygons[i]);
        shape[14].addEllipse(QPointF(W + 1.0, yB), L * 1.05, L * 1.05);
    }
};

const TSegmentShapes& shapes()
{
    static const TSegmentShapes s;
    return s;
}

void drawGlyph(QPainter& p, const QTransform& t, std::uint16_t lit, const TStyle& style)
{
    const auto& s = shapes().shape;
    p.setPen(Qt::NoPen);
    // The faint pattern of every segment, then the shadow and the segments that are on.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(lit & (1u << i)))
            p.fillPath(t.map(s[i]), style.Ghost);
    const qreal shadowOffset = std::max<qreal>(1.0, t.m22() * 0.35);
    QTransform shadow = t * QTransform::fromTranslate(shadowOffset, shadowOffset);
    for (std::size_t i = 0; i < s.size(); ++i)
        if (lit & (1u << i))
            p.fillPath(shadow.map(s[i]), style.Shadow);
    for (std::size_t i = 0; i < s.size(); ++i)
        if (lit & (1u << i))
            p.fillPath(t.map(s[i]), style.On);
}

} // namespace

std::uint16_t SegmentsOf(QChar ch)
{
    const char c = char(ch.toUpper().toLatin1());
    switch (c) {
    case '0':
        return segA | segB | segC | segD | segE | segF | segTR | segBL;
    case '1':
        return segB | segC | segTR;
    case '2':
        return segA | segB | segG1 | segG2 | segE | segD;
    case '3':
        return segA | segB | segC | segD | segG2;
    case '4':
        return segF | segG1 | segG2 | segB | segC;
    case '5':
        return segA | segF | segG1 | segG2 | segC | segD;
    case '6':
        return segA | segF | segE | segD | segC | segG1 | segG2;
    case '7':
        return segA | segB | segC;
    case '8':
        return segA | segB | segC | segD | segE | segF | segG1 | segG2;
    case '9':
        return segA | segB | segC | segD | segF | segG1 | segG2;
    case 'A':
        return segA | segB | segC | segE | segF | segG1 | segG2;
    case 'B':
        return segA | segB | segC | segD | segTV | segBV | segG2;
    case 'C':
        return segA | segD | segE | segF;
    case 'D':
        return segA | segB | segC | segD | segTV | segBV;
    case 'E':
        return segA | segD | segE | segF | segG1 | segG2;
    case 'F':
        return segA | segE | segF | segG1;
    case 'G':
        return segA | segC | segD | segE | segF | segG2;
    case 'H':
        return segB | segC | segE | segF | segG1 | segG2;
    case 'I':
        return segA | segD | segTV | segBV;
    case 'J':
        return segB | segC | segD | segE;
    case 'K':
        return segE | segF | segG1 | segTR | segBR;
    case 'L':
        return segD | segE | segF;
    case 'M':
        return segB | segC | segE | segF | segTL | segTR;
    case 'N':
        return segB | segC | segE | segF | segTL | segBR;
    case 'O':
        return segA | segB | segC | segD | segE | segF;
    case 'P':
        return segA | segB | segE | segF | segG1 | segG2;
    case 'Q':
        return segA | segB | segC | segD | segE | segF | segBR;
    case 'R':
        return segA | segB | segE | segF | segG1 | segG2 | segBR;
    case 'S':
        return segA | segF | segG1 | segG2 | segC | segD;
    case 'T':
        return segA | segTV | segBV;
    case 'U':
        return segB | segC | segD | segE | segF;
    case 'V':
        return segE | segF | segBL | segTR;
    case 'W':
        return segB | segC | segE | segF | segBL | segBR;
    case 'X':
        return segTL | segTR | segBL | segBR;
    case 'Y':
        return segTL | segTR | segBV;
    case 'Z':
        return segA | segD | segTR | segBL;
    case '-':
        return segG1 | segG2;
    case '+':
        return segG1 | segG2 | segTV | segBV;
    case '*':
        return segG1 | segG2 | segTV | segBV | segTL | segTR | segBL | segBR;
    case '/':
        return segTR | segBL;
    case '\\':
        return segTL | segBR;
    case '_':
        return segD;
    case '=':
        return segG1 | segG2 | segD;
    case '(':
    case '<':
        return segTR | segBR;
    case ')':
    case '>':
        return segTL | segBL;
    case '\'':
        return segTV;
    case '"':
        return segTV | segB;
    case '|':
        return segTV | segBV;
    case '$':
        return segA | segF | segG1 | segG2 | segC | segD | segTV | segBV;
    case '%':
        return segF | segC | segTR | segBL | segG1 | segG2;
    case '?':
        return segA | segB | segG2 | segBV;
    case '.':
    case ',':
        return segDP;
    default:
        return 0;
    }
}

QList<TCell> TextToCells(const QString& text)
{
    QList<TCell> cells;
    for (const QChar c : text) {
        const bool point = c == u'.' || c == u',';
        if (point && !cells.isEmpty() && !(cells.back().Segments & segDP)) {
            cells.back().Segments |= segDP;
            continue;
        }
        cells.append(TCell{SegmentsOf(c)});
    }
    return cells;
}

void DrawCells(QPainter& p, const QRectF& rect, const QList<TCell>& cells, int first, int count,
               const TStyle& style, bool lampTest)
{
    if (count <= 0 || rect.isEmpty())
        return;
    const qreal cellWidth = rect.width() / count;
    // Largest glyph that fits the height and, slanted, the cell's width.
    const qreal scale = std::min(rect.height() / H, cellWidth / (kGlyphWidth + style.Slant * H));
    const qreal glyphWidth = (kGlyphWidth + style.Slant * H) * scale;
    const qreal top = rect.top() + (rect.height() - H * scale) / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < count; ++i) {
        const int index = first + i;
        const std::uint16_t lit =
            lampTest ? std::uint16_t(segAll)
                     : (index >= 0 && index < cells.size() ? cells[index].Segments : 0);
        const qreal left = rect.left() + i * cellWidth + (cellWidth - glyphWidth) / 2;
        // Upright grid, leaning to the right: x' = x + Slant * (H - y).
        QTransform t(scale, 0, -style.Slant * scale, scale, left + style.Slant * H * scale, top);
        drawGlyph(p, t, lit, style);
    }
    p.restore();
}

void DrawText(QPainter& p, const QRectF& rect, const QString& text, int count, const TStyle& style,
              bool lampTest)
{
    DrawCells(p, rect, TextToCells(text), 0, count, style, lampTest);
}

} // namespace LcdSegments
