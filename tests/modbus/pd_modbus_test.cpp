/*
 * Tests the TpdModbus master against a fake serial link and a fake device that answers its frames.
 * Each test starts from the fixture's master on COM 1 at 9600 baud, with a 20 ms time-out, no
 * retries and no pre-send delay, so silent cases end quickly and each failure costs one request.
 * Tests change what the device answers through device.Reply, DelayMs and Registers. They then
 * check the bytes the link wrote, the requests the device decoded, the master's counters and
 * events, and the trace lines it recorded.
 */
#include "FakeSerialLink.h"
#include "Trace.h"
#include "Wait.h"
#include "pd_modbus.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Turns hex text into bytes so expected frames can be written as "012C03".
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

class Master : public ::testing::Test
{
  protected:
    // The link is owned by the port inside master, because the unique_ptr is moved into
    // TdmPortBase; this pointer is valid only while master lives.
    TFakeSerialLink* link = nullptr;
    std::unique_ptr<TpdModbus> master;
    TFakeDevice device;
    TTraceRecorder traces;

    // The raw link pointer is taken before the fake is moved into the port; after the move, fake
    // is empty.
    void SetUp() override
    {
        auto fake = MakeFakeLink();
        link = fake.get();
        master = std::make_unique<TpdModbus>(std::make_unique<TdmPortBase>(std::move(fake)));
        master->SetComPort(1);
        master->SetBaud(9600);
        master->SetTimeout(20);
        master->SetRetries(0);
        master->SetPresendDelay(0);
        device.Attach(*link);
    }

    // Sets the five raise switches together. When they are off, the failing calls in these tests
    // return false; when they are on, the same failures throw.
    void raiseAll(bool on)
    {
        master->RaiseOnTimeout = master->RaiseOnShortResponse = master->RaiseOnByteCount =
            master->RaiseOnReturnByteCount = master->RaiseOnCRCError = on;
    }
    bool traced(const QString& text) const { return traces.Contains(text); }
    // The start register and count of every request the device saw.
    std::vector<std::pair<int, int>> requests() const
    {
        // Decodes each request's start register from bytes 2 and 3 and its count from bytes 4 and
        // 5, high byte first. For example, 01 03 03 E8 00 78 gives {1000, 120}.
        std::vector<std::pair<int, int>> out;
        for (const QByteArray& f : device.Requests)
            out.push_back({std::uint8_t(f[2]) << 8 | std::uint8_t(f[3]),
                           std::uint8_t(f[4]) << 8 | std::uint8_t(f[5])});
        return out;
    }
};
} // namespace

