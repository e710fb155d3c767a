// Pages as data against the simulated RV-500: a page's PutDeviceData writes only the ranges the
// user changed, records the user events once and accepts; the journal of the simulated device
// shows which presets went out.
#include "pd_pagetable.h"

#include "device/DeviceFixture.h"
#include "modbus/TraceRecorder.h"
#include "pd_viewrequests.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace {
using K = TSimJournalEntry::TKind;
using F = TSimFault::TKind;

// The K-factor page's ranges: 200, 201 and the gas conditions 1000 in EEPROM.
const TPageTable kKFactorPage{7,
                              QStringLiteral("tsKFactor"),
                              QStringLiteral("cbxKF_FactorUnits"),
                              {200, 201, 1000, 1003},
                              {{200}, {201}, {1000, true}}};
// A page of one range, 101, which the communications test below writes; unlike the K-factor page's
// entries, its entry sets the third field.
const TPageTable kModbusPage{2,
                             QStringLiteral("tsModbusConfig"),
                             QStringLiteral("edtMC_SlaveAddress"),
                             {101},
                             {{101, false, true}}};

class PageTable : public TDeviceFixture
{
  protected:
    // Built on tier, so it can only be made once start() has set the fixture up, which is why
    // startDevice() does the two in that order.
    std::unique_ptr<TValueAccessors> values;
    void startDevice()
    {
        start();
        values = std::make_unique<TValueAccessors>(*tier);
    }
    // Start addresses of the presets ($10) the device received, the guard word's excluded.
    std::vector<int> presets()
    {
        std::vector<int> out;
        // Each request frame in the journal reads node, function code, then the start address high
        // byte first: a frame 01 10 00 C8 … counts as a preset at 200.
        for (const auto& e : sim->Journal(K::Request)) {
            const int address = (std::uint8_t(e.Bytes[2]) << 8) | std::uint8_t(e.Bytes[3]);
            // Writes to the command register are left out, so a guard word sent before an EEPROM
            // range does not show as a preset of its own.
            if (std::uint8_t(e.Bytes[1]) == 0x10 && address != CommandRegister)
                out.push_back(address);
        }
        return out;
    }
    // The event ring's head moves only when user events are written, so comparing it with an
    // earlier reading tells whether an event list went out.
    int eventHead() { return reg(tier->EventRingRegisters().HeadReg); }
};
} // namespace

TEST_F(PageTable, WritesOnlyTheChangedRangesAndRecordsTheUserEventsOnce)
{
    startDevice();
    // Reading the page first leaves every range loaded and unchanged, the starting point that the
    // writes below are measured from.
    ReadPageMaps(*values, kKFactorPage);
    const int start201 = tier->GetMapRangeStart(201);
    const int start1000 = tier->GetMapRangeStart(1000);
    const int head = eventHead();
    sim->ClearJournal();
    // The recorder collects trace lines from here on, so only the writes below are counted.
    TTraceRecorder trace;

    // Nothing changed: nothing goes out, no event, three "no changes".
    EXPECT_EQ(WritePageMaps(*values, kKFactorPage), 0);
    EXPECT_TRUE(presets().empty());
    // One "no changes" line for each of the page's three ranges, 200, 201 and 1000.
    EXPECT_EQ(trace.Lines.filter(QStringLiteral("* No changes to write *")).size(), 3);
    EXPECT_EQ(eventHead(), head);

    // One logged frequency (201) and one gas condition (1000, EEPROM): two ranges, one event
    // list of two records, both ranges accepted.
    ASSERT_TRUE(values->PutFloatValue(201, 1042, 33.5f));
    // The first variable of range 1000 is taken from the data store rather than written out as a
    // number.
    const int gasVar = tier->FDataStore.Range(1000).front().VarID;
    ASSERT_TRUE(values->PutFloatValue(1000, gasVar, 15.0f));
    sim->ClearJournal();
    // The return value counts the ranges written: 201 and 1000, but not 200.
    EXPECT_EQ(WritePageMaps(*values, kKFactorPage), 2);
    const std::vector<int> out = presets();
    EXPECT_NE(std::find(out.begin(), out.end(), start201), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), start1000), out.end());
    EXPECT_EQ(std::find(out.begin(), out.end(), tier->GetMapRangeStart(200)), out.end());
    EXPECT_EQ(trace.Lines.filter(QStringLiteral("TMiddle_RVDESK.WriteUserEventList")).size(), 2)
        << "enter and exit of one call";
    EXPECT_NE(eventHead(), head);
    // Both written ranges are accepted, so a later Apply finds nothing to send.
    EXPECT_FALSE(tier->IsChanged_MapRange(201));
    EXPECT_FALSE(tier->IsChanged_MapRange(1000));
    EXPECT_EQ(ui->cursor, TCursorKind::Default);

    // A second Apply without edits writes nothing.
    sim->ClearJournal();
    EXPECT_EQ(WritePageMaps(*values, kKFactorPage), 0);
    EXPECT_TRUE(presets().empty());
}

