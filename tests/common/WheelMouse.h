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
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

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
};

// The wheel, control by control, over every value control a user can reach in area: it leaves a
// value the user has not picked (the focus the program gave included) and gives no focus; after
// a click it turns it.
inline TWheelCheck CheckWheelOver(QWidget* area)
{
    TWheelCheck r;
    for (QWidget* c : ValueControlsIn(area)) {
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
