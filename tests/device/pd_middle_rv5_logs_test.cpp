// The RV-500 middle tier's logs, user events and maintenance, end to end: the tier on a
// pseudo-terminal with the simulated device's memory, logs and clock behind it.
#include "DeviceFixture.h"
#include "Exceptions.h"
#include "LogSimFixture.h"
#include "hdr_modbus.h"
#include "pd_devicemaint.h"
#include "pd_middle_rv5_maint.h"
#include "pd_middle_rv5_regmaps.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
// Fixture for tier log tests: begin() starts the tier for a register map version and installs
// simulated logs in the device. The helpers read back the journal of Modbus frames the tier sent
// and the device's ring pointers and event slots.
class TierLogs : public TDeviceFixture
{
  protected:
    // boxes is the state held by scopedBoxes; tests read its progress lines, progress values and
    // cancel callbacks, and set onProgress on it.
    TScopedLogSimBoxes scopedBoxes;
    std::shared_ptr<TLogSimBoxes::TState> boxes = scopedBoxes.State;
    std::shared_ptr<TSimLogs> simLogs;

    // Every test must call begin() before using tier, simLogs or the journal; tests that loop call
    // TearDown() before calling begin() again.
    void begin(int version = 0)
    {
        start(version);
        // Zero pauses and zero ResetSilenceMs keep the tests from waiting between steps or after a
        // reset.
        tier->Pauses = {0, 0, 0, 0};
        withDevice([&](TSimDevice& d) {
            simLogs = TSimLogs::Install(d);
            d.Rv500.ResetSilenceMs = 0;
        });
        // Clearing the journal here means later frame checks see only the traffic of the test
        // itself, not the start-up traffic.
        sim->ClearJournal();
    }
    void withDevice(const std::function<void(TSimDevice&)>& f) { sim->WithDevice(f); }
    std::vector<TSimFrame> frames() { return SimRequestFrames(*sim); }
    // Function 0x10 is the Modbus "write multiple registers" request, so this keeps every register
    // write in the order it was sent.
    std::vector<TSimFrame> writes()
    {
        std::vector<TSimFrame> out;
        for (auto& f : frames())
            if (f.Function == 0x10)
                out.push_back(f);
        return out;
    }
    // A guard word is a one-register write of EEPROMGuardWord to CommandRegister. guardedWrites()
    // expects one just before each protected write.
    bool isGuard(const TSimFrame& f) const
    {
        return f.Function == 0x10 && f.Start == CommandRegister && f.Count == 1 &&
               f.Values[0] == EEPROMGuardWord;
    }
    // Every write but the guard words, each checked to follow a guard word when it is one of
    // the log pointers or lies in the EEPROM.
    std::vector<TSimFrame> guardedWrites()
    {
        const auto all = writes();
        std::vector<TSimFrame> out;
        for (size_t i = 0; i < all.size(); ++i) {
            if (isGuard(all[i]))
                continue;
            // The six registers starting at FHourlyHeadReg hold the log pointers. Addresses from
            // 32768 up are EEPROM, as the map ranges of that memory show.
            const bool pointers =
                all[i].Start >= tier->FHourlyHeadReg && all[i].Start < tier->FHourlyHeadReg + 6;
            if (pointers || all[i].Start >= 32768) {
                EXPECT_TRUE(i > 0 && isGuard(all[i - 1])) << "unguarded write at " << all[i].Start;
            }
            out.push_back(all[i]);
        }
        return out;
    }
    TSimEventRecord eventAt(int slot)
    {
        TSimEventRecord r;
        withDevice([&](TSimDevice& d) { r = TSimLogs::EventRecord(d, slot); });
        return r;
    }
    // Returns {head, tail} of a ring. CatchUp runs on simLogs inside the device lock before both
    // are read.
    std::pair<int, int> pointers(TSimRing ring)
    {
        std::pair<int, int> p;
        withDevice([&](TSimDevice& d) {
            simLogs->CatchUp(d);
            p = {TSimLogs::Head(d, ring), TSimLogs::Tail(d, ring)};
        });
        return p;
    }
};
} // namespace

