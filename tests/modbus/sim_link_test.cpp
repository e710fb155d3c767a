// The master on a real serial port (a pseudo-terminal) with the simulated RV-500 behind it.
#include "SerialPort.h"
#include "SimMaster.h"
#include "TempDir.h"
#include "TraceRecorder.h"
#include "Wait.h"
#include "pd_modbus.h"
#include "rv500sim.h"
#include "sim_device.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
using K = TSimJournalEntry::TKind;
using F = TSimFault::TKind;

TSimFault fault(F kind, int requests, int value = 0, int gapMs = 0, QByteArray bytes = {})
{
    return {kind, requests, value, gapMs, std::move(bytes)};
}

bool waitFor(const std::function<bool()>& pred, int ms = 3000)
{
    return WaitForSim(pred, ms);
}

class SimLink : public TTempDirTest
{
  protected:
    std::unique_ptr<TRv500Sim> sim;
    std::unique_ptr<TpdModbus> master;
    TTraceRecorder traces;

    void TearDown() override
    {
        master.reset();
        sim.reset();
    }
    std::unique_ptr<TpdModbus> makeMaster(const QString& devicePath, int baud = 9600)
    {
        writeFile("rv.ini", "[COM Ports]\nCOM9=" + devicePath.toUtf8() + "\n");
        auto m = std::make_unique<TpdModbus>();
        m->Port()->comModbus().SetPortMap(std::make_shared<TComPortMap>(
            path("rv.ini"), [] { return std::vector<TSystemPort>{}; }));
        m->SetComPort(9);
        m->SetBaud(baud);
        m->SetTimeout(1000);
        m->SetRetries(0);
        m->SetPresendDelay(0);
        // A pseudo-terminal number freed by another test process may still be locked for a moment.
        m->SetOpenPortRetries(5);
        m->RaiseOnTimeout = m->RaiseOnShortResponse = m->RaiseOnByteCount =
            m->RaiseOnReturnByteCount = m->RaiseOnCRCError = true;
        return m;
    }
    void start(TRv500Sim::TOptions options = {})
    {
        sim = std::make_unique<TRv500Sim>(options);
        sim->SetRegisters(100, {0x0102, 0x0304, 0x0506});
        master = makeMaster(sim->DevicePath(), options.Baud);
    }
    bool traced(const QString& text) const { return traces.Contains(text); }
};
} // namespace

TEST_F(SimLink, ReadsAndPresetsWithOneAndTwoByteAddresses)
{
    for (int node : {1, 300}) {
        SCOPED_TRACE(node);
        start({node});
        TRzIntegerListExt list;
        EXPECT_TRUE(master->ReadRegisters_Blocking(node, 100, 3, &list));
        EXPECT_EQ(list, (TRzIntegerListExt{1, 2, 3, 4, 5, 6}));
        EXPECT_TRUE(master->PresetRegisters_Blocking(node, 200, 2, {0xAB, 0xCD, 0x12, 0x34}));
        EXPECT_EQ(sim->Register(201), 0x1234);
        EXPECT_EQ(master->ReadWordValues(node, 200, 2, 1),
                  (std::vector<std::uint16_t>{0xABCD, 0x1234}));
        const auto requests = sim->Journal(K::Request);
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[0].Baud, 9600);
        EXPECT_EQ(requests[0].Bytes.left(node > 255 ? 3 : 2),
                  node > 255 ? QByteArray::fromHex("012C03") : QByteArray::fromHex("0103"));
        EXPECT_EQ(master->GoodPackets, 3);
    }
}

TEST_F(SimLink, BroadcastIsExecutedWithoutAReply)
{
    start();
    EXPECT_TRUE(master->PresetRegisters_Blocking(0, 7, 1, {0, 42}));
    EXPECT_TRUE(waitFor([&] { return sim->Register(7) == 42; }));
    EXPECT_EQ(sim->Journal(K::Broadcast).size(), 1u);
    EXPECT_TRUE(sim->Journal(K::Reply).empty());
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 7, 1, nullptr)); // the line is free again
}

