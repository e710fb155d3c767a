/*
 * Simulates the device's hourly, daily and event log rings, their RAM and EEPROM pointers, its
 * real-time clock and its restart, all on a TSimDevice's registers. Install clears both register
 * tables and attaches a read hook and a write hook; both first replay any device resets through
 * CatchUp, the read hook then refreshes the clock registers, and the write hook checks pointer
 * writes against the guard word and mirrors pointers into EEPROM. Appends go through advance,
 * which moves head and tail as the device does, and records are packed as ten words with each
 * float's high word first. PutPlausibleFlowLogs builds a seeded hourly series and sums it into
 * daily records.
 */
#include "sim_logs.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>

namespace {
// A monotonic clock, so changing the computer's time does not make the simulated clock jump.
std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int ringIndex(TSimRing ring)
{
    // Each ring owns a head and a tail register, so callers multiply this by 2 to find its pair of
    // pointer registers.
    return ring == TSimRing::Hourly ? 0 : ring == TSimRing::Daily ? 1 : 2;
}

void putSingle(std::array<std::uint16_t, 10>& w, int at, float v)
{
    // High word first, e.g. 1.0f has bits 0x3F800000, giving w[at] = 0x3F80 and w[at + 1] =
    // 0x0000.
    const auto bits = std::bit_cast<std::uint32_t>(v);
    w[size_t(at)] = std::uint16_t(bits >> 16);
    w[size_t(at + 1)] = std::uint16_t(bits & 0xFFFF);
}

float getSingle(TSimDevice& d, int reg)
{
    const std::uint32_t bits =
        std::uint32_t(d.Registers().Get(reg)) << 16 | d.Registers().Get(reg + 1);
    return std::bit_cast<float>(bits);
}

std::optional<QDateTime> wordsToTime(const std::array<std::uint16_t, 6>& w)
{
    // The year is stored as an offset from 2000; words that make no real date or time, such as
    // erased 0xFFFF words, give nullopt.
    const QDate date(2000 + w[0], w[1], w[2]);
    const QTime time(w[3], w[4], w[5]);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Tagged UTC so later millisecond additions never cross a daylight-saving shift; the fields
    // are used as they stand.
    return QDateTime(date, time, Qt::UTC);
}

std::array<std::uint16_t, 6> timeToWords(const QDateTime& t)
{
    return {std::uint16_t(t.date().year() - 2000), std::uint16_t(t.date().month()),
            std::uint16_t(t.date().day()),         std::uint16_t(t.time().hour()),
            std::uint16_t(t.time().minute()),      std::uint16_t(t.time().second())};
}

bool overlaps(int start, int count, int first, int n)
{
    // Half-open ranges, e.g. start 10 and count 2 against first 11 and n 6 overlap because 10 < 17
    // and 11 < 12.
    return start < first + n && first < start + count;
}
} // namespace

TSimRingGeometry SimRingGeometry(TSimRing ring)
{
    // The rings are contiguous pages of 32 registers: 33184 + 256 × 32 = 41376 is where the daily
    // ring begins, and 41376 + 128 × 32 = 45472 is where the event ring begins.
    switch (ring) {
    case TSimRing::Hourly:
        return {256, 33184};
    case TSimRing::Daily:
        return {128, 41376};
    case TSimRing::Event:
        break;
    }
    // The event case falls through to here, so any other enum value gets the event geometry too.
    return {115, 45472};
}

TSimLogRegisters SimLogRegisters(int registerTableVersion)
{
    // Only version 1 uses the shifted addresses; every other version uses the version-0 ones.
    if (registerTableVersion == 1)
        return {10000, 1200};
    return {20010, 11001};
}

std::array<std::uint16_t, 10> SimFlowRecordWords(const TSimFlowRecord& r)
{
    std::array<std::uint16_t, 10> w{};
    putSingle(w, 0, r.DateCode);
    putSingle(w, 2, r.TimeCode);
    putSingle(w, 4, r.Total);
    putSingle(w, 6, r.RunTime);
    putSingle(w, 8, r.SupplyVoltage);
    return w;
}

