/*
 * Places the slide-in panel on a scaled main-screen page and lists the panel's sizes for each
 * frame of its open and close animations. The position maps the movie's design coordinates through
 * a scale taken from the page width, with the movie centred vertically. The four step lists do not
 * depend on each other.
 */
#include "pd_slidepanel.h"

#include <algorithm>
#include <cmath>

namespace {
// std::nearbyint uses the current rounding mode; under the default mode, halves round to even, so
// 2.5 gives 2.
int roundDiv(double a, double b)
{
    return int(std::nearbyint(a / b));
}
} // namespace

QPoint SlideInPosition(const QSize& Page)
{
    const int W = Page.width();
    const int H = Page.height();
    // S is the movie's height once scaled to the page width. For example, a 1000-wide page with an
    // 800x600 design gives S = 750.
    const int S = roundDiv(double(W) * MovieDesignSize.height(), MovieDesignSize.width());
    const QPointF corner = MovieInterface::kPanelArea.topLeft();
    const int left = roundDiv(double(W) * corner.x(), MovieDesignSize.width());
    // Half of the page height the movie leaves unused goes above it; the corner's own scaled
    // offset is added to that.
    const int top = roundDiv(H - S, 2) + roundDiv(double(S) * corner.y(), MovieDesignSize.height());
    return {left, top};
}

std::vector<QSize> OpeningWidthSteps()
{
    std::vector<QSize> steps;
    int w = PanelCollapsedSize.width();
    const int h = PanelCollapsedSize.height();
    while (w < PanelFullSize.width()) {
        w += 30;
        steps.emplace_back(w, h);
    }
    // Whatever the loop's last step reached, the list always ends at exactly the full width.
    steps.emplace_back(PanelFullSize.width(), h);
    return steps;
}

std::vector<QSize> OpeningHeightSteps()
{
    std::vector<QSize> steps;
    const int w = PanelFullSize.width();
    int h = PanelCollapsedSize.height();
    while (h < PanelFullSize.height()) {
        h += PanelFullSize.height() - h > 100 ? 20 : 15;
        steps.emplace_back(w, h);
    }
    steps.emplace_back(w, PanelFullSize.height());
    return steps;
}

std::vector<QSize> ClosingHeightSteps()
{
    std::vector<QSize> steps;
    const int w = PanelFullSize.width();
    const int low = PanelCollapsedSize.height();
    int h = PanelFullSize.height();
    while (h > low) {
        h -= h - low > 100 ? 40 : 30;
        // Example: from a full height of 200 down to 33, the steps are 160, 120, 90 and 60, then
        // 30, which is raised to 33.
        h = std::max(h, low);
        steps.emplace_back(w, h);
    }
    return steps;
}

std::vector<QSize> ClosingWidthSteps()
{
    std::vector<QSize> steps;
    const int h = PanelCollapsedSize.height();
    const int low = PanelCollapsedSize.width();
    int w = PanelFullSize.width();
    while (w > low) {
        w = std::max(w - 40, low);
        steps.emplace_back(w, h);
    }
    return steps;
}
