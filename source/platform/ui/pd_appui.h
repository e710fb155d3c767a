#pragma once
// The application object of every program that shows this system's windows: the program itself
// and the GUI tests. Making it puts in place the rules every window follows, before the first
// window is made, so that no start can make windows without them and a rule lost here fails the
// GUI tests that check it. Today that is the wheel rule (pd_wheelguard.h).
#include <QApplication>

class TUiApplication : public QApplication
{
  public:
    TUiApplication(int& argc, char** argv);
};