std::array<std::uint16_t, 10> SimEventRecordWords(const TSimEventRecord& r)
{
    std::array<std::uint16_t, 10> w{};
    // Unlike a flow record, the first two words are plain integers, and the time code comes before
    // the date code.
    w[0] = r.ChangeType;
    w[1] = r.Address;
    putSingle(w, 2, r.TimeCode);
    putSingle(w, 4, r.DateCode);
    putSingle(w, 6, r.OldValue);
    putSingle(w, 8, r.NewValue);
    return w;
}

std::shared_ptr<TSimLogs> TSimLogs::Install(TSimDevice& device)
{
    auto logs = std::make_shared<TSimLogs>();
    // Starting from the device's current count keeps resets made before Install from being
    // replayed.
    logs->FResetsSeen = device.Rv500.Resets;
    // The version is switched briefly so Head, SetPointers and the erase helpers address that
    // table's registers, then restored.
    for (int v : {0, 1}) {
        const int saved = device.RegisterTableVersion;
        device.RegisterTableVersion = v;
        for (auto ring : {TSimRing::Hourly, TSimRing::Daily, TSimRing::Event}) {
            EraseRing(device, ring);
            SetPointers(device, ring, 0, 0);
        }
        device.RegisterTableVersion = saved;
    }
    // Keep the local time's fields: the device shows the computer's wall-clock time.
    const QDateTime local = QDateTime::currentDateTime();
    logs->setClock(timeToWords(QDateTime(local.date(), local.time(), Qt::UTC)), steadyMs());

    // CatchUp runs first so a pending reset's pointers and event are in place before this read is
    // answered.
    device.AddReadHook([logs](TSimDevice& d, int start, int count) {
        logs->CatchUp(d);
        const auto regs = SimLogRegisters(d.RegisterTableVersion);
        if (!overlaps(start, count, regs.Clock, 6))
            return;
        const auto words = logs->clockWords(steadyMs());
        for (int i = 0; i < 6; ++i)
            d.Registers().Set(regs.Clock + i, words[size_t(i)]);
    });
    device.AddWriteHook(
        [logs](TSimDevice& d, const TSimRequest&, int start,
               const std::vector<std::uint16_t>& values) -> std::optional<TSimReply> {
            logs->CatchUp(d);
            const auto regs = SimLogRegisters(d.RegisterTableVersion);
            const int count = int(values.size());
            // Only a single-register write of the guard word to the command register arms the
            // guard.
            const bool guard = start == SimCommandRegister(d.RegisterTableVersion) && count == 1 &&
                               values[0] == d.Rv500.GuardWord;
            // Every write replaces the flag, so the guard covers just the one write that follows
            // it.
            const bool armed = std::exchange(logs->FGuardArmed, guard);
            if (overlaps(start, count, regs.RamPointers, 6) && !armed) {
                logs->Violations.emplace_back(start, count);
                // The pointer write is refused with illegal data address, and the registers keep
                // their old values.
                return TSimReply::Exception(0x10, kIllegalDataAddress);
            }
            // For a partial write, the written words are merged into the running clock's current
            // words and the clock restarts from the result; e.g. writing only the minute keeps the
            // other five words as they are running.
            if (overlaps(start, count, regs.Clock, 6)) {
                const std::int64_t now = steadyMs();
                auto words = logs->clockWords(now);
                for (int i = 0; i < 6; ++i)
                    if (regs.Clock + i >= start && regs.Clock + i < start + count)
                        words[size_t(i)] = values[size_t(regs.Clock + i - start)];
                logs->setClock(words, now);
            }
            // The device keeps its RAM pointers' copies in the EEPROM header.
            for (int i = 0; i < 6; ++i)
                if (regs.RamPointers + i >= start && regs.RamPointers + i < start + count)
                    d.Registers().Set(TSimLogRegisters::EepromPointers + i,
                                      values[size_t(regs.RamPointers + i - start)]);
            // Returning nothing lets the device's own write handling store the values.
            return std::nullopt;
        });
    return logs;
}

