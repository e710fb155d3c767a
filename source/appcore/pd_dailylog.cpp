#include "pd_dailylog.h"

#include "SaveFile.h"
#include "Trace.h"
#include "app_info.h"

#include <QFile>
#include <QLocale>

namespace {
QDateTime systemNow()
{
    return QDateTime::currentDateTime();
}
QDateTime (*gNow)() = systemNow;
} // namespace

void SetDailyLogClock(QDateTime (*now)())
{
    gNow = now ? now : systemNow;
}

QString DailyLogFileName(const QString& logDir, const QDate& day)
{
    QString dir = logDir;
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    return dir + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
}

QString DiskLogTimeStamp(const QDateTime& when)
{
    const QLocale locale = QLocale::system();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(u't').replace(QStringLiteral("  "), QStringLiteral(" "));
    return locale.toString(when.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(when.time(), timeFormat.trimmed());
}

namespace {
QString fileLine(QString Line)
{
    // Messages join their lines with a bare CR for the boxes that show them; in a file a viewer
    // runs such lines together and a terminal overwrites the time stamp with what follows. Each
    // call stays one line of the file, its inner line breaks shown as a separator.
    const QString separator = QStringLiteral(" | ");
    return Line.replace(QStringLiteral("\r\n"), separator)
        .replace(u'\r', separator)
        .replace(u'\n', separator);
}
} // namespace

bool AppendToDailyLog(const QString& Line)
{
    if (!AppInfo) {
        Trace::SendWarning(QStringLiteral("Daily log without settings: ") + Line);
        return false;
    }
    const QString name = DailyLogFileName(AppInfo->LogDir, gNow().date());
    // A line that does not fit whole is taken back, so that the next line starts clean.
    if (const TWriteFailure failure = AppendWhole(name, fileLine(Line).toUtf8() + "\r\n")) {
        Trace::SendError(QStringLiteral("Daily log %1 not written: %2").arg(name, *failure));
        return false;
    }
    return true;
}

bool DiskLog(const QString& Msg)
{
    return AppendToDailyLog(DiskLogTimeStamp(gNow()) + QStringLiteral("> ") + Msg);
}

bool DiskLogSeparator()
{
    return AppendToDailyLog(QStringLiteral("-----"));
}