TEST_F(TierLogs, DownloadsFillTheTierTablesInBothVersions)
{
    // Both register map versions must give the same tables; TearDown at the end of each pass lets
    // begin() start the next version from scratch.
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        begin(version);
        // The data store address of variable 1030 is used as the event's register address, so the
        // second event is named "T1 - Volume Units"; address 32 names "Device Reset".
        const int unitsAddress = *tier->FDataStore.AddressOf(1030);
        withDevice([&](TSimDevice& d) {
            for (int s : {0, 1, 2, 767})
                TSimLogs::PutFlowRecord(d, TSimRing::Hourly, s,
                                        {31512, float(s * 100), 420, 125, 2.87f});
            // Head 3 and tail 767 in the hourly ring leave slots 767, 0, 1 and 2 unread, which
            // gives the four rows; the table's first row is slot 767.
            TSimLogs::SetPointers(d, TSimRing::Hourly, 3, 767);
            TSimLogs::PutEventRecord(d, 0, {0, 32, 134500, 31512, 0, 0});
            TSimLogs::PutEventRecord(d, 1, {0, std::uint16_t(unitsAddress), 134501, 31512, 1, 2});
            // Event head 2 and tail 1 leave only slot 1 unread, so DownloadNewUserEvents keeps one
            // row while DownloadUserEvents keeps both.
            TSimLogs::SetPointers(d, TSimRing::Event, 2, 1);
        });
        tier->DownloadHourlyLogs(2, 2);
        ASSERT_EQ(tier->FHourlyLogs.RecordCount(), 4);
        EXPECT_EQ(tier->FHourlyLogs.Value(0, "RECORD_NO").toInt(), 768);
        EXPECT_EQ(tier->FHourlyLogs.DisplayText(0, tier->FHourlyLogs.FieldIndex("DATACONV_T1")),
                  "10.00");
        EXPECT_EQ(tier->FHourlyLogs.Value(3, "DATACONV_T1_RUNTIME").toString(), "2:05");
        tier->DownloadNewHourlyLogs(1, 0);
        EXPECT_EQ(tier->FHourlyLogs.RecordCount(), 4); // 767, 0, 1, 2: all unread
        tier->DownloadUserEvents();
        ASSERT_EQ(tier->FUserEvents.RecordCount(), 2);
        EXPECT_EQ(tier->FUserEvents.Value(0, "REGISTER_NAME").toString(), "Device Reset");
        EXPECT_EQ(tier->FUserEvents.Value(1, "REGISTER_NAME").toString(), "T1 - Volume Units");
        tier->DownloadNewUserEvents();
        EXPECT_EQ(tier->FUserEvents.RecordCount(), 1);
        EXPECT_TRUE(ui->boxes.empty());

        // Decimals out of range: refused before anything moves; the table keeps its rows.
        sim->ClearJournal();
        // The second argument is the number of decimals: 38 and -1 are refused with ERangeError
        // before any frame is sent, so the journal stays empty.
        EXPECT_THROW(tier->DownloadDailyLogs(1, 38), ERangeError);
        EXPECT_THROW(tier->DownloadNewHourlyLogs(1, -1), ERangeError);
        EXPECT_TRUE(frames().empty());
        EXPECT_EQ(tier->FHourlyLogs.RecordCount(), 4);
        TearDown();
    }
}

TEST_F(TierLogs, MarkingAsReadWritesOnlyTailsInsideTheRing)
{
    begin();
    // Marking slot n as read sets the tail one past n and wraps at the ring's end: hourly 767
    // becomes 0 in the 768-slot ring, and event 10 becomes 11.
    tier->SetHourlyLogTail(767);
    tier->SetEventLogTail(10);
    EXPECT_EQ(pointers(TSimRing::Hourly).second, 0);
    EXPECT_EQ(pointers(TSimRing::Event).second, 11);
    EXPECT_EQ(reg(32769), 0) << "the EEPROM copy follows";
    // One guarded write per tail; each must follow a guard word because it lands in the pointer
    // registers.
    EXPECT_EQ(guardedWrites().size(), 2u);
    EXPECT_TRUE(simLogs->Violations.empty());
    sim->ClearJournal();
    // The daily ring has 384 slots (0..383), so 384 is out of range; so is -1. Both throw before
    // anything is sent.
    EXPECT_THROW(tier->SetDailyLogTail(384), ERangeError);
    EXPECT_THROW(tier->SetEventLogTail(-1), ERangeError);
    EXPECT_TRUE(frames().empty());
}

