#pragma once
// Saves a widget's picture for a person to look at; not a check. Runs only when
// RVDESK_SCREENSHOTS names a folder (under `xvfb-run -a` with QT_QPA_PLATFORM=xcb, so that fonts
// and window decorations are real); otherwise the calling test is skipped.
#include <QApplication>
#include <QDir>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

inline QString ScreenshotFolder()
{
    return qEnvironmentVariable("RVDESK_SCREENSHOTS");
}

#define SKIP_UNLESS_SCREENSHOTS()                                                                  \
    do {                                                                                           \
        if (ScreenshotFolder().isEmpty())                                                          \
            GTEST_SKIP() << "RVDESK_SCREENSHOTS not set";                                          \
    } while (0)

// Shows the widget when it is hidden, lets it paint, and writes <folder>/<name>.png.
inline bool SaveScreenshot(QWidget& w, const QString& name)
{
    const QString folder = ScreenshotFolder();
    if (folder.isEmpty())
        return false;
    QDir().mkpath(folder);
    if (!w.isVisible())
        w.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return w.grab().save(folder + u'/' + name + QStringLiteral(".png"));
}
