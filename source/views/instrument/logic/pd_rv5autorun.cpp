/*
 * Builds the start data of the after-load sequence. NormalizedStartPage clamps a start action to 0
 * to 3. AutorunLogOperations returns the log start pages' requests as source and operation pairs,
 * in queue order.
 */
#include "pd_rv5autorun.h"

int NormalizedStartPage(qintptr StartPage)
{
    // For example, 2 stays 2, while -1 and 5 both become 0.
    return StartPage >= 0 && StartPage <= 3 ? int(StartPage) : 0;
}

std::vector<TQueuedOperation> AutorunLogOperations(bool AllLogs, bool AlwaysMarkAsRead)
{
    const QString main = QStringLiteral("MAIN");
    // With AllLogs false and the mark off, the list holds 6 rows, with DOWNLOADNEWDAILYLOGS among
    // them; with the mark on it holds 9. Only the first row has the source AUTORUN.
    std::vector<TQueuedOperation> ops{
        {QStringLiteral("AUTORUN"), QStringLiteral("AUTORUNGOTOARCHIVEPAGE")},
        {main, QStringLiteral("FA")},
    };
    const QString which = AllLogs ? QStringLiteral("ALL") : QStringLiteral("NEW");
    for (const char* log : {"DAILYLOGS", "HOURLYLOGS", "EVENTLOGS"})
        ops.push_back({main, QStringLiteral("DOWNLOAD") + which + QLatin1String(log)});
    if (AlwaysMarkAsRead)
        for (const char* op : {"MARKALLDAILYASREAD", "MARKALLHOURLYASREAD", "MARKALLEVENTSASREAD"})
            ops.push_back({main, QString::fromLatin1(op)});
    ops.push_back({main, QStringLiteral("AUTODOWNLOADWATCHDOG")});
    return ops;
}