TEST_F(SimLink, EveryFaultEndsInTheRightOutcome)
{
    struct Case
    {
        const char* name;
        TSimFault fault;
        bool preset;
        int retries;
        int timeoutMs;
        const char* exceptionClass; // nullptr: success
    };
    const Case cases[] = {
        {"silence once, then a retry", fault(F::Silence, 1), false, 1, 300, nullptr},
        {"silence", fault(F::Silence, -1), false, 1, 50, "EModbusTimeout"},
        {"partial reply", fault(F::PartialReply, -1, 7), false, 0, 300, "EBadRxByteCount"},
        {"very short reply", fault(F::PartialReply, -1, 3), false, 0, 300, "EShortResponse"},
        {"bad CRC", fault(F::BadCrc, -1), false, 0, 300, "EInvalidCRC"},
        {"byte count field too large", fault(F::ByteCountField, -1, 2), false, 0, 300,
         "EBadRxByteCount"},
        {"fewer registers", fault(F::FewerRegisters, -1, 1), false, 0, 300, "EBadReturnByteCount"},
        {"preset echoes another count", fault(F::EchoCount, -1, 9), true, 0, 300,
         "EBadRxByteCount"},
        {"exception reply", fault(F::ExceptionReply, -1, 2), false, 0, 50, "EModbusTimeout"},
        {"stray bytes", fault(F::StrayBytes, -1, 0, 0, QByteArray::fromHex("00FF02")), false, 0,
         300, nullptr},
        {"chunked reply", fault(F::ChunkedReply, -1, 3, 10), false, 0, 500, nullptr},
        {"chunks slower than the time-out", fault(F::ChunkedReply, -1, 6, 400), false, 0, 60,
         "EBadRxByteCount"},
        {"late reply", fault(F::LateReply, -1, 40), false, 0, 1000, nullptr},
        {"chatter instead of a reply", fault(F::Chatter, -1, 3000), false, 0, 50, "EModbusTimeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        sim->InjectFault(c.fault);
        master->SetRetries(c.retries);
        master->SetTimeout(c.timeoutMs);
        auto run = [&] {
            return c.preset ? master->PresetRegisters_Blocking(1, 100, 3, {0, 1, 0, 2, 0, 3})
                            : master->ReadRegisters_Blocking(1, 100, 3, nullptr);
        };
        if (!c.exceptionClass) {
            EXPECT_TRUE(run());
        } else {
            try {
                run();
                ADD_FAILURE() << "no exception";
            } catch (const EModbusError& e) {
                EXPECT_STREQ(e.className(), c.exceptionClass) << e.what();
            }
        }
        EXPECT_EQ(master->Port()->ModbusPortState(), mpIdle);
        // The simulated device journals a request once the line has gone quiet after it,
        // which on a loaded machine may come a little after the master has given up.
        const size_t requests =
            size_t(1 + (c.exceptionClass ? c.retries : 0) + (c.fault.Requests == 1 ? 1 : 0));
        Wait::WaitUntil([&] { return sim->Journal(K::Request).size() >= requests; }, 2000);
        EXPECT_EQ(sim->Journal(K::Request).size(), requests);
    }
}

// An exception answer completes no response, but the port counts it against the frames it sent,
// with a one- and a two-byte address, and the master tells from the counts whether the device
// refused every send since a mark: not when nothing went out, nor when one send was not refused.
TEST_F(SimLink, ExceptionAnswersAreCountedAgainstTheSends)
{
    struct Case
    {
        const char* name;
        int node;
        std::vector<TSimFault> faults;
        std::uint64_t refusals; // of three sends
    } cases[] = {
        {"refused at every send", 1, {fault(F::ExceptionReply, -1, 3)}, 3},
        {"two-byte address", 300, {fault(F::ExceptionReply, -1, 3)}, 3},
        {"unanswered, then refused", 1, {fault(F::ExceptionReply, -1, 3), fault(F::Silence, 1)}, 2},
        {"noise before the exception",
         1,
         {fault(F::ExceptionReply, -1, 3), fault(F::StrayBytes, -1, 0, 0, "\x01")},
         0},
        {"silence", 1, {fault(F::Silence, -1)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start({c.node});
        master->SetRetries(2);
        master->SetTimeout(100);
        for (const TSimFault& f : c.faults)
            sim->InjectFault(f);
        const TdmPortBase& port = *master->Port();
        const std::uint64_t sends = port.AwaitedSends(), refusals = port.ExceptionAnswers();
        const TpdModbus::TSendMark mark = master->SendMark();
        EXPECT_FALSE(master->RefusedEverySendSince(mark));
        EXPECT_THROW(master->PresetRegisters_Blocking(c.node, 200, 1, {0, 42}), EModbusError);
        EXPECT_EQ(port.AwaitedSends() - sends, 3u);
        EXPECT_EQ(port.ExceptionAnswers() - refusals, c.refusals);
        EXPECT_EQ(master->RefusedEverySendSince(mark), c.refusals == 3);
    }
}

TEST_F(SimLink, LateRepliesNeverPassForAnotherBlock)
{
    // The program's defaults: a 300 ms time-out, 2 retries, a 10 ms pre-send delay. A re-sent
    // request's second answer arrives while the next block is awaited, with the same address,
    // function code and byte count.
    struct Case
    {
        const char* name;
        TSimFault fault;
        int minGood; // blocks read without an error
    };
    const Case cases[] = {
        {"every answer 320 ms late", fault(F::LateReply, -1, 320), 10},
        {"one answer 350 ms late", fault(F::LateReply, 1, 350), 10},
        {"the device pauses for a second, then resumes", fault(F::Pause, 1, 1000), 9},
    };
    std::vector<std::uint16_t> values(1000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = std::uint16_t(10000 + i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        sim->SetRegisters(0, values);
        master->SetTimeout(300);
        master->SetRetries(2);
        master->SetPresendDelay(10);
        sim->InjectFault(c.fault);
        int good = 0;
        for (int block = 0; block < 10; ++block) {
            SCOPED_TRACE(block);
            try {
                const auto read = master->ReadWordValues(1, 100 * block, 10, 1);
                const std::vector<std::uint16_t> own(values.begin() + 100 * block,
                                                     values.begin() + 100 * block + 10);
                EXPECT_EQ(read, own) << "another block's registers";
                good += read == own ? 1 : 0;
            } catch (const EModbusError& e) {
                // A failure is allowed: it is reported, never silent.
                EXPECT_FALSE(QString::fromStdString(e.what()).isEmpty());
            }
        }
        EXPECT_GE(good, c.minGood);
        sim->ClearFaults();
    }
}

TEST_F(SimLink, FaultCountersOfTheLink)
{
    start();
    sim->InjectFault(fault(F::StrayBytes, 1, 0, 0, QByteArray::fromHex("00FF")));
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 100, 1, nullptr));
    EXPECT_EQ(master->Port()->RejectedBytes, 2);
    sim->InjectFault(fault(F::Silence, 2));
    master->SetRetries(2);
    master->SetTimeout(300);
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 100, 1, nullptr));
    EXPECT_EQ(master->Port()->RetryCount, 2);
    EXPECT_EQ(master->Port()->NoResponseCount, 2);
    EXPECT_EQ(master->GoodPackets, 2);
}

