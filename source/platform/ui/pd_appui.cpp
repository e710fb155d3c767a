/*
 * Makes the application object, with the wheel rule in place before any window exists.
 */
#include "pd_appui.h"

#include "pd_wheelguard.h"

TUiApplication::TUiApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    KeepWheelForPickedValues();
}
