// Ring arithmetic: read plans of whole and unread downloads, the unread rule, tails, appends.
#include "Exceptions.h"
#include "pd_logrings.h"

#include <gtest/gtest.h>

namespace {
std::vector<int> slotsOf(const TLogReadPlan& plan)
{
    std::vector<int> out;
    for (const auto& s : plan.Slots)
        out.push_back(s.Slot);
    return out;
}
} // namespace

TEST(LogRings, GeometryOfTheThreeRings)
{
    EXPECT_EQ(HourlyLogRing().Slots(), 768);
    EXPECT_EQ(DailyLogRing().Slots(), 384);
    EXPECT_EQ(EventLogRing().Slots(), 345);
    EXPECT_EQ(HourlyLogRing().Registers(), 8192);
    // Slot 5 is the third record of page 1; the last hourly slot ends before the daily ring.
    EXPECT_EQ(DailyLogRing().SlotRegister(5), 41376 + 32 + 20);
    EXPECT_EQ(HourlyLogRing().SlotRegister(767) + 10, 33184 + 255 * 32 + 30);
    EXPECT_LE(HourlyLogRing().StartReg + HourlyLogRing().Registers(), DailyLogRing().StartReg);
    EXPECT_LE(DailyLogRing().StartReg + DailyLogRing().Registers(), EventLogRing().StartReg);
    EXPECT_LE(EventLogRing().StartReg + EventLogRing().Registers(), 49152);
}

TEST(LogRings, NonNegativeModulo)
{
    EXPECT_EQ(NonNegativeMod(-7, 345), 338);
    EXPECT_EQ(NonNegativeMod(345, 345), 0);
    EXPECT_EQ(NonNegativeMod(12, 345), 12);
}