TEST_F(SimLink, ReSendLeavesAtTheFirstRateAndOtherRatesGoUnanswered)
{
    start();
    sim->InjectFault(fault(F::Silence, 1));
    master->SetRetries(1);
    master->SetTimeout(300);
    // Send at 9600, then listen at 19200 as the baud-rate operations do.
    master->Port()->BeginBlocking();
    ASSERT_TRUE(master->ReadRegisters(1, 100, 1));
    master->Port()->comModbus().SetBaud(19200);
    waitFor([&] { return !master->Port()->BlockingFlag(); });
    master->Port()->EndBlocking();
    const auto requests = sim->Journal(K::Request);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Baud, 9600);
    EXPECT_EQ(requests[1].Baud, 9600);
    EXPECT_FALSE(master->Port()->LastResponse.isEmpty());
    EXPECT_EQ(master->Port()->comModbus().Baud(), 19200);

    master->SetBaud(19200);
    master->SetRetries(0);
    master->SetTimeout(50);
    EXPECT_THROW(master->ReadRegisters_Blocking(1, 100, 1, nullptr), EModbusTimeout);
    const auto wrong = sim->Journal(K::WrongBaud);
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_EQ(wrong[0].Baud, 19200);
}

TEST_F(SimLink, PacedRepliesAndFillersBeforeARetry)
{
    start();
    sim->SetPacing(true);
    master->SetFlushBeforeRetry(true);
    master->SetRetries(1);
    master->SetTimeout(300);
    sim->InjectFault(fault(F::Silence, 1));
    TRzIntegerListExt list;
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 100, 3, &list));
    EXPECT_EQ(list.Count(), 6);
    const auto bad = sim->Journal(K::BadFrame);
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0].Bytes, QByteArray(8, char(0xFF)));
}

