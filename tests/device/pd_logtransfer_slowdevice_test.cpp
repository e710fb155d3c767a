// A log download from a device that answers every request after the response time-out, so
// that each request goes out again and its answers arrive back to back with the next one's:
// every record holds its own slot's data, and the line is never taken for an unplugged one.
#include "Exceptions.h"
#include "LogSimFixture.h"
#include "hdr_modbus.h"
#include "header.h"
#include "pd_logtransfer.h"

#include <gtest/gtest.h>

namespace {
constexpr int DailyHead = 20012;

class SlowDeviceLogs : public TLogSimTest
{
};
} // namespace

TEST_F(SlowDeviceLogs, DownloadsCompleteWithTheirOwnRecordsOrFailOnTheDevice)
{
    startLogs();
    SetRegisterAddresses(0);
    const TLogRing ring = DailyLogRing();
    withDevice([&](TSimDevice& d) {
        for (int s = 0; s < ring.Slots(); ++s)
            TSimLogs::PutFlowRecord(d, TSimRing::Daily, s,
                                    {31512.f, float(s % 24) * 10000.f, float(s), 3600.f, 2.87f});
        TSimLogs::SetPointers(d, TSimRing::Daily, 5, 5);
    });
    master->SetTimeout(40);
    master->SetRetries(2);
    master->SetPresendDelay(10);
    sim->InjectFault({TSimFault::TKind::LateReply, -1, 45, 0, {}});
    TWaitBox3Dialog cancelBox;
    TWaitBox2aDialog waitBox;
    int regCount = 0, regTotal = 0;
    TLogTransfer transfer(*master, 1, cancelBox, waitBox, regCount, regTotal);
    const TLogRingRegisters regs{ring, DailyHead, DailyHead + 1};
    const auto rows = FlowLogRowSource(ring, {TFlowLogKind::Daily, 1, 2});
    int completed = 0;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        TLogTable daily{"DailyLogs", FlowLogFields(true)};
        try {
            transfer.DownloadWhole(regs, daily, rows);
        } catch (const ESerialPortError& e) {
            ADD_FAILURE() << "a healthy line was called lost: " << e.what();
            continue;
        } catch (const EModbusError&) {
            continue; // a failure on the device's side is allowed, with its message
        }
        ++completed;
        ASSERT_EQ(daily.RecordCount(), ring.Slots());
        for (int r = 0; r < daily.RecordCount(); ++r) {
            // Oldest first from the head: the record of slot (5 + r) mod 384, whose total is its
            // slot number.
            const int slot = (5 + r) % ring.Slots();
            ASSERT_EQ(daily.Value(r, "RECORD_NO").toInt(), slot + 1) << r;
            ASSERT_EQ(daily.Value(r, "DATA_T1").toDouble(), double(slot)) << "another record";
        }
    }
    EXPECT_GE(completed, 2);
}
