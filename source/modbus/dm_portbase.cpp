#include "dm_portbase.h"

#include "Format.h"
#include "Guarded.h"
#include "SerialPort.h"
#include "Trace.h"
#include "Wait.h"
#include "pd_modbusutils.h"

#include <QTime>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// Scheduling on a loaded machine may stretch the spacing of a slow device's answers a little
// beyond the silence limit; the wait for late answers allows for it.
constexpr qint64 kLateAnswerMarginMs = 50;

// Whether response could be the answer to request: the same address and function, and the byte
// count (a read) or the echoed start and count (a preset) that request asks for.
bool MayAnswer(const QByteArray& request, bool a16, const QByteArray& response)
{
    const int h = a16 ? 2 : 1;
    if (request.size() < h + 5 || response.size() < h + 2 ||
        response.left(h + 1) != request.left(h + 1))
        return false;
    const auto at = [](const QByteArray& b, int i) { return std::uint8_t(b[i]); };
    switch (at(request, h)) {
    case 0x03:
        return at(response, h + 1) ==
               std::uint8_t(2 * (at(request, h + 3) << 8 | at(request, h + 4)));
    case 0x10:
        return response.size() >= h + 5 && response.mid(h + 1, 4) == request.mid(h + 1, 4);
    default:
        return true;
    }
}

// Whether bytes are a Modbus exception answer to request: its address, its function code with
// bit 7 set, the exception code and a good CRC.
bool IsExceptionAnswer(const QByteArray& request, bool a16, const QByteArray& bytes)
{
    const int h = a16 ? 2 : 1;
    return request.size() > h && bytes.size() == h + 4 && bytes.left(h) == request.left(h) &&
           std::uint8_t(bytes[h]) == (std::uint8_t(request[h]) | 0x80) && IsResponseCrcOK(bytes);
}
} // namespace

TdmPortBase::TdmPortBase(std::unique_ptr<TSerialComponent> port)
    : FComModbus(port ? std::move(port) : std::make_unique<TSerialPort>())
{
    FComModbus->SetBaud(9600);
    FComModbus->OnTriggerAvail = [this](int count) { comModbusTriggerAvail(count); };
    FComModbus->OnPortFailure = [this](std::exception_ptr error) {
        if (FState != mpIdle)
            failExchange(error);
    };
    FTimer.setSingleShot(true);
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(int(FBlockingTimeout));
    FLineClock.start();
    connect(&FTimer, &QTimer::timeout, this, [this] { guarded([this] { tmrTimeoutTimer(); }); });
}

TdmPortBase::~TdmPortBase()
{
    FComModbus->OnTriggerAvail = nullptr;
    FComModbus->OnPortFailure = nullptr;
}

void TdmPortBase::SetBlockingFlag(bool value)
{
    FBlockingFlag = value;
    if (Trace::Enabled())
        Trace::Send(QStringLiteral("BlockingFlag: %1")
                        .arg(value ? QStringLiteral("True") : QStringLiteral("False")));
}

void TdmPortBase::SetPreSendDelay(std::uint32_t ms)
{
    FPreSendDelay = std::min<std::uint32_t>(ms, 65535);
}

void TdmPortBase::SetBlockingTimeout(std::uint32_t ms)
{
    FBlockingTimeout = std::clamp<std::uint32_t>(ms, 1, INT_MAX);
    FTimer.setInterval(int(FBlockingTimeout));
}

void TdmPortBase::BeginBlocking()
{
    FPortFailure = nullptr;
    SetBlockingFlag(true);
}

void TdmPortBase::EndBlocking()
{
    if (FState == mpReceive)
        settleExchange(false); // an abort: the frames sent may still be answered
    FTimer.stop();
    SetBlockingFlag(false);
    FState = mpIdle;
}

void TdmPortBase::ResetCounters()
{
    RetryCount = NoResponseCount = PartialCount = BytesIn = BytesOut = RejectedBytes = 0;
}

std::exception_ptr TdmPortBase::TakePortFailure()
{
    std::exception_ptr out;
    std::swap(out, FPortFailure);
    return out;
}