TEST_F(SimLink, PortErrorsAreClassifiedAndNameThePath)
{
    master = makeMaster(QStringLiteral("/dev/rvdesk-no-such-port"));
    try {
        master->ReadRegisters_Blocking(1, 0, 1, nullptr);
        ADD_FAILURE();
    } catch (const EPortNotFound& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral(" - failed to open COM 9\r")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("/dev/rvdesk-no-such-port")));
        EXPECT_TRUE(e.message().contains(QStringLiteral("No such file or directory")));
    }
    start();
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 100, 1, nullptr));
    auto second = makeMaster(sim->DevicePath());
    EXPECT_THROW(second->ReadRegisters_Blocking(1, 100, 1, nullptr), EPortInUse);
}

TEST_F(SimLink, LostLineEndsTheWaitWithAPortError)
{
    start();
    master->SetTimeout(5000);
    sim->InjectFault(fault(F::Silence, -1));
    const QString line = sim->DevicePath();
    QTimer::singleShot(30, [&] { sim.reset(); });
    try {
        master->ReadRegisters_Blocking(1, 100, 1, nullptr);
        ADD_FAILURE();
    } catch (const ESerialPortError& e) {
        EXPECT_TRUE(e.message().contains(line)) << e.what();
    } catch (const EModbusError& e) {
        ADD_FAILURE() << "took the whole time-out: " << e.what();
    }
    EXPECT_FALSE(master->Port()->BlockingFlag());
}

TEST_F(SimLink, BytesArrivingWhileWritingNeverLoseTheLine)
{
    // Re-sends written while the device floods the line, then replies back to back after a
    // pause: reads that find the bytes already taken must not close a healthy port.
    start({1, 115200});
    master->SetUseRTSControl(true); // its refused ioctl leaves an error code behind
    // A read that finds nothing reports whatever error code the thread last left behind; the
    // event loop's own non-blocking calls often leave "Resource temporarily unavailable".
    const int staleAgain = TSerialPort::AddWriteObserver(
        [](const QString&, const QByteArray&, const TLineSettings&) { errno = EAGAIN; });
    const auto removeObserver = qScopeGuard([&] { TSerialPort::RemoveWriteObserver(staleAgain); });
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE(round);
        sim->InjectFault(fault(F::Chatter, 1, 150));
        master->SetTimeout(2);
        master->SetRetries(30);
        try {
            master->ReadRegisters_Blocking(1, 100, 3, nullptr);
        } catch (const ESerialPortError& e) {
            ADD_FAILURE() << "a healthy line was called lost: " << e.what();
        } catch (const EModbusError&) {
        }
        sim->InjectFault(fault(F::Pause, 1, 100));
        master->SetTimeout(40);
        master->SetRetries(2);
        for (int i = 0; i < 3; ++i) {
            try {
                master->ReadRegisters_Blocking(1, 100, 3, nullptr);
            } catch (const ESerialPortError& e) {
                ADD_FAILURE() << "a healthy line was called lost: " << e.what();
            } catch (const EModbusError&) {
            }
        }
        master->SetTimeout(1000);
        EXPECT_TRUE(master->ReadRegisters_Blocking(1, 100, 3, nullptr));
    }
}

