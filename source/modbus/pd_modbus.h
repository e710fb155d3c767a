#pragma once
// The Modbus RTU master. TpdModbusCore builds read and preset requests, hands them to the port
// data module and, for a blocking operation, keeps the caller waiting while the event loop runs,
// then checks the response in a fixed order, counts the outcome and either returns false or
// raises an exception of the Modbus family, as its five switches ask. It also keeps its own copy
// of the serial settings and applies them to the port. TpdModbus adds the RV-500's own
// operations. The program has one master; the access queue runs every device operation through
// it, one at a time.
#include "Event.h"
#include "dm_portbase.h"
#include "hdr_modbus.h"
#include "pd_modbusdevice.h"
#include "pd_modbusframes.h"
#include "pd_portsettings.h"
#include "rzintlst_ext.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class TpdModbusCore : public QObject
{
    Q_OBJECT
  public:
    // A check failed: (Sender, Response, Node, OperationName), before the check decides to raise.
    // Each event of the master may have several listeners (TEvent::Listen): the status bar,
    // a transfer's progress box and a test may listen at once, none displacing another.
    using TModbusErrorEvent = TEvent<QObject* /*Sender*/, const QByteArray& /*Response*/,
                                     int /*Node*/, const QString& /*OperationName*/>;
    using TProgressEvent = TEvent<QObject* /*Sender*/, int /*SegmentRegisters*/,
                                  int /*TotalRegisters*/, int /*DoneRegisters*/>;
    using TMasterNotifyEvent = TEvent<QObject* /*Sender*/>;
    using TMasterTxRxEvent = TEvent<QObject* /*Sender*/, const QByteArray& /*sByteStream*/>;

    // With a port data module of its own, on a real serial port.
    TpdModbusCore();
    // Owning the given port data module (tests give one on a scripted link).
    explicit TpdModbusCore(std::unique_ptr<TdmPortBase> ownPort);
    // Using a port data module that someone else owns.
    explicit TpdModbusCore(TdmPortBase* port);
    ~TpdModbusCore() override;

    // Named in the messages of the checks ("<TpdModbus> ReadRegisters ...").
    virtual QString ModbusClassName() const { return QStringLiteral("TpdModbusCore"); }
    TdmPortBase* Port() const { return FPort; }
    bool OwnsPort() const { return bool(FOwnedPort); }

    // --- Port settings ---
    int ComPort() const { return FComPort; }
    int Baud() const { return FBaud; }
    int Parity() const { return FParity; }
    int DataBits() const { return FDataBits; }
    int StopBits() const { return FStopBits; }
    std::uint32_t PresendDelay() const { return FPresendDelay; }
    int Timeout() const { return FTimeout; }
    int Retries() const { return FRetries; }
    int OpenPortRetries() const { return FOpenPortRetries; }
    bool FlushBeforeRetry() const { return FFlushBeforeRetry; }
    bool UseRTSControl() const { return FUseRTSControl; }
    // The serial component switches at once (after a frame still leaving).
    void SetBaud(int baud);
    // A new number closes the port; the next send opens the new one.
    void SetComPort(int number);
    void SetDataBits(int bits);
    void SetParity(int parity);
    void SetStopBits(int bits);
    void SetPresendDelay(std::uint32_t ms); // cut to 65535
    void SetTimeout(int ms);                // at least 1
    void SetRetries(int retries);           // at least 0
    void SetOpenPortRetries(int count);
    void SetFlushBeforeRetry(bool on);
    void SetUseRTSControl(bool on);
    void ApplyPortSettings(const TModbusPortSettings& settings);
    void LoadPortSettings(const QString& IniFileName, const QString& Section);
    QString GetPortDescription() const;
    const QByteArray& Preamble() const { return FPreamble; }
    bool SendPreamble() const { return FSendPreamble; }
    void SetPreamble(const QByteArray& bytes);
    void SetSendPreamble(bool on);

    // The master's send path: brings the port to the master's settings (reopening it with
    // OpenPortRetries attempts), copies settings and handlers to the port data module, counts
    // and transmits. False when the port data module refused (another exchange in flight).
    bool SendModbus(const QByteArray& Frame);

    // --- Requests ---
    // Send without waiting; false when refused. A count above 125 raises a plain exception.
    bool ReadRegisters(int Node, int Start, int Count);
    // ByteList must hold exactly 2 x Count entries (else "RegCount * 2 <> ByteList.Count").
    bool PresetRegisters(int Node, int Start, int Count, const TRzIntegerListExt& ByteList);
    // $03 exchange; on success List (when given) is cleared and receives the data bytes.
    bool ReadRegisters_Blocking(int Node, int Start, int Count, TRzIntegerListExt* List);
    bool PresetRegisters_Blocking(int Node, int Start, int Count,
                                  const TRzIntegerListExt& ByteList);
    bool ReadRegisters_BlockingWithTimeout(int Node, int Start, int Count, TRzIntegerListExt* List,
                                           int Timeout, int Retries);

    // Typed accessors; ByteOrder 1 is most significant byte first, anything else the reverse.
    float ReadFloatValue(int Node, int Addr, int ByteOrder);
    std::uint8_t ReadByteValue(int Node, int Addr);
    std::uint16_t ReadWordValue(int Node, int Addr, int ByteOrder);
    std::vector<std::uint16_t> ReadWordValues(int Node, int Addr, int Count, int ByteOrder);
    void WriteFloatValue(int Node, int Addr, float Value, int ByteOrder, bool RaiseOnFailure);
    void WriteWordValue(int Node, int Addr, std::uint16_t Value, int ByteOrder,
                        bool RaiseOnFailure);
    void WriteWordValues(int Node, int Addr, std::span<const std::uint16_t> Values, int ByteOrder,
                         bool RaiseOnFailure);
    bool PingNode(int Node, int Addr);

    // Transfers in segments of at most SegSize registers (at least 1), with OnProgress after
    // each. The read appends to List. ByteAddressed maps advance two addresses per register.
    bool ReadRegistersInSegments(int Node, int Start, int Count, TRzIntegerListExt& List,
                                 std::uint32_t PresendDelay, int SegSize, bool ByteAddressed);
    bool PresetRegistersInSegments(int Node, int Start, int Count,
                                   const TRzIntegerListExt& ByteList, int SegSize,
                                   std::uint32_t PresendDelay, bool ByteAddressed);

    // --- Aborts and statistics ---
    void SafeAbort();
    void ImmediateAbort();
    void ClearAbortFlags();
    // How many blocking operations are running now (nested through the event loop): while one
    // is, its abort flags are not to be cleared under it.
    int ExchangeDepth() const { return FExchangeDepth; }
    bool SafeAbortRequested = false;
    bool ImmediateAbortRequested = false;
    void ResetStatistics();
    // A point in the master's traffic: how many frames that awaited an answer had gone out by
    // then, re-sends included, and how many of them the device had answered with a Modbus
    // exception. Statistics resets leave both counts alone.
    struct TSendMark
    {
        std::uint64_t AwaitedSends = 0;
        std::uint64_t ExceptionAnswers = 0;
    };
    TSendMark SendMark() const;
    // Whether the device refused everything sent since the mark: at least one frame that
    // awaited an answer went out, and each was answered with a Modbus exception, so the device
    // carried out none of them. False when nothing was sent, or one frame got no answer or
    // another one.
    bool RefusedEverySendSince(const TSendMark& mark) const;

    bool ForceSend = false; // one-shot: the next frame goes out even while one is awaited
    bool RaiseOnTimeout = false;
    bool RaiseOnShortResponse = false;
    bool RaiseOnByteCount = false;
    bool RaiseOnReturnByteCount = false;
    bool RaiseOnCRCError = false;

    std::int32_t PacketsSent = 0;
    std::int32_t GoodPackets = 0;
    std::int32_t ShortPackets = 0;
    std::int32_t BadCRCPackets = 0;
    std::int32_t BadSizePackets = 0;
    std::int32_t BadReturnSizePackets = 0;
    std::int32_t ResponseTimeouts = 0;

    TMasterNotifyEvent OnBeginRead;
    TMasterNotifyEvent OnEndRead;
    TMasterNotifyEvent OnBeginWrite;
    TMasterNotifyEvent OnEndWrite;
    // Handed on to the port data module at every send.
    TMasterTxRxEvent OnDataTransmitted;
    TMasterTxRxEvent OnDataReceived;
    // A Modbus exception answer came (it completes no response).
    TMasterNotifyEvent OnExceptionAnswer;
    TMasterTxRxEvent OnBytesTransmitted;
    TMasterTxRxEvent OnBytesReceived;
    TMasterNotifyEvent OnResponseTimeout;
    TProgressEvent OnProgress;
    TModbusErrorEvent OnTimeoutError;
    TModbusErrorEvent OnShortResponse;
    TModbusErrorEvent OnByteCountError;
    TModbusErrorEvent OnReturnByteCountError;
    TModbusErrorEvent OnCRCError;
    QString ModbusName; // first argument of the port-open failure message

  protected:
    // Hands a framed request (without CRC) to the port data module, with the one-shot force.
    virtual bool TransmitRequest(const QByteArray& Frame);

    // --- The blocking skeleton, shared with the device operations ---
    enum class TExchangeKind { Read, Write };
    // Fires the begin event now and the end event when it goes, also on an exception.
    class TExchangeScope
    {
      public:
        TExchangeScope(TpdModbusCore& master, TExchangeKind kind);
        ~TExchangeScope();
        TExchangeScope(const TExchangeScope&) = delete;
        TExchangeScope& operator=(const TExchangeScope&) = delete;

      private:
        TpdModbusCore& FMaster;
        TExchangeKind FKind;
    };
    // Sets Timeout and Retries for one call and restores them when it goes.
    class TTimeoutScope
    {
      public:
        TTimeoutScope(TpdModbusCore& master, int timeout, int retries);
        ~TTimeoutScope();
        TTimeoutScope(const TTimeoutScope&) = delete;
        TTimeoutScope& operator=(const TTimeoutScope&) = delete;

      private:
        TpdModbusCore& FMaster;
        int FTimeout;
        int FRetries;
    };
    // Sets the pre-send delay for one transfer and restores it when it goes.
    class TPresendScope
    {
      public:
        TPresendScope(TpdModbusCore& master, std::uint32_t ms);
        ~TPresendScope();
        TPresendScope(const TPresendScope&) = delete;
        TPresendScope& operator=(const TPresendScope&) = delete;

      private:
        TpdModbusCore& FMaster;
        std::uint32_t FSaved;
    };
    // Each raises EModbusAbort (after ending the port's blocking phase) when its flag is set.
    void CheckImmediateAbort();
    void CheckSafeAbort();
    static void CheckRegCount(int Count);
    // Refuses (EModbusBusy) while another exchange is in flight, unless ForceSend; then begins
    // the port's blocking phase.
    void BeginExchange(int Node, const QString& Operation);
    // Waits, events flowing, until the response, the final silence, a port failure or an
    // immediate abort; ends the blocking phase on every path; then the safe-abort check and a
    // port failure's error. Returns the port's LastResponse.
    QByteArray WaitForResponse();
    // BeginExchange, send (refusal raises EModbusBusy), WaitForResponse.
    QByteArray AwaitResponse(int Node, const QString& Operation, const std::function<bool()>& send);

    // One check: on failure its counter, an error trace, its hook, then its exception when its
    // switch is on (else false).
    bool RunCheck(TModbusCheck check, const QByteArray& response, const TCheckParams& params,
                  const QString& operation, int node,
                  const std::optional<TModbusRequestDetail>& detail);
    bool RunChecks(std::span<const TModbusCheck> sequence, const QByteArray& response,
                   const TCheckParams& params, const QString& operation, int node,
                   const std::optional<TModbusRequestDetail>& detail);

  private:
    void init();
    void openPort();
    // Presets the registers of ByteList; a failure raises "Possible failure to write <what>"
    // when asked to, with data after the node and address.
    void writeBytes(int Node, int Addr, const TRzIntegerListExt& ByteList, bool RaiseOnFailure,
                    const char* what, const QString& data);
    // The data bytes of Count registers; a failed read raises "Failure to read <what>".
    std::vector<std::uint8_t> readDataBytes(int Node, int Addr, int Count, const char* what);

    std::unique_ptr<TdmPortBase> FOwnedPort;
    TdmPortBase* FPort = nullptr;
    std::uint8_t FComPort = 0;
    int FBaud = 9600;
    std::uint8_t FParity = 0;
    std::uint8_t FDataBits = 8;
    std::uint8_t FStopBits = 1;
    std::uint32_t FPresendDelay = 0;
    int FTimeout = 100;
    int FRetries = 0;
    int FOpenPortRetries = 20;
    bool FFlushBeforeRetry = false;
    bool FUseRTSControl = false;
    QByteArray FPreamble;
    bool FSendPreamble = false;
    int FExchangeDepth = 0;
};

