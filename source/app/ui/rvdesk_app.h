#pragma once
// The program's entry: start-up in order, the message loop, shut-down in reverse. The caller
// names the two views the main window shows.
struct TViewClasses;

int RunRvdesk(int argc, char** argv, const TViewClasses& views);
