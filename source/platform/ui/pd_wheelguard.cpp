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

#include <algorithm>
#include <vector>

namespace {

// A control whose value the wheel would turn. Scroll bars are what the wheel is for.
bool TurnsByWheel(const QWidget* w)
{
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           (qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w));
}

// One application-wide filter for all guarded areas, so that a control added to an area later
// (a page put into its tab, a sheet's list filled) is covered without anyone registering it.
class TWheelGuard : public QObject
{
  public:
    explicit TWheelGuard(QObject* parent) : QObject(parent) {}

    void Guard(QWidget* area)
    {
        std::erase_if(FAreas, [](const QPointer<QWidget>& a) { return a.isNull(); });
        if (std::find(FAreas.begin(), FAreas.end(), area) == FAreas.end())
            FAreas.emplace_back(area);
        TakeWheelFocusFrom(area);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (FAreas.empty() || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        switch (e->type()) {
        case QEvent::Wheel:
            // An unpicked control ignores the wheel; the application then offers it to the
            // control's parent, and so on up to the scroll area.
            if (TurnsByWheel(w) && Guarded(w) && !(FPicked == w && w->hasFocus())) {
                e->ignore();
                return true;
            }
            break;
        case QEvent::Polish:
            if (TurnsByWheel(w) && Guarded(w))
                TakeWheelFocus(w);
            break;
        case QEvent::ChildAdded:
            // A widget built elsewhere and moved in may have been polished outside the area.
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
                if (Guarded(w))
                    TakeWheelFocusFrom(child);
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
            if (QWidget* control = GuardedControlOf(w); control && control->hasFocus())
                FPicked = control;
            break;
        default:
            break;
        }
        return false;
    }

  private:
    std::vector<QPointer<QWidget>> FAreas;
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
            FPicked = FTabKey ? GuardedControlOf(w) : nullptr;
            break;
        case Qt::MouseFocusReason:
        case Qt::ShortcutFocusReason:
            FPicked = GuardedControlOf(w);
            break;
        default: // the program's focus
            FPicked = nullptr;
            break;
        }
    }
    bool Guarded(const QWidget* w) const
    {
        return std::any_of(FAreas.begin(), FAreas.end(), [w](const QPointer<QWidget>& a) {
            return a && (a == w || a->isAncestorOf(w));
        });
    }
    // The guarded control a focus or click event belongs to: the control itself, or the edit
    // inside a spin box or an editable combo box.
    QWidget* GuardedControlOf(QWidget* w) const
    {
        QWidget* parent = w->isWindow() ? nullptr : w->parentWidget();
        QWidget* control = TurnsByWheel(w) ? w : parent && TurnsByWheel(parent) ? parent : nullptr;
        return control && Guarded(control) ? control : nullptr;
    }
    // Qt lets the wheel give spin and combo boxes the focus, as a click does; a click or Tab
    // still does.
    static void TakeWheelFocus(QWidget* w)
    {
        if (w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
    }
    static void TakeWheelFocusFrom(QWidget* root)
    {
        if (TurnsByWheel(root))
            TakeWheelFocus(root);
        for (QWidget* w : root->findChildren<QWidget*>())
            if (TurnsByWheel(w))
                TakeWheelFocus(w);
    }
};

} // namespace

void KeepWheelForPickedValues(QWidget* area)
{
    if (!area || !qApp)
        return;
    static QPointer<TWheelGuard> guard;
    if (!guard) {
        guard = new TWheelGuard(qApp);
        qApp->installEventFilter(guard);
    }
    guard->Guard(area);
}