// The program's master: the RV-500's own operations (identification, Express Connect, baud-rate
// sessions, default configuration, EEPROM presets) are built on the core's blocking skeleton.
class TpdModbus : public TpdModbusCore
{
    Q_OBJECT
  public:
    TpdModbus();
    explicit TpdModbus(std::unique_ptr<TdmPortBase> ownPort);
    explicit TpdModbus(TdmPortBase* port);
    QString ModbusClassName() const override { return QStringLiteral("TpdModbus"); }

    // --- The RV-500's exchanges (pd_modbusdevice.cpp) ---
    // Seven identification registers at Addr; the device type is judged by the caller.
    bool ReadDeviceIdentification_Blocking(int Node, int Addr, TSlaveIDInfo2& Info);
    // The 12-register Express block at Addr, sent at SendBaud and awaited at ListenBaud.
    bool ExpressConnect_Blocking(int Node, int SendBaud, int ListenBaud, int Addr,
                                 TExpressInfo* Info);
    // The same probe sent once at every rate of BaudRateTable, fastest first, then awaited at
    // ListenBaud.
    bool ExpressConnectAuto_Blocking(int Node, int ListenBaud, int Addr, TExpressInfo* Info);
    void ExtractExpressInfo(TExpressInfo& Info, const QByteArray& Response) const;
    // The command (and baud index) sent at the present rate, the answer awaited at TestBaud;
    // False when the device stays silent. The master stays at its rate.
    bool TestBaudRate(int Node, int Addr, int Command, int BaudIndex, int TestBaud);
    // Moves the link from CurrentBaud to SessionBaud (addressing the device at both); on
    // success the master stays at SessionBaud.
    bool OpenBaudRateSession(int Node, int Addr, int Command, int BaudIndex, int CurrentBaud,
                             int SessionBaud);
    bool CloseBaudRateSession(int Node, int Addr, int Command, int RestoreBaud, int SessionBaud);
    // Sends the close command once at every rate without waiting; the master keeps its rate.
    void CloseSessionAuto(int Node, int Addr, int Command);
    // One-register read at Baud, which stays in force.
    bool PingBaudRateSession(int Node, int Addr, int Baud);
    bool LoadDefaultConfig(int Node, int Addr, int Command, int ListenBaud);
    bool LoadDefaultConfigNoResponse(int Node, int Addr, int Command, int DelayMs);
    // The guard word CmdValue to CmdRegister, 75 ms, then the preset of Count registers.
    bool PresetEEPROMRegisters_Blocking(int Node, int Start, int Count, int CmdRegister,
                                        int CmdValue, const TRzIntegerListExt& ByteList);
    // The same page by page: a page begins at Start and wherever (address - PageBase) is a
    // multiple of PageSize; the guard word precedes every page. Stops at the first page that
    // fails.
    bool PresetEEPROMRegistersPaged(int Node, int Start, int Count, int PageBase, int PageSize,
                                    int CmdRegister, int CmdValue,
                                    const TRzIntegerListExt& ByteList, std::uint32_t PresendDelay);