QByteArray TdmPortBase::FormatHexLine(const char* direction, const QByteArray& bytes)
{
    QByteArray line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toLatin1();
    line += ' ';
    line += direction;
    line += "> ";
    for (char c : bytes) {
        line += QByteArray::number(std::uint8_t(c), 16).toUpper().rightJustified(2, '0');
        line += ' ';
    }
    if (qstrcmp(direction, "RX") == 0)
        line += IsResponseCrcOK(bytes) ? "[CRC OK]" : "[CRC ERROR]";
    return line;
}

bool TdmPortBase::SendModbus(const QByteArray& Frame, bool Force)
{
    auto& com = *FComModbus;
    if (Trace::Enabled())
        Trace::Send(Format(QStringLiteral("Baud: %d, PresendDelay: %d, Timeout: %d, Retries: %d"),
                           com.Baud(), FPreSendDelay, FBlockingTimeout, FBlockingRetries));
    if (!Force && FState != mpIdle) {
        Trace::SendWarning(QStringLiteral("SendModbus refused: an exchange is in flight"));
        return false;
    }
    // A forced send inside an exchange (probes at several rates) keeps what came meanwhile: it
    // may be the answer to an earlier probe of the same exchange.
    const bool newExchange = FState == mpIdle;
    FState = mpSend;
    if (newExchange) {
        if (FLateOwed > 0 && com.Baud() != FLateBaud)
            FLateOwed = 0; // answers at another rate never form a frame here
        if (FLateOwed > 0 && FLateHeard) {
            drainLateReplies();
            if (FState == mpSend && AbortRequested && AbortRequested()) {
                FState = mpIdle;
                throw EModbusAbort(QStringLiteral("<TdmPortBase> SendModbus aborted while waiting "
                                                  "for late answers"));
            }
            if (FState != mpSend) {
                // The port failed (or an abort ended the wait) before the frame went out.
                if (auto failure = TakePortFailure())
                    std::rethrow_exception(failure);
                return false;
            }
        }
        // A request that was never answered at all (a device absent, or one that paused) is
        // not waited for, or a scan of many nodes would crawl; its late answers, should they
        // come, are refused instead.
        FLateArmed = FLateOwed > 0;
        // Nothing received before this frame goes out can be its answer.
        FLateAssembler.Clear();
        com.FlushInBuffer();
    }
    const QByteArray frame = AppendCrc16(Frame);
    BytesOut += std::int32_t(frame.size());
    if (SendPreamble)
        TraceBytes(QStringLiteral("Sending Preamble"), Preamble);
    if (Trace::Enabled() && frame.size() >= 4) {
        const double ms = frame.size() * MsPerByte(com.Baud());
        const auto b = [&](int i) { return int(std::uint8_t(frame[i])); };
        const QString line =
            UseA16
                ? Format(QStringLiteral(
                             "> SendModbus: addr $%2.2x%2.2x(%d), cmd $%2.2x, %d bytes (%.3f ms)"),
                         b(0), b(1), b(0) << 8 | b(1), b(2), int(frame.size()), ms)
                : Format(QStringLiteral("> SendModbus: addr $%2.2x(%d), cmd $%2.2x, %d bytes "
                                        "(%.3f ms)"),
                         b(0), b(0), b(1), int(frame.size()), ms);
        TraceBytes(line, frame);
    }
    try {
        // The pre-send delay runs first, events flowing, and ends early on an abort: it may be
        // set as long as a minute.
        if (const int delay = int(FPreSendDelay); delay > 0) {
            const auto aborted = [this] { return AbortRequested && AbortRequested(); };
            Wait::WaitUntil(aborted, delay);
            if (aborted()) {
                FState = mpIdle;
                throw EModbusAbort(QStringLiteral("<TdmPortBase> SendModbus aborted during the "
                                                  "pre-send delay"));
            }
        }
        if (SendPreamble && !Preamble.isEmpty())
            com.WriteAndWait(Preamble);
        com.WriteAndWait(frame);
    } catch (...) {
        FState = mpIdle;
        throw;
    }
    if (FState != mpSend) {
        // The port failed (or an abort ended the send) while the frame was going out.
        if (auto failure = TakePortFailure())
            std::rethrow_exception(failure);
        return false;
    }
    FTimer.stop();
    FLineClock.restart();
    const bool broadcast = !UseA16 && frame[0] == 0;
    FLastSendAwaited = !broadcast && FBlockingFlag;
    LastResponse.clear();
    if (FLastSendAwaited) {
        ++FAwaitedSends;
        FAttemptBytes.clear();
        RetriesLeft = FBlockingRetries;
        LastRequest = frame;
        SendBaud = com.Baud();
        FAssembler.Clear();
        FState = mpReceive;
        if (newExchange) {
            FSendsByRate.clear();
            FRefused = 0;
            FHeard = false;
        }
        ++FSendsByRate[SendBaud];
        ++FExchange;
        startAttempt(FBlockingTimeout);
    } else {
        FState = mpIdle;
        // Nothing will answer: a blocking caller must not wait for ever.
        if (FBlockingFlag)
            SetBlockingFlag(false);
    }
    if (OnBytesTransmitted)
        OnBytesTransmitted(this, frame);
    if (OnDataTransmitted)
        OnDataTransmitted(this, FormatHexLine("TX", frame));
    return true;
}

