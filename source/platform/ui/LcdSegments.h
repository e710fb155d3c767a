#pragma once
// Painting of a reflective liquid-crystal display with fourteen-segment characters, as the
// instrument movies show it: every cell shows its inactive segments faintly, the active ones
// dark with the small shadow that the glass casts on the reflector.
#include <QColor>
#include <QRectF>
#include <QString>

#include <cstdint>

class QPainter;

namespace LcdSegments {

// Segment bits: the outer frame, the two halves of the middle bar, the centre verticals and the
// four diagonals, and the decimal point.
enum : std::uint16_t {
    segA = 1 << 0,   // top
    segB = 1 << 1,   // upper right
    segC = 1 << 2,   // lower right
    segD = 1 << 3,   // bottom
    segE = 1 << 4,   // lower left
    segF = 1 << 5,   // upper left
    segG1 = 1 << 6,  // middle, left half
    segG2 = 1 << 7,  // middle, right half
    segTL = 1 << 8,  // diagonal, upper left
    segTV = 1 << 9,  // vertical, upper centre
    segTR = 1 << 10, // diagonal, upper right
    segBL = 1 << 11, // diagonal, lower left
    segBV = 1 << 12, // vertical, lower centre
    segBR = 1 << 13, // diagonal, lower right
    segDP = 1 << 14, // decimal point
    segAll = 0x7FFF,
};

// The display's glass: the reflector's green-grey with an inner shadow along its top edge.
void DrawGlass(QPainter& p, const QRectF& glass);

// The segments of a character (letters without regard to case); 0 for a blank or a character
// the display cannot show.
std::uint16_t SegmentsOf(QChar c);

// A text as display cells: a full stop or comma after a character lights that cell's point.
struct TCell
{
    std::uint16_t Segments = 0;
};
QList<TCell> TextToCells(const QString& text);

struct TStyle
{
    QColor On{0x1b, 0x22, 0x18};
    QColor Ghost{0x1b, 0x22, 0x18, 20};
    QColor Shadow{0x1b, 0x22, 0x18, 46};
    qreal Slant = 0.12; // horizontal shift per unit of height
};

// Draws count cells into rect, left to right, from cells[first] on (cells outside the list are
// blank). With lampTest every segment is on.
void DrawCells(QPainter& p, const QRectF& rect, const QList<TCell>& cells, int first, int count,
               const TStyle& style, bool lampTest = false);

// The text left-aligned in count cells.
void DrawText(QPainter& p, const QRectF& rect, const QString& text, int count, const TStyle& style,
              bool lampTest = false);

} // namespace LcdSegments