TEST_F(TierLogs, UserEventsGoToTheHeadPointersFirst)
{
    // Each case gives the event ring pointers before the write, how many changes are written, the
    // slots expected to be written, and the pointers expected afterwards.
    struct Case
    {
        const char* name;
        int head, tail, count;
        std::vector<int> written;
        int newHead, newTail;
    } cases[] = {
        {"a full ring gives up its oldest record", 344, 0, 1, {344}, 0, 1},
        {"five changes reach the tail", 10, 12, 5, {10, 11, 12, 13, 14}, 15, 16},
        {"unread events behind the head keep the tail", 10, 3, 1, {10}, 11, 3},
        {"three changes with the progress box", 100, 100, 3, {100, 101, 102}, 103, 100},
    };
    const QDateTime when(QDate(2012, 3, 7), QTime(14, 5, 9));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        begin();
        withDevice(
            [&](TSimDevice& d) { TSimLogs::SetPointers(d, TSimRing::Event, c.head, c.tail); });
        boxes->lines.clear();
        if (c.count == 1) {
            tier->WriteUserEvent(3, 12001, when, 1.5f, 2.5f);
        } else {
            std::vector<TChangeLogRecord> list;
            for (int i = 0; i < c.count; ++i)
                list.push_back({0, 12001 + i, float(i), float(i + 1)});
            tier->WriteUserEventList(list);
        }
        EXPECT_EQ(pointers(TSimRing::Event), std::make_pair(c.newHead, c.newTail));
        const auto w = guardedWrites();
        // One pointer write first, then one 10-register write per record, in slot order.
        ASSERT_EQ(w.size(), 1 + c.written.size());
        EXPECT_EQ(w[0].Start, tier->FEventHeadReg) << "the pointers go first";
        EXPECT_EQ(w[0].Values,
                  (std::vector<std::uint16_t>{std::uint16_t(c.newHead), std::uint16_t(c.newTail)}));
        for (size_t i = 0; i < c.written.size(); ++i) {
            EXPECT_EQ(w[1 + i].Start, SimRingGeometry(TSimRing::Event).SlotRegister(c.written[i]));
            EXPECT_EQ(w[1 + i].Count, 10);
            EXPECT_EQ(eventAt(c.written[i]).Address, c.count == 1 ? 12001 : 12001 + int(i));
        }
        if (c.count == 1) {
            const auto r = eventAt(c.written[0]);
            EXPECT_EQ(r.ChangeType, 3);
            // Time and date are encoded as decimal digits: 14:05:09 becomes 140509, and 2012-03-07
            // becomes 30712 (month, day, two-digit year).
            EXPECT_EQ(r.TimeCode, 140509.f);
            EXPECT_EQ(r.DateCode, 30712.f);
            EXPECT_EQ(r.OldValue, 1.5f);
            EXPECT_EQ(r.NewValue, 2.5f);
        }
        const bool progressShown = std::find(boxes->lines.begin(), boxes->lines.end(),
                                             "Synchronizing changes") != boxes->lines.end();
        // The "Synchronizing changes" progress box appears only for more than two changes, and the
        // wait dialog must be closed when the write returns.
        EXPECT_EQ(progressShown, c.count > 2);
        EXPECT_FALSE(dmLogs->dlgWaitProgress->IsShown());
        TearDown();
    }
}