void TdmPortBase::startAttempt(std::uint32_t firstInterval)
{
    // A line that never falls silent (chatter) still ends the attempt: the silence limit plus
    // twice the time of the longest frame.
    const double frameMs =
        2.0 * MaxFrameLength(UseA16) * CharTimeMs(SendBaud, FComModbus->Settings().BitsPerChar());
    FAttemptLimitMs = qint64(firstInterval) + qint64(std::ceil(frameMs));
    FAttemptClock.start();
    FTimer.start(int(std::min<qint64>(firstInterval, INT_MAX)));
}

void TdmPortBase::restartTimer()
{
    const qint64 left = FAttemptLimitMs - FAttemptClock.elapsed();
    FTimer.start(int(std::clamp<qint64>(left, 0, FBlockingTimeout)));
}

void TdmPortBase::comModbusTriggerAvail(int Count)
{
    FTimer.stop();
    const QByteArray batch = FComModbus->ReadAll();
    (void)Count;
    if (!batch.isEmpty()) {
        FLineClock.restart();
        FHeard = FHeard || FState == mpReceive;
    }
    bool overflow = false;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        ++BytesIn;
        if (i == batch.size() - 1)
            TraceBytes(QStringLiteral("< Bytes In: %1").arg(batch.size()), batch);
        // Between exchanges, the answers still owed are picked out and counted.
        if (FState != mpReceive && !AllowAsyncReceive && FLateOwed > 0) {
            drainByte(std::uint8_t(batch[i]));
            continue;
        }
        if (!overflow) {
            if (FState == mpReceive)
                noteExceptionAnswer(std::uint8_t(batch[i]));
            parseByte(std::uint8_t(batch[i]));
            overflow = FState == mpReceive && FAssembler.Buffer().size() >= MaxFrameLength(UseA16);
        }
    }
    if (overflow) {
        // The receive buffer is full without a complete frame: the rest of the batch belongs to
        // the same flood, and the attempt ends as a partial response.
        Trace::SendWarning(QStringLiteral("Receive buffer full"));
        DoTimeout();
    } else if (FState == mpReceive) {
        restartTimer();
    }
}

void TdmPortBase::noteExceptionAnswer(std::uint8_t b)
{
    // Only an attempt's first bytes can form it: after anything else it is not recognised, and
    // the send counts as one without an answer.
    if (FAttemptBytes.size() >= (UseA16 ? 6 : 5))
        return;
    FAttemptBytes.append(char(b));
    if (IsExceptionAnswer(LastRequest, UseA16, FAttemptBytes)) {
        ++FExceptionAnswers;
        if (OnExceptionAnswer)
            OnExceptionAnswer(this);
    }
}

void TdmPortBase::parseByte(std::uint8_t b)
{
    FTimer.stop();
    if (FState != mpReceive && !AllowAsyncReceive)
        return;
    const auto step = FAssembler.Push(b, UseA16, FBlockingFlag, LastRequest);
    switch (step.Result) {
    case TResponseAssembler::TResult::Rejected: {
        ++RejectedBytes;
        static const char* const kOrdinal[] = {"1st", "2nd", "3rd"};
        if (Trace::Enabled())
            Trace::Send(
                Format(QStringLiteral("* Reject: [$%2.2x] <> [$%2.2x] %s byte sent"), int(b),
                       int(step.SentByte),
                       QString::fromLatin1(kOrdinal[std::clamp(step.RejectedPosition, 1, 3) - 1])));
        break;
    }
    case TResponseAssembler::TResult::Complete: {
        const QByteArray response = FAssembler.Take();
        if (refuseAsLate(response))
            break;
        QString text;
        if (Trace::Enabled())
            text = Format(QStringLiteral("%s%s $%2.2X response, %d bytes (%.3f ms)"),
                          UseA16 ? QStringLiteral("A16 ") : QString(),
                          QString::fromLatin1(step.Kind->TraceName), int(step.Kind->Code),
                          int(response.size()), response.size() * MsPerByte(FComModbus->Baud()));
        CompleteResponse(response, text);
        break;
    }
    case TResponseAssembler::TResult::Appended:
    case TResponseAssembler::TResult::Overflow:
        break;
    }
}

