// Log downloads and tail writes end to end: the master on a pseudo-terminal, the simulated
// RV-500 with its rings behind it.
#include "Exceptions.h"
#include "LogSimFixture.h"
#include "hdr_modbus.h"
#include "header.h"
#include "pd_logtransfer.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {
constexpr int HourlyHead = 20010, DailyHead = 20012, EventHead = 20014, Command = 20001;
constexpr std::uint16_t Guard = EEPROMGuardWord;

TLogRingRegisters hourlyRegs()
{
    return {HourlyLogRing(), HourlyHead, HourlyHead + 1};
}
TLogRingRegisters dailyRegs()
{
    return {DailyLogRing(), DailyHead, DailyHead + 1};
}
TLogRingRegisters eventRegs()
{
    return {EventLogRing(), EventHead, EventHead + 1};
}

TSimFlowRecord flow(int slot)
{
    return {31512.f, float(slot % 24) * 10000.f, float(slot), 3600.f, 2.87f};
}

class LogTransfer : public TLogSimTest
{
  protected:
    TWaitBox3Dialog cancelBox;
    TWaitBox2aDialog waitBox;
    TLogTable hourly{"HourlyLogs", FlowLogFields(true)};
    TLogTable daily{"DailyLogs", FlowLogFields(true)};
    TLogTable events{"UserEvents", UserEventFields()};
    std::unique_ptr<TLogTransfer> transfer;
    int regCount = 0, regTotal = 0;

    void begin()
    {
        startLogs();
        SetRegisterAddresses(0);
        transfer =
            std::make_unique<TLogTransfer>(*master, 1, cancelBox, waitBox, regCount, regTotal);
    }
    // A ring with a record in every slot given, and its pointers.
    void fill(TSimRing ring, std::vector<int> filled, int head, int tail)
    {
        withDevice([&](TSimDevice& d) {
            for (int s : filled)
                TSimLogs::PutFlowRecord(d, ring, s, flow(s));
            TSimLogs::SetPointers(d, ring, head, tail);
        });
    }
    void fillAll(TSimRing ring, int head, int tail)
    {
        std::vector<int> all(size_t(SimRingGeometry(ring).Slots()));
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = int(i);
        fill(ring, all, head, tail);
    }
    std::vector<int> recordNumbers(const TLogTable& t)
    {
        std::vector<int> out;
        for (int r = 0; r < t.RecordCount(); ++r)
            out.push_back(t.Value(r, "RECORD_NO").toInt() - 1);
        return out;
    }
    TLogRowSource hourlyRows()
    {
        return FlowLogRowSource(HourlyLogRing(), {TFlowLogKind::Hourly, 1, 2});
    }
    TLogRowSource dailyRows()
    {
        return FlowLogRowSource(DailyLogRing(), {TFlowLogKind::Daily, 1, 2});
    }
    // Every register a download read lies in the ring or is one of its pointers; no request
    // asks for more than 120 registers; nothing was written.
    void expectReadsInside(const TLogRingRegisters& regs)
    {
        const auto& ring = regs.Ring;
        for (const auto& f : requests()) {
            ASSERT_EQ(f.Function, 0x03) << "a download writes nothing";
            EXPECT_LE(f.Count, 120);
            const bool pointer =
                f.Count == 1 && (f.Start == regs.HeadReg || f.Start == regs.TailReg);
            const bool inRing =
                f.Start >= ring.StartReg && f.Start + f.Count <= ring.StartReg + ring.Registers();
            EXPECT_TRUE(pointer || inRing) << f.Start << "+" << f.Count;
        }
    }
};
} // namespace

