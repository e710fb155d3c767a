// The arithmetic of the maintenance operations: the erase order, the clock words and offset.
#include "Exceptions.h"
#include "pd_devicemaint.h"

#include <gtest/gtest.h>

TEST(DeviceMaintenance, EraseCoversTheEEPROMButTheProgrammingBlock)
{
    const auto pages = ClearEEPROMPageRuns();
    ASSERT_EQ(pages.size(), 511u);
    EXPECT_EQ(pages.front(), (TRegisterRun{32768 + 32 * 511, 32}));
    EXPECT_EQ(pages.back(), (TRegisterRun{32800, 32}));
    const auto final = ClearEEPROMFinalRuns();
    EXPECT_EQ(final, (std::vector<TRegisterRun>{{32768, 18}, {32794, 6}, {32800, 18}}));
    // Every register of the EEPROM is written but the block; no write crosses a page.
    std::vector<int> writes(49152, 0);
    for (const auto& runs : {pages, final})
        for (const auto& r : runs) {
            EXPECT_EQ((r.Start - 32768) / 32, (r.End() - 1 - 32768) / 32) << r.Start;
            for (int a = r.Start; a < r.End(); ++a)
                ++writes[size_t(a)];
        }
    for (int a = 32768; a < 49152; ++a)
        EXPECT_EQ(writes[size_t(a)] > 0, a < 32786 || a > 32793) << a;
}

TEST(DeviceMaintenance, ClockWordsAndOffset)
{
    const QDateTime t(QDate(2012, 3, 7), QTime(14, 5, 9), Qt::UTC);
    EXPECT_EQ(ClockWordsToTime({12, 3, 7, 14, 5, 9}), t);
    EXPECT_EQ(ClockWordsToTime({1, 1, 1, 1, 1, 1}),
              QDateTime(QDate(2001, 1, 1), QTime(1, 1, 1), Qt::UTC));
    EXPECT_FALSE(ClockWordsToTime({12, 13, 7, 14, 5, 9}));
    EXPECT_FALSE(ClockWordsToTime({65535, 65535, 65535, 65535, 65535, 65535}));

    EXPECT_DOUBLE_EQ(DateTimeToDays(QDateTime(QDate(1900, 1, 1), QTime(12, 0), Qt::UTC)), 2.5);
    // A device two minutes ahead; an invalid device date gives minus the computer time.
    EXPECT_NEAR(ClockOffsetDays(t.addSecs(120), t), 120.0 / 86400, 1e-9);
    EXPECT_DOUBLE_EQ(ClockOffsetDays(std::nullopt, t), -DateTimeToDays(t));
    // Local computer times count by their fields, as the device's do.
    const QDateTime local(QDate(2012, 3, 7), QTime(14, 5, 9), Qt::LocalTime);
    EXPECT_DOUBLE_EQ(ClockOffsetDays(t, local), 0.0);
}
