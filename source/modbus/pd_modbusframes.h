#pragma once
// The byte layout of every frame the master sends or recognises, without any state of the link:
// the request builders, the completion table of responses, the assembler that takes a response
// byte by byte (echo rule, completion, overflow) and the response checks. The port data module
// and the master use them; so does the fuzz target.
#include "hdr_modbus.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <span>

// Nodes 256..65535 use the two-byte address form (high byte first).
constexpr bool IsA16Node(int node)
{
    return node >= 256;
}
// A frame is at most 256 bytes; the two-byte address adds one.
constexpr int MaxFrameLength(bool a16)
{
    return a16 ? 257 : 256;
}
// The most registers one request may carry.
constexpr int MaxRegCount = 125;

// Requests without their CRC.
QByteArray ModbusAddressBytes(int node);
QByteArray BuildReadRequest(int node, int start, int count);
// The byte count is twice count (low 8 bits); data go out whatever count says.
QByteArray BuildPresetRequest(int node, int start, int count, const QByteArray& data);

// One row of the completion table.
struct TResponseKind
{
    std::uint8_t Code;
    const char* TraceName;
    int Length;       // total length with a one-byte address, CRC included
    int LengthA16;    // the same with a two-byte address
    bool ByByteCount; // length = byte-count field + 5 (+ 6 with a two-byte address)
};
const TResponseKind* FindResponseKind(std::uint8_t code);

// Assembles one response byte by byte.
class TResponseAssembler
{
  public:
    enum class TResult { Appended, Rejected, Complete, Overflow };
    struct TStep
    {
        TResult Result = TResult::Appended;
        int RejectedPosition = 0;            // 1st, 2nd or 3rd byte sent, for a rejection
        std::uint8_t SentByte = 0;           // the byte the rejected one should have echoed
        const TResponseKind* Kind = nullptr; // for a complete response
    };

    // echoRule: compare the first bytes with lastRequest (while the master waits).
    TStep Push(std::uint8_t b, bool a16, bool echoRule, const QByteArray& lastRequest);
    const QByteArray& Buffer() const { return FBuffer; }
    QByteArray Take();
    void Clear() { FBuffer.clear(); }

  private:
    QByteArray FBuffer;
};

// What a check needs to know of the request.
struct TCheckParams
{
    bool A16 = false;
    int MinLength = 5;
    int Count = 0; // registers asked for (read) or sent (preset)
};
bool ResponseCheckFails(TModbusCheck check, const QByteArray& response, const TCheckParams& p);
// The first check of the sequence that fails, if any.
std::optional<TModbusCheck> FirstFailedCheck(std::span<const TModbusCheck> sequence,
                                             const QByteArray& response, const TCheckParams& p);

inline constexpr TModbusCheck ReadRegistersChecks[] = {
    TModbusCheck::Timeout, TModbusCheck::ShortResponse, TModbusCheck::ByteCount,
    TModbusCheck::ReturnByteCount, TModbusCheck::Crc};
inline constexpr TModbusCheck PresetRegistersChecks[] = {
    TModbusCheck::Timeout, TModbusCheck::ShortResponse, TModbusCheck::RegisterCount,
    TModbusCheck::Crc};
