#pragma once
// The mouse wheel turns only a value the user picked. Over a combo box, spin box or slider that
// the user has not clicked or tabbed into, the wheel scrolls what holds it (a page's scroll
// area) and leaves the value alone; a technician scrolling down a page, or with the pointer
// resting on a dialog that just opened, must not change the units, a decimal point or the baud
// rate under the pointer. A focus the program gives (a window's, page's or sheet's first
// control) does not count, and the wheel itself gives no focus.

// Puts every combo box, spin box and slider of every window of the application under that rule,
// those there now and any made later. The application object calls it as it is made
// (TUiApplication, pd_appui.h), before the first window; calling it again does nothing more.
void KeepWheelForPickedValues();