// The list starts with 99 and ends with exactly six bytes, so this read replaces the list rather
// than appending to it. Each register gives two bytes, high byte first, so 0x0102 yields 1 then 2.
TEST_F(Master, ReadsRegistersWithEventsAndCounters)
{
    device.Registers = {{100, 0x0102}, {101, 0x0304}, {102, 0x0506}};
    QStringList events;
    const TListener begin = master->OnBeginRead.Listen([&](QObject*) { events << "begin read"; });
    const TListener end = master->OnEndRead.Listen([&](QObject*) { events << "end read"; });
    TRzIntegerListExt list{99};
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 100, 3, &list));
    EXPECT_EQ(list, (TRzIntegerListExt{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(master->GoodPackets, 1);
    EXPECT_EQ(master->PacketsSent, 1);
    EXPECT_EQ(events, (QStringList{"begin read", "end read"}));
    // After the exchange the port is idle and its blocking flag is clear, so a further call is not
    // refused as busy.
    EXPECT_EQ(master->Port()->ModbusPortState(), mpIdle);
    EXPECT_FALSE(master->Port()->BlockingFlag());
}

TEST_F(Master, TwoByteAddressRead)
{
    // Node 300 needs two address bytes. The request therefore starts 01 2C 03: 300 is 0x012C,
    // followed by function 3.
    device.A16 = true;
    device.Registers = {{7, 0xBEEF}};
    EXPECT_EQ(master->ReadWordValue(300, 7, 1), 0xBEEF);
    EXPECT_EQ(device.Requests.at(0).left(3), hex("012C03"));
}

// Each failure case runs twice, once with the raise switches off and once with them on. Both runs
// must bump the same counter once, fire exactly one hook and leave the port idle.
TEST_F(Master, EveryCheckWithItsCounterHookAndMessage)
{
    using C = TModbusCheck;
    struct Case
    {
        const char* name;
        bool preset;
        std::function<QByteArray(const QByteArray&)> reply;
        const char* exceptionClass;
        QString message;
        // A pointer to the TpdModbusCore statistic that this failure must increment.
        std::int32_t TpdModbusCore::*counter;
    };
    // The tail that read failures append to their message; preset failures show "Data out"
    // instead.
    const QString detailIn = QStringLiteral("Node: 1, Addr: 100, CReg: 3, Data in: ");
    const Case cases[] = {
        {"silence", false, [](const QByteArray&) { return QByteArray(); }, "EModbusTimeout",
         QStringLiteral("<TpdModbus> ReadRegisters timeout - no response; ") + detailIn,
         &TpdModbusCore::ResponseTimeouts},
        {"four bytes", false, [](const QByteArray& r) { return r.left(4); }, "EShortResponse",
         QStringLiteral("<TpdModbus> ReadRegisters response too short\r") + detailIn +
             QStringLiteral("01 03 06 00"),
         &TpdModbusCore::ShortPackets},
        {"byte count field too large", false,
         [](const QByteArray& r) {
             // Drops the CRC, claims 8 data bytes while only 6 follow, then appends a fresh CRC.
             // Only the byte-count check can then fail.
             QByteArray b = r.left(r.size() - 2);
             b[2] = char(8);
             return AppendCrc16(b);
         },
         "EBadRxByteCount", QString(), &TpdModbusCore::BadSizePackets},
        {"two registers for three", false,
         [](const QByteArray&) {
             // A well-formed frame with a valid CRC that carries 4 bytes, which is two registers,
             // while three were asked for.
             return WithCrc({1, 3, 4, 0, 1, 0, 2});
         },
         "EBadReturnByteCount",
         QStringLiteral("<TpdModbus> ReadRegisters return byte count mismatch\r"),
         &TpdModbusCore::BadReturnSizePackets},
        {"bad CRC", false,
         [](const QByteArray& r) {
             QByteArray b = r;
             // Flips one bit of the last CRC byte and leaves the rest of the answer intact.
             b[b.size() - 1] = char(b[b.size() - 1] ^ 1);
             return b;
         },
         "EInvalidCRC", QStringLiteral("<TpdModbus> ReadRegisters response failed CRC check\r"),
         &TpdModbusCore::BadCRCPackets},
        {"preset echoes another count", true,
         [](const QByteArray&) {
             // Echoes start address 100 with a count of 1 while three registers were written.
             return WithCrc({1, 0x10, 0, 100, 0, 1});
         },
         "EBadRxByteCount",
         QStringLiteral("<TpdModbus> PresetRegisters register count mismatch\rNode: 1, Addr: "
                        "100, CReg: 3, Data out: 00 01 00 02 00 03"),
         &TpdModbusCore::BadSizePackets},
        {"preset answer short", true, [](const QByteArray& r) { return r.left(7); },
         "EShortResponse", QStringLiteral("<TpdModbus> PresetRegisters response too short"),
         &TpdModbusCore::ShortPackets},
    };
    // Three registers as six bytes, high byte first: 0x0001, 0x0002, 0x0003.
    const TRzIntegerListExt data{0, 1, 0, 2, 0, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.Reply = c.reply;
        for (bool raise : {false, true}) {
            raiseAll(raise);
            // Counters are zeroed before each run so the check for exactly 1 counts only this run.
            master->ResetStatistics();
            int hooked = 0;
            QString hookOp;
            const auto hook = [&](QObject*, const QByteArray&, int node, const QString& op) {
                ++hooked;
                hookOp = op;
                EXPECT_EQ(node, 1);
            };
            // All five hooks feed the same counter, so hooked == 1 shows that exactly one of them
            // fired for the failure.
            const TListener hooks[] = {
                master->OnTimeoutError.Listen(hook), master->OnShortResponse.Listen(hook),
                master->OnByteCountError.Listen(hook), master->OnReturnByteCountError.Listen(hook),
                master->OnCRCError.Listen(hook)};
            auto run = [&] {
                return c.preset ? master->PresetRegisters_Blocking(1, 100, 3, data)
                                : master->ReadRegisters_Blocking(1, 100, 3, nullptr);
            };
            if (raise) {
                try {
                    run();
                    ADD_FAILURE() << "no exception";
                } catch (const EModbusError& e) {
                    EXPECT_STREQ(e.className(), c.exceptionClass);
                    // The byte-count-too-large case carries no expected message, so for it only
                    // the exception class is checked.
                    if (!c.message.isEmpty()) {
                        EXPECT_TRUE(e.message().startsWith(c.message)) << e.what();
                    }
                }
            } else {
                EXPECT_FALSE(run());
            }
            EXPECT_EQ((*master).*(c.counter), 1);
            EXPECT_EQ(master->GoodPackets, 0);
            EXPECT_EQ(hooked, 1);
            EXPECT_EQ(hookOp, c.preset ? "PresetRegisters" : "ReadRegisters");
            EXPECT_EQ(master->Port()->ModbusPortState(), mpIdle);
        }
    }
    (void)C::Timeout;
}

TEST_F(Master, RegisterCountLimit)
{
    // EModbusError is caught first, so a count error reported as a Modbus error fails the test.
    // The 126 limit must be a plain Exception raised before anything is sent; 125 still passes.
    try {
        master->ReadRegisters_Blocking(1, 0, 126, nullptr);
        ADD_FAILURE();
    } catch (const EModbusError&) {
        ADD_FAILURE() << "a usage error is no Modbus error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("<TpdModbusCore> Reg Count is out of range: 126"));
    }
    EXPECT_TRUE(link->Writes.empty());
    EXPECT_FALSE(master->Port()->BlockingFlag());
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 0, 125, nullptr));
}

