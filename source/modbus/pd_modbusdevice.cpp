// The RV-500's own exchanges of TpdModbus. Most of them write a command to the command register
// and listen for the answer at another rate than the one they sent at; every one leaves the port
// data module idle and the master at the rate its description promises, also when it fails.
#include "pd_modbus.h"

#include "Format.h"
#include "Trace.h"
#include "pd_modbusutils.h"
#include "pd_utils.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>

namespace {

// Carries out the device's own command exchanges on the Modbus master: reading identification
// registers, Express Connect probes, baud-rate tests and sessions, default-configuration loads and
// paged EEPROM presets, plus wrappers that run some of them inside a time-out scope. Requests are
// built as big-endian register words, sent at one rate after BeginExchange, and in most cases
// answered at another rate that is set on the port alone before WaitForResponse. Replies go
// through ordered check lists that stop at the first failure, and GoodPackets rises only when a
// check list passes or no answer is expected. TRestoreLink puts the master's rate and retry count
// back on scope exit, and the catch blocks around each send end the port's blocking state before
// rethrowing.
const QChar CR(13);

// Lets pending Qt events run between the steps of a blocking exchange; several loops below test
// the port's blocking flag right after it.
void processMessages()
{
    QCoreApplication::processEvents();
}

// The rates of the Express probe and of the automatic session close, fastest first.
std::array<std::int32_t, 10> ratesFastestFirst()
{
    std::array<std::int32_t, 10> rates = BaudRateTable;
    std::reverse(rates.begin(), rates.end());
    return rates;
}

// Reads a big-endian 16-bit word from bytes at and at+1, so the caller must know at+1 is in range.
// The casts stop sign extension: bytes 0x12 0x34 give 0x1234, and a byte 0xFF counts as 255, not
// -1.
int word(const QByteArray& bytes, int at)
{
    return std::uint8_t(bytes[at]) << 8 | std::uint8_t(bytes[at + 1]);
}

// One register, so Count()/2 later gives 1; the cast keeps only the low 16 bits of the command.
TRzIntegerListExt commandData(int command)
{
    TRzIntegerListExt data;
    AddWordBE(data, std::uint16_t(command));
    return data;
}

// Used where a send method reports false. Being noreturn, it can sit in an if statement with no
// return path after it.
[[noreturn]] void refuse(const TpdModbus& master, const QString& operation)
{
    throw EModbusBusy(Format(QStringLiteral("<%s> %s refused - another exchange is in flight"),
                             master.ModbusClassName(), operation));
}

// Two registers, the command first and the baud index second, so the register count is 2.
TRzIntegerListExt commandData(int command, int baudIndex)
{
    TRzIntegerListExt data = commandData(command);
    AddWordBE(data, std::uint16_t(baudIndex));
    return data;
}

} // namespace

// Accepts addresses 1 to 65535 that are neither Express node, and a baud index that is valid for
// the table. For example, address 0 fails, and so does baud index 10 with a ten-entry table.
bool IsUsableExpressInfo(const TExpressInfo& Info)
{
    const int a = Info.SlaveAddress;
    return a > 0 && a <= 65535 && a != kExpressNode && a != kExpressNodeA16 &&
           Info.BaudIndex >= 0 && Info.BaudIndex < int(BaudRateTable.size());
}

// ---------------------------------------------------------------------------------------------
// Shared pieces

namespace {

// Puts the master back to a rate (and its retry count) when the exchange ends, on every path.
class TRestoreLink
{
  public:
    // Takes the rate and retry count at construction, so it has to be built before any SetBaud or
    // SetRetries call in the same exchange.
    TRestoreLink(TpdModbusCore& master, bool restoreBaud, bool restoreRetries)
        : FMaster(master), FBaud(master.Baud()), FRetries(master.Retries()),
          FRestoreBaud(restoreBaud), FRestoreRetries(restoreRetries)
    {
    }
    // Runs during stack unwinding as well, which is how the rate comes back after a throw from a
    // send or a check.
    ~TRestoreLink()
    {
        if (FRestoreBaud)
            FMaster.SetBaud(FBaud);
        if (FRestoreRetries)
            FMaster.SetRetries(FRetries);
    }
    int Baud() const { return FBaud; }
    int Retries() const { return FRetries; }
    // From here on the master keeps whatever rate it has when the object is destroyed.
    void KeepBaud() { FRestoreBaud = false; }
    // Copying is deleted so that only one destructor restores the values.
    TRestoreLink(const TRestoreLink&) = delete;
    TRestoreLink& operator=(const TRestoreLink&) = delete;

