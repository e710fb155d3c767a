#pragma once
// A real X display with a window manager for the program's process: Xvfb on a free display,
// openbox on it, and the X tools that tell where a window and its frame are and that move a
// window as a user's drag would. Tools() is empty when one is missing (the test then skips).
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <optional>
#include <ostream>

inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << '(' << p.x() << ", " << p.y() << ')';
}

class TXSession
{
  public:
    static QStringList MissingTools()
    {
        QStringList missing;
        for (const char* tool : {"Xvfb", "openbox", "xwininfo", "xprop", "xdotool"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                missing << tool;
        return missing;
    }

    // Starts the display and the window manager; Display() is empty when either did not come up.
    TXSession()
    {
        FServer.start("Xvfb",
                      {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        QByteArray number;
        while (!number.contains('\n') && FServer.waitForReadyRead(10000))
            number += FServer.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        const QString display = ':' + QString::fromLatin1(number.trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        FManager.setProcessEnvironment(env);
        FManager.start("openbox", {});
        FDisplay = display;
        // The window manager is up once it has named its check window on the root.
        for (int waited = 0; waited < 10000; waited += 50) {
            if (run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"))
                return;
            QThread::msleep(50);
        }
        FDisplay.clear();
    }
    ~TXSession()
    {
        for (QProcess* p : {&FManager, &FServer}) {
            p->terminate();
            if (!p->waitForFinished(5000))
                p->kill();
            p->waitForFinished(5000);
        }
    }
    QString Display() const { return FDisplay; }

    // The first mapped window whose title matches, or none.
    std::optional<QString> Window(const QString& titlePattern) const
    {
        const QStringList ids = run("xdotool", {"search", "--onlyvisible", "--name", titlePattern})
                                    .split('\n', Qt::SkipEmptyParts);
        if (ids.isEmpty())
            return std::nullopt;
        return ids.first();
    }
    // The top-left of the window's frame (the window's inside less the frame's left and top), or
    // none while the window manager has not framed it.
    std::optional<QPoint> FrameTopLeft(const QString& window) const
    {
        const QString info = run("xwininfo", {"-id", window});
        const auto x = QRegularExpression("Absolute upper-left X:\\s+(-?\\d+)").match(info);
        const auto y = QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(info);
        const auto extents = QRegularExpression("= (\\d+), (\\d+), (\\d+), (\\d+)")
                                 .match(run("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}));
        if (!x.hasMatch() || !y.hasMatch() || !extents.hasMatch())
            return std::nullopt;
        return QPoint(x.captured(1).toInt() - extents.captured(1).toInt(),
                      y.captured(1).toInt() - extents.captured(3).toInt());
    }
    // Asks the window manager to move the window, as a drag of its title bar would.
    void Move(const QString& window, QPoint to) const
    {
        run("xdotool", {"windowmove", window, QString::number(to.x()), QString::number(to.y())});
    }

  private:
    QString run(const QString& tool, const QStringList& arguments) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", FDisplay);
        p.setProcessEnvironment(env);
        p.start(tool, arguments);
        p.waitForFinished(10000);
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    QProcess FServer, FManager;
    QString FDisplay;
};