TEST_F(Master, PresetWhoseDataDoesNotMatchItsCountIsNotSent)
{
    // The unary + turns each captureless lambda into a plain function pointer, so the three share
    // one type in the list. Each passes a byte list that does not match twice the register count:
    // 2 for 2, 3 for 1 and 3 for 2.
    for (auto call : {+[](TpdModbusCore& m) {
                          m.PresetRegisters_Blocking(1, 0, 2, {1, 2});
                      },
                      +[](TpdModbusCore& m) {
                          m.PresetRegisters(1, 0, 1, {1, 2, 3});
                      },
                      +[](TpdModbusCore& m) {
                          m.PresetRegistersInSegments(1, 0, 2, {1, 2, 3}, 100, 0, false);
                      }}) {
        try {
            call(*master);
            ADD_FAILURE();
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("RegCount * 2 <> ByteList.Count"));
        }
    }
    EXPECT_TRUE(link->Writes.empty());
}

TEST_F(Master, ImmediateAbortEndsTheWaitAndKeepsRaising)
{
    device.Reply = [](const QByteArray&) { return QByteArray(); };
    master->SetTimeout(5000);
    // The timer fires while the 5000 ms wait is in progress, so the wait must keep serving events
    // for the abort to reach it.
    QTimer::singleShot(10, [&] { master->ImmediateAbort(); });
    try {
        master->ReadRegisters_Blocking(1, 0, 1, nullptr);
        ADD_FAILURE();
    } catch (const EModbusAbort& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Modbus immediate abort"));
    }
    EXPECT_EQ(master->Port()->ModbusPortState(), mpIdle);
    EXPECT_FALSE(master->Port()->BlockingFlag());
    // The abort flag persists, so the next call throws before writing anything, and calls keep
    // throwing until ClearAbortFlags.
    EXPECT_THROW(master->ReadRegisters_Blocking(1, 0, 1, nullptr), EModbusAbort);
    EXPECT_EQ(link->Writes.size(), 1u); // the second call sent nothing
    master->ClearAbortFlags();
    device.Reply = nullptr;
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 0, 1, nullptr));
}

