// Log records and ring pointers as a device reports them: records decoded at any offset of a
// block, and download plans from any pair of pointers. Pointers are checked before a plan is
// made; a plan from checked pointers reads only inside its ring and takes each record from
// inside what it read.
//
// Input: byte 0 the ring, bytes 1-4 head and tail, bytes 5-6 a register offset; the rest is a
// block of register bytes.
#include "Exceptions.h"
#include "FuzzSupport.h"
#include "pd_logrecords.h"
#include "pd_logrings.h"

#include <set>

namespace {
void checkPlan(const TLogRing& ring, const TLogReadPlan& plan, int head, int tail)
{
    int registers = 0;
    for (const TRingRead& r : plan.Reads) {
        if (r.Count <= 0 || r.Start < ring.StartReg ||
            r.Start + r.Count > ring.StartReg + ring.Registers())
            FuzzFail("a read leaves the ring");
        registers += r.Count;
    }
    if (registers != plan.Registers())
        FuzzFail("the plan's register count is not its reads'");
    std::set<int> seen;
    for (const TPlannedSlot& s : plan.Slots) {
        if (!ring.IsSlot(s.Slot) || !seen.insert(s.Slot).second)
            FuzzFail("a slot outside the ring, or twice");
        if (s.BlockOffset < 0 || s.BlockOffset + ring.RegsPerRecord > registers)
            FuzzFail("a record outside the block read");
        if (s.NewRecord != IsUnreadSlot(s.Slot, head, tail))
            FuzzFail("a record flagged against the unread rule");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzApp();
    TFuzzInput in(data, size);
    const std::uint8_t which = in.Byte();
    const TLogRing ring = which % 3 == 0   ? HourlyLogRing()
                          : which % 3 == 1 ? DailyLogRing()
                                           : EventLogRing();
    const int head = std::int16_t(in.Word());
    const int tail = std::int16_t(in.Word());
    const int offset = std::int16_t(in.Word());
    const TRzIntegerListExt block = TRzIntegerListExt::FromBytes(in.Rest());

    try {
        CheckRingPointers(ring, head, tail);
        checkPlan(ring, WholeRingPlan(ring, head, tail), head, tail);
        const TLogReadPlan unread = UnreadPlan(ring, head, tail);
        checkPlan(ring, unread, head, tail);
        for (const TPlannedSlot& s : unread.Slots)
            if (!s.NewRecord)
                FuzzFail("the unread plan yields a record already read");
        (void)TailAfterLastRead(ring, head);
    } catch (const ERangeError&) {
        if (ring.IsSlot(head) && ring.IsSlot(tail))
            FuzzFail("valid pointers refused");
    }
    try {
        const TLogRecord r = DecodeLogRecord(block, offset);
        (void)IsEmptyRecord(r);
        const TUserEventRecord e = DecodeUserEventRecord(block, offset);
        (void)IsEmptyRecord(e);
        if (offset < 0 || 2 * (offset + LogRecordRegisters) > block.Count())
            FuzzFail("decoded a record outside the block");
    } catch (const Exception&) {
    }
    return 0;
}
