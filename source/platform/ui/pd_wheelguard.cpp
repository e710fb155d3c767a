#include "pd_wheelguard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>

namespace {

// A control whose value the wheel would turn. Scroll bars are what the wheel is for.
bool TurnsByWheel(const QWidget* w)
{
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           (qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w));
}

// One application-wide filter, so that every control of every window, made before or after it,
// is covered without anyone registering it.
class TWheelGuard : public QObject
{
  public:
    explicit TWheelGuard(QObject* parent) : QObject(parent)
    {
        // Those polished before the guard came (the rest are met at their polish).
        for (QWidget* w : QApplication::allWidgets())
            if (TurnsByWheel(w))
                StopWheelGivingFocus(w);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        switch (e->type()) {
        case QEvent::Wheel:
            // An unpicked control ignores the wheel; the application then offers it to the
            // control's parent, and so on up to the scroll area.
            if (TurnsByWheel(w) && !(FPicked == w && w->hasFocus())) {
                e->ignore();
                return true;
            }
            break;
        case QEvent::Polish:
            if (TurnsByWheel(w))
                StopWheelGivingFocus(w);
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(e)->key();
            FTabKey = key == Qt::Key_Tab || key == Qt::Key_Backtab;
            break;
        }
        case QEvent::KeyRelease:
            FTabKey = false;
            break;
        case QEvent::FocusIn:
            FocusIn(w, static_cast<QFocusEvent*>(e)->reason());
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click on a control that has the focus already (the program gave it) picks it
            // too.
            FTabKey = false;
            if (QWidget* control = ControlOf(w); control && control->hasFocus())
                FPicked = control;
            break;
        default:
            break;
        }
        return false;
    }

  private:
    // The control the user clicked or tabbed into, while the focus stays there. (Focus-out
    // events do not say it: a combo box gets one as its own list opens.)
    QPointer<QWidget> FPicked;
    bool FTabKey = false; // a Tab or Shift+Tab key is going down

    // Wherever the focus goes, it takes the pick along: to a control the user clicked or tabbed
    // into, or away. Only a list opening or closing over its box (a popup), or the window going
    // to the back and coming back, leaves the pick where it was.
    void FocusIn(QWidget* w, Qt::FocusReason reason)
    {
        if (w->window()->windowType() == Qt::Popup)
            return;
        switch (reason) {
        case Qt::PopupFocusReason:
        case Qt::ActiveWindowFocusReason:
            break;
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
            // Qt moves the focus on "by Tab" too when it hides the focused widget (a page or
            // sheet giving way to the next): only the key picks.
            FPicked = FTabKey ? ControlOf(w) : nullptr;
            break;
        case Qt::MouseFocusReason:
        case Qt::ShortcutFocusReason:
            FPicked = ControlOf(w);
            break;
        default: // the program's focus
            FPicked = nullptr;
            break;
        }
    }
    // The control a focus or click event belongs to: the control itself, or the edit inside a
    // spin box or an editable combo box.
    static QWidget* ControlOf(QWidget* w)
    {
        QWidget* parent = w->isWindow() ? nullptr : w->parentWidget();
        return TurnsByWheel(w) ? w : parent && TurnsByWheel(parent) ? parent : nullptr;
    }
    // Qt lets the wheel give spin and combo boxes the focus, as a click does: only a click or
    // Tab gives it now.
    static void StopWheelGivingFocus(QWidget* w)
    {
        if (w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
    }
};

} // namespace

void KeepWheelForPickedValues()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    static QPointer<TWheelGuard> guard;
    if (!guard) {
        guard = new TWheelGuard(app);
        app->installEventFilter(guard);
    }
}