TEST_F(Master, SafeAbortLetsTheExchangeFinishThenRaises)
{
    device.DelayMs = 10;
    master->SetTimeout(5000);
    // SafeAbort arrives 2 ms into the device's 10 ms delay. The exchange completes, but it is not
    // counted as good and the abort is raised afterwards.
    QTimer::singleShot(2, [&] { master->SafeAbort(); });
    try {
        master->PresetRegisters_Blocking(1, 5, 1, {0x12, 0x34});
        ADD_FAILURE();
    } catch (const EModbusAbort& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Modbus safe abort"));
    }
    EXPECT_EQ(device.Registers[5], 0x1234); // the write went through
    EXPECT_EQ(master->GoodPackets, 0);
    EXPECT_THROW(master->ReadRegisters_Blocking(1, 0, 1, nullptr), EModbusAbort);
    EXPECT_TRUE(traced(QStringLiteral("[SafeAbort]")));
}

TEST_F(Master, SegmentedReadAndPresetWithProgress)
{
    // Register 1000+i holds i, so the appended bytes can be traced to their source registers.
    for (int i = 0; i < 500; ++i)
        device.Registers[1000 + i] = std::uint16_t(i);
    for (bool byteAddressed : {false, true}) {
        device.Requests.clear();
        std::vector<int> done;
        const TListener progress =
            master->OnProgress.Listen([&](QObject*, int seg, int total, int d) {
                EXPECT_EQ(total, 250);
                EXPECT_LE(seg, 120);
                done.push_back(d);
            });
        master->SetPresendDelay(3);
        TRzIntegerListExt list{7};
        // 250 registers in segments of 120 make three requests of 120, 120 and 10. Progress
        // reports the running total after each one.
        EXPECT_TRUE(master->ReadRegistersInSegments(1, 1000, 250, list, 0, 120, byteAddressed));
        EXPECT_EQ(done, (std::vector<int>{120, 240, 250}));
        // With byte addressing the start advances two per register: 1000, 1240 and 1480.
        const int step = byteAddressed ? 2 : 1;
        EXPECT_EQ(requests(), (std::vector<std::pair<int, int>>{
                                  {1000, 120}, {1000 + 120 * step, 120}, {1000 + 240 * step, 10}}));
        // The list began with 7. Segmented reads append 250 registers times 2 bytes to it, giving
        // 1 + 500 entries.
        EXPECT_EQ(list.Count(), 1 + 500); // appended, not cleared
        EXPECT_EQ(master->PresendDelay(), 3u);
    }
    device.Requests.clear();
    TRzIntegerListExt bytes;
    for (int i = 0; i < 6; ++i)
        bytes.Add(i);
    std::vector<int> done;
    const TListener progress =
        master->OnProgress.Listen([&](QObject*, int, int, int d) { done.push_back(d); });
    // Three registers in segments of two are sent as 50..51 and then 52. Register 52 gets bytes 4
    // and 5, so its value is 0x0405.
    EXPECT_TRUE(master->PresetRegistersInSegments(1, 50, 3, bytes, 2, 0, false));
    EXPECT_EQ(requests(), (std::vector<std::pair<int, int>>{{50, 2}, {52, 1}}));
    EXPECT_EQ(device.Registers[52], 0x0405);
    EXPECT_EQ(done, (std::vector<int>{2, 3}));
    // A segment size of 0 does not hang: one register at a time.
    device.Requests.clear();
    // Zero segment arguments still make progress, one register per request.
    EXPECT_TRUE(master->ReadRegistersInSegments(1, 0, 3, bytes, 0, 0, false));
    EXPECT_EQ(device.Requests.size(), 3u);
}

TEST_F(Master, SegmentedTransferRestoresThePresendDelayOnFailure)
{
    raiseAll(true);
    master->SetPresendDelay(7);
    device.Reply = [](const QByteArray&) { return QByteArray(); };
    TRzIntegerListExt list;
    EXPECT_THROW(master->ReadRegistersInSegments(1, 0, 10, list, 0, 5, false), EModbusTimeout);
    EXPECT_EQ(master->PresendDelay(), 7u);
    raiseAll(false);
    EXPECT_FALSE(master->ReadRegistersInSegments(1, 0, 10, list, 0, 5, false));
    // Each call stops after its first failed segment. The raising call and the silent call each
    // sent one request, and Requests was not cleared between them, so the total is 2.
    EXPECT_EQ(device.Requests.size(), 2u); // the first failed segment ends the transfer
}