  private:
    TpdModbusCore& FMaster;
    int FBaud;
    int FRetries;
    bool FRestoreBaud;
    bool FRestoreRetries;
};

} // namespace

// Runs the checks in the order listed and returns false at the first one that fails; an empty list
// passes. Only checks marked LongForm receive the request detail.
bool TpdModbus::runDeviceChecks(std::initializer_list<TDeviceCheck> checks,
                                const QByteArray& response, const TCheckParams& params,
                                const QString& operation, int node,
                                const TModbusRequestDetail& detail)
{
    for (const TDeviceCheck& c : checks)
        if (!RunCheck(c.Check, response, params, operation, node,
                      c.LongForm ? std::optional(detail) : std::nullopt))
            return false;
    return true;
}

bool TpdModbus::readChecks(const QString& operation, int Node, int Addr, int count, int minLength,
                           const QByteArray& response)
{
    using C = TModbusCheck;
    // Address, count and the whole reply are given to the return-byte-count check only; minLength
    // and the A16 flag reach every check through the parameters.
    return runDeviceChecks({{C::Timeout, false},
                            {C::ShortResponse, false},
                            {C::ByteCount, false},
                            {C::ReturnByteCount, true},
                            {C::Crc, false}},
                           response, {IsA16Node(Node), minLength, count}, operation, Node,
                           {Addr, count, true, response});
}

// ---------------------------------------------------------------------------------------------
// Identification

