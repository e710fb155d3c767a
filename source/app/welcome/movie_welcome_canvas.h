#pragma once
// The welcome movie's fixed canvas, shared by its operations and its painting: the painting is
// laid out on it and scaled to the widget.
#include <QRectF>
#include <QSizeF>

namespace WelcomeCanvas {
constexpr QSizeF kCanvas(800, 520);
inline const QRectF kBody(195, 22, 410, 472);
inline const QRectF kBezel(224, 128, 352, 214);
inline const QRectF kGlass = kBezel.adjusted(13, 13, -13, -13);
} // namespace WelcomeCanvas
