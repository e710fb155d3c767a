#include "pd_logrings.h"

#include "Exceptions.h"
#include "Format.h"

#include <algorithm>

TLogRing HourlyLogRing()
{
    return {QStringLiteral("Hourly"), 256, 33184};
}

TLogRing DailyLogRing()
{
    return {QStringLiteral("Daily"), 128, 41376};
}

TLogRing EventLogRing()
{
    return {QStringLiteral("Event"), 115, 45472};
}

int NonNegativeMod(int a, int n)
{
    const int r = a % n;
    return r < 0 ? r + n : r;
}

void CheckRingPointers(const TLogRing& ring, int head, int tail)
{
    if (!ring.IsSlot(head) || !ring.IsSlot(tail))
        throw ERangeError(
            Format(QStringLiteral("The device's %s log pointers are out of range (head %d, tail "
                                  "%d, slots 0 to %d). The log may be erased or damaged."),
                   ring.Name, head, tail, ring.Slots() - 1));
}

bool IsUnreadSlot(int slot, int head, int tail)
{
    if (tail < head)
        return slot >= tail && slot < head;
    if (tail > head)
        return slot >= tail || slot < head;
    return false;
}

int TLogReadPlan::Registers() const
{
    int n = 0;
    for (const auto& r : Reads)
        n += r.Count;
    return n;
}

TLogReadPlan WholeRingPlan(const TLogRing& ring, int head, int tail)
{
    CheckRingPointers(ring, head, tail);
    TLogReadPlan plan;
    plan.Reads.push_back({ring.StartReg, ring.Registers()});
    const int slotCount = ring.Slots();
    plan.Slots.reserve(size_t(slotCount));
    for (int count = 0; count < slotCount; ++count) {
        const int slot = (head + count) % slotCount;
        plan.Slots.push_back({slot, ring.SlotOffset(slot), IsUnreadSlot(slot, head, tail)});
    }
    return plan;
}

TLogReadPlan UnreadPlan(const TLogRing& ring, int head, int tail)
{
    CheckRingPointers(ring, head, tail);
    TLogReadPlan plan;
    if (head == tail)
        return plan;
    const int slotCount = ring.Slots();
    const int newest = (head + slotCount - 1) % slotCount;
    const int tailPage = ring.PageOf(tail);
    const int newestPage = ring.PageOf(newest);
    const int tailStart = ring.StartReg + tailPage * ring.RegsPerPage;
    int blockPages;
    if (newest >= tail) {
        blockPages = newestPage - tailPage + 1;
        plan.Reads.push_back({tailStart, blockPages * ring.RegsPerPage});
    } else {
        plan.Reads.push_back({tailStart, (ring.Pages - tailPage) * ring.RegsPerPage});
        plan.Reads.push_back({ring.StartReg, (newestPage + 1) * ring.RegsPerPage});
        blockPages = ring.Pages - tailPage + newestPage + 1;
    }
    // Positions in the block count from the first record of the tail's page; the run takes
    // them from the tail to the newest record.
    const int first = tail % ring.RecsPerPage;
    const int end = (blockPages - 1) * ring.RecsPerPage + newest % ring.RecsPerPage + 1;
    for (int j = first; j < end; ++j) {
        const int slot = (tailPage * ring.RecsPerPage + j) % slotCount;
        const int offset =
            (j / ring.RecsPerPage) * ring.RegsPerPage + (j % ring.RecsPerPage) * ring.RegsPerRecord;
        plan.Slots.push_back({slot, offset, true});
    }
    return plan;
}

int TailAfterLastRead(const TLogRing& ring, int lastIndex)
{
    if (!ring.IsSlot(lastIndex))
        throw ERangeError(Format(QStringLiteral("%s log record index %d is out of range (0 to %d)"),
                                 ring.Name, lastIndex, ring.Slots() - 1));
    return (lastIndex + 1) % ring.Slots();
}

TAppendPlan PlanAppend(const TLogRing& ring, int head, int tail, int count)
{
    CheckRingPointers(ring, head, tail);
    const int slotCount = ring.Slots();
    TAppendPlan plan;
    plan.NewHead = NonNegativeMod(head + count, slotCount);
    plan.Tail = tail;
    // The records reach the tail when their number is at least the free run from the head to
    // the tail; the modulo must not be negative, or an ordinary unread run (tail below head)
    // would always count as reached.
    if (tail != head && count >= NonNegativeMod(tail - head, slotCount))
        plan.Tail = (plan.NewHead + 1) % slotCount;
    plan.Slots.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        plan.Slots.push_back((head + i) % slotCount);
    return plan;
}
