/*
 * Makes the movies' fonts and fits lines of text into a box. The font shrinks one pixel at a time
 * until every line fits the width and all lines together fit the height. Lines that still overflow
 * are then dropped or elided.
 */
#include "movie_text.h"

#include <QFontMetricsF>

#include <cmath>

QFont MovieFont(qreal pixelSize, int weight, qreal letterSpacing)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // The size is rounded and kept at one pixel or more, so a tiny or negative request still gives
    // a usable font.
    f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

TFittedText FitMovieText(const QStringList& lines, qreal pixelSize, const QSizeF& box, int weight)
{
    int size = std::max(kMinTextPixels, int(std::lround(pixelSize)));
    auto fits = [&](const QFont& f) {
        const QFontMetricsF m(f);
        if (m.height() * lines.size() > box.height() + 2)
            return false;
        for (const QString& l : lines)
            if (m.horizontalAdvance(l) > box.width())
                return false;
        return true;
    };
    // Shrinking stops at 7 pixels, or at the requested size if that is smaller. For example, a
    // request for 12 tries 12, 11 and so on down to 7.
    const int smallest = std::min(size, kMinShrinkPixels);
    QFont f = MovieFont(size, weight);
    while (size > smallest && !fits(f))
        f = MovieFont(--size, weight);
    const QFontMetricsF m(f);
    // The 2-pixel slack matches the one in fits. Room is never below one, so at least one line is
    // always kept. When more lines follow, the last kept line gets an ellipsis before elidedText
    // cuts it to the width.
    const int room = std::max(1, int((box.height() + 2) / m.height()));
    TFittedText fitted{f, {}};
    for (int i = 0; i < lines.size() && i < room; ++i) {
        QString line = lines[i];
        if (i == room - 1 && lines.size() > room)
            line += QStringLiteral(" \u2026");
        fitted.Lines << m.elidedText(line, Qt::ElideRight, box.width());
    }
    return fitted;
}