// A driver may fail every read on a line that stays readable and never hangs up. Files put
// behind the port's descriptor stand in for it: the port counts the line as lost, once, with the
// system's reason, instead of turning its loop for ever, and the next request opens it afresh.
TEST_F(SimLink, ReadsThatKeepFailingLoseTheLineOnce)
{
    const struct Case
    {
        const char* name;
        const char* path;
        int flags;
        const char* reason;
    } cases[] = {
        // Qt reports this one as a resource error, as it does EIO, and stops its read notices
        // until the next read.
        {"resource error", "/dev/null", O_WRONLY, "Bad file descriptor"},
        // Any other read error leaves its reading on.
        {"read error", "/", O_RDONLY | O_DIRECTORY, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        ASSERT_TRUE(master->ReadRegisters_Blocking(1, 100, 1, nullptr));
        auto& port = dynamic_cast<TSerialPort&>(master->Port()->comModbus());
        const QString lostLine = QStringLiteral("I/O error on %1").arg(sim->DevicePath());
        QStringList losses;
        const int sink = Trace::AddSink([&](const QString& line) {
            if (line.contains(lostLine))
                losses << line;
        });
        const auto removeSink = qScopeGuard([&] { Trace::RemoveSink(sink); });
        const int failing = ::open(c.path, c.flags | O_CLOEXEC);
        ASSERT_GE(failing, 0);
        port.WithDescriptor([&](int fd) { ::dup2(failing, fd); });
        ::close(failing);
        EXPECT_TRUE(waitFor([&] { return !losses.isEmpty(); }));
        port.WithDescriptor([](int) {}); // what the port's thread sent meanwhile has arrived
        ASSERT_EQ(losses.size(), 1);
        EXPECT_TRUE(losses[0].contains(QLatin1String(c.reason))) << losses[0].toStdString();
        EXPECT_FALSE(port.IsOpen());
        EXPECT_TRUE(master->ReadRegisters_Blocking(1, 100, 1, nullptr));
    }
}

// A read that fails once on a healthy line, with bytes read after it, keeps the port, however
// often it happens.
TEST_F(SimLink, AFailedReadFollowedByBytesKeepsTheLine)
{
    start();
    ASSERT_TRUE(master->ReadRegisters_Blocking(1, 100, 1, nullptr));
    auto& port = dynamic_cast<TSerialPort&>(master->Port()->comModbus());
    const int failing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(failing, 0);
    const auto closeFailing = qScopeGuard([&] { ::close(failing); });
    const int rounds = 20; // more than the faults in a row that end a line
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        // One turn of the port's loop with a failing file behind it, then the line again.
        port.WithDescriptor([&](int fd) {
            const int line = ::dup(fd);
            ::dup2(failing, fd);
            QCoreApplication::processEvents();
            ::dup2(line, fd);
            ::close(line);
        });
        EXPECT_TRUE(master->ReadRegisters_Blocking(1, 100, 1, nullptr));
    }
    EXPECT_EQ(traces.Lines.filter(QStringLiteral("the port reported")).size(), rounds);
    EXPECT_FALSE(traced(QStringLiteral("I/O error on")));
}

TEST_F(SimLink, PseudoTerminalRefusalsAreNotPortFaults)
{
    start();
    master->SetUseRTSControl(true);
    master->SetParity(2);
    master->Port()->comModbus().DispatchLog().FileName = path("APRO.LOG");
    master->Port()->comModbus().DispatchLog().SetLogging(TDispatchLogging::dlOn);
    EXPECT_TRUE(master->ReadRegisters_Blocking(1, 100, 1, nullptr));
    EXPECT_TRUE(waitFor([&] { return traced(QStringLiteral("RS-485 mode not available")); }));
    EXPECT_TRUE(traced(QStringLiteral("parity not applied")));
    const QByteArray log = readFile("APRO.LOG");
    EXPECT_TRUE(log.contains("TX 01 03 00 64 00 01")) << log.constData();
    EXPECT_TRUE(log.contains("RX 01 03 02 01 02")) << log.constData();
}

TEST_F(SimLink, StandaloneCommandReadsTheLineSettings)
{
    QProcess proc;
    proc.start(QStringLiteral(RV500SIM_PATH), {QStringLiteral("--address"), QStringLiteral("5")});
    ASSERT_TRUE(proc.waitForReadyRead(5000));
    const QString devicePath = QString::fromLocal8Bit(proc.readLine()).trimmed();
    ASSERT_TRUE(QFileInfo(devicePath).canonicalFilePath().startsWith(QStringLiteral("/dev/pts/")))
        << devicePath.toStdString();
    master = makeMaster(devicePath);
    EXPECT_TRUE(master->PresetRegisters_Blocking(5, 10, 1, {0x12, 0x34}));
    EXPECT_EQ(master->ReadWordValue(5, 10, 1), 0x1234);
    master->SetBaud(19200); // the device listens at 9600 and sees the line's rate
    master->SetTimeout(50);
    EXPECT_THROW(master->ReadRegisters_Blocking(5, 10, 1, nullptr), EModbusTimeout);
    master.reset();
    proc.terminate();
    EXPECT_TRUE(proc.waitForFinished(5000));
}

