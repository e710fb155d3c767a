// Fuzzes what the master does with bytes from the line: the response assembler with both
// address forms and the echo rule, the port data module's receive path, and the response checks
// of the blocking operations with their switches on and off.
//
// Input: byte 0 selects the address form (bit 0), the echo rule (bit 1), read or preset
// (bit 2) and the raise switches (bit 3); byte 1 is the register count; the rest is the line.
#include "../tests/modbus/FakeSerialLink.h"
#include "FuzzSupport.h"
#include "Wait.h"
#include "dm_portbase.h"
#include "pd_modbus.h"
#include "pd_modbusframes.h"

#include <cstdint>
#include <cstdlib>

namespace {
class TCheckingMaster : public TpdModbusCore
{
  public:
    using TpdModbusCore::RunChecks;
    explicit TCheckingMaster(TdmPortBase* port) : TpdModbusCore(port) {}
};

struct TRig
{
    TFakeSerialLink* link;
    TdmPortBase port;
    TCheckingMaster master;
    TRig() : TRig(std::make_unique<TFakeSerialLink>()) {}
    explicit TRig(std::unique_ptr<TFakeSerialLink> fake)
        : link(fake.get()), port(std::move(fake)), master(&port)
    {
        link->SetPortMap(
            std::make_shared<TComPortMap>(QString(), [] { return std::vector<TSystemPort>{}; }));
        link->SetComNumber(1);
        port.SetBlockingTimeout(60000);
    }
};

void fuzzAssembler(const QByteArray& line, bool a16, bool echo, const QByteArray& request)
{
    TResponseAssembler assembler;
    for (char c : line) {
        const auto step = assembler.Push(std::uint8_t(c), a16, echo, request);
        if (assembler.Buffer().size() > MaxFrameLength(a16))
            FuzzFail("receive buffer beyond one frame");
        if (step.Result == TResponseAssembler::TResult::Complete) {
            const QByteArray frame = assembler.Take();
            const int header = a16 ? 2 : 1;
            if (frame.size() < header + 3 || std::uint8_t(frame[header]) != step.Kind->Code)
                FuzzFail("completed frame does not carry its function code");
            if (echo && !request.isEmpty() && frame.left(header + 1) != request.left(header + 1))
                FuzzFail("completed frame breaks the echo rule");
        }
        if (step.Result == TResponseAssembler::TResult::Overflow)
            assembler.Clear();
    }
}

void fuzzReceivePath(TRig& rig, const QByteArray& line, bool a16, const QByteArray& frame)
{
    rig.link->Writes.clear();
    rig.port.UseA16 = a16;
    rig.port.BeginBlocking();
    if (!rig.port.SendModbus(frame, false))
        FuzzFail("send refused on an idle port");
    rig.link->Deliver(line);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (rig.port.RecvBuffer().size() > MaxFrameLength(a16))
        FuzzFail("port buffer beyond one frame");
    if (!rig.port.BlockingFlag() && rig.port.LastResponse.size() > MaxFrameLength(a16))
        FuzzFail("response beyond one frame");
    rig.port.EndBlocking();
    if (rig.port.ModbusPortState() != mpIdle)
        FuzzFail("port not idle after EndBlocking");
}

void fuzzChecks(TRig& rig, const QByteArray& response, bool read, bool a16, int count, bool raise)
{
    auto& m = rig.master;
    m.RaiseOnTimeout = m.RaiseOnShortResponse = m.RaiseOnByteCount = m.RaiseOnReturnByteCount =
        m.RaiseOnCRCError = raise;
    const TCheckParams params{a16, read ? 5 : 8, count};
    const auto sequence = read ? std::span<const TModbusCheck>(ReadRegistersChecks)
                               : std::span<const TModbusCheck>(PresetRegistersChecks);
    bool passed = false;
    try {
        passed = m.RunChecks(sequence, response, params, QStringLiteral("ReadRegisters"), 1,
                             TModbusRequestDetail{0, count, read, response});
    } catch (const EModbusError&) {
        if (!raise)
            FuzzFail("raised with the switches off");
    }
    if (passed) {
        const int header = a16 ? 2 : 1;
        if (!IsResponseCrcOK(response))
            FuzzFail("accepted a bad CRC");
        if (read && (response.size() != 2 * count + header + 4 ||
                     std::uint8_t(response[header + 1]) != 2 * count))
            FuzzFail("accepted a read of the wrong length");
        if (!read && response.size() < 8)
            FuzzFail("accepted a short preset answer");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    FuzzApp();
    // A rig of its own for every input: an exchange left unanswered would make the next send
    // wait for its late answers.
    TRig rig;
    if (size < 2)
        return 0;
    const std::uint8_t control = data[0];
    const bool a16 = control & 1;
    const bool echo = control & 2;
    const bool read = control & 4;
    const bool raise = control & 8;
    const int count = data[1] % (MaxRegCount + 1);
    const QByteArray line(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const int node = a16 ? 300 : 1;
    const QByteArray frame =
        read ? BuildReadRequest(node, 0, count)
             : BuildPresetRequest(node, 0, count, QByteArray(2 * count, char(0x5A)));

    fuzzAssembler(line, a16, echo, AppendCrc16(frame));
    fuzzReceivePath(rig, line, a16, frame);
    fuzzChecks(rig, line, read, a16, count, raise);
    return 0;
}