int TSimLogs::Head(TSimDevice& d, TSimRing ring)
{
    return d.Registers().Get(SimLogRegisters(d.RegisterTableVersion).RamPointers +
                             2 * ringIndex(ring));
}

int TSimLogs::Tail(TSimDevice& d, TSimRing ring)
{
    return d.Registers().Get(SimLogRegisters(d.RegisterTableVersion).RamPointers +
                             2 * ringIndex(ring) + 1);
}

void TSimLogs::SetPointers(TSimDevice& d, TSimRing ring, int head, int tail)
{
    // Values are cast to 16 bits, so -1 becomes 65535, the erased value.
    const int at = 2 * ringIndex(ring);
    for (int reg : {SimLogRegisters(d.RegisterTableVersion).RamPointers + at,
                    TSimLogRegisters::EepromPointers + at}) {
        d.Registers().Set(reg, std::uint16_t(head));
        d.Registers().Set(reg + 1, std::uint16_t(tail));
    }
}

void TSimLogs::EraseRing(TSimDevice& d, TSimRing ring)
{
    const auto g = SimRingGeometry(ring);
    // Every register of every page is set to 0xFFFF, the pattern SlotErased looks for.
    for (int r = g.StartReg; r < g.StartReg + g.Pages * 32; ++r)
        d.Registers().Set(r, 0xFFFF);
}

void TSimLogs::PutFlowRecord(TSimDevice& d, TSimRing ring, int slot, const TSimFlowRecord& r)
{
    const auto w = SimFlowRecordWords(r);
    // Slot 4, for example, begins at StartReg + 32 + 10.
    d.Registers().Fill(SimRingGeometry(ring).SlotRegister(slot), {w.begin(), w.end()});
}

void TSimLogs::PutEventRecord(TSimDevice& d, int slot, const TSimEventRecord& r)
{
    const auto w = SimEventRecordWords(r);
    d.Registers().Fill(SimRingGeometry(TSimRing::Event).SlotRegister(slot), {w.begin(), w.end()});
}

TSimFlowRecord TSimLogs::FlowRecord(TSimDevice& d, TSimRing ring, int slot)
{
    const int reg = SimRingGeometry(ring).SlotRegister(slot);
    return {getSingle(d, reg), getSingle(d, reg + 2), getSingle(d, reg + 4), getSingle(d, reg + 6),
            getSingle(d, reg + 8)};
}

TSimEventRecord TSimLogs::EventRecord(TSimDevice& d, int slot)
{
    const int reg = SimRingGeometry(TSimRing::Event).SlotRegister(slot);
    return {d.Registers().Get(reg), d.Registers().Get(reg + 1), getSingle(d, reg + 2),
            getSingle(d, reg + 4),  getSingle(d, reg + 6),      getSingle(d, reg + 8)};
}

bool TSimLogs::SlotErased(TSimDevice& d, TSimRing ring, int slot)
{
    const int reg = SimRingGeometry(ring).SlotRegister(slot);
    // Only the slot's ten words are checked, not the two registers left over at the end of each
    // page.
    for (int i = 0; i < 10; ++i)
        if (d.Registers().Get(reg + i) != 0xFFFF)
            return false;
    return true;
}

namespace {
// The slot to write and the pointers after it, as the device appends.
void advance(TSimDevice& d, TSimRing ring, int& slot)
{
    const int slotCount = SimRingGeometry(ring).Slots();
    // Taking the pointers modulo the slot count folds out-of-range values back into the ring.
    const int head = TSimLogs::Head(d, ring) % slotCount;
    int tail = TSimLogs::Tail(d, ring) % slotCount;
    const int next = (head + 1) % slotCount;
    // When the ring is full the tail gives up the oldest record; e.g. in the 345-slot event ring,
    // head 344 and tail 0 give next 0, so the tail moves to 1.
    if (next == tail)
        tail = (tail + 1) % slotCount;
    TSimLogs::SetPointers(d, ring, next, tail);
    slot = head;
}
} // namespace