TEST_F(PageTable, AFailedWriteRestoresTheCursorAndAcceptsNothing)
{
    startDevice();
    ReadPageMaps(*values, kKFactorPage);
    ASSERT_TRUE(values->PutIntValue(201, 1039, 2));
    // The injected exception reply makes the write of range 201 throw.
    sim->InjectFault({F::ExceptionReply, 1, 2});
    EXPECT_ANY_THROW(WritePageMaps(*values, kKFactorPage));
    EXPECT_EQ(ui->cursor, TCursorKind::Default);
    EXPECT_TRUE(tier->IsChanged_MapRange(201)); // the next Apply tries again
}

TEST_F(PageTable, CommunicationsWriteOnFirmware106WithExtendedAddressingIsQuiet)
{
    startDevice();
    // With two retries there is one to use in the non-quiet pass; the check at the end of each
    // pass shows the write leaves the setting as it found it.
    master->SetRetries(2);
    ReadPageMaps(*values, kModbusPage);
    const int start101 = tier->GetMapRangeStart(101);
    for (bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        // Only firmware 1.06 with extended addressing takes the quiet path; 1.07 is the control.
        DeviceFirmwareVersion = quiet ? 1.06 : 1.07;
        ExtAddressingEnabled = true;
        // A different value in each pass, so range 101 is changed again after the first pass
        // accepted it.
        ASSERT_TRUE(values->PutIntValue(101, 1011, quiet ? 7 : 6));
        sim->ClearJournal();
        // The device stays silent once, which is the reply this write is waiting for.
        sim->InjectFault({F::Silence, 1});
        if (quiet) {
            // One try, no retry; the silence is swallowed and the range accepted.
            EXPECT_EQ(WritePageMaps(*values, kModbusPage), 0);
            EXPECT_EQ(presets(), std::vector<int>{start101});
            EXPECT_FALSE(tier->IsChanged_MapRange(101));
        } else {
            // Elsewhere the master retries and the write goes through.
            EXPECT_EQ(WritePageMaps(*values, kModbusPage), 1);
            // Two presets at the same start: the silent try and the retry that is answered.
            EXPECT_EQ(presets(), (std::vector<int>{start101, start101}));
        }
        EXPECT_EQ(master->Retries(), 2);
    }
}

TEST(ViewRequests, BusyGuardIsReleasedOnEveryPath)
{
    bool busy = false;
    {
        TBusyGuard g(busy);
        EXPECT_TRUE(bool(g));
        EXPECT_TRUE(busy);
        // A second guard on a flag that is already set gets nothing and does not clear the flag
        // when it goes.
        TBusyGuard nested(busy);
        EXPECT_FALSE(bool(nested));
    }
    EXPECT_FALSE(busy);
    try {
        // The flag is released when the guard unwinds through the throw as well.
        TBusyGuard g(busy);
        throw std::runtime_error("x");
    } catch (const std::exception&) {
    }
    EXPECT_FALSE(busy);
}

class RequestTable : public TDeviceFixture
{
  protected:
    std::unique_ptr<TdmAccessQueue> queue;
    QObject owner;
    void startQueue()
    {
        start();
        queue = std::make_unique<TdmAccessQueue>(master.get());
        // With the timer stopped nothing runs on its own, so PendingKeys shows the order in which
        // the table placed the requests.
        queue->tmrCheckQueue.stop(); // the test runs the requests itself
    }
};