    // Each with Timeout (ms) and Retries for this one call, restored afterwards.
    bool ReadDeviceIdentification_BlockingWithTimeout(int Node, int Addr, TSlaveIDInfo2& Info,
                                                      int Timeout, int Retries);
    bool ExpressConnect_BlockingWithTimeout(int Node, int SendBaud, int ListenBaud, int Addr,
                                            TExpressInfo* Info, int Timeout, int Retries);
    bool ExpressConnectAuto_BlockingWithTimeout(int Node, int ListenBaud, int Addr,
                                                TExpressInfo* Info, int Timeout, int Retries);
    bool TestBaudRateWithTimeout(int Node, int Addr, int Command, int BaudIndex, int TestBaud,
                                 int Timeout, int Retries);
    bool OpenBaudRateSessionWithTimeout(int Node, int Addr, int Command, int BaudIndex,
                                        int CurrentBaud, int SessionBaud, int Timeout, int Retries);
    bool CloseBaudRateSessionWithTimeout(int Node, int Addr, int Command, int RestoreBaud,
                                         int SessionBaud, int Timeout, int Retries);
    bool LoadDefaultConfigWithTimeout(int Node, int Addr, int Command, int ListenBaud, int Timeout,
                                      int Retries);

  private:
    // One check of a device exchange, in its long form (with the request's detail) or short.
    struct TDeviceCheck
    {
        TModbusCheck Check;
        bool LongForm;
    };
    bool runDeviceChecks(std::initializer_list<TDeviceCheck> checks, const QByteArray& response,
                         const TCheckParams& params, const QString& operation, int node,
                         const TModbusRequestDetail& detail);
    // The baud-test and default-configuration exchange: the command sent at the present rate,
    // the answer awaited at ListenBaud, each attempt once.
    bool commandExchange(const QString& operation, int Node, int Addr,
                         const TRzIntegerListExt& data, int ListenBaud);
    // Up to attempts sends (each by send, after the abort checks), until an answer comes.
    QByteArray awaitAttempts(const QString& operation, int Node, int attempts,
                             const std::function<void()>& send);
    // The checks of an answer to a device read of count registers.
    bool readChecks(const QString& operation, int Node, int Addr, int count, int minLength,
                    const QByteArray& response);
    // The checks of an answer to a command preset.
    bool commandChecks(const QString& operation, int Node, int Addr, const TRzIntegerListExt& data,
                       const QByteArray& response);
    bool sessionExchange(const QString& operation, int Node, int Addr,
                         const TRzIntegerListExt& data, int FromBaud, int ToBaud);
    // Switches the port to ListenBaud, waits for the Express answer and checks it.
    bool listenForExpress(const QString& operation, int Node, int Addr, int ListenBaud,
                          TExpressInfo* Info);
    // Checks an Express answer and fills Info.
    bool finishExpress(const QString& operation, int Node, int Addr, const QByteArray& response,
                       TExpressInfo* Info);
};