TEST_F(TierLogs, UserEventsThatCannotBeWrittenWriteNothing)
{
    begin();
    // Pointers of 65535 lie outside the event ring. The tier aborts with ESpecialAbort and one
    // message box, and writes nothing.
    withDevice([](TSimDevice& d) { TSimLogs::SetPointers(d, TSimRing::Event, 65535, 65535); });
    EXPECT_THROW(tier->WriteUserEvent(0, 12001, QDateTime::currentDateTime(), 1, 2), ESpecialAbort);
    EXPECT_TRUE(writes().empty());
    ASSERT_EQ(BoxTexts(*ui).size(), 1u);
    EXPECT_TRUE(BoxTexts(*ui)[0].contains("Event log pointers are out of range"));
    withDevice([](TSimDevice& d) { TSimLogs::SetPointers(d, TSimRing::Event, 3, 3); });
    sim->ClearJournal();
    // Address 70000 does not fit a 16-bit register and change type 65536 is out of range; either
    // fails with ERangeError before any frame, even a read, is sent.
    EXPECT_THROW(tier->WriteUserEventList({{0, 12001, 1, 2}, {0, 70000, 1, 2}}), ERangeError);
    EXPECT_THROW(tier->WriteUserEvent(65536, 12001, QDateTime::currentDateTime(), 1, 2),
                 ERangeError);
    EXPECT_TRUE(frames().empty());
    // An empty list sends nothing at all.
    tier->WriteUserEventList({});
    EXPECT_TRUE(frames().empty());
}

TEST_F(TierLogs, ClearEEPROMErasesAroundTheProgrammingBlockInItsOrder)
{
    begin();
    std::vector<std::uint16_t> block;
    withDevice([&](TSimDevice& d) {
        for (int a = DeviceProgBlockStart; a <= DeviceProgBlockEnd; ++a)
            block.push_back(d.Registers().Get(a));
        // A record and moved pointers are put in the hourly ring so the erase can be seen to reset
        // them.
        TSimLogs::PutFlowRecord(d, TSimRing::Hourly, 5, {1, 1, 1, 1, 1});
        TSimLogs::SetPointers(d, TSimRing::Hourly, 6, 2);
    });
    tier->ClearEEPROM();
    // The reset word is sent without waiting for an answer: let it arrive.
    EXPECT_TRUE(WaitForSim([&] { return device().Resets == 1; }));

    const auto w = guardedWrites();
    // The clock to 2001-01-01 01:01:01, the pages from the last, the header page around the
    // block, the clock synchronised, the reset.
    ASSERT_EQ(w.size(), 1u + 511u + 3u + 2u);
    EXPECT_EQ(w[0].Start, tier->FRealTimeReg);
    EXPECT_EQ(w[0].Values, (std::vector<std::uint16_t>{1, 1, 1, 1, 1, 1}));
    // Page p is write number 512 - p: page 511 is w[1] and page 1 is w[511]. Each page is 32
    // registers at 32768 + 32p, filled with 0xFFFF.
    for (int p = 511; p >= 1; --p) {
        const auto& page = w[size_t(512 - p)];
        EXPECT_EQ(page.Start, 32768 + 32 * p);
        EXPECT_EQ(page.Count, 32);
        EXPECT_EQ(page.Values, std::vector<std::uint16_t>(32, 0xFFFF));
    }
    // Registers 32768..32785 (18) come before the block; the next two writes start at 32794 and
    // 32800 and together cover 24 registers, leaving the 8 block registers from 32786 untouched.
    EXPECT_EQ(w[512].Start, 32768);
    EXPECT_EQ(w[512].Count, 18);
    EXPECT_EQ(w[513].Start, 32794);
    EXPECT_EQ(w[514].Start, 32800);
    EXPECT_EQ(w[513].Count + w[514].Count, 24);
    EXPECT_EQ(w[515].Start, tier->FRealTimeReg);
    EXPECT_EQ(w[516].Start, CommandRegister);
    // The last write puts the reset command value in CommandRegister, after which the device
    // restarts.
    EXPECT_EQ(w[516].Values, (std::vector<std::uint16_t>{40040}));
    for (const auto& f : w)
        EXPECT_TRUE(f.Start + f.Count <= DeviceProgBlockStart || f.Start > DeviceProgBlockEnd)
            << f.Start;
    // The programming block must read back exactly as before the erase.
    EXPECT_EQ(regs(DeviceProgBlockStart, 8), block);
    withDevice([](TSimDevice& d) { EXPECT_TRUE(d.Rv500.Violations.empty()); });
    EXPECT_EQ(BoxTexts(*ui), (std::vector<QString>{ClearEEPROMDoneMessage}));
    EXPECT_EQ(boxes->progress.back(), 100);
    EXPECT_FALSE(dmLogs->dlgWaitCancel->IsShown());
    // The device restarted with erased rings: they begin again, the event log with its reset.
    EXPECT_EQ(pointers(TSimRing::Hourly), std::make_pair(0, 0));
    // After the restart the event ring holds one record, head 1 and tail 0, whose address 32 is
    // the device reset event.
    EXPECT_EQ(pointers(TSimRing::Event), std::make_pair(1, 0));
    EXPECT_EQ(eventAt(0).Address, 32);
    tier->DownloadHourlyLogs(1, 0);
    EXPECT_EQ(tier->FHourlyLogs.RecordCount(), 0);
}

