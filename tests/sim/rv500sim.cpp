#include "rv500sim.h"

#include "SerialPort.h"
#include "sim_rv500.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace {
std::int64_t nowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct TSpeed
{
    int Baud;
    speed_t Speed;
};
constexpr TSpeed kSpeeds[] = {{300, B300},     {600, B600},       {1200, B1200},    {2400, B2400},
                              {4800, B4800},   {9600, B9600},     {19200, B19200},  {38400, B38400},
                              {57600, B57600}, {115200, B115200}, {230400, B230400}};

speed_t speedOf(int baud)
{
    for (const auto& s : kSpeeds)
        if (s.Baud == baud)
            return s.Speed;
    return B9600;
}

int baudOf(speed_t speed)
{
    for (const auto& s : kSpeeds)
        if (s.Speed == speed)
            return s.Baud;
    return 0;
}

constexpr auto kLinkRoot = "/tmp";

// Removes the link folders of processes that are gone.
void sweepLinkFolders()
{
    static const QRegularExpression name(QStringLiteral("^rv500sim-(\\d+)-"));
    const QDir root(QString::fromLatin1(kLinkRoot));
    for (const QString& entry :
         root.entryList({QStringLiteral("rv500sim-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto m = name.match(entry);
        if (!m.hasMatch())
            continue;
        const pid_t pid = pid_t(m.captured(1).toLongLong());
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        QDir(root.filePath(entry)).removeRecursively();
    }
}

// The copies of an Express probe leave one right after the other; a master waits at least 210 ms
// for the answer (the shortest Express wait) before it sends the probe again, as it does after a
// probe sent once at a single rate. A first copy waits for its second only so long that its own
// answer still arrives within that wait.
constexpr std::int64_t kSeriesGapNs = 200000000;
constexpr std::int64_t kHeldCopyNs = 100000000;

// Bytes that the device's chatter consists of: never a slave address the tests use, nor $03
// or $10.
constexpr char kNoise[] = {char(0xFF), char(0xFE), char(0xFD), char(0xFB)};
} // namespace

TRv500Sim::TRv500Sim() : TRv500Sim(TOptions{}) {}

TRv500Sim::TRv500Sim(const TOptions& options)
{
    char name[256] = {};
    if (::openpty(&FMaster, &FSlave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    ::fcntl(FMaster, F_SETFD, FD_CLOEXEC);
    ::fcntl(FSlave, F_SETFD, FD_CLOEXEC);
    termios t{};
    ::tcgetattr(FSlave, &t);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, speedOf(options.Baud));
    // A writer in another process may change the line's rate right after its frame, before
    // this thread has read it. In packet mode with external processing on, the pseudo-terminal
    // reports every change of the line's settings, so that a frame read after one is known to
    // be one that may have left at an earlier rate (the program keeps these flags when it sets
    // the line up).
    t.c_lflag |= EXTPROC;
    ::tcsetattr(FSlave, TCSANOW, &t);
    int packetMode = 1;
    ::ioctl(FMaster, TIOCPKT, &packetMode);
    FPtsPath = QString::fromLocal8Bit(name);
    // The port is opened through a link of the simulator's own. The serial library locks a
    // port by a file named after the path opened, in a folder the whole machine shares; pty
    // numbers are given out again at once, so a lock named after "/dev/pts/N" may still be
    // held by another test process for its own, just closed, line of that number.
    // The folder carries the process id, so that the folders of processes that ended without
    // cleaning up (a crash, a kill on time-out) are swept by the next simulator.
    sweepLinkFolders();
    QByteArray folder =
        QStringLiteral("%1/rv500sim-%2-XXXXXX").arg(kLinkRoot).arg(::getpid()).toLocal8Bit();
    if (!::mkdtemp(folder.data()))
        throw std::runtime_error("mkdtemp failed");
    FLinkFolder = QString::fromLocal8Bit(folder);
    FSlavePath = FLinkFolder + QStringLiteral("/line");
    if (::symlink(name, QFile::encodeName(FSlavePath).constData()) != 0)
        throw std::runtime_error("symlink failed");
    FWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    FDevice.SlaveAddress = options.SlaveAddress;
    FDevice.ListenBaud = options.Baud;
    FDevice.Rv500.ConfiguredBaud = options.Baud;
    FDevice.RegisterTableVersion = options.RegisterTableVersion;
    FPace = options.Pace;
    FLateReadNs = std::int64_t(std::max(0, options.LateReadMs)) * 1000000;
    FReadOnRequest = options.ReadOnRequest;
    FObserver = TSerialPort::AddWriteObserver(
        [this](const QString& path, const QByteArray& bytes, const TLineSettings& line) {
            if (path != FSlavePath && path != FPtsPath)
                return;
            std::lock_guard lock(FMutex);
            FTxSegments.push_back({int(bytes.size()), line.Baud, line.BitsPerChar(), nowNs()});
        });
    FStartNs = nowNs();
    FThread = std::thread([this] { run(); });
}

TRv500Sim::~TRv500Sim()
{
    TSerialPort::RemoveWriteObserver(FObserver);
    FStop = true;
    wake();
    FThread.join();
    ::close(FWake);
    ::unlink(QFile::encodeName(FSlavePath).constData());
    ::rmdir(QFile::encodeName(FLinkFolder).constData());
    ::close(FSlave);
    ::close(FMaster);
}

void TRv500Sim::WithDevice(const std::function<void(TSimDevice&)>& f)
{
    std::lock_guard lock(FMutex);
    f(FDevice);
}

void TRv500Sim::SetRegisters(int start, const std::vector<std::uint16_t>& values)
{
    WithDevice([&](TSimDevice& d) { d.Registers().Fill(start, values); });
}

std::uint16_t TRv500Sim::Register(int address)
{
    std::lock_guard lock(FMutex);
    return FDevice.Registers().Get(address);
}

TSimRv500 TRv500Sim::Rv500()
{
    TSimRv500 copy;
    WithDevice([&](TSimDevice& d) { copy = d.Rv500; });
    return copy;
}

std::vector<std::uint16_t> TRv500Sim::CommandWords()
{
    std::vector<std::uint16_t> words;
    for (const TSimCommand& c : Rv500().Commands)
        words.push_back(c.Word);
    return words;
}

void TRv500Sim::SetPacing(bool on)
{
    std::lock_guard lock(FMutex);
    FPace = on;
}

void TRv500Sim::SetTurnaroundMs(double ms)
{
    std::lock_guard lock(FMutex);
    FTurnaroundMs = ms;
}

double TRv500Sim::TurnaroundMs() const
{
    std::lock_guard lock(FMutex);
    return FTurnaroundMs;
}

void TRv500Sim::InjectFault(const TSimFault& fault)
{
    std::lock_guard lock(FMutex);
    FFaults.push_back(fault);
}

void TRv500Sim::ClearFaults()
{
    std::lock_guard lock(FMutex);
    FFaults.clear();
    FPausedUntilNs = 0;
}

std::vector<TSimJournalEntry> TRv500Sim::Journal() const
{
    std::lock_guard lock(FMutex);
    return FJournal;
}

std::vector<TSimJournalEntry> TRv500Sim::Journal(TSimJournalEntry::TKind kind) const
{
    std::vector<TSimJournalEntry> out;
    for (auto& e : Journal())
        if (e.Kind == kind)
            out.push_back(e);
    return out;
}

qint64 TRv500Sim::ElapsedUs() const
{
    return (nowNs() - FStartNs) / 1000;
}

qint64 TRv500Sim::QuietLineWaitUs() const
{
    std::lock_guard lock(FMutex);
    return FQuietLineWaitNs / 1000;
}

void TRv500Sim::ClearJournal()
{
    std::lock_guard lock(FMutex);
    FJournal.clear();
}

bool TRv500Sim::ReadNow(qint64 totalBytes)
{
    std::unique_lock lock(FMutex);
    FBytesWanted = totalBytes;
    wake();
    const bool done =
        FReadDone.wait_for(lock, std::chrono::seconds(2), [this] { return FBytesWanted < 0; });
    FBytesWanted = -1;
    return done;
}

void TRv500Sim::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(FWake, &one, sizeof one);
}

void TRv500Sim::journal(TSimJournalEntry::TKind kind, const QByteArray& bytes, int baud)
{
    FJournal.push_back({kind, bytes, baud, (nowNs() - FStartNs) / 1000});
}

std::int64_t TRv500Sim::charNs(int bits) const
{
    return std::int64_t(1e9 * bits / std::max(FDevice.ListenBaud, 1));
}

std::int64_t TRv500Sim::silenceNs() const
{
    // A frame ends after 3.5 character times of silence; kept between 1.5 and 10 ms, as a
    // pseudo-terminal delivers a frame in one piece anyway.
    return std::clamp<std::int64_t>(std::int64_t(3.5 * double(charNs(11))), 1500000, 10000000);
}

bool TRv500Sim::preambleOnly(size_t n) const
{
    for (const QByteArray& p : FDevice.AcceptedPreambles) {
        if (p.isEmpty() || size_t(p.size()) != n || FRx.size() < n)
            continue;
        bool same = true;
        for (size_t i = 0; i < n; ++i)
            same &= FRx[i].Byte == p[qsizetype(i)];
        if (same)
            return true;
    }
    return false;
}

std::int64_t TRv500Sim::rxSilenceNs() const
{
    // A preamble on its own waits for its frame: the master writes the two one after the other,
    // and a busy computer may leave a gap between them that is no end of a frame.
    return !FRx.empty() && preambleOnly(FRx.size()) ? 100000000 : silenceNs();
}

void TRv500Sim::lineSettings(int& baud, int& bits) const
{
    termios t{};
    baud = 0;
    bits = 10;
    if (::tcgetattr(FSlave, &t) != 0)
        return;
    baud = baudOf(::cfgetospeed(&t));
    const int data = (t.c_cflag & CSIZE) == CS5   ? 5
                     : (t.c_cflag & CSIZE) == CS6 ? 6
                     : (t.c_cflag & CSIZE) == CS7 ? 7
                                                  : 8;
    bits = 1 + data + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
}

void TRv500Sim::run()
{
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0); // pacing at 115200 needs fine wake-ups
    while (!FStop) {
        std::int64_t now = nowNs();
        std::int64_t deadline = -1;
        {
            std::lock_guard lock(FMutex);
            while (!FOut.empty() && FOut.front().DueNs <= now) {
                if (FOut.front().GiveUpNs && !lineReadyFor(FOut.front(), now))
                    break;
                const TOutgoing out = FOut.front();
                FOut.pop_front();
                [[maybe_unused]] auto n =
                    ::write(FMaster, out.Bytes.constData(), size_t(out.Bytes.size()));
                if (out.AnswerEndNs > 0) {
                    // Held back, the first bytes let the later ones catch up: only the delay
                    // left at the answer's end counts.
                    if (!out.Bytes.isEmpty())
                        FQuietLineWaitNs +=
                            std::min(FQuietNs, std::max<std::int64_t>(0, now - out.AnswerEndNs));
                    FQuietNs = 0;
                }
            }
            if (!FOut.empty())
                deadline = FOut.front().DueNs;
            if (!FRx.empty()) {
                const std::int64_t quiet = FRx.back().TimeNs + rxSilenceNs();
                deadline = deadline < 0 ? quiet : std::min(deadline, quiet);
            }
            if (FReadDueNs > 0)
                deadline = deadline < 0 ? FReadDueNs : std::min(deadline, FReadDueNs);
            if (FHeldCopy) {
                const std::int64_t due = FHeldCopy->Rx.FirstNs + kHeldCopyNs;
                deadline = deadline < 0 ? due : std::min(deadline, due);
            }
        }
        // While a late read waits, the line is not watched (it stays readable until read).
        const bool holdRead = FReadDueNs > now || (FReadOnRequest && FBytesWanted < 0);
        pollfd fds[2] = {{holdRead ? -1 : FMaster, POLLIN, 0}, {FWake, POLLIN, 0}};
        timespec ts{};
        timespec* timeout = nullptr;
        if (deadline >= 0) {
            const std::int64_t wait = std::max<std::int64_t>(0, deadline - now);
            ts.tv_sec = wait / 1000000000;
            ts.tv_nsec = wait % 1000000000;
            timeout = &ts;
        }
        const int ready = ::ppoll(fds, 2, timeout, nullptr);
        if (ready < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            std::uint64_t v;
            [[maybe_unused]] auto n = ::read(FWake, &v, sizeof v);
        }
        now = nowNs();
        std::lock_guard lock(FMutex);
        if (FReadOnRequest) {
            if (FBytesWanted >= 0 && (fds[0].revents & POLLIN))
                readInput(now);
        } else if ((fds[0].revents & POLLIN) && FLateReadNs > 0 && FReadDueNs == 0)
            FReadDueNs = now + FLateReadNs;
        else if ((fds[0].revents & POLLIN) || (FReadDueNs > 0 && now >= FReadDueNs)) {
            FReadDueNs = 0;
            readInput(now);
        }
        const bool silence = !FRx.empty() && now >= FRx.back().TimeNs + rxSilenceNs();
        parseFrames(now, silence);
        if (FHeldCopy && now >= FHeldCopy->Rx.FirstNs + kHeldCopyNs)
            takeHeldCopy(now);
        if (FBytesWanted >= 0 && FBytesRead >= FBytesWanted) {
            FBytesWanted = -1;
            FReadDone.notify_all();
        }
    }
}

void TRv500Sim::readInput(std::int64_t now)
{
    // In packet mode each read brings either one status byte (the line's settings changed, or
    // it was flushed) or a zero byte followed by data.
    char buffer[4097];
    int lineBaud = -1;
    int lineBits = 10;
    for (;;) {
        const ssize_t n = ::read(FMaster, buffer, sizeof buffer);
        if (n <= 0)
            break;
        if (buffer[0] != 0) {
            if (buffer[0] & TIOCPKT_IOCTL)
                FLineChanged = true;
            continue;
        }
        for (ssize_t i = 1; i < n; ++i) {
            // Announcements older than a second belong to writes that never arrived.
            while (!FTxSegments.empty() && now - FTxSegments.front().TimeNs > 1000000000)
                FTxSegments.pop_front();
            int baud, bits;
            bool fromLine = false, afterChange = false;
            std::int64_t sent = now;
            if (!FTxSegments.empty()) {
                // The writer's own time stamp: gaps between frames stay visible even when this
                // thread wakes late and reads two writes at once.
                TSegment& s = FTxSegments.front();
                baud = s.Baud;
                bits = s.Bits;
                sent = std::min(now, s.TimeNs);
                if (--s.Count <= 0)
                    FTxSegments.pop_front();
            } else {
                if (lineBaud < 0)
                    lineSettings(lineBaud, lineBits);
                baud = lineBaud;
                bits = lineBits;
                fromLine = true;
                afterChange = FLineChanged;
            }
            FRx.push_back({buffer[i], baud, bits, sent, fromLine, afterChange});
        }
        FBytesRead += n - 1;
        FLastRxNs = now;
    }
    if (lineBaud >= 0)
        FLineChanged = false;
}

void TRv500Sim::parseFrames(std::int64_t now, bool silence)
{
    while (!FRx.empty()) {
        // A silence of 3.5 characters ends whatever came before it.
        size_t end = FRx.size();
        bool closed = silence;
        for (size_t i = 1; i < FRx.size(); ++i)
            if (FRx[i].TimeNs - FRx[i - 1].TimeNs >= silenceNs() && !preambleOnly(i)) {
                end = i;
                closed = true;
                break;
            }
        QByteArray buf;
        buf.reserve(qsizetype(end));
        for (size_t i = 0; i < end; ++i)
            buf.append(FRx[i].Byte);
        auto discard = [&] {
            journal(TSimJournalEntry::TKind::BadFrame, buf, FRx.front().Baud);
            FRx.erase(FRx.begin(), FRx.begin() + qsizetype(end));
        };
        QByteArray preamble;
        for (const QByteArray& p : FDevice.AcceptedPreambles)
            if (!p.isEmpty() && buf.startsWith(p) && buf.size() > p.size())
                preamble = p;
        if (!preamble.isEmpty()) {
            // A preamble byte may just as well be a node address (252 is both): it counts as a
            // preamble only when a known function follows the address after it.
            const int at = int(preamble.size()) + 1;
            if (buf.size() > at && FDevice.RequestPduLength(buf.mid(at)) < 0)
                preamble.clear();
        }
        const int off = int(preamble.size());
        const bool a16 = FDevice.SlaveAddress >= 256 && buf[off] != 0;
        const int header = off + (a16 ? 2 : 1);
        const int pduLength = FDevice.RequestPduLength(buf.mid(header));
        if (pduLength < 0 || pduLength == 0 || buf.size() < header + pduLength + 2) {
            if (!closed)
                return;
            discard();
            continue;
        }
        const int total = header + pduLength + 2;
        const TRxByte first = FRx[size_t(off)];
        bool mixedRates = false;
        for (int i = off; i < total; ++i)
            mixedRates |= FRx[size_t(i)].Baud != first.Baud;
        const TRxFrame rx{buf.mid(off, total - off),
                          preamble,
                          a16,
                          mixedRates ? 0 : first.Baud,
                          first.FromLine,
                          first.AfterChange,
                          first.Bits,
                          first.TimeNs};
        FRx.erase(FRx.begin(), FRx.begin() + total);
        handleFrame(rx, now);
    }
}

int TRv500Sim::rateAfterChange(const TSimRequest& request, int lineBaud) const
{
    // A program changes its port's rate right after a frame only to hear the answer at the new
    // rate. So a frame read after the line left the rate the device listens at counts as sent
    // at that rate when the device's answer would go out at the rate the line has now; it went
    // out at the new rate otherwise. The answer's rate is found on a copy of the device, which
    // the request may change.
    if (lineBaud == FDevice.ListenBaud)
        return lineBaud;
    TSimDevice trial = FDevice;
    TSimRequest asSent = request;
    asSent.Baud = FDevice.ListenBaud;
    const TSimReply reply = trial.Execute(asSent);
    return reply.Kind != TSimReply::TKind::Silent && reply.Baud == lineBaud ? FDevice.ListenBaud
                                                                            : lineBaud;
}

void TRv500Sim::handleFrame(const TRxFrame& rx, std::int64_t now)
{
    const QByteArray body = rx.Frame.left(rx.Frame.size() - 2);
    if (SimWithCrc(body) != rx.Frame) {
        takeHeldCopy(now);
        journal(TSimJournalEntry::TKind::BadFrame, rx.Frame, rx.Baud);
        return;
    }
    const QByteArray& frame = rx.Frame;
    const int header = rx.A16 ? 2 : 1;
    TSimRequest request;
    request.Node =
        rx.A16 ? (std::uint8_t(frame[0]) << 8 | std::uint8_t(frame[1])) : std::uint8_t(frame[0]);
    request.A16 = rx.A16;
    request.Function = std::uint8_t(frame[header]);
    request.Pdu = body.mid(header);
    request.Preamble = rx.Preamble;
    request.Baud = rx.Baud;
    request.TimeMs = (now - FStartNs) / 1000000;
    if (rx.FromLine && rx.Baud > 0 && SimIsExpressProbe(request)) {
        expressCopy(request, rx, now);
        return;
    }
    takeHeldCopy(now);
    int baud = rx.Baud;
    if (rx.AfterChange && baud > 0)
        baud = rateAfterChange(request, baud);
    takeFrame(request, rx, baud, now);
}

void TRv500Sim::expressCopy(const TSimRequest& request, const TRxFrame& rx, std::int64_t now)
{
    if (rx.Frame != FSeries.Frame || FSeries.Copies >= kSimExpressCopies ||
        rx.FirstNs - FSeries.LastNs > kSeriesGapNs) {
        takeHeldCopy(now);
        FSeries = {rx.Frame, 0, 0};
    }
    const int copy = FSeries.Copies++;
    FSeries.LastNs = rx.FirstNs;
    if (copy == 0) {
        FHeldCopy = THeldCopy{request, rx};
        return;
    }
    if (FHeldCopy) {
        const THeldCopy held = *std::exchange(FHeldCopy, std::nullopt);
        takeFrame(held.Request, held.Rx, SimExpressCopyBaud(0), now);
    }
    takeFrame(request, rx, SimExpressCopyBaud(copy), now);
}

void TRv500Sim::takeHeldCopy(std::int64_t now)
{
    if (!FHeldCopy)
        return;
    const THeldCopy held = *std::exchange(FHeldCopy, std::nullopt);
    const int baud =
        held.Rx.AfterChange ? rateAfterChange(held.Request, held.Rx.Baud) : held.Rx.Baud;
    takeFrame(held.Request, held.Rx, baud, now);
}

void TRv500Sim::takeFrame(TSimRequest request, const TRxFrame& rx, int baud, std::int64_t now)
{
    using K = TSimJournalEntry::TKind;
    const QByteArray& frame = rx.Frame;
    const int node = request.Node;
    if (std::any_of(FOut.begin(), FOut.end(), [](const TOutgoing& o) { return o.GiveUpNs; })) {
        journal(K::Unheard, frame, baud);
        return;
    }
    const std::int64_t nowMs = (now - FStartNs) / 1000000;
    Rv500Advance(FDevice, nowMs);
    request.TimeMs = nowMs;
    if (baud != FDevice.ListenBaud) {
        journal(K::WrongBaud, frame, baud);
        return;
    }
    request.Baud = baud;
    if (node == 0) {
        journal(K::Broadcast, frame, baud);
        FDevice.Execute(request);
        return;
    }
    if (!FDevice.AcceptsNode(node)) {
        journal(K::OtherNode, frame, baud);
        return;
    }
    std::vector<TSimFault> faults;
    for (auto& f : FFaults) {
        if (f.Requests == 0)
            continue;
        if (f.From) {
            if (!f.From(request))
                continue;
            f.From = nullptr; // sprung: from here on it counts like any other
        }
        faults.push_back(f);
        if (f.Requests > 0)
            --f.Requests;
    }
    std::erase_if(FFaults, [](const TSimFault& f) { return f.Requests == 0; });
    if (std::any_of(faults.begin(), faults.end(),
                    [](const TSimFault& f) { return f.Kind == TSimFault::TKind::Deaf; })) {
        journal(K::Unheard, frame, baud);
        return;
    }

    journal(K::Request, frame, baud);
    const TSimReply reply = FDevice.Execute(request);

    // The request counts as received once its last byte would have arrived on a real line.
    std::int64_t ready = now;
    if (FPace)
        ready = std::max(now, rx.FirstNs + std::int64_t(frame.size()) * charNs(rx.Bits)) +
                std::int64_t(3.5 * double(charNs(rx.Bits)));
    ready += std::int64_t(FTurnaroundMs * 1e6);
    for (const auto& f : faults)
        if (f.Kind == TSimFault::TKind::Pause)
            FPausedUntilNs = std::max(FPausedUntilNs, now + std::int64_t(f.Value) * 1000000);
    ready = std::max(ready, FPausedUntilNs);

    QByteArray pdu = reply.Pdu;
    bool silent = reply.Kind == TSimReply::TKind::Silent;
    for (const auto& f : faults) {
        using F = TSimFault::TKind;
        switch (f.Kind) {
        case F::Silence:
            silent = true;
            break;
        case F::ExceptionReply:
            pdu = TSimReply::Exception(request.Function, std::uint8_t(f.Value)).Pdu;
            silent = false;
            break;
        case F::ByteCountField:
            if (pdu.size() > 1 && request.Function == 0x03)
                pdu[1] = char(std::uint8_t(pdu[1]) + f.Value);
            break;
        case F::FewerRegisters:
            if (request.Function == 0x03 && pdu.size() > 2) {
                const int keep = std::max(0, std::uint8_t(pdu[1]) / 2 - f.Value);
                pdu = pdu.left(2 + 2 * keep);
                pdu[1] = char(2 * keep);
            }
            break;
        case F::EchoCount:
            if (request.Function == 0x10 && pdu.size() >= 5) {
                pdu[3] = char((f.Value >> 8) & 0xFF);
                pdu[4] = char(f.Value & 0xFF);
            }
            break;
        default:
            break;
        }
    }
    if (silent && std::none_of(faults.begin(), faults.end(), [](const TSimFault& f) {
            return f.Kind == TSimFault::TKind::Chatter;
        }))
        return;
    QByteArray out = silent ? QByteArray() : SimWithCrc(frame.left(rx.A16 ? 2 : 1) + pdu);
    scheduleReply(out, faults, rx.Bits, ready, reply.Baud);
}

void TRv500Sim::scheduleReply(const QByteArray& reply, std::vector<TSimFault> faults, int bits,
                              std::int64_t readyNs, int replyBaud)
{
    const bool ownRate = replyBaud != 0;
    const int baud = ownRate ? replyBaud : FDevice.ListenBaud;
    using F = TSimFault::TKind;
    QByteArray bytes = reply;
    std::int64_t start = readyNs;
    int chunk = 0;
    std::int64_t gapNs = 0;
    QByteArray stray;
    int chatterMs = 0;
    for (const auto& f : faults) {
        switch (f.Kind) {
        case F::BadCrc:
            if (!bytes.isEmpty())
                bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x5A);
            break;
        case F::PartialReply:
            bytes = bytes.left(std::max(0, f.Value));
            break;
        case F::LateReply:
            start += std::int64_t(f.Value) * 1000000;
            break;
        case F::ChunkedReply:
            chunk = std::max(1, f.Value);
            gapNs = std::int64_t(f.GapMs) * 1000000;
            break;
        case F::StrayBytes:
            stray += f.Bytes;
            break;
        case F::Chatter:
            chatterMs = f.Value;
            break;
        default:
            break;
        }
    }
    const std::int64_t ch = charNs(bits);
    if (FPace)
        start = std::max(start, FLineFreeNs);
    if (chatterMs > 0) {
        // Noise, one character after the other, instead of an answer.
        const std::int64_t end = start + std::int64_t(chatterMs) * 1000000;
        QByteArray noise;
        int i = 0;
        for (std::int64_t t = start; t < end; t += ch, ++i) {
            const QByteArray b(1, kNoise[i % 4]);
            schedule(t, b, true, FDevice.ListenBaud);
            noise += b;
        }
        journal(TSimJournalEntry::TKind::Noise, noise, FDevice.ListenBaud);
        FLineFreeNs = end;
        return;
    }
    if (!stray.isEmpty()) {
        schedule(start, stray, true, FDevice.ListenBaud);
        journal(TSimJournalEntry::TKind::Noise, stray, FDevice.ListenBaud);
        if (FPace)
            start += std::int64_t(stray.size()) * ch;
    }
    journal(TSimJournalEntry::TKind::Reply, bytes, baud);
    std::int64_t t = start;
    if (chunk > 0) {
        for (qsizetype at = 0; at < bytes.size(); at += chunk, t += gapNs)
            schedule(t, bytes.mid(at, chunk), false, baud, ownRate);
    } else if (FPace) {
        // Groups of about a millisecond, each written when its last byte would have arrived:
        // never earlier than the line allows, without a wake-up per byte at high rates.
        const qsizetype group =
            std::max<qsizetype>(1, qsizetype(1000000 / std::max<std::int64_t>(ch, 1)));
        for (qsizetype at = 0; at < bytes.size(); at += group) {
            const qsizetype n = std::min(group, bytes.size() - at);
            t += n * ch;
            schedule(t, bytes.mid(at, n), false, baud, ownRate);
        }
    } else if (!bytes.isEmpty()) {
        schedule(t, bytes, false, baud, ownRate);
    }
    if (ownRate && !bytes.isEmpty())
        FOut.back().AnswerEndNs = FOut.back().DueNs;
    FLineFreeNs = t;
}

