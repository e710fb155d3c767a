/*
 * Checks FitColumnWidths against a table of cases. Each column first gets its content need, and
 * leftover room is shared in proportion to need. A second value, the user width, is kept as given
 * and takes no share, and a room narrower than the needs leaves every need as it is.
 */
#include "pd_columnwidths.h"

#include <gtest/gtest.h>
#include <numeric>

TEST(ColumnWidths, ContentFirstThenTheRoomInProportionUserWidthsKept)
{
    struct TCase
    {
        const char* Name;
        std::vector<TColumnNeed> Columns;
        int Available;
        std::vector<int> Expected;
    };
    // Worked shares: with 600 for needs totalling 300, every need doubles. In "a user width" the
    // 60 leaves 340 for needs 40 and 100, so 340 × 40 / 140 ≈ 97 and the rest, 243. In the
    // rounding case, 100 over three needs of 10 gives 33.3 each, and the spare pixel goes to the
    // first column.
    const TCase cases[] = {
        {"exact fit", {{40}, {160}, {100}}, 300, {40, 160, 100}},
        {"room shared by need", {{40}, {160}, {100}}, 600, {80, 320, 200}},
        {"rounding fills the room", {{10}, {10}, {10}}, 100, {34, 33, 33}},
        {"too narrow: every column keeps its need", {{40}, {160}, {100}}, 200, {40, 160, 100}},
        {"a user width is kept and takes no share", {{40}, {160, 60}, {100}}, 400, {97, 60, 243}},
        {"a user width wider than the room", {{40}, {160, 900}}, 400, {40, 900}},
        {"only user widths", {{40, 50}, {160, 70}}, 400, {50, 70}},
        {"no columns", {}, 400, {}},
        {"empty columns take no share", {{0}, {100}}, 300, {0, 300}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<int> widths = FitColumnWidths(c.Columns, c.Available);
        EXPECT_EQ(widths, c.Expected);
    }
}