TEST_F(Master, WithTimeoutAppliesForOneCallAndRestoresAlsoOnExceptions)
{
    master->SetTimeout(40);
    master->SetRetries(2);
    std::uint32_t seenTimeout = 0;
    int seenRetries = -1;
    // Records what the port holds while the request is on the wire, which is the per-call time-out
    // rather than the master's.
    device.Reply = [&](const QByteArray& r) {
        seenTimeout = master->Port()->BlockingTimeout();
        seenRetries = master->Port()->BlockingRetries();
        return r;
    };
    EXPECT_TRUE(master->ReadRegisters_BlockingWithTimeout(1, 0, 1, nullptr, 777, 0));
    EXPECT_EQ(seenTimeout, 777u);
    EXPECT_EQ(seenRetries, 0);
    EXPECT_EQ(master->Timeout(), 40);
    EXPECT_EQ(master->Retries(), 2);
    raiseAll(true);
    device.Reply = [](const QByteArray&) { return QByteArray(); };
    EXPECT_THROW(master->ReadRegisters_BlockingWithTimeout(1, 0, 1, nullptr, 15, 1),
                 EModbusTimeout);
    EXPECT_EQ(master->Timeout(), 40);
    EXPECT_EQ(master->Retries(), 2);
    // 200 registers exceeds the 125 limit. The usage error must also restore the master's
    // time-out.
    EXPECT_THROW(master->ReadRegisters_BlockingWithTimeout(1, 0, 200, nullptr, 15, 1), Exception);
    EXPECT_EQ(master->Timeout(), 40);
}

TEST_F(Master, TypedReadsAndWritesInBothByteOrders)
{
    // 0x3F80 0x0000 read high byte first is the IEEE bit pattern of 1.0f.
    device.Registers = {{10, 0x3F80}, {11, 0x0000}, {20, 0x1234}, {21, 0xABCD}};
    EXPECT_FLOAT_EQ(master->ReadFloatValue(1, 10, 1), 1.0f);
    EXPECT_EQ(master->ReadWordValue(1, 20, 1), 0x1234);
    // Byte order 0 swaps the bytes within a word, so 0x1234 reads as 0x3412.
    EXPECT_EQ(master->ReadWordValue(1, 20, 0), 0x3412);
    // The byte value read here is the high byte of register 20.
    EXPECT_EQ(master->ReadByteValue(1, 20), 0x12);
    EXPECT_EQ(master->ReadWordValues(1, 20, 2, 1), (std::vector<std::uint16_t>{0x1234, 0xABCD}));
    EXPECT_EQ(master->ReadWordValues(1, 20, 2, 0), (std::vector<std::uint16_t>{0x3412, 0xCDAB}));
    EXPECT_TRUE(master->ReadWordValues(1, 20, 0, 1).empty());
    // With byte order 0 the four float bytes are read in reverse, so 00 00 80 3F also gives 1.0f.
    device.Registers = {{10, 0x0000}, {11, 0x803F}};
    EXPECT_FLOAT_EQ(master->ReadFloatValue(1, 10, 0), 1.0f);

    master->WriteWordValue(1, 30, 0x1234, 1, true);
    // In a preset frame the data starts at index 7, after node, function, two address bytes, two
    // count bytes and the byte count.
    EXPECT_EQ(device.Requests.back().mid(7, 2), hex("1234"));
    master->WriteWordValue(1, 30, 0x1234, 0, true);
    EXPECT_EQ(device.Requests.back().mid(7, 2), hex("3412"));
    master->WriteFloatValue(1, 40, 1.0f, 1, true);
    EXPECT_EQ(device.Registers[40], 0x3F80);
    const std::vector<std::uint16_t> words{1, 2, 3};
    master->WriteWordValues(1, 50, words, 1, true);
    EXPECT_EQ(device.Registers[52], 3);
}