TEST(LogRings, UnreadRule)
{
    struct Case
    {
        int slot, head, tail;
        bool unread;
    } cases[] = {
        {4, 10, 4, true},     {9, 10, 4, true},  {10, 10, 4, false}, {3, 10, 4, false},
        {767, 2, 767, true},  {0, 2, 767, true}, {1, 2, 767, true},  {2, 2, 767, false},
        {500, 2, 767, false}, {5, 5, 5, false},  {0, 5, 5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUnreadSlot(c.slot, c.head, c.tail), c.unread)
            << c.slot << " " << c.head << " " << c.tail;
}

TEST(LogRings, WholeRingStartsAtTheHeadAndFlagsTheUnreadRun)
{
    const auto ring = DailyLogRing();
    const auto plan = WholeRingPlan(ring, 10, 4);
    ASSERT_EQ(plan.Reads, (std::vector<TRingRead>{{41376, 4096}}));
    ASSERT_EQ(plan.Slots.size(), 384u);
    EXPECT_EQ(plan.Slots.front(), (TPlannedSlot{10, 3 * 32 + 10, false}));
    EXPECT_EQ(plan.Slots.back(), (TPlannedSlot{9, 3 * 32, true}));
    int unread = 0;
    for (const auto& s : plan.Slots)
        unread += s.NewRecord;
    EXPECT_EQ(unread, 6);
}

TEST(LogRings, UnreadPlans)
{
    struct Case
    {
        const char* name;
        TLogRing ring;
        int head, tail;
        std::vector<TRingRead> reads;
        std::vector<int> expectedSlots;
    } cases[] = {
        {"nothing unread", DailyLogRing(), 5, 5, {}, {}},
        {"wraps across the ring's end",
         HourlyLogRing(),
         2,
         767,
         {{33184 + 255 * 32, 32}, {33184, 32}},
         {767, 0, 1}},
        {"pages of the tail and the newest only",
         DailyLogRing(),
         10,
         4,
         {{41408, 96}},
         {4, 5, 6, 7, 8, 9}},
        {"one record", EventLogRing(), 11, 10, {{45472 + 3 * 32, 32}}, {10}},
        {"all but one, head at 0", EventLogRing(), 0, 1, {{45472, 115 * 32}}, {}},
        {"wrap with the head at a page start",
         DailyLogRing(),
         3,
         380,
         {{41376 + 126 * 32, 64}, {41376, 32}},
         {380, 381, 382, 383, 0, 1, 2}},
    };
    // "All but one": every slot from 1 round to 344, in order.
    for (int s = 1; s < 345; ++s)
        cases[4].expectedSlots.push_back(s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = UnreadPlan(c.ring, c.head, c.tail);
        EXPECT_EQ(plan.Reads, c.reads);
        EXPECT_EQ(slotsOf(plan), c.expectedSlots);
        // Every record taken lies inside the block read, and is unread.
        for (const auto& s : plan.Slots) {
            EXPECT_TRUE(s.NewRecord);
            EXPECT_LE(s.BlockOffset + 10, plan.Registers());
            EXPECT_TRUE(IsUnreadSlot(s.Slot, c.head, c.tail));
        }
    }
}

TEST(LogRings, UnreadBlockOffsetsFollowTheReadsAcrossTheWrap)
{
    // Hourly head 2, tail 767: the block is page 255 then page 0.
    const auto plan = UnreadPlan(HourlyLogRing(), 2, 767);
    ASSERT_EQ(plan.Slots.size(), 3u);
    EXPECT_EQ(plan.Slots[0].BlockOffset, 20); // third record of page 255
    EXPECT_EQ(plan.Slots[1].BlockOffset, 32); // first of page 0
    EXPECT_EQ(plan.Slots[2].BlockOffset, 42);
}

TEST(LogRings, PointersOutsideTheRingAreRefusedBeforeAnyPlan)
{
    const auto ring = HourlyLogRing();
    for (auto [head, tail] : {std::pair{65535, 65535}, {768, 0}, {0, 768}, {-1, 0}, {3, 65535}}) {
        EXPECT_THROW(WholeRingPlan(ring, head, tail), ERangeError);
        EXPECT_THROW(UnreadPlan(ring, head, tail), ERangeError);
        EXPECT_THROW(PlanAppend(EventLogRing(), head, tail, 1), ERangeError);
    }
    try {
        CheckRingPointers(ring, 65535, 0);
    } catch (const ERangeError& e) {
        EXPECT_TRUE(e.message().contains("Hourly")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("65535"));
    }
}

TEST(LogRings, TailAfterTheLastRecordRead)
{
    EXPECT_EQ(TailAfterLastRead(HourlyLogRing(), 767), 0);
    EXPECT_EQ(TailAfterLastRead(DailyLogRing(), 0), 1);
    EXPECT_EQ(TailAfterLastRead(EventLogRing(), 100), 101);
    EXPECT_THROW(TailAfterLastRead(HourlyLogRing(), 768), ERangeError);
    EXPECT_THROW(TailAfterLastRead(HourlyLogRing(), -1), ERangeError);
}

TEST(LogRings, AppendingEvents)
{
    struct Case
    {
        const char* name;
        int head, tail, count;
        int newHead, newTail;
        int firstSlot, lastSlot;
    } cases[] = {
        {"one record into a full ring drops the oldest", 344, 0, 1, 0, 1, 344, 344},
        {"five records reach the tail", 10, 12, 5, 15, 16, 10, 14},
        {"nothing unread: the tail stays even when the ring wraps", 7, 7, 400, 62, 7, 7, 61},
        // The usual case: unread events behind the head. A signed modulo would push the tail
        // past the head here.
        {"tail below head, one record", 10, 3, 1, 11, 3, 10, 10},
        {"tail below head, records up to the tail", 340, 3, 8, 3, 4, 340, 2},
        {"tail below head, records short of the tail", 340, 3, 7, 2, 3, 340, 1},
        {"a record into the slot before the tail", 2, 3, 1, 3, 4, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = PlanAppend(EventLogRing(), c.head, c.tail, c.count);
        EXPECT_EQ(plan.NewHead, c.newHead);
        EXPECT_EQ(plan.Tail, c.newTail);
        ASSERT_EQ(int(plan.Slots.size()), c.count);
        EXPECT_EQ(plan.Slots.front(), c.firstSlot);
        EXPECT_EQ(plan.Slots.back(), c.lastSlot);
    }
}
