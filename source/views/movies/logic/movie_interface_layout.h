#pragma once
// Where things are on the main-screen movie, in design units (792 x 516, scaled keeping the
// aspect): the page bar, the dialog buttons below the panel area, the main screen's buttons and
// switch, and the summary panels. The widget paints by these rectangles and finds clicks with
// them, so a test can name a point and the button it hits.
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace MovieInterface {

inline constexpr QSizeF kDesignSize(792, 516);
// The area the view's slide-in panel covers while a page is open.
inline constexpr QRectF kPanelArea(112, 54, 653, 418);

enum class TButtonGroup { Bar, Dialog, Main };
struct TMovieButton
{
    QString Code; // the Button_Click argument
    QRectF Rect;
    QString Caption; // the face text ("\n" between lines)
    QString ToolTip;
    TButtonGroup Group;
};
// Every button, in keyboard order: the bar from the top, the main screen's, the dialog's.
const std::vector<TMovieButton>& MovieButtons();
// The button under a design point (whatever its state), or nullptr.
const TMovieButton* MovieButtonAt(const QPointF& design);
const TMovieButton* MovieButton(const QString& code);

// The live-update switch in the title band, its "LIVE ON" / "LIVE OFF" left of the track.
inline constexpr QRectF kLiveSwitch(624, 15, 104, 26);
inline constexpr QRectF kLiveLabel(596, 15, 84, 26);
// The band's line under the product name that names the page.
inline constexpr QRectF kPageTitle(125, 32, 468, 14);
inline const QString kLiveSwitchToolTip = QStringLiteral("Live updates on or off");

// The bar's rectangle for a page (index into MoviePages()).
QRectF BarRect(int page);

// The main screen's parts.
inline constexpr QRectF kLcdRect(120, 62, 318, 152);
inline constexpr QRectF kConfigPanel(120, 222, 318, 146);
inline constexpr QRectF kDevicePanel(120, 376, 318, 90);
inline constexpr QRectF kTotalsPanel(446, 62, 312, 120);
inline constexpr QRectF kOutputsPanel(446, 190, 312, 166);
inline constexpr QRectF kLogsPanel(446, 364, 312, 102);
inline constexpr qreal kPanelTitle = 22;
// The widths the view fits the sized texts to.
inline constexpr qreal kWideText = 250;  // texts 4, 5, 6, 29, 30
inline constexpr qreal kTotalText = 230; // texts 7 to 10
// How strongly the values show while the device does not answer.
inline constexpr qreal kStaleOpacity = 0.35;

} // namespace MovieInterface
