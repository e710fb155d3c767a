// What the device view does first once a device is loaded: the start action it was opened with,
// and the requests the log start pages queue, in order.
#include "pd_rv5autorun.h"

#include <gtest/gtest.h>

TEST(Autorun, AStartActionOutsideZeroToThreeActsAsZero)
{
    for (qintptr page : {0, 1, 2, 3})
        EXPECT_EQ(NormalizedStartPage(page), page);
    for (qintptr page : {-1, 4, 7, 1000})
        EXPECT_EQ(NormalizedStartPage(page), 0);
}

TEST(Autorun, LogStartPagesQueueInTheirOrder)
{
    auto ops = [](bool all, bool mark) {
        QStringList list;
        for (const TQueuedOperation& o : AutorunLogOperations(all, mark))
            list << o.Source + u';' + o.Operation;
        return list;
    };
    EXPECT_EQ(ops(true, false),
              (QStringList{"AUTORUN;AUTORUNGOTOARCHIVEPAGE", "MAIN;FA", "MAIN;DOWNLOADALLDAILYLOGS",
                           "MAIN;DOWNLOADALLHOURLYLOGS", "MAIN;DOWNLOADALLEVENTLOGS",
                           "MAIN;AUTODOWNLOADWATCHDOG"}));
    EXPECT_EQ(ops(false, true),
              (QStringList{"AUTORUN;AUTORUNGOTOARCHIVEPAGE", "MAIN;FA", "MAIN;DOWNLOADNEWDAILYLOGS",
                           "MAIN;DOWNLOADNEWHOURLYLOGS", "MAIN;DOWNLOADNEWEVENTLOGS",
                           "MAIN;MARKALLDAILYASREAD", "MAIN;MARKALLHOURLYASREAD",
                           "MAIN;MARKALLEVENTSASREAD", "MAIN;AUTODOWNLOADWATCHDOG"}));
}
