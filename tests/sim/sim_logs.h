#pragma once
// The simulated RV-500's logs and clock: the hourly, daily and event rings in EEPROM (pages of
// 32 registers, three 10-register records a page), their head and tail pointers in RAM with
// copies in the EEPROM header, a real-time clock that runs on from whatever was written to it,
// and the device's reset, which reloads the pointers from their EEPROM copies (starting an
// erased ring afresh) and logs its own "device reset" event. A write to the RAM pointers must
// follow the guard word, like an EEPROM write; one that does not is refused and recorded. Tests
// inject records and read the rings back through the functions here. The geometry is the device's
// own, written out again here rather than taken from the program, so that the tests check the
// program's.
//
// Install adds hooks to a TSimDevice; everything else works on the device's registers and runs
// under the simulator's lock (call it inside TRv500Sim::WithDevice).
#include "sim_device.h"

#include <QDateTime>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

enum class TSimRing { Hourly, Daily, Event };

struct TSimRingGeometry
{
    int Pages;
    int StartReg;
    int Slots() const { return Pages * 3; }
    int SlotRegister(int slot) const { return StartReg + (slot / 3) * 32 + (slot % 3) * 10; }
};
TSimRingGeometry SimRingGeometry(TSimRing ring);

struct TSimFlowRecord
{
    float DateCode = 0, TimeCode = 0, Total = 0, RunTime = 0, SupplyVoltage = 0;
};
struct TSimEventRecord
{
    std::uint16_t ChangeType = 0, Address = 0;
    float TimeCode = 0, DateCode = 0, OldValue = 0, NewValue = 0;
};

// Register addresses of the active register table version.
struct TSimLogRegisters
{
    int RamPointers; // hourly head, hourly tail, daily head, daily tail, event head, event tail
    int Clock;       // year - 2000, month, day, hour, minute, second
    static constexpr int EepromPointers = 32768;
};
TSimLogRegisters SimLogRegisters(int registerTableVersion);

class TSimLogs
{
  public:
    // Erases the three rings, sets every pointer to 0 in RAM and EEPROM, starts the clock at
    // the computer's time and adds the hooks for the clock, the pointers and the reset (the
    // device's own command handling counts the resets; their effect on the logs shows from the
    // next request on, or from CatchUp).
    static std::shared_ptr<TSimLogs> Install(TSimDevice& device);

    // Pointers (RAM).
    static int Head(TSimDevice& d, TSimRing ring);
    static int Tail(TSimDevice& d, TSimRing ring);
    // Sets both in RAM and in the EEPROM copies, unchecked (65535 for an erased device).
    static void SetPointers(TSimDevice& d, TSimRing ring, int head, int tail);
    static void EraseRing(TSimDevice& d, TSimRing ring);

    // Records at a slot, raw.
    static void PutFlowRecord(TSimDevice& d, TSimRing ring, int slot, const TSimFlowRecord& r);
    static void PutEventRecord(TSimDevice& d, int slot, const TSimEventRecord& r);
    static TSimFlowRecord FlowRecord(TSimDevice& d, TSimRing ring, int slot);
    static TSimEventRecord EventRecord(TSimDevice& d, int slot);
    static bool SlotErased(TSimDevice& d, TSimRing ring, int slot);
    // As the device logs: at the head, which moves on; a full ring gives up its oldest unread
    // record (the tail moves on too).
    static void AppendFlowRecord(TSimDevice& d, TSimRing ring, const TSimFlowRecord& r);
    static void AppendEventRecord(TSimDevice& d, const TSimEventRecord& r);

    // The clock as a read would show it now; none while it holds an impossible date.
    std::optional<QDateTime> ClockNow(TSimDevice& d) const;
    // The device restarted: pointers reloaded (erased rings begin again at 0), a reset event.
    void Reset(TSimDevice& d);
    // Applies the resets the device has made since the last call.
    void CatchUp(TSimDevice& d);
    // Pointer writes that came without the guard word just before them.
    std::vector<std::pair<int, int>> Violations; // (start, count)

  private:
    std::array<std::uint16_t, 6> clockWords(std::int64_t nowMs) const;
    void setClock(const std::array<std::uint16_t, 6>& words, std::int64_t nowMs);
    std::array<std::uint16_t, 6> FClockBase{};
    std::int64_t FClockBaseMs = 0;
    bool FClockRuns = true;
    int FResetsSeen = 0;
    bool FGuardArmed = false;
};

// Words of a record, most significant byte first, as the device stores them.
std::array<std::uint16_t, 10> SimFlowRecordWords(const TSimFlowRecord& r);
std::array<std::uint16_t, 10> SimEventRecordWords(const TSimEventRecord& r);

// What a meter in service for some weeks has logged, for pictures a person looks at: hourly
// records on the hour and daily records at the contract hour, consecutive and ending at the
// last such time before `now`, oldest in the first slot. About 50 bbl an hour on a 12 V supply,
// as the plausible live values of sim_memory.h read, and one night the meter stood for some
// hours; each daily record holds the hours of its contract day. The newest records of each ring
// are unread.
struct TSimPlausibleLogs
{
    int Days = 21, Hours = 21 * 24;
    int UnreadDays = 6, UnreadHours = 14;
    int ContractHour = 8; // the simulated memory's
};
void PutPlausibleFlowLogs(TSimDevice& d, const QDateTime& now, const TSimPlausibleLogs& logs = {});
