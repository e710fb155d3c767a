// What the device view does first once a device is loaded: the start action it was opened with.
#include "pd_rv5autorun.h"

#include <gtest/gtest.h>

TEST(Autorun, AStartActionOutsideZeroToThreeActsAsZero)
{
    for (qintptr page : {0, 1, 2, 3})
        EXPECT_EQ(NormalizedStartPage(page), page);
    for (qintptr page : {-1, 4, 7, 1000})
        EXPECT_EQ(NormalizedStartPage(page), 0);
}
