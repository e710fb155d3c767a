#pragma once
// The simulated RV-500 at the link: it serves the master side of a pseudo-terminal (raw mode,
// its own slave descriptor kept open so the line never hangs up) from a thread of its own, so
// the program talks to it through a real serial port. It knows each frame's baud rate from the
// serial wrapper's write observer (in the same process) or, for other writers, from the line's
// settings when it reads the frame; it answers only frames sent at its listening rate. A writer
// in another process may have moved the line on by then: the pseudo-terminal reports each change
// of the settings, but ahead of bytes written before it, so a frame read late is placed by what
// the writer did next (see rateAfterChange and expressCopy). It keeps a journal of every
// frame, injects faults on demand and, when asked, paces requests and replies at the line rate.
#include "sim_device.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A fault that the device shows for the next Requests requests addressed to it (-1: until
// cleared). Several faults may apply to one request.
struct TSimFault
{
    enum class TKind {
        Silence,        // no reply
        PartialReply,   // only the first Value bytes of the reply
        BadCrc,         // the reply's CRC is wrong
        ByteCountField, // the byte-count field says Value more than the data (CRC made to fit)
        FewerRegisters, // a $03 reply carries Value registers fewer, consistently counted
        EchoCount,      // a $10 reply echoes the register count Value
        ExceptionReply, // an exception response with code Value
        StrayBytes,     // Bytes go out just before the reply
        ChunkedReply,   // the reply in chunks of Value bytes, GapMs apart
        LateReply,      // the reply starts Value ms late (once, or for every request with -1)
        Pause,          // the device stops for Value ms from this request on; what arrives
                        // meanwhile is answered, in order, when it resumes
        Chatter,        // instead of replying, noise bytes for Value ms at the line rate
        Deaf,           // the request never reaches the device: not carried out, not answered
    };
    TKind Kind = TKind::Silence;
    int Requests = 1;
    int Value = 0;
    int GapMs = 0;
    QByteArray Bytes{};
    // The fault lies in wait until a request that this accepts comes, and counts its Requests
    // from that one on (none: from the next request). It runs on the simulator's thread.
    std::function<bool(const TSimRequest&)> From{};
};

struct TSimJournalEntry
{
    enum class TKind {
        Request,   // a valid frame for this device, at its listening rate
        Broadcast, // node 0: executed, never answered
        OtherNode, // a valid frame for another node
        WrongBaud, // a frame sent at another rate than the device listens at
        BadFrame,  // bytes that formed no valid frame (bad CRC, noise, fillers)
        Reply,     // what the device sent (faults included)
        Noise,     // chatter the device sent
        LostReply, // an answer at another rate than the master's port listened at: garbage on a
                   // real line, so it never reaches the master
        Unheard,   // a frame that came while the device was answering at a rate of its own: on
                   // a half-duplex line the two collide; or one a deaf device never heard
    };
    TKind Kind;
    QByteArray Bytes;
    int Baud = 0;      // the line rate of the bytes
    qint64 TimeUs = 0; // since the simulator started
};

class TRv500Sim
{
  public:
    struct TOptions
    {
        int SlaveAddress = 1;
        int Baud = 9600;
        int RegisterTableVersion = 0;
        bool Pace = false;
        // The device reads what the line brings only this long after it came (0: at once), as
        // a busy computer may wake it late: tests force the read after the master's next step.
        int LateReadMs = 0;
        // The device reads the line only when ReadNow asks it to: a test chooses the line's
        // settings at each read, as a busy computer's late wake-ups would.
        bool ReadOnRequest = false;
    };
    TRv500Sim();
    explicit TRv500Sim(const TOptions& options);
    ~TRv500Sim();
    TRv500Sim(const TRv500Sim&) = delete;
    TRv500Sim& operator=(const TRv500Sim&) = delete;

    // The slave side, to be opened as a serial port: a link of the simulator's own to the
    // pseudo-terminal ("/tmp/rv500sim-x1Yz2w/line" to "/dev/pts/5"), gone with the simulator.
    QString DevicePath() const { return FSlavePath; }

    // The device, under the simulator's lock (it runs on the simulator's thread otherwise).
    void WithDevice(const std::function<void(TSimDevice&)>& f);
    void SetRegisters(int start, const std::vector<std::uint16_t>& values);
    std::uint16_t Register(int address);
    // A copy of the RV-500's own state, and the words written to its command register, in order.
    TSimRv500 Rv500();
    std::vector<std::uint16_t> CommandWords();

    // Pacing: the request counts as received only after its own time on the line, the reply
    // starts 3.5 character times later and leaves byte by byte at the line rate.
    void SetPacing(bool on);
    // The device's own processing time before it answers (on top of the pacing).
    void SetTurnaroundMs(double ms);
    double TurnaroundMs() const;

    void InjectFault(const TSimFault& fault);
    void ClearFaults();

    // With ReadOnRequest: reads what the line brought, once the first totalBytes bytes a writer
    // put on it have all come through (a pseudo-terminal passes bytes on a moment after their
    // write returned), and returns when the frames read are handled; false after 2 s without.
    bool ReadNow(qint64 totalBytes);