TEST_F(Master, TypedAccessFailuresAndTheirMessages)
{
    // The device never answers, so every typed call below fails. Write failures say "Possible
    // failure" because the device may have applied the write anyway.
    device.Reply = [](const QByteArray&) { return QByteArray(); };
    struct Case
    {
        std::function<void()> call;
        const char* cls;
        QString message;
    };
    // Addresses appear as $ followed by four hex digits (100 becomes $0064), while word data
    // appears in decimal (0x1234 becomes 4660).
    const Case cases[] = {
        {[&] { master->ReadFloatValue(1, 100, 1); }, "EModbusReadVariable",
         QStringLiteral("<TpdModbusCore> Failure to read float value\rNode: 1, Addr: $0064")},
        {[&] { master->ReadByteValue(2, 0xABC); }, "EModbusReadVariable",
         QStringLiteral("<TpdModbusCore> Failure to read byte value\rNode: 2, Addr: $0ABC")},
        {[&] { master->ReadWordValue(1, 1, 1); }, "EModbusReadVariable",
         QStringLiteral("<TpdModbusCore> Failure to read word value\rNode: 1, Addr: $0001")},
        {[&] { master->ReadWordValues(1, 1, 4, 1); }, "EModbusReadVariable",
         QStringLiteral(
             "<TpdModbusCore> Failure to read word values\rNode: 1, Addr: $0001, Count: 4")},
        {[&] { master->WriteFloatValue(1, 16, 2.5f, 1, true); }, "EModbusWriteVariable",
         QStringLiteral("<TpdModbusCore> Possible failure to write float value\rNode: 1, Addr: "
                        "$0010, Data: 2.5")},
        {[&] { master->WriteWordValue(1, 16, 0x1234, 1, true); }, "EModbusWriteVariable",
         QStringLiteral("<TpdModbusCore> Possible failure to write word value\rNode: 1, Addr: "
                        "$0010, Data: 4660")},
        {[&] {
             const std::vector<std::uint16_t> v{1, 2};
             master->WriteWordValues(1, 16, v, 1, true);
         },
         "EModbusWriteVariable",
         QStringLiteral("<TpdModbusCore> Possible failure to write word values\rNode: 1, Addr: "
                        "$0010, Count: 2")},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.message.toStdString();
        } catch (const EModbusError& e) {
            EXPECT_STREQ(e.className(), c.cls);
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // Without RaiseOnFailure a failed write is silent.
    EXPECT_NO_THROW(master->WriteWordValue(1, 16, 1, 1, false));
    // A failed ping returns false and leaves a trace naming the node and address.
    EXPECT_FALSE(master->PingNode(1, 0));
    EXPECT_TRUE(traced(QStringLiteral("Node: 1, Addr: $0000")));
    device.Reply = nullptr;
    EXPECT_TRUE(master->PingNode(1, 0));
}

TEST_F(Master, ReentrantCallIsRefusedAndNeverAdoptsTheOtherResponse)
{
    device.Registers = {{0, 42}};
    // The device holds its answer for 20 ms, and the timer tries a second read 5 ms in, while the
    // first is still waiting.
    device.DelayMs = 20;
    master->SetTimeout(2000);
    bool refused = false;
    QTimer::singleShot(5, [&] {
        try {
            master->ReadRegisters_Blocking(1, 0, 1, nullptr);
        } catch (const EModbusBusy& e) {
            refused = e.message().contains(QStringLiteral("refused"));
        }
    });
    EXPECT_EQ(master->ReadWordValue(1, 0, 1), 42);
    EXPECT_TRUE(refused);
    // The refused call put nothing on the wire, so the first read can only receive its own answer.
    EXPECT_EQ(device.Requests.size(), 1u);
}

TEST_F(Master, BroadcastDoesNotWait)
{
    // A preset to node 0 is a broadcast. It counts as good as soon as it is written and waits for
    // no answer.
    EXPECT_TRUE(master->PresetRegisters_Blocking(0, 5, 1, {0, 9}));
    EXPECT_EQ(master->GoodPackets, 1);
    EXPECT_EQ(link->Writes.size(), 1u);
    // A broadcast read can have no answer: it fails its time-out check at once.
    EXPECT_FALSE(master->ReadRegisters_Blocking(0, 5, 1, nullptr));
    EXPECT_EQ(master->ResponseTimeouts, 1);
    EXPECT_EQ(master->Port()->RetryCount, 0);
}

TEST_F(Master, VanishedPortRaisesThePortErrorAfterTheWait)
{
    raiseAll(true);
    master->SetTimeout(5000);
    // The port disappears 5 ms after the frame is written, well inside the 5000 ms wait.
    link->OnWrite = [](TFakeSerialLink& l, const QByteArray&) {
        QTimer::singleShot(5, &l, [&l] { l.Vanish(); });
    };
    EXPECT_THROW(master->ReadRegisters_Blocking(1, 0, 1, nullptr), EPortIOError);
    // The loss is reported as a port I/O error and is not counted as a response time-out.
    EXPECT_EQ(master->ResponseTimeouts, 0);
    EXPECT_FALSE(master->Port()->BlockingFlag());
}

TEST_F(Master, OpeningIsRetriedThenFailsAsAPortError)
{
    // Changing the port number closes the current port, so the next send has to open COM 2.
    master->SetComPort(2); // closes; the next send opens COM 2
    master->SetOpenPortRetries(3);
    link->OpenFailures = 5;
    link->OpenFailureKind = TPortErrorKind::InUse;
    // With 5 scripted failures and 3 allowed attempts, opening fails three times and is raised as
    // EPortInUse. The message also carries the fake's own error text.
    try {
        master->ReadRegisters_Blocking(1, 0, 1, nullptr);
        ADD_FAILURE();
    } catch (const EPortInUse& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral(" - failed to open COM 2\r")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("scripted")));
    }
    EXPECT_EQ(link->Opens, 3);
    EXPECT_FALSE(master->Port()->BlockingFlag());
    link->Opens = 0;
    link->OpenFailures = 1;
    master->SetOpenPortRetries(1);
    EXPECT_THROW(master->ReadRegisters_Blocking(1, 0, 1, nullptr), EPortInUse);
    EXPECT_EQ(link->Opens, 1);
    link->OpenFailures = 2;
    master->SetOpenPortRetries(20);
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 0, 1, nullptr));
    // Opens was reset to 0, then one failed open and three more opens (two failures, then success)
    // give 1 + 3.
    EXPECT_EQ(link->Opens, 1 + 3);
}