void TSimLogs::AppendFlowRecord(TSimDevice& d, TSimRing ring, const TSimFlowRecord& r)
{
    int slot = 0;
    advance(d, ring, slot);
    PutFlowRecord(d, ring, slot, r);
}

void TSimLogs::AppendEventRecord(TSimDevice& d, const TSimEventRecord& r)
{
    int slot = 0;
    advance(d, TSimRing::Event, slot);
    PutEventRecord(d, slot, r);
}

std::array<std::uint16_t, 6> TSimLogs::clockWords(std::int64_t nowMs) const
{
    // While the base words make no valid time, reads return them unchanged instead of advancing
    // them.
    const auto base = wordsToTime(FClockBase);
    if (!base || !FClockRuns)
        return FClockBase;
    return timeToWords(base->addMSecs(nowMs - FClockBaseMs));
}

void TSimLogs::setClock(const std::array<std::uint16_t, 6>& words, std::int64_t nowMs)
{
    FClockBase = words;
    FClockBaseMs = nowMs;
}

std::optional<QDateTime> TSimLogs::ClockNow(TSimDevice&) const
{
    return wordsToTime(clockWords(steadyMs()));
}

void TSimLogs::CatchUp(TSimDevice& d)
{
    // Each reset is applied once, so several resets between two requests log several reset events.
    while (FResetsSeen < d.Rv500.Resets) {
        ++FResetsSeen;
        Reset(d);
    }
}

void TSimLogs::Reset(TSimDevice& d)
{
    for (auto ring : {TSimRing::Hourly, TSimRing::Daily, TSimRing::Event}) {
        const int at = 2 * ringIndex(ring);
        const int head = d.Registers().Get(TSimLogRegisters::EepromPointers + at);
        const int tail = d.Registers().Get(TSimLogRegisters::EepromPointers + at + 1);
        const int slotCount = SimRingGeometry(ring).Slots();
        // A pointer beyond the ring, such as 65535 read from erased EEPROM, restarts that ring at
        // 0.
        if (head >= slotCount || tail >= slotCount)
            SetPointers(d, ring, 0, 0); // an erased ring begins again
        else
            SetPointers(d, ring, head, tail);
    }
    const auto words = clockWords(steadyMs());
    TSimEventRecord event;
    event.Address = 32;
    // Clock words 26, 3, 14, 9, 30, 0 give the time code 93000 and the date code 31426 (hhmmss and
    // mmddyy).
    event.TimeCode = float(words[3] * 10000 + words[4] * 100 + words[5]);
    event.DateCode = float(words[1] * 10000 + words[2] * 100 + words[0] % 100);
    AppendEventRecord(d, event);
}

