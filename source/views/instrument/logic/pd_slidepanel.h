#pragma once
// Where the instrument view's slide-in page panel lies and how it grows and shrinks. The main
// screen's movie is drawn at its design size, scaled to the width of its page with the aspect
// kept and centred vertically; the panel sits on the movie's page area, so its place follows the
// same transform.
#include "movie_interface_layout.h"

#include <QPoint>
#include <QSize>

#include <vector>

constexpr QSize MovieDesignSize = MovieInterface::kDesignSize.toSize();
constexpr QSize PanelFullSize = MovieInterface::kPanelArea.size().toSize();
constexpr QSize PanelCollapsedSize(10, 33);

// The panel's top left corner for a main-screen page of that size.
QPoint SlideInPosition(const QSize& Page);

// The sizes the panel takes, one per animation step, in order. Opening grows the width from the
// collapsed size in steps of 30 (the last step ends at the full width), then, after a short
// pause, the height in steps of 20 while more than 100 remain and 15 after. Closing shrinks the
// height in steps of 40 while more than 100 remain above the collapsed height and 30 after,
// then the width in steps of 40, never below the collapsed size.
std::vector<QSize> OpeningWidthSteps();
std::vector<QSize> OpeningHeightSteps();
std::vector<QSize> ClosingHeightSteps();
std::vector<QSize> ClosingWidthSteps();
