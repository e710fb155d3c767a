#pragma once
// The manual's pictures show the status bar as a user sees it: with the version of the program
// built beside the tests. A test executable carries no version block of its own, so without this
// the version pane shows a bare "v". Make one before the main window.
#include "pd_SplashDialog.h"

#include <QCoreApplication>

class TProgramVersionForPictures
{
  public:
    TProgramVersionForPictures()
    {
        FSplash.ReadVersionResource(QCoreApplication::applicationDirPath() +
                                    QStringLiteral("/rvdesk"));
    }
    // Empty when the program was not built beside the tests.
    QString Version() const { return FSplash.ProductVersion; }

  private:
    TEMAppSplashDialog FSplash;
};
