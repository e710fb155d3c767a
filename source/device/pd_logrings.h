#pragma once
// The device's three logs are rings of fixed-size records in its EEPROM: pages of 32 registers,
// three records of 10 registers a page (registers 30 and 31 unused). Each ring has a head (the
// slot the device writes next) and a tail (the first slot not yet marked as read); the unread
// records run from the tail up to the head, round the ring. This unit holds the ring geometry
// and the pure arithmetic over it: which registers a download reads, which slots it yields and
// in what order, which of them are unread, and where the pointers go when records are appended
// or marked as read. Pointers read from a device are checked here before any transfer: an erased
// device reads 65535, and a read or write planned from that would leave the ring.
#include <QString>
#include <vector>

struct TLogRing
{
    QString Name;     // "Hourly", "Daily", "Event": the word the messages use
    int Pages = 0;    // pages of the ring
    int StartReg = 0; // first register of the ring
    int RegsPerRecord = 10;
    int RegsPerPage = 32;
    int RecsPerPage = 3;

    int Slots() const { return Pages * RecsPerPage; }
    int Registers() const { return Pages * RegsPerPage; }
    int PageOf(int slot) const { return slot / RecsPerPage; }
    // Register offset of a slot from the ring's first register.
    int SlotOffset(int slot) const
    {
        return (slot / RecsPerPage) * RegsPerPage + (slot % RecsPerPage) * RegsPerRecord;
    }
    int SlotRegister(int slot) const { return StartReg + SlotOffset(slot); }
    bool IsSlot(int pointer) const { return pointer >= 0 && pointer < Slots(); }
};

// The rings as the RV-500 lays them out (the same in both register table versions).
TLogRing HourlyLogRing();
TLogRing DailyLogRing();
TLogRing EventLogRing();

// a mod n in 0..n-1 for any a (n > 0).
int NonNegativeMod(int a, int n);

// Both pointers must be slots of the ring; otherwise ERangeError naming the ring and the values.
void CheckRingPointers(const TLogRing& ring, int head, int tail);

// A slot is unread when it lies from the tail up to, not including, the head, round the ring.
bool IsUnreadSlot(int slot, int head, int tail);

// One contiguous run of registers to read.
struct TRingRead
{
    int Start = 0;
    int Count = 0;
    bool operator==(const TRingRead&) const = default;
};

// One record a download yields: its slot, where it lies in the block read (registers from the
// block's start), and whether it is unread on the device.
struct TPlannedSlot
{
    int Slot = 0;
    int BlockOffset = 0;
    bool NewRecord = false;
    bool operator==(const TPlannedSlot&) const = default;
};

// What a download reads (the reads' blocks appended in order) and the records it takes from the
// block, oldest first.
struct TLogReadPlan
{
    std::vector<TRingRead> Reads;
    std::vector<TPlannedSlot> Slots;
    int Registers() const;
};

// The whole ring in one read; the records from the head (the oldest once the ring has wrapped)
// round to the slot before it, each flagged by the unread rule. Pointers must be valid.
TLogReadPlan WholeRingPlan(const TLogRing& ring, int head, int tail);
// Only the pages that hold unread records: one read, or two when the unread run wraps across
// the ring's end (the tail's page to the last page, then the first page to the newest record's
// page). Empty (no reads, no slots) when head equals tail. Pointers must be valid.
TLogReadPlan UnreadPlan(const TLogRing& ring, int head, int tail);

// Marking every record up to slot lastIndex as read: the tail to write. lastIndex must be a
// slot (ERangeError otherwise), so no tail outside the ring is ever written.
int TailAfterLastRead(const TLogRing& ring, int lastIndex);

// Appending count records to a ring at its head: the slots written, in order, and the pointers
// to write. When the new records reach the unread run's start, the tail moves to the slot after
// the new head, so the oldest unread records are given up rather than the run corrupted. With
// head equal to tail nothing was unread and the tail stays.
struct TAppendPlan
{
    int NewHead = 0;
    int Tail = 0;
    std::vector<int> Slots;
};
TAppendPlan PlanAppend(const TLogRing& ring, int head, int tail, int count);