void TdmPortBase::CompleteResponse(const QByteArray& Response, const QString& TraceText)
{
    TraceBytes(TraceText, Response);
    FAssembler.Clear();
    if (FState != mpReceive && !AllowAsyncReceive)
        return;
    if (FState == mpReceive)
        settleExchange(true);
    finish(Response);
    if (OnBytesReceived)
        OnBytesReceived(this, Response);
    if (OnDataReceived)
        OnDataReceived(this, FormatHexLine("RX", Response));
}

void TdmPortBase::finish(const QByteArray& response)
{
    FTimer.stop();
    FState = mpIdle;
    SetBlockingFlag(false);
    LastResponse = response;
}

void TdmPortBase::tmrTimeoutTimer()
{
    FTimer.stop();
    DoTimeout();
}

void TdmPortBase::DoTimeout()
{
    if (AllowAsyncReceive) {
        finish(FAssembler.Take());
        if (OnBytesReceived)
            OnBytesReceived(this, LastResponse);
        return;
    }
    if (FState != mpReceive)
        return;
    if (RetriesLeft >= 1) {
        resend();
        return;
    }
    settleExchange(false);
    if (!FAssembler.Buffer().isEmpty()) {
        Trace::Send(QStringLiteral("DoTimeout [bytes received]"));
        TraceBytes(QStringLiteral("FRecvBuffer"), FAssembler.Buffer());
        finish(FAssembler.Take());
        ++PartialCount;
        if (OnBytesReceived)
            OnBytesReceived(this, LastResponse);
    } else {
        Trace::Send(QStringLiteral("DoTimeout [no response]"));
        finish({});
        ++NoResponseCount;
        if (OnResponseTimeout)
            OnResponseTimeout(this);
    }
}

void TdmPortBase::resend()
{
    auto& com = *FComModbus;
    --RetriesLeft;
    ++FSendsByRate[SendBaud];
    ++FAwaitedSends;
    FAttemptBytes.clear();
    if (FAssembler.Buffer().isEmpty())
        ++NoResponseCount;
    else
        ++PartialCount;
    ++RetryCount;
    Trace::Send(Format(QStringLiteral("DoTimeout [retry], new retry count = %d"), RetryCount));
    TraceBytes(QStringLiteral("discard FRecvBuffer"), FAssembler.Buffer());
    FAssembler.Clear();
    const std::uint64_t exchange = FExchange;
    // The re-send goes out at the rate of the first send even when the caller has switched the
    // port to listen at another; the serial layer changes the rate only after the frame has left.
    const int listenBaud = com.Baud();
    com.SetBaud(SendBaud);
    int pause = 0;
    try {
        if (FlushBeforeRetry) {
            com.Write(QByteArray(LastRequest.size(), char(0xFF)));
            Trace::Send(QStringLiteral("*Flush before retry*"));
            pause = 20; // the fillers, then 20 ms of quiet before the frame
        }
        TraceBytes(QStringLiteral("Re-send modbus message"), LastRequest);
        com.Write(
            LastRequest,
            [this, exchange](std::exception_ptr error) { resendDone(exchange, error); }, pause);
    } catch (...) {
        com.SetBaud(listenBaud);
        failExchange(std::current_exception());
        return;
    }
    com.SetBaud(listenBaud);
    // Until the frame has left, allow for its own time on the line as well.
    const double frameMs = LastRequest.size() * CharTimeMs(SendBaud, com.Settings().BitsPerChar());
    const double fillersMs = FlushBeforeRetry ? frameMs : 0;
    startAttempt(FBlockingTimeout + std::uint32_t(std::ceil(frameMs + fillersMs)) + pause);
}

