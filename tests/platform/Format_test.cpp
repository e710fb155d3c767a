#include "Format.h"

#include <gtest/gtest.h>

TEST(Format, ClassicSpecifiers)
{
    EXPECT_EQ(Format("%s - failed to open COM %d", "/dev/ttyS0", 3),
              "/dev/ttyS0 - failed to open COM 3");
    EXPECT_EQ(Format("%4.4X|%x|%.2x", 0x1f, 255, 10), "001F|FF|0A");
    EXPECT_EQ(Format("%X", -1), "FFFFFFFF");
    EXPECT_EQ(Format("%.2f %.0f %f", 3.14159, 2.5, 1.0), "3.14 3 1.00");
    EXPECT_EQ(Format("%n", 1234567.891), "1,234,567.89");
    EXPECT_EQ(Format("[%5d][%-5d][%.3d]", 42, 42, 7), "[   42][42   ][007]");
    EXPECT_EQ(Format("%d%% done", 50), "50% done");
    EXPECT_EQ(Format("%1:s %0:s", "a", "b"), "b a");
    EXPECT_EQ(Format("%s", QString("%1 stays")), "%1 stays") << "arguments are never re-scanned";
    EXPECT_EQ(Format("%.3s", "abcdef"), "abc");
}

TEST(Format, MismatchesNeverCrash)
{
    EXPECT_EQ(Format("%d and %d", 1), "1 and <?>");
    EXPECT_EQ(Format("%d", "text"), "<?>");
    EXPECT_EQ(Format("%f", "text"), "<?>");
    EXPECT_EQ(Format("trailing %"), "trailing %");
    EXPECT_EQ(Format("%q", 1), "<?>");
}