    std::vector<TSimJournalEntry> Journal() const;
    std::vector<TSimJournalEntry> Journal(TSimJournalEntry::TKind kind) const;
    // The journal's clock: microseconds since the simulator started.
    qint64 ElapsedUs() const;
    // How much later than their line time allows the answers sent at a rate of their own ended,
    // in all, as far as the device held them back for a quiet line (microseconds since the
    // start): a delay of the device's, which the master cannot shorten.
    qint64 QuietLineWaitUs() const;
    void ClearJournal();

  private:
    struct TRxByte
    {
        char Byte;
        int Baud;
        int Bits;
        std::int64_t TimeNs;
        // The rate was read off the line's settings, not announced by the writer.
        bool FromLine = false;
        // Read after the line's settings changed: they may have been sent at an earlier rate.
        bool AfterChange = false;
    };
    // A frame as read: its bytes' rate is that of its first byte after the preamble (0 where its
    // bytes came at different rates).
    struct TRxFrame
    {
        QByteArray Frame;
        QByteArray Preamble;
        bool A16 = false;
        int Baud = 0;
        bool FromLine = false;
        bool AfterChange = false;
        int Bits = 10;
        std::int64_t FirstNs = 0;
    };
    struct TSegment
    {
        int Count;
        int Baud;
        int Bits;
        std::int64_t TimeNs;
    };
    struct TOutgoing
    {
        std::int64_t DueNs;
        QByteArray Bytes;
        int Baud;
        bool Noise;
        // An answer at a rate of its own: it waits for a quiet line at that rate (the master
        // switches its port after its last frame) and is lost when the port never gets there.
        std::int64_t GiveUpNs = 0;
        // The last bytes of such an answer: when they were due.
        std::int64_t AnswerEndNs = 0;
    };
    void run();
    void readInput(std::int64_t now);
    void parseFrames(std::int64_t now, bool silence);
    void handleFrame(const TRxFrame& rx, std::int64_t now);
    // The device takes a frame sent at baud: it hears it at its own rate only.
    void takeFrame(TSimRequest request, const TRxFrame& rx, int baud, std::int64_t now);
    // The rate of a frame read after the line's rate changed to lineBaud.
    int rateAfterChange(const TSimRequest& request, int lineBaud) const;
    // A copy of an Express probe whose rate was read off the line: the master sends one copy at
    // every rate, fastest first, so a copy's place among those that followed one another tells
    // its rate. A first copy waits for the second, or for a quiet line (a probe sent once).
    void expressCopy(const TSimRequest& request, const TRxFrame& rx, std::int64_t now);
    // The first copy that waited, taken at the rate the line showed.
    void takeHeldCopy(std::int64_t now);
    void scheduleReply(const QByteArray& reply, std::vector<TSimFault> faults, int bits,
                       std::int64_t readyNs, int replyBaud);
    void schedule(std::int64_t dueNs, const QByteArray& bytes, bool noise, int baud,
                  bool ownRate = false);
    // Whether an answer at its own rate may go out now; false to wait a little longer.
    bool lineReadyFor(const TOutgoing& out, std::int64_t now);
    void journal(TSimJournalEntry::TKind kind, const QByteArray& bytes, int baud);
    std::int64_t charNs(int bits) const;
    void lineSettings(int& baud, int& bits) const;
    std::int64_t silenceNs() const;
    // The silence that ends what has been received so far.
    std::int64_t rxSilenceNs() const;
    // Whether the first n bytes received are an accepted preamble and nothing else.
    bool preambleOnly(size_t n) const;
    void wake();

    int FMaster = -1;
    int FSlave = -1;
    int FWake = -1;
    QString FSlavePath;
    QString FPtsPath;
    QString FLinkFolder;
    int FObserver = 0;

    mutable std::mutex FMutex;
    TSimDevice FDevice;
    bool FPace = false;
    double FTurnaroundMs = 0;
    std::vector<TSimFault> FFaults;
    std::vector<TSimJournalEntry> FJournal;
    std::deque<TSegment> FTxSegments; // bytes announced by the write observer
    std::vector<TRxByte> FRx;
    std::deque<TOutgoing> FOut;
    std::int64_t FLineFreeNs = 0;
    std::int64_t FPausedUntilNs = 0;
    std::int64_t FLastRxNs = 0;
    // The answer at a rate of its own under way: since when it waits for nothing but a quiet
    // line (-1: it does not), and how long it has so far; all answers' delay from it.
    std::int64_t FQuietSinceNs = -1;
    std::int64_t FQuietNs = 0;
    std::int64_t FQuietLineWaitNs = 0;
    std::int64_t FStartNs = 0;
    // Whether the line has reported a change of its settings since its bytes were last read.
    bool FLineChanged = false;
    std::int64_t FLateReadNs = 0;
    std::int64_t FReadDueNs = 0; // a late read's time; 0 while nothing waits
    bool FReadOnRequest = false;
    qint64 FBytesRead = 0;    // data bytes read from the line since the start
    qint64 FBytesWanted = -1; // what a ReadNow waits for; -1 while none waits
    std::condition_variable FReadDone;
    struct TExpressSeries
    {
        QByteArray Frame;
        int Copies = 0;
        std::int64_t LastNs = 0;
    };
    TExpressSeries FSeries;
    struct THeldCopy
    {
        TSimRequest Request;
        TRxFrame Rx;
    };
    std::optional<THeldCopy> FHeldCopy;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};