namespace {
// A writer the simulator is not told about, as the program in another process is: it sets the
// line's rate and writes, and nothing more.
class TUnannouncedWriter
{
  public:
    explicit TUnannouncedWriter(const QString& path)
        : FFd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY))
    {
    }
    ~TUnannouncedWriter() { ::close(FFd); }
    bool IsOpen() const { return FFd >= 0; }
    void SetRate(int baud)
    {
        termios t{};
        ::tcgetattr(FFd, &t); // keeps the flags the simulator set the line up with
        ::cfmakeraw(&t);
        const std::pair<int, speed_t> speeds[] = {
            {115200, B115200}, {57600, B57600}, {38400, B38400}, {19200, B19200}, {9600, B9600},
            {4800, B4800},     {2400, B2400},   {1200, B1200},   {600, B600},     {300, B300}};
        for (const auto& [rate, speed] : speeds)
            if (rate == baud)
                ::cfsetspeed(&t, speed);
        ::tcsetattr(FFd, TCSANOW, &t);
    }
    void Write(const QByteArray& bytes)
    {
        ASSERT_EQ(::write(FFd, bytes.constData(), size_t(bytes.size())), bytes.size());
        FWritten += bytes.size();
    }
    qint64 Written() const { return FWritten; }
    // What comes back, up to n bytes or for ms milliseconds.
    QByteArray Read(int n, int ms)
    {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (got.size() < n && clock.elapsed() < ms) {
            pollfd p{FFd, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char buf[256];
                const ssize_t count = ::read(FFd, buf, sizeof buf);
                if (count > 0)
                    got.append(buf, count);
            }
        }
        return got;
    }

  private:
    int FFd;
    qint64 FWritten = 0;
};
} // namespace

// A simulator in a process of its own learns a frame's rate from the line's settings when it
// reads the frame, and a master moves its line through the Express probe's ten rates faster
// than a busy computer wakes the simulator. Wherever its reads fall, the device takes the copy
// sent at its own rate and no other, and answers it once.
TEST_F(SimLink, AStandaloneDeviceTakesTheExpressCopyAtItsRateWhereverItsReadsFall)
{
    // Where the simulator reads: once the line is at a rate, before the copy at that rate goes
    // out; just after that copy; or once the master listens at the answer's rate.
    struct TRead
    {
        int Baud;
        bool AfterCopy;
    };
    const auto lineAt = [](int baud) { return TRead{baud, false}; };
    const auto copyAt = [](int baud) { return TRead{baud, true}; };
    const TRead listening{0, false};
    const std::vector<int> all = {115200, 57600, 38400, 19200, 9600, 4800, 2400, 1200, 600, 300};
    struct Case
    {
        const char* name;
        int deviceBaud;
        std::vector<TRead> reads;
        std::vector<int> copies;
    };
    std::vector<TRead> eachCopy, oneRateLate;
    for (int baud : all) {
        eachCopy.push_back(copyAt(baud));
        if (baud != all.front())
            oneRateLate.push_back(lineAt(baud));
    }
    oneRateLate.push_back(listening);
    const std::vector<Case> cases = {
        {"each copy read before the line moves on", 9600, eachCopy, all},
        {"read after the line moved past its rate, then at the slowest",
         9600,
         {lineAt(4800), copyAt(300)},
         all},
        {"read after the line moved past its rate, then at the answer's rate",
         2400,
         {lineAt(1200), listening},
         all},
        {"the first copy read alone at the next rate", 115200, {lineAt(57600), listening}, all},
        {"every copy read one rate late", 300, oneRateLate, all},
        {"all ten read at once at the answer's rate", 19200, {listening}, all},
        {"one copy alone, read at the answer's rate", 4800, {listening}, {4800}},
    };
    const QByteArray probe = SimWithCrc(QByteArray::fromHex("FC038020000C"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRv500Sim::TOptions options;
        options.Baud = c.deviceBaud;
        options.ReadOnRequest = true;
        sim = std::make_unique<TRv500Sim>(options);
        TUnannouncedWriter writer(sim->DevicePath());
        ASSERT_TRUE(writer.IsOpen());
        auto readIf = [&](TRead at) {
            for (const TRead& r : c.reads) {
                if (r.Baud == at.Baud && r.AfterCopy == at.AfterCopy) {
                    ASSERT_TRUE(sim->ReadNow(writer.Written()));
                }
            }
        };
        for (int baud : c.copies) {
            writer.SetRate(baud);
            readIf(lineAt(baud));
            writer.Write(QByteArray::fromHex("FC") + probe);
            readIf(copyAt(baud));
        }
        writer.SetRate(9600);
        readIf(listening);
        const QByteArray answer = writer.Read(29, 2000);
        std::vector<int> heard;
        for (const TSimJournalEntry& e : sim->Journal(K::Request))
            heard.push_back(e.Baud);
        EXPECT_EQ(heard, std::vector<int>{c.deviceBaud});
        EXPECT_EQ(sim->Journal(K::Reply).size(), 1u);
        EXPECT_EQ(answer.size(), 29) << answer.toHex().constData();
        sim.reset();
    }
}