bool TpdModbus::ReadDeviceIdentification_Blocking(int Node, int Addr, TSlaveIDInfo2& Info)
{
    TRACE_METHOD("TpdModbus.ReadDeviceIdentification_Blocking");
    // The abort checks come before the send, so an abort raises before anything goes out on the
    // bus.
    TExchangeScope scope(*this, TExchangeKind::Read);
    CheckImmediateAbort();
    CheckSafeAbort();
    const QString op = QStringLiteral("ReadDeviceIdentification");
    constexpr int count = 7;
    const QByteArray response =
        AwaitResponse(Node, op, [&] { return ReadRegisters(Node, Addr, count); });
    const bool a16 = IsA16Node(Node);
    // 19 is 3 header bytes, 14 data bytes for the 7 registers and 2 CRC bytes.
    if (!readChecks(op, Node, Addr, count, 19, response))
        return false;
    std::array<std::uint16_t, count> regs{};
    // Data follows the address, function and byte-count bytes, one byte later for A16 nodes. With
    // 3, register 2 is at bytes 7 and 8.
    const int at = a16 ? 4 : 3;
    for (int i = 0; i < count; ++i)
        regs[size_t(i)] = std::uint16_t(word(response, at + 2 * i));
    Info = DecodeSlaveIDInfo2(regs);
    Trace::Send(Format(QStringLiteral("ProductCode: %d"), Info.ProductCode));
    Trace::Send(Format(QStringLiteral("ProductRev: %d"), Info.ProductRev));
    Trace::Send(Format(QStringLiteral("ProductID: %d"), Info.ProductID));
    Trace::Send(Format(QStringLiteral("RegisterTableVersion: %d"), Info.RegisterTableVersion));
    Trace::Send(QStringLiteral("FirmwareVersion: ") + Info.FirmwareVersion);
    Trace::Send(QStringLiteral("ManufactureDate: ") + Info.ManufactureDate);
    Trace::Send(QStringLiteral("SalesDate: ") + Info.SalesDate);
    Trace::Send(QStringLiteral("SerialNo: ") + Info.SerialNo);
    // Counted only once every check has passed.
    ++GoodPackets;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Express Connect

void TpdModbus::ExtractExpressInfo(TExpressInfo& Info, const QByteArray& Response) const
{
    TRACE_METHOD("TpdModbus.ExtractExpressInfo");
    // The offset is taken from the port's UseA16 setting rather than from the node, and no port
    // counts as a non-A16 layout.
    const int at = (Port() && Port()->UseA16) ? 4 : 3;
    auto reg = [&](int i) {
        const int pos = at + 2 * i;
        // A word past the end of the reply reads as 0, so a short reply gives slave address 0,
        // which IsUsableExpressInfo then rejects.
        return pos + 1 < Response.size() ? word(Response, pos) : 0;
    };
    Info.DeviceType = std::uint16_t(reg(0));
    Info.SlaveAddress = reg(9);
    Info.BaudIndex = reg(10);
    // The stored value is ten times the register, so a raw 5 becomes 50.
    Info.BusDelay = reg(11) * 10;
    Info.PowerMode = reg(7);
}

bool TpdModbus::listenForExpress(const QString& operation, int Node, int Addr, int ListenBaud,
                                 TExpressInfo* Info)
{
    // The request has already gone out when this runs. A throw before waiting ends the port's
    // blocking state, so the wait is not left open.
    try {
        processMessages();
        // Only the port listens at the answer's rate; the master's own rate stays the sent one.
        Port()->comModbus().SetBaud(ListenBaud);
        Trace::Send(Format(QStringLiteral("Waiting for response at %d"), ListenBaud));
    } catch (...) {
        Port()->EndBlocking();
        throw;
    }
    // WaitForResponse returns the answer heard at ListenBaud, and finishExpress checks and decodes
    // it.
    return finishExpress(operation, Node, Addr, WaitForResponse(), Info);
}

bool TpdModbus::finishExpress(const QString& operation, int Node, int Addr,
                              const QByteArray& response, TExpressInfo* Info)
{
    // The register count comes from kExpressRegisterCount, and 29 is the minimum reply length.
    if (!readChecks(operation, Node, Addr, kExpressRegisterCount, 29, response))
        return false;
    // The reply is decoded into a local copy, so the caller's Info is left unchanged whenever the
    // reply is rejected.
    TExpressInfo info;
    ExtractExpressInfo(info, response);
    if (!IsUsableExpressInfo(info)) {
        // Waiting on a broadcast address, or indexing past the rate table, would follow.
        const QString message =
            Format(QStringLiteral("<%s> %s reply is invalid - slave address %d, baud index %d"),
                   ModbusClassName(), operation, info.SlaveAddress, info.BaudIndex) +
            CR + Format(QStringLiteral("Node: %d"), Node);
        Trace::SendError(message);
        // Raised where the caller asked to hear of an exchange that brought no usable answer.
        if (RaiseOnTimeout)
            throw EBadDeviceReply(message);
        return false;
    }
    // Info may be null when the caller wants only the result flag.
    if (Info)
        *Info = info;
    ++GoodPackets;
    return true;
}

bool TpdModbus::ExpressConnect_Blocking(int Node, int SendBaud, int ListenBaud, int Addr,
                                        TExpressInfo* Info)
{
    TRACE_METHOD("TpdModbus.ExpressConnect_Blocking");
    TExchangeScope scope(*this, TExchangeKind::Read);
    const QString op = QStringLiteral("ExpressConnect");
    // Created before SetBaud, so it holds the caller's rate and puts it back on return or on a
    // throw.
    TRestoreLink restore(*this, true, false);
    processMessages();
    SetBaud(SendBaud);
    CheckImmediateAbort();
    CheckSafeAbort();
    // BeginExchange comes after the abort checks, so an abort leaves no exchange open.
    BeginExchange(Node, op);
    try {
        // A false return throws through refuse, and the catch below then ends the blocking state
        // before rethrowing.
        if (!ReadRegisters(Node, Addr, kExpressRegisterCount))
            refuse(*this, op);
    } catch (...) {
        Port()->EndBlocking();
        throw;
    }
    return listenForExpress(op, Node, Addr, ListenBaud, Info);
}

bool TpdModbus::ExpressConnectAuto_Blocking(int Node, int ListenBaud, int Addr, TExpressInfo* Info)
{
    TRACE_METHOD("TpdModbus.ExpressConnectAuto_Blocking");
    const QString op = QStringLiteral("ExpressConnectAuto");
    TRestoreLink restore(*this, true, false);
    {
        // The write scope ends with this block, before the read scope for listening opens.
        TExchangeScope write(*this, TExchangeKind::Write);
        processMessages();
        CheckImmediateAbort();
        CheckSafeAbort();
        // The exchange is awaited from the first probe on, so the answer to any of the ten is
        // this call's own and never one that an earlier exchange left behind.
        BeginExchange(Node, op);
        try {
            const auto rates = ratesFastestFirst();
            for (size_t i = 0; i < rates.size(); ++i) {
                SetBaud(rates[i]);
                // The first probe goes out normally. A later one runs only while the port is still
                // blocking on an earlier probe, so it is forced.
                ForceSend = i > 0;
                if (!ReadRegisters(Node, Addr, kExpressRegisterCount))
                    refuse(*this, op);
                processMessages();
                CheckImmediateAbort();
                // An answer that came in already is kept: a further probe would discard it.
                if (!Port()->BlockingFlag())
                    break;
            }
        } catch (...) {
            ForceSend = false;
            Port()->EndBlocking();
            throw;
        }
    }
    TExchangeScope read(*this, TExchangeKind::Read);
    return listenForExpress(op, Node, Addr, ListenBaud, Info);
}

// ---------------------------------------------------------------------------------------------
// Baud test and default configuration

QByteArray TpdModbus::awaitAttempts(const QString& operation, int Node, int attempts,
                                    const std::function<void()>& send)
{
    // Makes at most attempts rounds and stops at the first non-empty answer; an empty result means
    // every round was silent, and a count of 0 or less sends nothing. With 3 attempts, the traces
    // count down 2, 1, 0.
    QByteArray response;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        processMessages();
        CheckImmediateAbort();
        CheckSafeAbort();
        BeginExchange(Node, operation);
        try {
            // The same send step runs on every round, so it must set up the whole request, rates
            // included.
            send();
        } catch (...) {
            ForceSend = false;
            Port()->EndBlocking();
            throw;
        }
        response = WaitForResponse();
        if (!response.isEmpty())
            break;
        Trace::Send(
            Format(QStringLiteral("Timeout - retry, iAttemptsRemaining = %d"), attempts - attempt));
    }
    return response;
}

bool TpdModbus::commandChecks(const QString& operation, int Node, int Addr,
                              const TRzIntegerListExt& data, const QByteArray& response)
{
    using C = TModbusCheck;
    // Two bytes per register: one command word gives 1, and command plus baud index gives 2.
    const int count = data.Count() / 2;
    // These are write-echo checks; 8 bytes is address, function, start, count and CRC. Every check
    // gets the request bytes as its detail.
    return runDeviceChecks(
        {{C::Timeout, true}, {C::ShortResponse, true}, {C::RegisterCount, true}, {C::Crc, true}},
        response, {IsA16Node(Node), 8, count}, operation, Node,
        {Addr, count, false, data.ToBytes()});
}

bool TpdModbus::commandExchange(const QString& operation, int Node, int Addr,
                                const TRzIntegerListExt& data, int ListenBaud)
{
    TExchangeScope scope(*this, TExchangeKind::Read);
    TRestoreLink restore(*this, true, true);
    // Its destructor writes the reset trace on every exit, whether by return or by throw.
    struct TTraceReset
    {
        int baud;
        ~TTraceReset() { Trace::Send(Format(QStringLiteral("Resetting to %d"), baud)); }
    } traceReset{restore.Baud()};
    // Each attempt is sent once: the port data module's re-send would go out at the rate under
    // test's partner, not at the one the device listens at.
    SetRetries(0);
    // Attempts are the caller's retry count plus one, for example retries 2 gives 3 sends.
    const QByteArray response = awaitAttempts(operation, Node, restore.Retries() + 1, [&] {
        // The master goes back to the starting rate before each send, and only the port is moved
        // to ListenBaud afterwards.
        SetBaud(restore.Baud());
        if (!PresetRegisters(Node, Addr, data.Count() / 2, data))
            refuse(*this, operation);
        Port()->comModbus().SetBaud(ListenBaud);
        Trace::Send(Format(QStringLiteral("Waiting for response at %d"), ListenBaud));
        processMessages();
    });
    if (response.isEmpty()) {
        // Silence is "no answer at that rate", whatever the raise switches say.
        Trace::Send(Format(QStringLiteral("Timeout - Resetting to %d"), restore.Baud()));
        return false;
    }
    if (!commandChecks(operation, Node, Addr, data, response))
        return false;
    // Only a reply that passed the checks counts; silence and failed checks both return false.
    ++GoodPackets;
    return true;
}

bool TpdModbus::TestBaudRate(int Node, int Addr, int Command, int BaudIndex, int TestBaud)
{
    TRACE_METHOD("TpdModbus.TestBaudRate");
    Trace::Send(Format(QStringLiteral("TestBaudRate %d"), BaudIndex));
    // Sends two registers, the command and BaudIndex, at the current rate and listens at TestBaud.
    return commandExchange(QStringLiteral("TestBaudRate"), Node, Addr,
                           commandData(Command, BaudIndex), TestBaud);
}

bool TpdModbus::LoadDefaultConfig(int Node, int Addr, int Command, int ListenBaud)
{
    TRACE_METHOD("TpdModbus.LoadDefaultConfig");
    return commandExchange(QStringLiteral("LoadDefaultConfig"), Node, Addr, commandData(Command),
                           ListenBaud);
}

bool TpdModbus::LoadDefaultConfigNoResponse(int Node, int Addr, int Command, int DelayMs)
{
    TRACE_METHOD("TpdModbus.LoadDefaultConfigNoResponse");
    TExchangeScope scope(*this, TExchangeKind::Read);
    CheckImmediateAbort();
    CheckSafeAbort();
    // Not awaited: the device restarts on its defaults instead of answering.
    PresetRegisters(Node, Addr, 1, commandData(Command));
    // The wait is kept between 0 and 65535 ms, so -5 waits 0 and 100000 waits 65535.
    DelayWithMessages(std::clamp(DelayMs, 0, 65535));
    // No answer is awaited, so the blocking state that the send opened is ended here.
    Port()->EndBlocking();
    CheckSafeAbort();
    // Reaching this line counts as success, because nothing comes back to check.
    ++GoodPackets;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Baud-rate sessions

bool TpdModbus::sessionExchange(const QString& operation, int Node, int Addr,
                                const TRzIntegerListExt& data, int FromBaud, int ToBaud)
{
    // Equal rates need no switch: nothing is sent and GoodPackets does not change.
    if (FromBaud == ToBaud) {
        Trace::Send(Format(QStringLiteral("%d = %d"), FromBaud, ToBaud));
        return true;
    }
    TExchangeScope scope(*this, TExchangeKind::Write);
    // Retries come back on every path; the rate only where the exchange ended normally (after
    // an abort the access queue sets it again before the next request).
    TRestoreLink restore(*this, false, true);
    SetRetries(0);
    Trace::Send(Format(QStringLiteral("%d -> %d"), FromBaud, ToBaud));
    // One command word gives 1 register, and a command plus baud index gives 2.
    const int count = data.Count() / 2;
    const QByteArray response = awaitAttempts(operation, Node, restore.Retries() + 1, [&] {
        // The device may have switched already: it is addressed at both rates.
        SetBaud(FromBaud);
        if (!PresetRegisters(Node, Addr, count, data))
            refuse(*this, operation);
        SetBaud(ToBaud);
        // Unless the device has answered already: a further frame would discard the answer.
        ForceSend = true;
        // A device that still keeps the port blocking gets the same frame again at ToBaud.
        if (Port()->BlockingFlag() && !PresetRegisters(Node, Addr, count, data))
            refuse(*this, operation);
        ForceSend = false;
        processMessages();
        Trace::Send(Format(QStringLiteral("Waiting for response at %d"), ToBaud));
    });
    // Traces the reset and puts the master back at the rate it had when the exchange began. It
    // runs only on the failure paths.
    auto resetting = [&] {
        Trace::Send(Format(QStringLiteral("%sResetting to %d"),
                           response.isEmpty() ? QStringLiteral("Timeout - ") : QString(),
                           restore.Baud()));
        SetBaud(restore.Baud());
    };
    bool passed = false;
    // Only EModbusError is caught here. The rate is reset before it propagates, because
    // TRestoreLink does not restore the rate in this exchange.
    try {
        passed = !response.isEmpty() && commandChecks(operation, Node, Addr, data, response);
    } catch (const EModbusError&) {
        resetting();
        throw;
    }
    if (!passed) {
        resetting();
        return false;
    }
    // On success the master stays at ToBaud, so an opened session goes on at the session rate.
    ++GoodPackets;
    return true;
}

bool TpdModbus::OpenBaudRateSession(int Node, int Addr, int Command, int BaudIndex, int CurrentBaud,
                                    int SessionBaud)
{
    TRACE_METHOD("TpdModbus.OpenBaudRateSession");
    // The command and BaudIndex go out at both CurrentBaud and SessionBaud, and the answer is
    // heard at SessionBaud.
    return sessionExchange(QStringLiteral("OpenBaudRateSession"), Node, Addr,
                           commandData(Command, BaudIndex), CurrentBaud, SessionBaud);
}

bool TpdModbus::CloseBaudRateSession(int Node, int Addr, int Command, int RestoreBaud,
                                     int SessionBaud)
{
    TRACE_METHOD("TpdModbus.CloseBaudRateSession");
    // The rates are swapped compared with opening: the command goes from SessionBaud to
    // RestoreBaud.
    return sessionExchange(QStringLiteral("CloseBaudRateSession"), Node, Addr, commandData(Command),
                           SessionBaud, RestoreBaud);
}

void TpdModbus::CloseSessionAuto(int Node, int Addr, int Command)
{
    TRACE_METHOD("TpdModbus.CloseSessionAuto");
    TExchangeScope scope(*this, TExchangeKind::Write);
    // Puts back the caller's rate after the sweep, also when an abort throws during it.
    TRestoreLink restore(*this, true, false);
    const TRzIntegerListExt data = commandData(Command);
    processMessages();
    CheckImmediateAbort();
    // Each rate gets the close command once, forced and not checked; no answer is awaited.
    for (const std::int32_t rate : ratesFastestFirst()) {
        SetBaud(rate);
        ForceSend = true;
        PresetRegisters(Node, Addr, 1, data);
        processMessages();
        CheckImmediateAbort();
    }
    ForceSend = false;
}

bool TpdModbus::PingBaudRateSession(int Node, int Addr, int Baud)
{
    TRACE_METHOD("TpdModbus.PingBaudRateSession");
    Trace::Send(Format(QStringLiteral("Ping at %d"), Baud));
    // The rate is left at Baud afterwards, since nothing restores it here.
    SetBaud(Baud);
    TRzIntegerListExt list;
    // Reads one register at Addr; the value in list is not used, and only success matters.
    if (ReadRegisters_Blocking(Node, Addr, 1, &list))
        return true;
    Trace::SendError(Format(QStringLiteral("<%s> Failure to read word value"), ModbusClassName()) +
                     CR + Format(QStringLiteral("Node: %d, Addr: $0000"), Node));
    return false;
}

// ---------------------------------------------------------------------------------------------
// EEPROM presets

bool TpdModbus::PresetEEPROMRegisters_Blocking(int Node, int Start, int Count, int CmdRegister,
                                               int CmdValue, const TRzIntegerListExt& ByteList)
{
    TExchangeScope scope(*this, TExchangeKind::Write);
    CheckImmediateAbort();
    CheckSafeAbort();
    CheckRegCount(Count);
    // Two bytes per register: 4 registers need 8 bytes, or an exception is thrown before anything
    // is sent.
    if (ByteList.Count() != 2 * Count)
        throw Exception(QStringLiteral("RegCount * 2 <> ByteList.Count"));
    // The guard word arms exactly one protected write.
    WriteWordValue(Node, CmdRegister, std::uint16_t(CmdValue), 1, true);
    // Waits 75 ms while processing messages between the guard write and the preset, then checks
    // for an abort again.
    DelayWithMessages(75);
    CheckImmediateAbort();
    const QString op = QStringLiteral("PresetEEPROMRegisters");
    const QByteArray response =
        AwaitResponse(Node, op, [&] { return PresetRegisters(Node, Start, Count, ByteList); });
    if (!Port()->LastSendAwaited()) {
        ++GoodPackets; // a broadcast: executed, never answered
        return true;
    }
    // Checked against the preset-register check list, with a minimum of 8 bytes and the written
    // bytes as detail.
    if (!RunChecks(PresetRegistersChecks, response, {IsA16Node(Node), 8, Count}, op, Node,
                   TModbusRequestDetail{Start, Count, false, ByteList.ToBytes()}))
        return false;
    ++GoodPackets;
    return true;
}

bool TpdModbus::PresetEEPROMRegistersPaged(int Node, int Start, int Count, int PageBase,
                                           int PageSize, int CmdRegister, int CmdValue,
                                           const TRzIntegerListExt& ByteList,
                                           std::uint32_t PresendDelay)
{
    TExchangeScope scope(*this, TExchangeKind::Write);
    if (ByteList.Count() != 2 * Count)
        throw Exception(QStringLiteral("RegCount * 2 <> ByteList.Count"));
    // Holds the presend delay for all pages in this call.
    TPresendScope presend(*this, PresendDelay);
    // A page size of at least 1 prevents a modulo by zero in pageStartsAt.
    PageSize = std::max(PageSize, 1);
    auto pageStartsAt = [&](int reg) {
        // The double modulo keeps the result non-negative below PageBase. With base 0x100 and size
        // 16, 0x110 gives 0 (a page start) and 0xFF gives 15.
        return ((reg - PageBase) % PageSize + PageSize) % PageSize == 0;
    };
    int done = 0;
    // Each chunk runs to the next page start or the end. For example, Start 0x10E, Count 5, base
    // 0x100 and size 16 give 2 registers at 0x10E, then 3 at 0x110.
    while (done < Count) {
        const int first = Start + done;
        int n = 1;
        while (done + n < Count && !pageStartsAt(first + n))
            ++n;
        TRzIntegerListExt page;
        // Copies bytes 2*done up to 2*(done+n)-1, the two bytes for each register in the chunk.
        for (int i = 2 * done; i < 2 * (done + n); ++i)
            page.Add(ByteList.Items(i));
        Trace::Send(
            Format(QStringLiteral("> Preset EEPROM page - %d registers at %4.4x"), n, first));
        // Each page makes its own guard write and 75 ms wait. A failing page returns false, and
        // the pages before it stay written.
        if (!PresetEEPROMRegisters_Blocking(Node, first, n, CmdRegister, CmdValue, page))
            return false;
        done += n;
        // Reports the registers in this page, the total and the running count after each page.
        OnProgress(this, n, Count, done);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Time-out variants

bool TpdModbus::ReadDeviceIdentification_BlockingWithTimeout(int Node, int Addr,
                                                             TSlaveIDInfo2& Info, int Timeout,
                                                             int Retries)
{
    // The Timeout and Retries given here are held by TTimeoutScope for the length of the wrapped
    // call.
    TTimeoutScope scope(*this, Timeout, Retries);
    return ReadDeviceIdentification_Blocking(Node, Addr, Info);
}

bool TpdModbus::ExpressConnect_BlockingWithTimeout(int Node, int SendBaud, int ListenBaud, int Addr,
                                                   TExpressInfo* Info, int Timeout, int Retries)
{
    TTimeoutScope scope(*this, Timeout, Retries);
    return ExpressConnect_Blocking(Node, SendBaud, ListenBaud, Addr, Info);
}

bool TpdModbus::ExpressConnectAuto_BlockingWithTimeout(int Node, int ListenBaud, int Addr,
                                                       TExpressInfo* Info, int Timeout, int Retries)
{
    TTimeoutScope scope(*this, Timeout, Retries);
    return ExpressConnectAuto_Blocking(Node, ListenBaud, Addr, Info);
}

bool TpdModbus::TestBaudRateWithTimeout(int Node, int Addr, int Command, int BaudIndex,
                                        int TestBaud, int Timeout, int Retries)
{
    TTimeoutScope scope(*this, Timeout, Retries);
    return TestBaudRate(Node, Addr, Command, BaudIndex, TestBaud);
}

bool TpdModbus::OpenBaudRateSessionWithTimeout(int Node, int Addr, int Command, int BaudIndex,
                                               int CurrentBaud, int SessionBaud, int Timeout,
                                               int Retries)
{
    TTimeoutScope scope(*this, Timeout, Retries);
    return OpenBaudRateSession(Node, Addr, Command, BaudIndex, CurrentBaud, SessionBaud);
}

bool TpdModbus::CloseBaudRateSessionWithTimeout(int Node, int Addr, int Command, int RestoreBaud,
                                                int SessionBaud, int Timeout, int Retries)
{
    TTimeoutScope scope(*this, Timeout, Retries);
    return CloseBaudRateSession(Node, Addr, Command, RestoreBaud, SessionBaud);
}

bool TpdModbus::LoadDefaultConfigWithTimeout(int Node, int Addr, int Command, int ListenBaud,
                                             int Timeout, int Retries)
{
    TTimeoutScope scope(*this, Timeout, Retries);
    return LoadDefaultConfig(Node, Addr, Command, ListenBaud);
}