TEST_F(RequestTable, PlacementsAndWhatRunsFirst)
{
    startQueue();
    TViewRequestTable table(*queue, &owner);
    const auto noop = [](QObject*, TQueueArgument&) {};
    table.Add({u"FLASH"_s, u"0"_s, noop, 0, true});
    table.Add({u"MAIN"_s, u"FLOWLOGSDOWNLOADWATCHDOG"_s, noop, 1, false});
    table.Add({u"MAIN"_s, u"SYNCTIME"_s, noop, 1, true});
    table.Add({u"MAIN"_s, u"AUTOSAVEDAILYLOGS"_s, noop, 1, false, TPlacement::Front,
               TFirst::PurgeLiveUpdate});
    table.Add({u"MAIN"_s, u"APPLY"_s, noop, 1, true, TPlacement::Append, TFirst::SafeAbort});
    table.Add({u"MAIN"_s, u"CANCEL"_s, noop, 1, false, TPlacement::Append, TFirst::ImmediateAbort});
    table.Add(
        {u"OPTIONS"_s, u"RETURNTOWELCOME"_s, noop, 1, false, TPlacement::Append, TFirst::Flush});

    const auto fill = [&] {
        table.Queue(u"FLASH"_s, u"0"_s);
        table.Queue(u"MAIN"_s, u"SYNCTIME"_s);
        table.Queue(u"MAIN"_s, u"FLOWLOGSDOWNLOADWATCHDOG"_s);
    };
    struct Case
    {
        QString source, operation;
        QStringList pending;
    };
    // After fill the queue holds FLASH;0, MAIN;SYNCTIME and the watchdog; PurgeLiveUpdate drops
    // only FLASH;0 and Front puts AUTOSAVEDAILYLOGS first, while SafeAbort, ImmediateAbort and
    // Flush each leave only the watchdog ahead of the appended request.
    const Case cases[] = {
        {u"MAIN"_s,
         u"AUTOSAVEDAILYLOGS"_s,
         {u"MAIN;AUTOSAVEDAILYLOGS"_s, u"MAIN;SYNCTIME"_s, u"MAIN;FLOWLOGSDOWNLOADWATCHDOG"_s}},
        {u"MAIN"_s, u"APPLY"_s, {u"MAIN;FLOWLOGSDOWNLOADWATCHDOG"_s, u"MAIN;APPLY"_s}},
        {u"MAIN"_s, u"CANCEL"_s, {u"MAIN;FLOWLOGSDOWNLOADWATCHDOG"_s, u"MAIN;CANCEL"_s}},
        {u"OPTIONS"_s,
         u"RETURNTOWELCOME"_s,
         {u"MAIN;FLOWLOGSDOWNLOADWATCHDOG"_s, u"OPTIONS;RETURNTOWELCOME"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation.toStdString());
        queue->FlushQueue();
        // The watchdog outlives the flush, as the expected lists show, so it is purged by hand to
        // start every case from an empty queue.
        queue->PurgeFromQueue(u"MAIN"_s, u"FLOWLOGSDOWNLOADWATCHDOG"_s);
        fill();
        table.Queue(c.source, c.operation);
        EXPECT_EQ(queue->PendingKeys(), c.pending);
    }
    // An operation that was never added throws instead of being ignored.
    EXPECT_THROW(table.Queue(u"MAIN"_s, u"NOSUCHTHING"_s), Exception);

    // A table whose view is gone queues nothing and aborts nothing.
    auto gone = std::make_unique<QObject>();
    TViewRequestTable orphan(*queue, gone.get());
    orphan.Add({u"MAIN"_s, u"APPLY"_s, noop, 1, true, TPlacement::Append, TFirst::SafeAbort});
    // The owner is destroyed before Queue is called, so the orphan table has no view left to act
    // for.
    gone.reset();
    fill();
    const QStringList before = queue->PendingKeys();
    orphan.Queue(u"MAIN"_s, u"APPLY"_s);
    EXPECT_EQ(queue->PendingKeys(), before);
}

TEST_F(RequestTable, NowRunsAtOnceAndABusyCallbackDoesNotRunTwice)
{
    startQueue();
    TViewRequestTable table(*queue, &owner);
    bool refreshBusy = false;
    int runs = 0;
    table.Add({u"MAIN"_s, u"REFRESH"_s,
               [&](QObject*, TQueueArgument& a) {
                   ++runs;
                   // The nested Queue arrives while the busy flag is still set, so the callback is
                   // not run a second time and runs stays 1.
                   if (a.Value() == 1) // a second click while the first still runs
                       table.Queue(u"MAIN"_s, u"REFRESH"_s, 2);
                   if (a.Value() == 3)
                       throw EAbort();
               },
               1, false, TPlacement::Now, TFirst::Nothing, &refreshBusy});
    // A Now placement runs the callback inside Queue, so runs can be checked at once.
    table.Queue(u"MAIN"_s, u"REFRESH"_s, 1);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(refreshBusy);
    // A callback that fails releases the flag as well.
    try {
        table.Queue(u"MAIN"_s, u"REFRESH"_s, 3);
    } catch (const std::exception&) {
    }
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(refreshBusy);
    // A further request runs normally, which shows the flag was released after the throw.
    table.Queue(u"MAIN"_s, u"REFRESH"_s, 4);
    EXPECT_EQ(runs, 3);
}
