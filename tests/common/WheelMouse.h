#pragma once
// The mouse as a user turns values with it: a wheel notch over a widget, delivered as the window
// system delivers one (to the widget's window, spontaneous), so that the application gives focus
// by the widget's policy and offers a notch the widget ignored to its parents; a click; and the
// value a combo box, spin box or slider shows.
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>

// Scrolls every scroll area around w so that w shows, innermost first.
inline void BringIntoView(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p))
            area->ensureWidgetVisible(w, 0, 0);
}

// Turns the wheel by notches (up when positive) with the pointer at a point of a window.
inline void TurnWheelAt(QWidget* window, QPoint at, int notches)
{
    const QPoint global = window->mapToGlobal(at);
    QCursor::setPos(global);
    QWheelEvent wheel(QPointF(at), QPointF(global), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(window->windowHandle(), &wheel);
}

// Turns the wheel by notches with the pointer over the middle of w, brought into view first.
inline void TurnWheelOver(QWidget* w, int notches)
{
    BringIntoView(w);
    TurnWheelAt(w->window(), w->mapTo(w->window(), w->rect().center()), notches);
}

// A left click in the middle of w, brought into view first; a combo box's list that it opens is
// closed again.
inline void ClickOn(QWidget* w)
{
    BringIntoView(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // The offscreen platform activates a window on the next turn of the event loop: the
        // list's window first, then the control's again.
        QCoreApplication::processEvents();
        combo->hidePopup();
        QCoreApplication::processEvents();
    }
}

// What the control shows: a combo box's index, a spin box's text, a slider's position.
inline QVariant ValueShown(const QWidget* w)
{
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->currentIndex();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return spin->text();
    if (auto* slider = qobject_cast<const QAbstractSlider*>(w))
        return slider->value();
    return {};
}

// Whether a notch either way changes what the control shows (one way may be at its end); the
// value is put back after a change.
inline bool WheelTurnsValue(QWidget* w)
{
    for (int notches : {-1, 1}) {
        const QVariant before = ValueShown(w);
        TurnWheelOver(w, notches);
        if (ValueShown(w) != before) {
            TurnWheelOver(w, -notches);
            return true;
        }
    }
    return false;
}

// Whether the wheel could turn the control at all: more than one item, a range, not read-only.
inline bool CanTurn(const QWidget* w)
{
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->count() > 1;
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return !spin->isReadOnly() && spin->property("minimum") != spin->property("maximum");
    if (auto* slider = qobject_cast<const QAbstractSlider*>(w))
        return slider->minimum() < slider->maximum();
    return false;
}

// The combo boxes, spin boxes and sliders in area that a user can reach now: shown and enabled.
inline QList<QWidget*> ValueControlsIn(const QWidget* area)
{
    QList<QWidget*> found;
    for (QWidget* w : area->findChildren<QWidget*>())
        if ((qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
             (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w))) &&
            w->isVisible() && w->isEnabled())
            found << w;
    return found;
}

struct TWheelCheck
{
    QStringList Checked; // the controls' names
    QStringList Faults;
    QString OpenedFocus; // CheckWheelOverWindow: where the window had put the focus
};

// The wheel, control by control, over every value control a user can reach in area: it leaves a
// value the user has not picked (the focus the program gave included) and gives no focus; after
// a click it turns it. The control holding the program's focus goes first, before any click
// moves the focus away.
inline TWheelCheck CheckWheelOver(QWidget* area)
{
    TWheelCheck r;
    QList<QWidget*> controls = ValueControlsIn(area);
    std::stable_partition(controls.begin(), controls.end(), [](const QWidget* c) {
        const QWidget* focus = QApplication::focusWidget();
        return focus && (focus == c || c->isAncestorOf(focus));
    });
    for (QWidget* c : controls) {
        const QString name = c->objectName();
        const bool focused = c->hasFocus();
        const QVariant shown = ValueShown(c);
        if (WheelTurnsValue(c) || ValueShown(c) != shown)
            r.Faults << name + ": the wheel turned it before it was picked";
        if (c->hasFocus() != focused)
            r.Faults << name + ": the wheel gave it the focus";
        ClickOn(c);
        if (!c->hasFocus())
            r.Faults << name + ": a click gave it no focus";
        else if (CanTurn(c) && !WheelTurnsValue(c))
            r.Faults << name + ": the wheel did not turn it after a click";
        r.Checked << name;
    }
    return r;
}

inline QString WidgetName(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// What the window's values and edits show, by name: a value changed by the wheel shows here.
inline QStringList ValuesShownIn(const QWidget* window)
{
    QStringList shown;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        const QVariant v = qobject_cast<const QScrollBar*>(w) ? QVariant() : ValueShown(w);
        if (v.isValid())
            shown << w->objectName() + u'=' + v.toString();
        else if (auto* edit = qobject_cast<const QLineEdit*>(w);
                 edit && !qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) &&
                 !qobject_cast<const QComboBox*>(w->parentWidget()))
            shown << w->objectName() + u'=' + edit->text();
    }
    return shown;
}

// A window as it opened, with the focus where the window put it: a notch either way over each
// widget a user can see in it (a value control, an edit, a label, the window itself) turns no
// value of the window and moves no focus; then CheckWheelOver, control by control.
inline TWheelCheck CheckWheelOverWindow(QWidget* window)
{
    TWheelCheck r;
    // The offscreen platform activates a window on a later turn of the event loop, and the
    // window's own focus may wait for one too.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        r.Faults << WidgetName(window) + ": not the active window";
    QCoreApplication::processEvents();
    if (const QWidget* focus = QApplication::focusWidget())
        r.OpenedFocus = WidgetName(focus);
    QList<QWidget*> targets{window};
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisible() && !w->isWindow())
            targets << w;
    QStringList before = ValuesShownIn(window);
    for (QWidget* w : targets) {
        const QWidget* focus = QApplication::focusWidget();
        for (int notches : {-1, 1}) {
            TurnWheelOver(w, notches);
            const QStringList after = ValuesShownIn(window);
            for (const QString& v : after)
                if (!before.contains(v))
                    r.Faults << WidgetName(w) + ": the wheel over it turned " + v;
            before = after;
        }
        if (QApplication::focusWidget() != focus)
            r.Faults << WidgetName(w) + ": the wheel over it moved the focus";
    }
    const TWheelCheck controls = CheckWheelOver(window);
    r.Checked = controls.Checked;
    r.Faults << controls.Faults;
    return r;
}
