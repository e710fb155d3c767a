#pragma once
// The program's private window messages (numbers relative to WM_USER) and the messages of the
// system that the frame answers. See WinMessage.h for how they travel.
#include "WinMessage.h"

// Sent (synchronously) by the access queue after a communication failure.
constexpr int WM_COMMFAILURE = WM_USER + 20;
// Posted by a view to itself at the end of its show handler.
constexpr int WM_AFTERSHOW = WM_USER + 10;
// Posted to the device view after it was loaded: LParam is the start action.
constexpr int WM_AFTERLOADVIEW = WM_USER + 11;
// Posted by the instrument views after they changed their caption; the main window ignores it.
constexpr int WM_VIEWCAPTIONCHANGED = WM_USER + 50;
// Load the device view: WParam the product code, LParam the start action (TStartAction).
constexpr int WM_LOADDEVICEVIEW = WM_USER + 52;
// The main window's caption: the message's text.
constexpr int WM_SETMAINCAPTION = WM_USER + 60;
// Posted by the device view to itself after loading, for the start actions 1, 2 and 3.
constexpr int WM_AUTORUNADVANCED = WM_USER + 57;
constexpr int WM_AUTORUNALLLOGS = WM_USER + 58;
constexpr int WM_AUTORUNNEWLOGS = WM_USER + 59;
// Back to the welcome screen.
constexpr int WM_RETURNTOWELCOME = WM_USER + 110;
// Posted by the register map editor to the device view that embeds it: leave advanced mode.
constexpr int WM_EXITADVANCEDMODE = WM_USER + 112;
// Posted by the device view to its register map editor: stop polling and go back.
constexpr int WM_BACKTODEVICESCREEN = WM_USER + 113;
// Posted by the device view to itself: focus the first control of a page (WParam).
constexpr int WM_FOCUSPAGE = WM_USER + 115;
// Bring the running instance to the front (a second instance, the device view after loading).
constexpr int WM_ACTIVATEINSTANCE = WM_BRINGTOFRONT;
// The close box or Alt+F4 of a window (WParam SC_CLOSE).
constexpr int WM_SYSCOMMAND = 0x0112;
constexpr int SC_CLOSE = 0xF060;

// Start actions of WM_LOADDEVICEVIEW.
enum TStartAction : int {
    saMainScreen = 0,
    saAdvancedAccess = 1,
    saDownloadAllLogs = 2,
    saDownloadNewLogs = 3,
};

// The one product code of the RV-500 that loads the device view.
constexpr int kRV500ProductCode = 64;
