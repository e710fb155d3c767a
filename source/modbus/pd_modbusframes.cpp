#include "pd_modbusframes.h"

#include "pd_modbusutils.h"

#include <iterator>

QByteArray ModbusAddressBytes(int node)
{
    QByteArray out;
    if (IsA16Node(node))
        out.append(char((node >> 8) & 0xFF));
    out.append(char(node & 0xFF));
    return out;
}

namespace {
void appendWord(QByteArray& frame, int value)
{
    frame.append(char((value >> 8) & 0xFF));
    frame.append(char(value & 0xFF));
}
} // namespace

QByteArray BuildReadRequest(int node, int start, int count)
{
    QByteArray frame = ModbusAddressBytes(node);
    frame.append(char(0x03));
    appendWord(frame, start);
    appendWord(frame, count);
    return frame;
}

QByteArray BuildPresetRequest(int node, int start, int count, const QByteArray& data)
{
    QByteArray frame = ModbusAddressBytes(node);
    frame.append(char(0x10));
    appendWord(frame, start);
    appendWord(frame, count);
    frame.append(char((2 * count) & 0xFF));
    frame.append(data);
    return frame;
}

namespace {
constexpr TResponseKind kResponseKinds[] = {
    {0x03, "ReadRegisters", 0, 0, true},   {0x10, "PresetRegisters", 8, 9, false},
    {0x11, "ReadSlaveID", 0, 0, true},     {0x20, "StartGenerator", 17, 18, false},
    {0x55, "ClearFlowData", 5, 6, false},  {0xAA, "ResetConfiguration", 5, 6, false},
    {0xAB, "LoadTestConfig", 5, 6, false}, {0xAC, "SaveToEEPROM", 5, 6, false},
};
} // namespace

const TResponseKind* FindResponseKind(std::uint8_t code)
{
    for (const auto& kind : kResponseKinds)
        if (kind.Code == code)
            return &kind;
    return nullptr;
}

TResponseAssembler::TStep TResponseAssembler::Push(std::uint8_t b, bool a16, bool echoRule,
                                                   const QByteArray& lastRequest)
{
    TStep step;
    if (echoRule) {
        const int have = int(FBuffer.size());
        const int echoed = a16 ? 3 : 2; // the address bytes and the function code
        if (have < echoed && lastRequest.size() > have && b != std::uint8_t(lastRequest[have])) {
            step.Result = TResult::Rejected;
            step.RejectedPosition = have + 1;
            step.SentByte = std::uint8_t(lastRequest[have]);
            FBuffer.clear(); // a later byte that breaks the rule takes the earlier ones along
            return step;
        }
    }
    FBuffer.append(char(b));
    const int length = int(FBuffer.size());
    const int header = a16 ? 4 : 3; // completion is looked at once the buffer is longer
    if (length > header) {
        const std::uint8_t code = std::uint8_t(FBuffer[a16 ? 2 : 1]);
        if (const TResponseKind* kind = FindResponseKind(code)) {
            const int expected = kind->ByByteCount
                                     ? std::uint8_t(FBuffer[a16 ? 3 : 2]) + (a16 ? 6 : 5)
                                     : (a16 ? kind->LengthA16 : kind->Length);
            if (length == expected) {
                step.Result = TResult::Complete;
                step.Kind = kind;
                return step;
            }
        }
    }
    if (length >= MaxFrameLength(a16))
        step.Result = TResult::Overflow;
    return step;
}

QByteArray TResponseAssembler::Take()
{
    QByteArray out;
    out.swap(FBuffer);
    return out;
}

namespace {
int byteAt(const QByteArray& r, int index)
{
    return index < r.size() ? std::uint8_t(r[index]) : -1;
}
} // namespace

bool ResponseCheckFails(TModbusCheck check, const QByteArray& response, const TCheckParams& p)
{
    const int countField = p.A16 ? 3 : 2;
    switch (check) {
    case TModbusCheck::Timeout:
        return response.isEmpty();
    case TModbusCheck::ShortResponse:
        return response.size() < p.MinLength;
    case TModbusCheck::ByteCount: {
        const int n = byteAt(response, countField);
        return n < 0 || response.size() != n + (p.A16 ? 6 : 5);
    }
    case TModbusCheck::RegisterCount: {
        const int hi = byteAt(response, p.A16 ? 5 : 4);
        const int lo = byteAt(response, p.A16 ? 6 : 5);
        return hi < 0 || lo < 0 || (hi << 8 | lo) != p.Count;
    }
    case TModbusCheck::ReturnByteCount:
        return byteAt(response, countField) != 2 * p.Count;
    case TModbusCheck::Crc:
        return !IsResponseCrcOK(response);
    }
    return true;
}

std::optional<TModbusCheck> FirstFailedCheck(std::span<const TModbusCheck> sequence,
                                             const QByteArray& response, const TCheckParams& p)
{
    for (TModbusCheck check : sequence)
        if (ResponseCheckFails(check, response, p))
            return check;
    return std::nullopt;
}
