/*
 * Lays out every clickable movie button in design units and finds one by point or by code. The
 * page bar's rectangles come from each page's bar position; the main screen's buttons sit at the
 * top right of their panels; the four dialog buttons run right-aligned below the panel area. The
 * list is built once and kept for the program's life.
 */
#include "movie_interface_layout.h"

#include "movie_interface_protocol.h"

namespace MovieInterface {

QRectF BarRect(int page)
{
    // BarPos counts up from the bottom, so it is turned into a top-down Y. E.g. BarPos 100 gives
    // centre 416 and a 96 x 32 rectangle from (8, 400).
    const qreal centre = kDesignSize.height() - MoviePages()[size_t(page)].BarPos;
    return QRectF(8, centre - 16, 96, 32);
}

const std::vector<TMovieButton>& MovieButtons()
{
    // Built on the first call only; the vector never changes afterwards, so the pointers the
    // lookups return stay valid.
    static const std::vector<TMovieButton> buttons = [] {
        std::vector<TMovieButton> b;
        for (int i = 0; i < int(MoviePages().size()); ++i) {
            const TMoviePage& page = MoviePages()[size_t(i)];
            b.push_back({page.Code, BarRect(i), page.Face, page.Caption, TButtonGroup::Bar});
        }
        b.push_back({kREALTIMEUPDATE, QRectF(734, 15, 28, 26), QString(),
                     QStringLiteral("Read the RV-500 now"), TButtonGroup::Main});
        b.push_back(
            {kRESETFLOWTOTAL, QRectF(kTotalsPanel.right() - 62, kTotalsPanel.top() + 3, 58, 16),
             QStringLiteral("RESET"), QStringLiteral("Reset the flow total"), TButtonGroup::Main});
        b.push_back({kHA, QRectF(kLogsPanel.right() - 82, kLogsPanel.top() + 3, 78, 16),
                     QStringLiteral("HOURLY LOG"), QStringLiteral("Show the hourly log"),
                     TButtonGroup::Main});
        b.push_back({kSYNCCLOCK, QRectF(kDevicePanel.right() - 62, kDevicePanel.top() + 3, 58, 16),
                     QStringLiteral("SYNC"),
                     QStringLiteral("Synchronize the device clock to computer time"),
                     TButtonGroup::Main});
        // Below the panel area, so the view's slide-in panel never covers them.
        const qreal y = 480, h = 28, w = 82, gap = 8;
        // Four 82-wide buttons with three 8 gaps take 352, so they end at the panel area's right
        // edge: 765 - 352 = 413, then 503, 593 and 683.
        qreal x = kPanelArea.right() - 4 * w - 3 * gap;
        for (const auto& [code, face] : {std::pair{kREFRESH, "Refresh"}, std::pair{kAPPLY, "Apply"},
                                         std::pair{kOK, "OK"}, std::pair{kCANCEL, "Cancel"}}) {
            b.push_back({code, QRectF(x, y, w, h), QString::fromLatin1(face),
                         QString::fromLatin1(face), TButtonGroup::Dialog});
            x += w + gap;
        }
        return b;
    }();
    return buttons;
}

const TMovieButton* MovieButtonAt(const QPointF& design)
{
    // The first button in list order whose rectangle holds the point wins.
    for (const TMovieButton& b : MovieButtons())
        if (b.Rect.contains(design))
            return &b;
    return nullptr;
}

const TMovieButton* MovieButton(const QString& code)
{
    // The first button with an equal code wins.
    for (const TMovieButton& b : MovieButtons())
        if (b.Code == code)
            return &b;
    return nullptr;
}

} // namespace MovieInterface