TEST_F(TierLogs, ClearEEPROMCancelledStopsAfterThePageInFlight)
{
    begin();
    // Cancel pressed once the third page has been written.
    boxes->onProgress = [&](int) {
        int pages = 0;
        for (const auto& f : writes())
            pages += f.Start >= 32800;
        if (pages == 3)
            boxes->cancels.back()();
    };
    tier->ClearEEPROM();
    const auto w = guardedWrites();
    // Cancelling skips the clock sync and the reset, so the device's reset count stays 0.
    ASSERT_EQ(w.size(), 4u); // the clock, then pages 511, 510 and 509
    EXPECT_EQ(w[3].Start, 32768 + 32 * 509);
    EXPECT_EQ(BoxTexts(*ui), (std::vector<QString>{ClearEEPROMCancelledMessage}));
    withDevice([](TSimDevice& d) { EXPECT_EQ(d.Rv500.Resets, 0); });
}

TEST_F(TierLogs, SampleDataIsWrittenOnlyAfterAsking)
{
    begin();
    // Answering No to the question must send nothing.
    ui->answers.push_back(mrNo);
    tier->GenerateSampleData();
    EXPECT_EQ(BoxTexts(*ui), (std::vector<QString>{SampleDataQuestion}));
    EXPECT_TRUE(frames().empty());

    // A failure on the way: the error box, then the failure goes on.
    ui->answers.push_back(mrYes);
    // With the device silent, the tier shows its failure box and closes the progress dialog, and
    // the EModbusTimeout still reaches the caller.
    sim->InjectFault({TSimFault::TKind::Silence, -1});
    EXPECT_THROW(tier->GenerateSampleData(), EModbusTimeout);
    EXPECT_EQ(BoxTexts(*ui).back(), SampleDataFailedMessage);
    EXPECT_FALSE(dmLogs->dlgWaitProgress->IsShown());
}

TEST_F(TierLogs, SampleDataDownloadsAsWritten)
{
    begin();
    ui->answers.push_back(mrYes);
    tier->GenerateSampleData();
    EXPECT_TRUE(WaitForSim([&] { return device().Resets == 1; }));
    EXPECT_EQ(BoxTexts(*ui).back(), SampleDataDoneMessage);
    // Called only for the expectations it checks: every pointer and EEPROM write must follow a
    // guard word.
    guardedWrites();
    // Head 0 and tail 1 in both rings, and the full downloads of 384 daily and 768 hourly rows,
    // show every slot was filled.
    EXPECT_EQ(pointers(TSimRing::Hourly), std::make_pair(0, 1));
    EXPECT_EQ(pointers(TSimRing::Daily), std::make_pair(0, 1));
    tier->DownloadDailyLogs(1, 0);
    ASSERT_EQ(tier->FDailyLogs.RecordCount(), 384);
    EXPECT_EQ(tier->FDailyLogs.Value(0, "LOG_TIMESTAMP").toDateTime(),
              QDateTime(QDate(2004, 1, 1), QTime(8, 0), Qt::UTC));
    EXPECT_FALSE(tier->FDailyLogs.Value(0, "NEW_RECORD").toBool());
    EXPECT_TRUE(tier->FDailyLogs.Value(1, "NEW_RECORD").toBool());
    EXPECT_EQ(tier->FDailyLogs.Value(0, "DATACONV_T1_RUNTIME").toString(), "24:00:00");
    tier->DownloadHourlyLogs(1, 0);
    ASSERT_EQ(tier->FHourlyLogs.RecordCount(), 768);
    EXPECT_EQ(tier->FHourlyLogs.Value(767, "LOG_TIMESTAMP").toDateTime(),
              QDateTime(QDate(2005, 1, 19), QTime(7, 0), Qt::UTC));
    EXPECT_EQ(tier->FHourlyLogs.Value(0, "DATA_T1"), tier->FDailyLogs.Value(352, "DATA_T1"));
}

