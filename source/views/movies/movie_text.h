#pragma once
// Texts of the painted movies: the one font family the movies use, and the fitting of a text
// into its field. A text longer than its field is drawn smaller, down to seven design pixels
// (a smaller size asked for is kept, never below five), and what still does not fit is elided,
// so no text runs over its neighbours.
#include <QFont>
#include <QSizeF>
#include <QStringList>

QFont MovieFont(qreal pixelSize, int weight = QFont::Normal, qreal letterSpacing = 0);

constexpr int kMinTextPixels = 5;
constexpr int kMinShrinkPixels = 7;

struct TFittedText
{
    QFont Font;
    QStringList Lines; // elided to the width; lines beyond the height dropped
};
TFittedText FitMovieText(const QStringList& lines, qreal pixelSize, const QSizeF& box,
                         int weight = QFont::Normal);
