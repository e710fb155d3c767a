#pragma once
// Today's daily log in a log folder, as text; empty when there is none.
#include "pd_dailylog.h"

#include <QDate>
#include <QFile>
#include <QString>

inline QString DailyLogText(const QString& logDir)
{
    QFile f(DailyLogFileName(logDir, QDate::currentDate()));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