TEST_F(TierLogs, ClockOffsetFromTheRunningDeviceClock)
{
    begin();
    // Two minutes ahead of the computer.
    const QDateTime ahead = QDateTime::currentDateTime().addSecs(120);
    const std::uint16_t words[6] = {
        std::uint16_t(ahead.date().year() - 2000), std::uint16_t(ahead.date().month()),
        std::uint16_t(ahead.date().day()),         std::uint16_t(ahead.time().hour()),
        std::uint16_t(ahead.time().minute()),      std::uint16_t(ahead.time().second())};
    master->WriteWordValues(1, tier->FRealTimeReg, words, 1, true);
    tier->SetRealTimeDelta();
    // DeviceClockOffset is in days, so multiplying by 86400 gives seconds; the 2.5-second
    // tolerance covers the time the exchange takes.
    EXPECT_NEAR(DeviceClockOffset * 86400, 120, 2.5);
    tier->SyncToComputerTime();
    EXPECT_EQ(DeviceClockOffset, 0);
    tier->SetRealTimeDelta();
    EXPECT_NEAR(DeviceClockOffset * 86400, 0, 2.5);
    // An impossible device date counts as the zero date.
    const std::uint16_t bad[6] = {12, 13, 40, 1, 1, 1};
    master->WriteWordValues(1, tier->FRealTimeReg, bad, 1, true);
    tier->SetRealTimeDelta();
    EXPECT_NEAR(DeviceClockOffset, -DateTimeToDays(QDateTime::currentDateTime()), 1e-3);
}

TEST_F(TierLogs, FlowTotalResetAndOutputTests)
{
    begin();
    tier->ResetFlowTotal();
    withDevice([](TSimDevice& d) { EXPECT_EQ(d.Rv500.FlowTotalResets, 1); });
    // Each output variable's register is looked up in the data store so the tests read the
    // registers the tier writes.
    const int analogSource = *tier->FDataStore.AddressOf(rvAnalogOut1Source.VarID);
    const int pulseSource = *tier->FDataStore.AddressOf(rvPulseOut1Source.VarID);
    const int pulses = *tier->FDataStore.AddressOf(rvPO1Pulses.VarID);
    const int current = *tier->FDataStore.AddressOf(rvAO1OutputCurrent.VarID);
    tier->SetAnalogOutSource(true);
    tier->SetPulseOutSource(false);
    // true selects source 1 and false selects source 0.
    EXPECT_EQ(reg(analogSource), 1);
    EXPECT_EQ(reg(pulseSource), 0);
    tier->SetAnalogOutCurrent(12.5f);
    EXPECT_EQ(tier->GetAnalogOutCurrent(), 12.5f);
    tier->SetPulseOutCount(7);
    EXPECT_EQ(tier->GetPulseOutCount(), 7);
    struct Case
    {
        float stored;
        std::optional<int> count;
    } cases[] = {{2.5f, 2}, {3.5f, 4}, {-1.4f, -1}, {NAN, std::nullopt}, {1e20f, std::nullopt}};
    for (const auto& c : cases) {
        withDevice([&](TSimDevice& d) { SimSetFloat(d.Registers(), pulses, c.stored); });
        if (c.count)
            EXPECT_EQ(tier->GetPulseOutCount(), *c.count) << c.stored;
        else
            EXPECT_THROW(tier->GetPulseOutCount(), ERangeError) << c.stored;
    }
    (void)current;
}
