#pragma once
// The daily diagnostic log: one appending text file a day in LogDir, named yyyymmdd.log. It
// never throws into its caller: every device request writes it, and a full disk must not end a
// device operation. A write that fails is traced instead.
#include "Format.h"

#include <QDateTime>
#include <QString>

// File of the given day in logDir ("20110315.log").
QString DailyLogFileName(const QString& logDir, const QDate& day);
// Appends Line as one line of the file (a line break inside it, CR LF, CR or LF, becomes " | ")
// and CR LF to today's file in AppInfo's LogDir; false when it could not.
bool AppendToDailyLog(const QString& Line);
bool DiskLog(const QString& Msg);
template <class... Args> bool DiskLogFmt(const QString& Fmt, const Args&... args)
{
    return DiskLog(Format(Fmt, args...));
}
bool DiskLogSeparator();
// The time stamp that begins a DiskLog line: short date and long time of the system's locale.
QString DiskLogTimeStamp(const QDateTime& when);

// Tests move "now" to write to another day's file.
void SetDailyLogClock(QDateTime (*now)());
