#pragma once
// The mouse wheel turns only a value the user picked. Over a combo box, spin box or slider that
// the user has not clicked or tabbed into, the wheel scrolls what holds it (the page's scroll
// area) and leaves the value alone; a technician scrolling down a page must not change the units
// or the baud rate passing under the pointer. A focus the program gives (a page's or sheet's
// first control) does not count, and the wheel itself gives no focus.
class QWidget;

// Puts every combo box, spin box and slider inside area (those there now and any added later,
// within area's window) under that rule. Calling it again for the same area does nothing more.
void KeepWheelForPickedValues(QWidget* area);