void TdmPortBase::resendDone(std::uint64_t exchange, std::exception_ptr error)
{
    if (exchange != FExchange || FState != mpReceive)
        return;
    if (!error)
        FLineClock.restart();
    if (error)
        failExchange(error);
    else if (FAssembler.Buffer().isEmpty())
        startAttempt(FBlockingTimeout); // the silence limit runs from the frame's last byte
}

void TdmPortBase::failExchange(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Trace::SendError(QStringLiteral("Exchange ended by a port error: ") + ExceptionMessage(e));
    }
    FPortFailure = error;
    FAssembler.Clear();
    if (FState == mpReceive)
        settleExchange(false);
    finish({});
}

void TdmPortBase::settleExchange(bool answered)
{
    // A device hears the frames sent at its own rate only: frames at several rates (a probe
    // for a device whose rate is unknown) owe as many answers as the busiest rate.
    int sends = 0;
    for (const auto& [rate, count] : FSendsByRate)
        sends = std::max(sends, count);
    FSendsByRate.clear();
    if (sends == 0)
        return;
    // A refused reply may have been this request's own answer (a lost frame of the earlier
    // request looks the same): counting it here keeps one lost frame from costing every later
    // request a retry.
    const int owed = std::max(0, sends - (answered ? 1 : 0) - FRefused);
    FRefused = 0;
    FLateArmed = false;
    FLateAssembler.Clear();
    FLateOwed = owed;
    if (owed > 0) {
        FLateRequest = LastRequest;
        FLateA16 = UseA16;
        FLateBaud = FComModbus->Baud();
        FLateTimeout = FBlockingTimeout;
        FLateHeard = FHeard;
        Trace::Send(
            Format(QStringLiteral("%d answer(s) to the last request may still come"), owed));
    }
}

void TdmPortBase::drainLateReplies()
{
    // The answers of a slow device come as far apart as the request's sends were: the silence
    // limit and the re-sent frame's own time.
    const double frameMs =
        FLateRequest.size() * CharTimeMs(SendBaud, FComModbus->Settings().BitsPerChar());
    // The silence limit is the one the owing exchange ran with, not the next one's.
    const qint64 quietMs =
        qint64(FLateTimeout) + qint64(std::ceil(2 * frameMs)) + kLateAnswerMarginMs;
    Trace::Send(Format(QStringLiteral("Waiting for %d late answer(s) before sending"), FLateOwed));
    // A line that never falls quiet still ends the wait: one quiet span for each answer owed.
    QElapsedTimer clock;
    clock.start();
    const qint64 limitMs = quietMs * (FLateOwed + 1);
    // An abort ends the wait at once, as it ends the pre-send delay.
    const auto done = [this] {
        return FLateOwed == 0 || FState != mpSend || (AbortRequested && AbortRequested());
    };
    while (!done() && !Wait::ShutdownRequested()) {
        const qint64 left = std::min(quietMs - FLineClock.elapsed(), limitMs - clock.elapsed());
        if (left <= 0)
            break;
        Wait::WaitUntil(done, int(std::min<qint64>(left, INT_MAX)));
    }
    if (FLateOwed > 0)
        Trace::Send(Format(QStringLiteral("%d late answer(s) still owed: look-alike replies are "
                                          "refused"),
                           FLateOwed));
}

void TdmPortBase::drainByte(std::uint8_t b)
{
    const auto step = FLateAssembler.Push(b, FLateA16, true, FLateRequest);
    if (step.Result == TResponseAssembler::TResult::Complete) {
        TraceBytes(QStringLiteral("Late answer discarded"), FLateAssembler.Take());
        if (--FLateOwed == 0)
            FLateArmed = false;
    } else if (step.Result == TResponseAssembler::TResult::Overflow) {
        FLateAssembler.Clear();
    }
}

bool TdmPortBase::refuseAsLate(const QByteArray& response)
{
    if (FState != mpReceive || !FLateArmed || FLateOwed <= 0 || LastRequest == FLateRequest ||
        FComModbus->Baud() != FLateBaud || !MayAnswer(FLateRequest, FLateA16, response))
        return false;
    // It may be the answer to the earlier request: never taken for this one.
    ++FRefused;
    --FLateOwed;
    RejectedBytes += std::int32_t(response.size());
    TraceBytes(QStringLiteral("* Refused: may be a late answer to an earlier request"), response);
    return true;
}