void PutPlausibleFlowLogs(TSimDevice& d, const QDateTime& now, const TSimPlausibleLogs& logs)
{
    // A fixed seed: the same pictures each time they are made.
    std::minstd_rand random(4711);
    // random() % 2001 spans 0 to 2000, so the result ranges over [-spread, spread] in steps of
    // spread / 1000.
    const auto jitter = [&](double spread) {
        return spread * (double(random() % 2001) / 1000.0 - 1.0);
    };
    constexpr double kGallonsPerBarrel = 42.0; // the device logs gallons
    // The current hour, truncated to the whole hour.
    const QDateTime lastHour(now.date(), QTime(now.time().hour(), 0), now.timeSpec());
    QDateTime lastContract(now.date(), QTime(logs.ContractHour, 0), now.timeSpec());
    // If the contract hour has not yet come today, the last contract time was yesterday's.
    if (lastContract > now)
        lastContract = lastContract.addDays(-1);
    // Kept at least one slot below the ring size, so the written rings are never full.
    const int days = std::clamp(logs.Days, 1, SimRingGeometry(TSimRing::Daily).Slots() - 1);
    const int hours = std::clamp(logs.Hours, 1, SimRingGeometry(TSimRing::Hourly).Slots() - 1);
    // The earlier of the two starts, so the series covers the hours both rings need.
    const QDateTime first = std::min(lastContract.addDays(-days), lastHour.addSecs(-3600 * hours));
    // The meter stood for a few hours one night: what it ran and passed shows in both logs.
    const QDateTime stopFrom = lastContract.addDays(9 - days).addSecs(-6 * 3600 + 900);
    const QDateTime stopTo = stopFrom.addSecs(3 * 3600 + 1270);

    struct THour
    {
        QDateTime End;
        double Barrels;
        int RunTime;
    };
    std::vector<THour> series; // every hour from the first to the last, oldest first
    for (QDateTime end = first.addSecs(3600); end <= lastHour; end = end.addSecs(3600)) {
        const QDateTime begin = end.addSecs(-3600);
        // Seconds of this hour that fall inside the stop, or 0 when they do not overlap.
        const qint64 stood = std::max<qint64>(0, std::min(end, stopTo).toSecsSinceEpoch() -
                                                     std::max(begin, stopFrom).toSecsSinceEpoch());
        const int runTime = int(3600 - stood);
        // A little more flows in the afternoon than before dawn.
        const double phase = (end.time().hour() - 9) * 2.0 * std::numbers::pi / 24.0;
        // Barrels per hour: about 50.4, varying by 4% over the day, plus up to 1.5 of jitter.
        const double rate = 50.4 * (1.0 + 0.04 * std::sin(phase)) + jitter(1.5);
        series.push_back({end, rate * runTime / 3600.0, runTime});
    }
    const auto record = [&](const QDateTime& at, double barrels, int runTime) {
        TSimFlowRecord r;
        r.DateCode =
            float(at.date().month() * 10000 + at.date().day() * 100 + at.date().year() % 100);
        // Records are stamped on the hour, so the seconds are always 0.
        r.TimeCode = float(at.time().hour() * 10000 + at.time().minute() * 100);
        r.Total = float(barrels * kGallonsPerBarrel);
        r.RunTime = float(runTime);
        // Rounded to hundredths of a volt.
        r.SupplyVoltage = float(std::round((12.1 + jitter(0.04)) * 100.0) / 100.0);
        return r;
    };
    const auto finish = [&](TSimRing ring, int count, int unread) {
        // The head is the next slot to write and the tail sits `unread` behind it; e.g. 504 hours
        // with 14 unread give head 504 and tail 490.
        TSimLogs::SetPointers(d, ring, count, count - std::clamp(unread, 0, count));
    };

    for (int slot = 0; slot < hours; ++slot) {
        // Takes the last `hours` entries oldest first; the series holds at least that many because
        // `first` lies at least that many hours before lastHour.
        const THour& h = series[series.size() - std::size_t(hours - slot)];
        TSimLogs::PutFlowRecord(d, TSimRing::Hourly, slot, record(h.End, h.Barrels, h.RunTime));
    }
    finish(TSimRing::Hourly, hours, logs.UnreadHours);
    // Each contract day's record holds the hours that ended in it.
    for (int slot = 0; slot < days; ++slot) {
        // Slot days - 1 ends at lastContract.
        const QDateTime end = lastContract.addDays(slot - days + 1);
        double barrels = 0;
        int runTime = 0;
        for (const THour& h : series)
            if (h.End > end.addDays(-1) && h.End <= end) {
                barrels += h.Barrels;
                runTime += h.RunTime;
            }
        TSimLogs::PutFlowRecord(d, TSimRing::Daily, slot, record(end, barrels, runTime));
    }
    finish(TSimRing::Daily, days, logs.UnreadDays);
}