void TRv500Sim::schedule(std::int64_t dueNs, const QByteArray& bytes, bool noise, int baud,
                         bool ownRate)
{
    // Outgoing bytes keep their order; a later item is never due before an earlier one.
    if (!FOut.empty())
        dueNs = std::max(dueNs, FOut.back().DueNs);
    // The master has a second to bring its port to the answer's rate.
    FOut.push_back({dueNs, bytes, baud, noise, ownRate ? dueNs + 1000000000 : 0});
}

bool TRv500Sim::lineReadyFor(const TOutgoing& out, std::int64_t now)
{
    // The device answers once the line has been quiet for a while: the master may still be
    // putting further frames on it (an Express probe at the slower rates).
    constexpr std::int64_t quietNs = 20000000;
    int lineBaud = 0;
    int bits = 10;
    lineSettings(lineBaud, bits);
    // Only the time the answer waits for the quiet itself is the device's: a port still at
    // another rate, or a master still sending, is the master's.
    const bool atRate = lineBaud == out.Baud && FRx.empty();
    if (FQuietSinceNs >= 0 && (!atRate || now - FLastRxNs >= quietNs))
        FQuietNs += now - std::exchange(FQuietSinceNs, -1);
    if (atRate && now - FLastRxNs >= quietNs)
        return true;
    if (now < out.GiveUpNs) {
        if (atRate && FQuietSinceNs < 0)
            FQuietSinceNs = now;
        FOut.front().DueNs = now + 1000000; // look again in a millisecond
        return false;
    }
    FQuietSinceNs = -1;
    journal(TSimJournalEntry::TKind::LostReply, out.Bytes, out.Baud);
    FOut.front().GiveUpNs = 0;
    FOut.front().Bytes.clear();
    return true;
}
