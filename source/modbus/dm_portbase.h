#pragma once
// The link layer of the Modbus RTU master. It owns the serial component and the response timer,
// takes one request frame at a time, appends the CRC, writes it, assembles the response byte by
// byte (dropping bytes that cannot start the awaited response), recognises when it is complete,
// re-sends on silence and hands the master a complete response, a partial one or none. Everything
// runs on the GUI thread, inside the master's wait.
//
// Each attempt is bounded: the silence limit runs from the last byte received, and a line that
// never falls silent (or fills the receive buffer) still ends the attempt, as a partial response.
//
// A request that went out more than once may be answered more than once, and a slow device's
// answers arrive after the exchange has ended. Such answers never pass for the answer to a later
// request: the module counts the answers an exchange still owes; when the device answered it at
// all, it keeps listening before the next send until they have come or the line has been quiet
// for the response time-out (and a little more); it flushes the input; and while answers are
// still owed, it refuses during the next exchange a reply that could be one of them unless the
// new request is the same frame.
#include "SerialComponent.h"
#include "hdr_modbus.h"
#include "pd_modbusframes.h"

#include <map>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

class TdmPortBase : public QObject
{
    Q_OBJECT
  public:
    // Without a component the module drives a real port (TSerialPort).
    explicit TdmPortBase(std::unique_ptr<TSerialComponent> port = nullptr);
    ~TdmPortBase() override;

    TSerialComponent& comModbus() { return *FComModbus; }
    const QTimer& tmrTimeout() const { return FTimer; }

    TModbusPortState ModbusPortState() const { return FState; }
    // Deliver response bytes even when none is awaited (never set by the program).
    bool AllowAsyncReceive = false;
    // True while the master waits; the master's wait ends when it falls.
    bool BlockingFlag() const { return FBlockingFlag; }
    void SetBlockingFlag(bool value);
    // Wait before each send, 0..65535 ms (larger values are cut to 65535).
    std::uint32_t PreSendDelay() const { return FPreSendDelay; }
    void SetPreSendDelay(std::uint32_t ms);
    // Silence after which an attempt ends, at least 1 ms.
    std::uint32_t BlockingTimeout() const { return FBlockingTimeout; }
    void SetBlockingTimeout(std::uint32_t ms);
    int BlockingRetries() const { return FBlockingRetries; }
    void SetBlockingRetries(int retries) { FBlockingRetries = retries < 0 ? 0 : retries; }
    bool FlushBeforeRetry = false;

    TTxRxEvent OnBytesTransmitted;
    TTxRxEvent OnBytesReceived;
    // Asked while the pre-send delay runs; true ends the send, before anything went out, with
    // EModbusAbort.
    std::function<bool()> AbortRequested;
    TTxRxEvent OnDataTransmitted;
    TTxRxEvent OnDataReceived;
    // A Modbus exception answer to the frame in flight: the device heard it and refused it.
    TNotifyEvent OnExceptionAnswer;
    TNotifyEvent OnResponseTimeout;

    int RetriesLeft = 0;
    bool UseA16 = false; // set by the master for each request
    int SendBaud = 9600; // the port's baud rate when the frame in flight was sent
    QByteArray Preamble;
    bool SendPreamble = false;
    QByteArray LastResponse; // complete, partial or empty
    QByteArray LastRequest;  // the last awaited frame, CRC included

    // Link statistics, read by the statistics window.
    std::int32_t RetryCount = 0;
    std::int32_t NoResponseCount = 0;
    std::int32_t PartialCount = 0;
    std::int32_t BytesIn = 0;
    std::int32_t BytesOut = 0;
    std::int32_t RejectedBytes = 0;

    // Sends one frame (without CRC). Returns false, sending nothing, while another exchange is in
    // flight and Force is off. Port errors of the write propagate.
    bool SendModbus(const QByteArray& Frame, bool Force);
    void BeginBlocking();
    void EndBlocking();
    void ResetCounters();

    // Whether the last frame sent is awaited (a broadcast, or a send outside a blocking call, is
    // not).
    bool LastSendAwaited() const { return FLastSendAwaited; }
    // Frames sent that awaited an answer, re-sends included, and the answers among them that
    // were a Modbus exception to the frame (the device refused the request: it did not carry it
    // out), since the module was made. Such an answer completes no response; its exchange ends
    // as one without an answer, re-sent while retries are left. A caller that compares the
    // counts before and after a request learns whether the device refused every frame of it.
    std::uint64_t AwaitedSends() const { return FAwaitedSends; }
    std::uint64_t ExceptionAnswers() const { return FExceptionAnswers; }
    // The port error that ended the last exchange (a failed re-send, a vanished port); taking it
    // clears it.
    std::exception_ptr TakePortFailure();
    const QByteArray& RecvBuffer() const { return FAssembler.Buffer(); }

    // The serial component's data-available event, and the response timer's tick.
    void comModbusTriggerAvail(int Count);
    void tmrTimeoutTimer();

    // "12:00:01 TX> 01 03 00 00 00 01 84 0A " (an RX line ends with "[CRC OK]" or "[CRC ERROR]").
    static QByteArray FormatHexLine(const char* direction, const QByteArray& bytes);

  private:
    // Counts an exception answer once the attempt's first bytes form one.
    void noteExceptionAnswer(std::uint8_t b);
    void parseByte(std::uint8_t b);
    void CompleteResponse(const QByteArray& Response, const QString& TraceText);
    void DoTimeout();
    void resend();
    void resendDone(std::uint64_t exchange, std::exception_ptr error);
    void failExchange(std::exception_ptr error);
    // Settles the answers the ending exchange still owes.
    void settleExchange(bool answered);
    void drainLateReplies();
    void drainByte(std::uint8_t b);
    bool refuseAsLate(const QByteArray& response);
    void startAttempt(std::uint32_t firstInterval);
    void restartTimer();
    void finish(const QByteArray& response);

    std::unique_ptr<TSerialComponent> FComModbus;
    QTimer FTimer;
    TModbusPortState FState = mpIdle;
    bool FBlockingFlag = false;
    std::uint32_t FPreSendDelay = 0;
    std::uint32_t FBlockingTimeout = 100;
    int FBlockingRetries = 0;
    TResponseAssembler FAssembler;
    bool FLastSendAwaited = false;
    std::exception_ptr FPortFailure;
    std::uint64_t FExchange = 0; // counts awaited sends, so late completions find their own
    QElapsedTimer FAttemptClock;
    qint64 FAttemptLimitMs = 0;

    // The exchange in flight: sends of its frame, and replies refused as an earlier request's.
    std::map<int, int> FSendsByRate; // baud rate -> frames sent at it
    int FRefused = 0;
    bool FHeard = false; // a byte came while it was awaited
    // Answers an earlier exchange still owes, its frame and address form.
    int FLateOwed = 0;
    bool FLateArmed = false; // the drain ended with answers owed: refuse look-alikes
    QByteArray FLateRequest;
    bool FLateA16 = false;
    int FLateBaud = 0;              // the rate its answers come at
    std::uint32_t FLateTimeout = 0; // the silence limit it ran with
    bool FLateHeard = false;        // it was answered at all: its remaining answers are waited for
    TResponseAssembler FLateAssembler;
    QElapsedTimer FLineClock; // since the last byte received or the last frame sent
    std::uint64_t FAwaitedSends = 0;
    std::uint64_t FExceptionAnswers = 0;
    QByteArray FAttemptBytes; // the first bytes received since the last awaited send
};
