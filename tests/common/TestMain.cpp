// The tests' main: a Qt application object (offscreen unless a display is asked for), so that
// waits, timers and sockets run as they do in the program.
#include <QtGlobal>
#include <gtest/gtest.h>

#if defined(RVDESK_TEST_APPUI)
// The program's own application object, with the rules it puts on every window.
#include "pd_appui.h"
using TTestApp = TUiApplication;
#elif defined(RVDESK_TEST_GUI)
#include <QApplication>
using TTestApp = QApplication;
#else
#include <QCoreApplication>
using TTestApp = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TTestApp app(argc, argv);
    return RUN_ALL_TESTS();
}
