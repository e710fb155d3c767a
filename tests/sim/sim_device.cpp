/*
 * The device's Modbus core. The constructor registers the plain $03 and $10 handlers and their
 * request lengths, then lets InstallRv500 add the RV-500's own behaviour on top. Execute offers
 * each request to Rv500Execute first and falls back to the handler table. Reads run the read hooks
 * and then answer from the active table's stored registers. Writes check their counts, give each
 * write hook the chance to take over, and then store.
 */
#include "sim_device.h"

#include <algorithm>
#include <array>

TSimReply TSimReply::Exception(std::uint8_t function, std::uint8_t code)
{
    QByteArray pdu;
    pdu.append(char(function | 0x80));
    pdu.append(char(code));
    return {TKind::Exception, pdu};
}

std::uint16_t TSimRegisterSpace::Get(int address) const
{
    // The address is cut to 16 bits, so 0x10001 reads register 1.
    const auto it = FValues.find(std::uint16_t(address));
    return it == FValues.end() ? 0 : it->second;
}

void TSimRegisterSpace::Set(int address, std::uint16_t value)
{
    FValues[std::uint16_t(address)] = value;
}

void TSimRegisterSpace::Fill(int start, const std::vector<std::uint16_t>& values)
{
    for (size_t i = 0; i < values.size(); ++i)
        Set(start + int(i), values[i]);
}

TSimDevice::TSimDevice()
{
    FHandlers[0x03] = [](TSimDevice& d, const TSimRequest& r) { return d.readRegisters(r); };
    FHandlers[0x10] = [](TSimDevice& d, const TSimRequest& r) { return d.presetRegisters(r); };
    // A $03 request PDU is always 5 bytes: the function code, the start word and the count word.
    FLengths[0x03] = [](const QByteArray&) { return 5; };
    FLengths[0x10] = [](const QByteArray& pdu) {
        // The length is known only once the byte-count field at index 5 has come; 0 until then
        // means more bytes are needed. For example, a byte count of 4 gives a PDU of 10 bytes.
        return pdu.size() < 6 ? 0 : 6 + std::uint8_t(pdu[5]);
    };
    InstallRv500(*this);
}

bool TSimDevice::AcceptsNode(int node) const
{
    return node == SlaveAddress ||
           std::find(ExtraNodes.begin(), ExtraNodes.end(), node) != ExtraNodes.end();
}

void TSimDevice::SetFunctionHandler(std::uint8_t function, TFunctionHandler handler)
{
    FHandlers[function] = std::move(handler);
}

void TSimDevice::SetRequestLength(std::uint8_t function, TRequestLength length)
{
    FLengths[function] = std::move(length);
}

int TSimDevice::RequestPduLength(const QByteArray& pduSoFar) const
{
    if (pduSoFar.isEmpty())
        return 0;
    const auto it = FLengths.find(std::uint8_t(pduSoFar[0]));
    return it == FLengths.end() ? -1 : it->second(pduSoFar);
}

TSimReply TSimDevice::Execute(const TSimRequest& request)
{
    // The RV-500's behaviour takes the request over whenever it returns a reply; otherwise the
    // plain function runs.
    if (auto reply = Rv500Execute(*this, request))
        return *reply;
    return PlainExecute(request);
}

TSimReply TSimDevice::PlainExecute(const TSimRequest& request)
{
    const auto it = FHandlers.find(request.Function);
    if (it == FHandlers.end())
        return TSimReply::Exception(request.Function, kIllegalFunction);
    return it->second(*this, request);
}

namespace {
int word(const QByteArray& pdu, int at)
{
    // Modbus words are big-endian: the high byte comes first.
    return std::uint8_t(pdu[at]) << 8 | std::uint8_t(pdu[at + 1]);
}
} // namespace

TSimReply TSimDevice::readRegisters(const TSimRequest& request)
{
    const int start = word(request.Pdu, 1);
    const int count = word(request.Pdu, 3);
    if (count < 1 || count > 125)
        return TSimReply::Exception(0x03, kIllegalDataValue);
    // The hooks run before the registers are read, so computed registers such as the clock are
    // current in this reply.
    for (auto& hook : FReadHooks)
        hook(*this, start, count);
    return SimStoredRead(*this, request);
}

TSimReply SimStoredRead(TSimDevice& device, const TSimRequest& request)
{
    const int start = word(request.Pdu, 1);
    const int count = word(request.Pdu, 3);
    QByteArray pdu;
    pdu.append(char(0x03));
    // At most 125 registers make 250 data bytes, which still fits the one-byte count field.
    pdu.append(char(2 * count));
    for (int i = 0; i < count; ++i) {
        const std::uint16_t v = device.Registers().Get(start + i);
        pdu.append(char(v >> 8));
        pdu.append(char(v & 0xFF));
    }
    return TSimReply::Data(pdu);
}

TSimReply TSimDevice::presetRegisters(const TSimRequest& request)
{
    const int start = word(request.Pdu, 1);
    const int count = word(request.Pdu, 3);
    const int bytes = std::uint8_t(request.Pdu[5]);
    // The count, the byte count and the PDU size must all agree. For example, 2 registers need a
    // byte count of 4 and a PDU of 10 bytes.
    if (count < 1 || count > 123 || bytes != 2 * count || request.Pdu.size() != 6 + bytes)
        return TSimReply::Exception(0x10, kIllegalDataValue);
    std::vector<std::uint16_t> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        values[size_t(i)] = std::uint16_t(word(request.Pdu, 6 + 2 * i));
    // The first hook that returns a reply decides the answer; the later hooks and the store are
    // skipped.
    for (auto& hook : FWriteHooks)
        if (auto reply = hook(*this, request, start, values))
            return *reply;
    Registers().Fill(start, values);
    // The answer echoes the function code, the start and the count.
    return TSimReply::Data(request.Pdu.left(5));
}

std::uint16_t SimCrc16(const QByteArray& bytes)
{
    // The table is built once, on the first call, from the reflected polynomial 0xA001.
    static const auto table = [] {
        std::array<std::uint16_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            std::uint16_t c = std::uint16_t(i);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? std::uint16_t((c >> 1) ^ 0xA001) : std::uint16_t(c >> 1);
            t[size_t(i)] = c;
        }
        return t;
    }();
    std::uint16_t crc = 0xFFFF;
    for (char ch : bytes)
        crc = std::uint16_t((crc >> 8) ^ table[(crc ^ std::uint8_t(ch)) & 0xFF]);
    return crc;
}

QByteArray SimWithCrc(const QByteArray& frame)
{
    const std::uint16_t crc = SimCrc16(frame);
    QByteArray out = frame;
    // The CRC goes on the line low byte first.
    out.append(char(crc & 0xFF));
    out.append(char(crc >> 8));
    return out;
}