TEST_F(Master, SettingsReachThePortAndThePreambleGoesFirst)
{
    master->SetPreamble(hex("FC"));
    master->SetSendPreamble(true);
    // The pre-send delay is clamped to 65535 and a time-out of 0 to 1.
    master->SetPresendDelay(70000);
    EXPECT_EQ(master->PresendDelay(), 65535u);
    master->SetPresendDelay(3);
    master->SetTimeout(0);
    EXPECT_EQ(master->Timeout(), 1);
    master->SetTimeout(50);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 0, 1, nullptr));
    EXPECT_GE(clock.elapsed(), 3) << "the pre-send delay is waited before anything goes out";
    ASSERT_EQ(link->Writes.size(), 2u);
    // The preamble goes out as its own write ahead of the frame.
    EXPECT_EQ(link->Writes[0].Bytes, hex("FC"));
    EXPECT_EQ(link->Writes[0].DelayMs, 0);
    EXPECT_EQ(link->Writes[1].DelayMs, 0);
    // BytesOut is 8, the read request alone: node, function, two address bytes, two count bytes
    // and the CRC. The preamble byte is not counted.
    EXPECT_EQ(master->Port()->BytesOut, 8);
    master->ResetStatistics();
    // ResetStatistics also clears the port's byte count.
    EXPECT_EQ(master->PacketsSent + master->GoodPackets + master->Port()->BytesOut, 0);
}

TEST_F(Master, SettingTheBaudSwitchesTheOpenPortAndANewNumberClosesIt)
{
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 0, 1, nullptr));
    ASSERT_TRUE(link->IsOpen());
    // A new rate is applied to the open port without closing it.
    master->SetBaud(19200);
    EXPECT_TRUE(link->IsOpen());
    EXPECT_EQ(link->Baud(), 19200);
    // A new port number closes the link, and the next read reopens it on COM 3 at the rate already
    // set.
    master->SetComPort(3);
    EXPECT_FALSE(link->IsOpen());
    EXPECT_EQ(link->ComNumber(), 3);
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 0, 1, nullptr));
    EXPECT_TRUE(link->IsOpen());
    EXPECT_EQ(master->GetPortDescription(), QStringLiteral("COM 3:19200,8,N,1"));
}