TEST_F(LogTransfer, WholeRingsInRecordOrderWithUnreadFlags)
{
    begin();
    fill(TSimRing::Hourly, {0, 1, 2, 700, 767}, 3, 700);
    transfer->DownloadWhole(hourlyRegs(), hourly, hourlyRows());
    EXPECT_EQ(recordNumbers(hourly), (std::vector<int>{700, 767, 0, 1, 2}));
    std::vector<bool> fresh;
    for (int r = 0; r < hourly.RecordCount(); ++r)
        fresh.push_back(hourly.Value(r, "NEW_RECORD").toBool());
    EXPECT_EQ(fresh, (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(hourly.FieldByName("DATACONV_T1").DisplayFormat, "0.00");
    expectReadsInside(hourlyRegs());
    int registers = 0;
    for (const auto& f : requests(0x03))
        registers += f.Count == 1 ? 0 : f.Count;
    EXPECT_EQ(registers, 8192);
    EXPECT_EQ(requests().size(), 2u + 69u); // two pointers, then 8192 registers by 120
    EXPECT_EQ(boxes->progress.back(), 100);
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_FALSE(cancelBox.IsShown());
    EXPECT_FALSE(waitBox.IsShown());

    // A ring whose head has wrapped to 5 with nothing unread: every record, oldest first.
    fillAll(TSimRing::Daily, 5, 5);
    transfer->DownloadWhole(dailyRegs(), daily, dailyRows());
    ASSERT_EQ(daily.RecordCount(), 384);
    EXPECT_EQ(daily.Value(0, "RECORD_NO").toInt(), 6);
    EXPECT_EQ(daily.Value(383, "RECORD_NO").toInt(), 5);
    EXPECT_FALSE(daily.Value(100, "NEW_RECORD").toBool());
}

TEST_F(LogTransfer, AnErasedRingGivesAnEmptyTable)
{
    begin();
    hourly.Append(hourly.NewRow());
    transfer->DownloadWhole(hourlyRegs(), hourly, hourlyRows());
    EXPECT_EQ(hourly.RecordCount(), 0);
}

TEST_F(LogTransfer, UnreadRecordsOnly)
{
    struct Case
    {
        const char* name;
        TSimRing ring;
        TLogRingRegisters regs;
        int head, tail;
        std::vector<std::pair<int, int>> reads; // (start, count) of the ring reads
        std::vector<int> expected;
    } cases[] = {
        {"wrapping into two requests",
         TSimRing::Hourly,
         hourlyRegs(),
         2,
         767,
         {{33184 + 255 * 32, 32}, {33184, 32}},
         {767, 0, 1}},
        {"the pages of the tail to the newest",
         TSimRing::Daily,
         dailyRegs(),
         10,
         4,
         {{41408, 96}},
         {4, 5, 6, 7, 8, 9}},
        {"a long run in segments",
         TSimRing::Hourly,
         hourlyRegs(),
         400,
         10,
         {{33184 + 96, 120}, {33184 + 216, 120}},
         {}},
    };
    for (int s = 10; s < 400; ++s)
        cases[2].expected.push_back(s);
    begin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim->ClearJournal();
        fillAll(c.ring, c.head, c.tail);
        TLogTable table("t", FlowLogFields(true));
        transfer->DownloadUnread(c.regs, table,
                                 FlowLogRowSource(c.regs.Ring, {TFlowLogKind::Hourly, 0, 0}));
        EXPECT_EQ(recordNumbers(table), c.expected);
        for (int r = 0; r < table.RecordCount(); ++r)
            EXPECT_TRUE(table.Value(r, "NEW_RECORD").toBool());
        expectReadsInside(c.regs);
        const auto frames = requests(0x03);
        ASSERT_GE(frames.size(), 2u + c.reads.size());
        for (size_t i = 0; i < c.reads.size(); ++i) {
            EXPECT_EQ(frames[2 + i].Start, c.reads[i].first);
            EXPECT_EQ(frames[2 + i].Count, c.reads[i].second);
        }
        EXPECT_EQ(regCount, regTotal);
    }
    EXPECT_TRUE(ui->boxes.empty());
}

TEST_F(LogTransfer, NothingUnreadWarnsAndEmptiesTheTable)
{
    begin();
    fillAll(TSimRing::Daily, 5, 5);
    daily.Append(daily.NewRow());
    transfer->DownloadUnread(dailyRegs(), daily, dailyRows());
    EXPECT_EQ(daily.RecordCount(), 0);
    EXPECT_EQ(BoxTexts(*ui), (std::vector<QString>{"There are no new Daily records to read."}));
    EXPECT_EQ(requests().size(), 2u);
    transfer->DownloadUnread(eventRegs(), events, UserEventRowSource(EventLogRing(), nullptr));
    EXPECT_EQ(BoxTexts(*ui).back(), "There are no new Event records to read.");
}

TEST_F(LogTransfer, PointersOutsideTheRingReadNothingElse)
{
    begin();
    for (auto [head, tail] : {std::pair{65535, 65535}, {768, 3}, {3, 768}}) {
        SCOPED_TRACE(head);
        sim->ClearJournal();
        ui->boxes.clear();
        fill(TSimRing::Hourly, {}, head, tail);
        hourly.ReplaceRows({hourly.NewRow()});
        EXPECT_THROW(transfer->DownloadWhole(hourlyRegs(), hourly, hourlyRows()), ESpecialAbort);
        EXPECT_THROW(transfer->DownloadUnread(hourlyRegs(), hourly, hourlyRows()), ESpecialAbort);
        EXPECT_EQ(hourly.RecordCount(), 1) << "the table keeps its content";
        EXPECT_EQ(requests().size(), 4u) << "only the pointers were read";
        ASSERT_EQ(ui->boxes.size(), 2u);
        EXPECT_TRUE(ui->boxes[0].request.text.startsWith(
            "The device's Hourly log pointers are out of range"));
        EXPECT_EQ(ui->boxes[0].request.type, TMsgDlgType::mtError);
    }
}

TEST_F(LogTransfer, AFaultMidTransferLeavesTheTableAlone)
{
    begin();
    fillAll(TSimRing::Hourly, 100, 50);
    hourly.ReplaceRows({hourly.NewRow(), hourly.NewRow()});
    // Silence after the fourth segment: the time-out ends the download.
    int segments = 0;
    boxes->onProgress = [&](int p) {
        if (p > 0 && ++segments == 4)
            sim->InjectFault({TSimFault::TKind::Silence, -1});
    };
    EXPECT_THROW(transfer->DownloadWhole(hourlyRegs(), hourly, hourlyRows()), EModbusTimeout);
    EXPECT_EQ(hourly.RecordCount(), 2);
    EXPECT_FALSE(cancelBox.IsShown());
    EXPECT_FALSE(master->OnProgress) << "the progress handler goes with the transfer";
    expectReadsInside(hourlyRegs());

    // A reply lost in a wrapped unread download is asked for again, and the download completes.
    sim->ClearFaults();
    master->SetRetries(1);
    fillAll(TSimRing::Hourly, 2, 767);
    segments = 0;
    boxes->onProgress = [&](int p) {
        if (p > 0 && ++segments == 1)
            sim->InjectFault({TSimFault::TKind::Silence, 1});
    };
    transfer->DownloadUnread(hourlyRegs(), hourly, hourlyRows());
    EXPECT_EQ(recordNumbers(hourly), (std::vector<int>{767, 0, 1}));
}

TEST_F(LogTransfer, CancelEndsAfterTheRequestInFlight)
{
    begin();
    fillAll(TSimRing::Daily, 10, 4);
    daily.ReplaceRows({daily.NewRow()});
    // Cancel pressed while the third segment's progress shows.
    int segments = 0;
    boxes->onProgress = [&](int p) {
        if (p > 0 && ++segments == 3)
            boxes->cancels.front()();
    };
    EXPECT_THROW(transfer->DownloadWhole(dailyRegs(), daily, dailyRows()), EModbusAbort);
    EXPECT_EQ(BoxTexts(*ui),
              (std::vector<QString>{"Download aborted. Log data may be incomplete."}));
    EXPECT_EQ(ui->systemSounds.front(), TSystemSound::IconHand);
    EXPECT_EQ(daily.RecordCount(), 1);
    EXPECT_EQ(requests().size(), 2u + 3u) << "no request after the one that saw the cancel";
    EXPECT_FALSE(cancelBox.IsShown());
}

TEST_F(LogTransfer, CancelInTheFirstPartOfAWrappedDownloadSkipsTheSecond)
{
    begin();
    fillAll(TSimRing::Hourly, 2, 600);
    boxes->onProgress = [&](int p) {
        if (p > 0)
            boxes->cancels.front()();
    };
    EXPECT_THROW(transfer->DownloadUnread(hourlyRegs(), hourly, hourlyRows()), EModbusAbort);
    EXPECT_EQ(requests().size(), 2u + 1u);
}

TEST_F(LogTransfer, EventDownloadNamesTheRegisters)
{
    begin();
    withDevice([](TSimDevice& d) {
        TSimLogs::PutEventRecord(d, 0, {0, 32, 134500, 31512, 0, 0});
        TSimLogs::PutEventRecord(d, 1, {0, 12001, 134501, 31512, 1, 2});
        TSimLogs::PutEventRecord(d, 2, {0, 4444, 134502, 31512, 3, 4});
        TSimLogs::SetPointers(d, TSimRing::Event, 3, 1);
    });
    transfer->DownloadWhole(eventRegs(), events,
                            UserEventRowSource(EventLogRing(), [](int a) -> std::optional<QString> {
                                if (a == 12001)
                                    return QStringLiteral("T1 - Volume Units");
                                return std::nullopt;
                            }));
    ASSERT_EQ(events.RecordCount(), 3);
    EXPECT_EQ(events.Value(0, "REGISTER_NAME").toString(), "Device Reset");
    EXPECT_FALSE(events.Value(0, "NEW_RECORD").toBool());
    EXPECT_EQ(events.Value(1, "REGISTER_NAME").toString(), "T1 - Volume Units");
    EXPECT_EQ(events.Value(2, "REGISTER_NAME").toString(), "<Unknown>");
    EXPECT_TRUE(events.Value(2, "NEW_RECORD").toBool());
    EXPECT_EQ(events.Value(2, "LOG_TIMESTAMP").toDateTime(),
              QDateTime(QDate(2012, 3, 15), QTime(13, 45, 2), Qt::UTC));
}

TEST_F(LogTransfer, TailWritesFollowTheGuardWord)
{
    begin();
    struct Case
    {
        TLogRingRegisters regs;
        int lastIndex, tail;
    } cases[] = {{hourlyRegs(), 767, 0}, {dailyRegs(), 9, 10}, {eventRegs(), 344, 0}};
    for (const auto& c : cases) {
        sim->ClearJournal();
        transfer->SetTail(c.regs, c.lastIndex);
        const auto frames = requests();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].Start, Command);
        EXPECT_EQ(frames[0].Values, (std::vector<std::uint16_t>{Guard}));
        EXPECT_EQ(frames[1].Start, c.regs.TailReg);
        EXPECT_EQ(frames[1].Values, (std::vector<std::uint16_t>{std::uint16_t(c.tail)}));
        EXPECT_EQ(sim->Register(c.regs.TailReg), c.tail);
        EXPECT_EQ(sim->Register(32768 + (c.regs.TailReg - 20010)), c.tail)
            << "the device keeps the pointer's EEPROM copy";
    }
    sim->ClearJournal();
    EXPECT_THROW(transfer->SetTail(hourlyRegs(), 768), ERangeError);
    EXPECT_THROW(transfer->SetTail(hourlyRegs(), -1), ERangeError);
    EXPECT_TRUE(requests().empty());
}
