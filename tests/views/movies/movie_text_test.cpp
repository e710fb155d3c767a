// Texts fitted into their fields: kept at their size when they fit, drawn smaller when they do
// not, never below seven pixels (five when asked for), and elided or cut where even that is
// too large.
#include "movie_text.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {
// Measures each fitted line in the font the fit chose and returns the widest, so the test checks
// what would actually be drawn rather than the text as it was given.
qreal widest(const TFittedText& t)
{
    const QFontMetricsF m(t.Font);
    qreal w = 0;
    for (const QString& l : t.Lines)
        w = std::max(w, m.horizontalAdvance(l));
    return w;
}
} // namespace

// One fit case: the text, the size asked for and the field's box; minSize to maxSize is the pixel
// size FitMovieText may end at, and lines_shown 0 means fewer lines than given must remain.
struct FitCase
{
    const char* name;
    QStringList lines;
    qreal size;
    QSizeF box;
    int minSize, maxSize; // the size the fit may end at
    bool elided;
    int lines_shown; // 0: fewer than given
};
// Lets googletest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const FitCase& c, std::ostream* os)
{
    *os << c.name;
}

class MovieTextFit : public ::testing::TestWithParam<FitCase>
{
};

TEST_P(MovieTextFit, StaysInsideItsField)
{
    const FitCase& c = GetParam();
    const TFittedText t = FitMovieText(c.lines, c.size, c.box, QFont::DemiBold);
    EXPECT_GE(t.Font.pixelSize(), c.minSize) << c.name;
    EXPECT_LE(t.Font.pixelSize(), c.maxSize) << c.name;
    // The half pixel of slack absorbs fractional advances from the font metrics.
    EXPECT_LE(widest(t), c.box.width() + 0.5) << c.name;
    if (c.lines_shown > 0)
        EXPECT_EQ(t.Lines.size(), c.lines_shown) << c.name;
    else
        EXPECT_LT(t.Lines.size(), c.lines.size()) << c.name;
    // All kept lines stacked at the chosen font's line height must fit the box's height, within
    // two pixels.
    EXPECT_LE(QFontMetricsF(t.Font).height() * t.Lines.size(), c.box.height() + 2) << c.name;
    // U+2026 is the horizontal ellipsis, so it appears only when some text was elided.
    const bool elided = t.Lines.join("").contains(QChar(0x2026));
    EXPECT_EQ(elided, c.elided) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MovieTextFit,
    ::testing::Values(
        FitCase{"fits", {"8,456.2 gal"}, 14, {230, 21}, 14, 14, false, 1},
        FitCase{
            "too wide", {"123,456,789,012.3456 x1000 std bbl/day"}, 14, {230, 21}, 7, 13, false, 1},
        FitCase{"two lines",
                {"corrected to", "14.73 psi A, 60.0 \u00b0F"},
                14,
                {250, 34},
                11,
                14,
                false,
                2},
        FitCase{"far too wide", {QString(300, 'W')}, 14, {230, 21}, 7, 7, true, 1},
        FitCase{"small asked", {QString(300, 'W')}, 6, {230, 21}, 6, 6, true, 1},
        FitCase{"too many lines",
                {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
                14,
                {250, 34},
                7,
                7,
                true,
                0},
        FitCase{"size below five", {"x"}, 2, {250, 34}, 5, 5, false, 1},
        FitCase{"empty", {""}, 14, {250, 34}, 14, 14, false, 1}),
    [](const auto& info) {
        // googletest names may hold only letters, digits and underscores, so spaces in the case
        // names become underscores.
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });
