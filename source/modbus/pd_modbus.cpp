#include "pd_modbus.h"

#include "Format.h"
#include "Trace.h"
#include "Wait.h"
#include "pd_modbusutils.h"
#include "pd_utils.h"

#include <algorithm>

namespace {
const QChar CR(13);

QString readFailure(const char* what)
{
    return QStringLiteral("<TpdModbusCore> Failure to read ") + QLatin1String(what);
}

// A typed access failed: trace its message and raise it.
[[noreturn]] void raiseReadFailure(const char* what, const QString& detail)
{
    const QString message = readFailure(what) + CR + detail;
    Trace::SendError(message);
    throw EModbusReadVariable(message);
}

[[noreturn]] void raiseWriteFailure(const char* what, const QString& detail)
{
    const QString message = QStringLiteral("<TpdModbusCore> Possible failure to write ") +
                            QLatin1String(what) + CR + detail;
    Trace::SendError(message);
    throw EModbusWriteVariable(message);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

TpdModbusCore::TpdModbusCore() : TpdModbusCore(std::make_unique<TdmPortBase>()) {}

TpdModbusCore::TpdModbusCore(std::unique_ptr<TdmPortBase> ownPort)
    : FOwnedPort(std::move(ownPort)), FPort(FOwnedPort.get())
{
    init();
}

TpdModbusCore::TpdModbusCore(TdmPortBase* port) : FPort(port)
{
    init();
}

TpdModbusCore::~TpdModbusCore() = default;

void TpdModbusCore::init()
{
    RaiseOnTimeout = RaiseOnShortResponse = RaiseOnByteCount = RaiseOnReturnByteCount =
        RaiseOnCRCError = false;
    SafeAbortRequested = ImmediateAbortRequested = false;
    // Nothing has gone out while the pre-send delay runs: either abort may end it.
    FPort->AbortRequested = [this] { return ImmediateAbortRequested || SafeAbortRequested; };
    FSendPreamble = false;
    ForceSend = false;
    FPreamble.clear();
    ModbusName.clear();
    PacketsSent = GoodPackets = ShortPackets = BadCRCPackets = BadSizePackets =
        BadReturnSizePackets = ResponseTimeouts = 0;
}

TpdModbus::TpdModbus() : TpdModbusCore()
{
    SetSendPreamble(false);
}

TpdModbus::TpdModbus(std::unique_ptr<TdmPortBase> ownPort) : TpdModbusCore(std::move(ownPort))
{
    SetSendPreamble(false);
}

TpdModbus::TpdModbus(TdmPortBase* port) : TpdModbusCore(port)
{
    SetSendPreamble(false);
}

bool TpdModbusCore::TransmitRequest(const QByteArray& Frame)
{
    const bool force = ForceSend;
    ForceSend = false;
    return FPort->SendModbus(Frame, force);
}

// ---------------------------------------------------------------------------------------------
// Requests

void TpdModbusCore::CheckRegCount(int Count)
{
    if (Count > MaxRegCount || Count < 0)
        throw Exception(QStringLiteral("<TpdModbusCore> Reg Count is out of range: ") +
                        QString::number(Count));
}

bool TpdModbusCore::ReadRegisters(int Node, int Start, int Count)
{
    CheckRegCount(Count);
    if (FPort)
        FPort->UseA16 = IsA16Node(Node);
    return SendModbus(BuildReadRequest(Node, Start, Count));
}

bool TpdModbusCore::PresetRegisters(int Node, int Start, int Count,
                                    const TRzIntegerListExt& ByteList)
{
    CheckRegCount(Count);
    if (ByteList.Count() != 2 * Count)
        throw Exception(QStringLiteral("RegCount * 2 <> ByteList.Count"));
    if (FPort)
        FPort->UseA16 = IsA16Node(Node);
    return SendModbus(BuildPresetRequest(Node, Start, Count, ByteList.ToBytes()));
}

TpdModbusCore::TExchangeScope::TExchangeScope(TpdModbusCore& master, TExchangeKind kind)
    : FMaster(master), FKind(kind)
{
    ++master.FExchangeDepth;
    const TMasterNotifyEvent& begin =
        kind == TExchangeKind::Read ? master.OnBeginRead : master.OnBeginWrite;
    begin(&master);
}

TpdModbusCore::TExchangeScope::~TExchangeScope()
{
    --FMaster.FExchangeDepth;
    const TMasterNotifyEvent& end =
        FKind == TExchangeKind::Read ? FMaster.OnEndRead : FMaster.OnEndWrite;
    end(&FMaster);
}

TpdModbusCore::TTimeoutScope::TTimeoutScope(TpdModbusCore& master, int timeout, int retries)
    : FMaster(master), FTimeout(master.Timeout()), FRetries(master.Retries())
{
    master.SetTimeout(timeout);
    master.SetRetries(retries);
}

TpdModbusCore::TTimeoutScope::~TTimeoutScope()
{
    FMaster.SetTimeout(FTimeout);
    FMaster.SetRetries(FRetries);
}

TpdModbusCore::TPresendScope::TPresendScope(TpdModbusCore& master, std::uint32_t ms)
    : FMaster(master), FSaved(master.PresendDelay())
{
    master.SetPresendDelay(ms);
}

TpdModbusCore::TPresendScope::~TPresendScope()
{
    FMaster.SetPresendDelay(FSaved);
}

void TpdModbusCore::CheckImmediateAbort()
{
    if (!ImmediateAbortRequested)
        return;
    Trace::Send(QStringLiteral("CheckImmediateAbort"));
    if (FPort)
        FPort->EndBlocking();
    throw EModbusAbort(QStringLiteral("Modbus immediate abort"));
}

void TpdModbusCore::CheckSafeAbort()
{
    if (!SafeAbortRequested)
        return;
    Trace::Send(QStringLiteral("CheckSafeAbort"));
    if (FPort)
        FPort->EndBlocking();
    throw EModbusAbort(QStringLiteral("Modbus safe abort"));
}

void TpdModbusCore::BeginExchange(int Node, const QString& Operation)
{
    if (!FPort)
        throw Exception(
            QStringLiteral("<TpdModbusCore> Error in SendModbus - No ModbusPort assigned"));
    if (FPort->ModbusPortState() != mpIdle && !ForceSend)
        throw EModbusBusy(Format(QStringLiteral("<%s> %s refused - another exchange is in flight"),
                                 ModbusClassName(), Operation) +
                          CR + Format(QStringLiteral("Node: %d"), Node));
    FPort->BeginBlocking();
}

QByteArray TpdModbusCore::WaitForResponse()
{
    try {
        const auto result = Wait::WaitUntil(
            [this] { return !FPort->BlockingFlag() || ImmediateAbortRequested; }, -1);
        if (result == Wait::TWaitResult::ShutDown)
            ImmediateAbortRequested = true; // the program is closing: end like an exit's abort
        CheckImmediateAbort();
    } catch (...) {
        FPort->EndBlocking();
        throw;
    }
    FPort->EndBlocking();
    CheckSafeAbort();
    if (auto failure = FPort->TakePortFailure())
        std::rethrow_exception(failure);
    return FPort->LastResponse;
}

QByteArray TpdModbusCore::AwaitResponse(int Node, const QString& Operation,
                                        const std::function<bool()>& send)
{
    BeginExchange(Node, Operation);
    bool sent = false;
    try {
        sent = send();
    } catch (...) {
        FPort->EndBlocking();
        throw;
    }
    if (!sent) {
        // Another exchange got in first (a re-entrant call): its blocking phase is not ours to
        // end, and its response is not ours to adopt.
        throw EModbusBusy(Format(QStringLiteral("<%s> %s refused - another exchange is in flight"),
                                 ModbusClassName(), Operation) +
                          CR + Format(QStringLiteral("Node: %d"), Node));
    }
    return WaitForResponse();
}

bool TpdModbusCore::RunCheck(TModbusCheck check, const QByteArray& response,
                             const TCheckParams& params, const QString& operation, int node,
                             const std::optional<TModbusRequestDetail>& detail)
{
    if (!ResponseCheckFails(check, response, params))
        return true;
    std::int32_t* counter = nullptr;
    const TModbusErrorEvent* hook = nullptr;
    bool raise = false;
    switch (check) {
    case TModbusCheck::Timeout:
        counter = &ResponseTimeouts, hook = &OnTimeoutError, raise = RaiseOnTimeout;
        break;
    case TModbusCheck::ShortResponse:
        counter = &ShortPackets, hook = &OnShortResponse, raise = RaiseOnShortResponse;
        break;
    case TModbusCheck::ByteCount:
    case TModbusCheck::RegisterCount:
        counter = &BadSizePackets, hook = &OnByteCountError, raise = RaiseOnByteCount;
        break;
    case TModbusCheck::ReturnByteCount:
        counter = &BadReturnSizePackets, hook = &OnReturnByteCountError,
        raise = RaiseOnReturnByteCount;
        break;
    case TModbusCheck::Crc:
        counter = &BadCRCPackets, hook = &OnCRCError, raise = RaiseOnCRCError;
        break;
    }
    ++*counter;
    const QString message = ModbusCheckMessage(check, ModbusClassName(), operation, node, detail);
    Trace::SendError(message);
    (*hook)(this, response, node, operation);
    if (raise)
        RaiseModbusCheck(check, message);
    return false;
}

bool TpdModbusCore::RunChecks(std::span<const TModbusCheck> sequence, const QByteArray& response,
                              const TCheckParams& params, const QString& operation, int node,
                              const std::optional<TModbusRequestDetail>& detail)
{
    for (TModbusCheck check : sequence)
        if (!RunCheck(check, response, params, operation, node, detail))
            return false;
    return true;
}

bool TpdModbusCore::ReadRegisters_Blocking(int Node, int Start, int Count, TRzIntegerListExt* List)
{
    TExchangeScope scope(*this, TExchangeKind::Read);
    CheckImmediateAbort();
    CheckSafeAbort();
    CheckRegCount(Count);
    const QString op = QStringLiteral("ReadRegisters");
    const QByteArray response =
        AwaitResponse(Node, op, [&] { return ReadRegisters(Node, Start, Count); });
    if (!FPort->LastSendAwaited() && response.isEmpty())
        Trace::SendWarning(QStringLiteral("A broadcast read has no response"));
    const TCheckParams params{IsA16Node(Node), 5, Count};
    if (!RunChecks(ReadRegistersChecks, response, params, op, Node,
                   TModbusRequestDetail{Start, Count, true, response}))
        return false;
    if (List) {
        List->Clear();
        const int at = IsA16Node(Node) ? 4 : 3;
        const int n = std::uint8_t(response[at - 1]);
        for (int i = 0; i < n; ++i)
            List->Add(std::uint8_t(response[at + i]));
    }
    ++GoodPackets;
    return true;
}

bool TpdModbusCore::PresetRegisters_Blocking(int Node, int Start, int Count,
                                             const TRzIntegerListExt& ByteList)
{
    TExchangeScope scope(*this, TExchangeKind::Write);
    CheckImmediateAbort();
    CheckSafeAbort();
    CheckRegCount(Count);
    if (ByteList.Count() != 2 * Count)
        throw Exception(QStringLiteral("RegCount * 2 <> ByteList.Count"));
    const QString op = QStringLiteral("PresetRegisters");
    const QByteArray response =
        AwaitResponse(Node, op, [&] { return PresetRegisters(Node, Start, Count, ByteList); });
    if (!FPort->LastSendAwaited()) {
        // A broadcast preset: every device executes it and none answers.
        ++GoodPackets;
        return true;
    }
    const TCheckParams params{IsA16Node(Node), 8, Count};
    if (!RunChecks(PresetRegistersChecks, response, params, op, Node,
                   TModbusRequestDetail{Start, Count, false, ByteList.ToBytes()}))
        return false;
    ++GoodPackets;
    return true;
}

bool TpdModbusCore::ReadRegisters_BlockingWithTimeout(int Node, int Start, int Count,
                                                      TRzIntegerListExt* List, int Timeout,
                                                      int Retries)
{
    TTimeoutScope scope(*this, Timeout, Retries);
    return ReadRegisters_Blocking(Node, Start, Count, List);
}

// ---------------------------------------------------------------------------------------------
// Typed accessors

std::vector<std::uint8_t> TpdModbusCore::readDataBytes(int Node, int Addr, int Count,
                                                       const char* what)
{
    TRzIntegerListExt list;
    if (ReadRegisters_Blocking(Node, Addr, Count, &list) && list.Count() >= 2 * Count) {
        std::vector<std::uint8_t> bytes;
        for (std::int32_t v : list)
            bytes.push_back(std::uint8_t(v));
        return bytes;
    }
    const QString where = Format(QStringLiteral("Node: %d, Addr: $%4.4x"), Node, Addr);
    raiseReadFailure(what, qstrcmp(what, "word values") == 0
                               ? where + Format(QStringLiteral(", Count: %d"), Count)
                               : where);
}

float TpdModbusCore::ReadFloatValue(int Node, int Addr, int ByteOrder)
{
    const auto b = readDataBytes(Node, Addr, 2, "float value");
    return ByteOrder == 1 ? BytesToSingle(b[0], b[1], b[2], b[3])
                          : BytesToSingle(b[3], b[2], b[1], b[0]);
}

std::uint8_t TpdModbusCore::ReadByteValue(int Node, int Addr)
{
    return readDataBytes(Node, Addr, 1, "byte value")[0];
}

std::uint16_t TpdModbusCore::ReadWordValue(int Node, int Addr, int ByteOrder)
{
    const auto b = readDataBytes(Node, Addr, 1, "word value");
    return ByteOrder == 1 ? std::uint16_t(b[0] << 8 | b[1]) : std::uint16_t(b[1] << 8 | b[0]);
}

std::vector<std::uint16_t> TpdModbusCore::ReadWordValues(int Node, int Addr, int Count,
                                                         int ByteOrder)
{
    if (Count <= 0)
        return {};
    const auto b = readDataBytes(Node, Addr, Count, "word values");
    std::vector<std::uint16_t> values(static_cast<size_t>(Count));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = ByteOrder == 1 ? std::uint16_t(b[2 * i] << 8 | b[2 * i + 1])
                                   : std::uint16_t(b[2 * i + 1] << 8 | b[2 * i]);
    return values;
}

namespace {
void addWord(TRzIntegerListExt& list, std::uint16_t value, int byteOrder)
{
    if (byteOrder == 1)
        AddWordBE(list, value);
    else
        AddWordLE(list, value);
}
} // namespace

void TpdModbusCore::writeBytes(int Node, int Addr, const TRzIntegerListExt& ByteList,
                               bool RaiseOnFailure, const char* what, const QString& data)
{
    if (!PresetRegisters_Blocking(Node, Addr, ByteList.Count() / 2, ByteList) && RaiseOnFailure)
        raiseWriteFailure(what,
                          Format(QStringLiteral("Node: %d, Addr: $%4.4x, "), Node, Addr) + data);
}

void TpdModbusCore::WriteFloatValue(int Node, int Addr, float Value, int ByteOrder,
                                    bool RaiseOnFailure)
{
    TRzIntegerListExt list;
    if (ByteOrder == 1)
        AddSingleBE(list, Value);
    else
        AddSingleLE(list, Value);
    writeBytes(Node, Addr, list, RaiseOnFailure, "float value",
               Format(QStringLiteral("Data: %g"), double(Value)));
}

void TpdModbusCore::WriteWordValue(int Node, int Addr, std::uint16_t Value, int ByteOrder,
                                   bool RaiseOnFailure)
{
    TRzIntegerListExt list;
    addWord(list, Value, ByteOrder);
    writeBytes(Node, Addr, list, RaiseOnFailure, "word value",
               Format(QStringLiteral("Data: %d"), int(Value)));
}

void TpdModbusCore::WriteWordValues(int Node, int Addr, std::span<const std::uint16_t> Values,
                                    int ByteOrder, bool RaiseOnFailure)
{
    TRzIntegerListExt list;
    for (std::uint16_t v : Values)
        addWord(list, v, ByteOrder);
    writeBytes(Node, Addr, list, RaiseOnFailure, "word values",
               Format(QStringLiteral("Count: %d"), int(Values.size())));
}

bool TpdModbusCore::PingNode(int Node, int Addr)
{
    TRzIntegerListExt list;
    if (ReadRegisters_Blocking(Node, Addr, 1, &list))
        return true;
    Trace::SendError(readFailure("word value") + CR +
                     Format(QStringLiteral("Node: %d, Addr: $0000"), Node));
    return false;
}

// ---------------------------------------------------------------------------------------------
// Segmented transfers

bool TpdModbusCore::ReadRegistersInSegments(int Node, int Start, int Count, TRzIntegerListExt& List,
                                            std::uint32_t PresendDelay, int SegSize,
                                            bool ByteAddressed)
{
    SegSize = std::max(SegSize, 1);
    TPresendScope presend(*this, PresendDelay);
    int addr = Start;
    for (int done = 0; done < Count;) {
        const int segment = std::min(Count - done, SegSize);
        Trace::Send(Format(QStringLiteral("PollingAddr: %d, PollingCount: %d"), addr, segment));
        TRzIntegerListExt scratch;
        if (!ReadRegisters_Blocking(Node, addr, segment, &scratch))
            return false;
        List.AddList(scratch);
        addr += ByteAddressed ? 2 * segment : segment;
        done += segment;
        OnProgress(this, segment, Count, done);
    }
    return true;
}

bool TpdModbusCore::PresetRegistersInSegments(int Node, int Start, int Count,
                                              const TRzIntegerListExt& ByteList, int SegSize,
                                              std::uint32_t PresendDelay, bool ByteAddressed)
{
    if (ByteList.Count() != 2 * Count)
        throw Exception(QStringLiteral("RegCount * 2 <> ByteList.Count"));
    SegSize = std::max(SegSize, 1);
    TPresendScope presend(*this, PresendDelay);
    int addr = Start;
    for (int done = 0; done < Count;) {
        const int segment = std::min(Count - done, SegSize);
        TRzIntegerListExt scratch;
        for (int i = 2 * done; i < 2 * (done + segment); ++i)
            scratch.Add(ByteList.Items(i));
        Trace::Send(Format(QStringLiteral("> Preset Segment - %d registers at %d"), segment, addr));
        if (!PresetRegisters_Blocking(Node, addr, segment, scratch))
            return false;
        addr += ByteAddressed ? 2 * segment : segment;
        done += segment;
        OnProgress(this, segment, Count, done);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Aborts and statistics

void TpdModbusCore::SafeAbort()
{
    SafeAbortRequested = true;
    Trace::Send(QStringLiteral("[SafeAbort]"));
}

void TpdModbusCore::ImmediateAbort()
{
    ImmediateAbortRequested = true;
    Trace::Send(QStringLiteral("[ImmediateAbort]"));
}

void TpdModbusCore::ClearAbortFlags()
{
    Trace::Send(QStringLiteral("ClearAbortFlags"));
    SafeAbortRequested = false;
    ImmediateAbortRequested = false;
}

void TpdModbusCore::ResetStatistics()
{
    PacketsSent = GoodPackets = ShortPackets = BadCRCPackets = BadSizePackets =
        BadReturnSizePackets = ResponseTimeouts = 0;
    if (FPort)
        FPort->ResetCounters();
}

TpdModbusCore::TSendMark TpdModbusCore::SendMark() const
{
    if (!FPort)
        return {};
    return {FPort->AwaitedSends(), FPort->ExceptionAnswers()};
}

bool TpdModbusCore::RefusedEverySendSince(const TSendMark& mark) const
{
    const TSendMark now = SendMark();
    const std::uint64_t sent = now.AwaitedSends - mark.AwaitedSends;
    return sent > 0 && now.ExceptionAnswers - mark.ExceptionAnswers == sent;
}
