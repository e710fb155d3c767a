#pragma once
// What the library's three windows share: the fixed dialog border, the place in the middle of the
// screen, a picture from the library's resources, and the rule that nothing thrown inside a
// click handler may cross Qt's event dispatch.
#include <QString>

#include <exception>

class QDialog;
class QWidget;
class QLabel;

// Every window of the library has a client area of this size.
inline constexpr int kAboutClientWidth = 519;
inline constexpr int kAboutClientHeight = 268;

// A fixed-size dialog border with title and close button only.
void SetDialogBorder(QDialog& form, const QString& caption);
void CentreOnScreen(QWidget& form);
// A label that shows a picture of the library (":/colophon/<name>.png").
QLabel* NewPicture(QWidget* parent, const QString& objectName, const QString& pictureName);

void TraceHandlerFailure(const char* handler, const char* what) noexcept;

// Runs a click handler; an exception ends the handler and is traced, never propagated, since the
// library has no application handler to report it to.
template <class F> void Safely(const char* handler, F&& f) noexcept
{
    try {
        f();
    } catch (const std::exception& e) {
        TraceHandlerFailure(handler, e.what());
    } catch (...) {
        TraceHandlerFailure(handler, "unknown exception");
    }
}
