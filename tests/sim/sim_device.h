#pragma once
// The simulated RV-500 at the level of its Modbus functions: register spaces for both register
// table versions, the functions $03 and $10 with one- and two-byte slave addresses, and the
// places where the device's own behaviour is added (identification, Express Connect, command
// words, EEPROM, logs): function handlers, request lengths of further function codes, write
// hooks, read hooks, further nodes and accepted preambles. The link (rv500sim.h) calls Execute
// on its own thread under its lock; nothing here knows about threads.
#include "sim_rv500.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// A request as the device received it (address and CRC stripped).
struct TSimRequest
{
    int Node = 0;
    bool A16 = false;
    std::uint8_t Function = 0;
    QByteArray Pdu;          // function code and data
    QByteArray Preamble{};   // an accepted preamble that came just before the frame
    int Baud = 0;            // the rate the frame was sent at
    std::int64_t TimeMs = 0; // when it was received, on the simulator's clock
};

// What the device answers: nothing, a response PDU, or an exception response.
struct TSimReply
{
    enum class TKind { Silent, Data, Exception };
    TKind Kind = TKind::Silent;
    QByteArray Pdu;
    int Baud = 0; // the rate the answer goes out at; 0: the rate the device listens at
    static TSimReply Silent() { return {}; }
    static TSimReply Data(QByteArray pdu) { return {TKind::Data, std::move(pdu), 0}; }
    // Function code with bit 7 set, then the exception code.
    static TSimReply Exception(std::uint8_t function, std::uint8_t code);
};

// Standard exception codes.
constexpr std::uint8_t kIllegalFunction = 1;
constexpr std::uint8_t kIllegalDataAddress = 2;
constexpr std::uint8_t kIllegalDataValue = 3;

class TSimRegisterSpace
{
  public:
    // Registers never written read as 0.
    std::uint16_t Get(int address) const;
    void Set(int address, std::uint16_t value);
    void Fill(int start, const std::vector<std::uint16_t>& values);
    void Clear() { FValues.clear(); }

  private:
    std::map<std::uint16_t, std::uint16_t> FValues;
};

class TSimDevice
{
  public:
    TSimDevice();

    int SlaveAddress = 1;
    int ListenBaud = 9600;        // frames sent at another rate go unanswered
    int RegisterTableVersion = 0; // selects the active register space (0 or 1)

    TSimRegisterSpace& Registers() { return Registers(RegisterTableVersion); }
    TSimRegisterSpace& Registers(int version) { return FSpaces[version == 1 ? 1 : 0]; }

    // The RV-500's own behaviour: its settings, state and record (sim_rv500.h).
    TSimRv500 Rv500;

    // Further nodes the device answers besides SlaveAddress (and the broadcast node 0).
    std::vector<int> ExtraNodes;
    bool AcceptsNode(int node) const;
    // Byte strings that may precede a frame (the one-byte Express preamble, later).
    std::vector<QByteArray> AcceptedPreambles;

    // Extension: a function code's behaviour (replaces $03 or $10, or adds a code).
    using TFunctionHandler = std::function<TSimReply(TSimDevice&, const TSimRequest&)>;
    void SetFunctionHandler(std::uint8_t function, TFunctionHandler handler);
    // Extension: the total request length of a further function code, given the bytes after the
    // address received so far (0 when more are needed to tell).
    using TRequestLength = std::function<int(const QByteArray& pduSoFar)>;
    void SetRequestLength(std::uint8_t function, TRequestLength length);
    // PDU length of a request; 0 while more bytes are needed; -1 for an unknown function.
    int RequestPduLength(const QByteArray& pduSoFar) const;

    // Extension: runs before a $10 write is stored; a reply takes the write over (an exception,
    // silence, or an answer after the hook stored what it wanted).
    using TWriteHook = std::function<std::optional<TSimReply>(
        TSimDevice&, const TSimRequest&, int start, const std::vector<std::uint16_t>& values)>;
    void AddWriteHook(TWriteHook hook) { FWriteHooks.push_back(std::move(hook)); }
    // Extension: runs before a $03 read is served (computed registers: clock, pointers).
    using TReadHook = std::function<void(TSimDevice&, int start, int count)>;
    void AddReadHook(TReadHook hook) { FReadHooks.push_back(std::move(hook)); }

    TSimReply Execute(const TSimRequest& request);
    // The plain Modbus function alone, without the RV-500's own behaviour.
    TSimReply PlainExecute(const TSimRequest& request);

  private:
    TSimReply readRegisters(const TSimRequest& request);
    TSimReply presetRegisters(const TSimRequest& request);

    TSimRegisterSpace FSpaces[2];
    std::map<std::uint8_t, TFunctionHandler> FHandlers;
    std::map<std::uint8_t, TRequestLength> FLengths;
    std::vector<TWriteHook> FWriteHooks;
    std::vector<TReadHook> FReadHooks;
};

// The simulated device computes its CRC on its own, so that it checks the master's.
std::uint16_t SimCrc16(const QByteArray& bytes);
QByteArray SimWithCrc(const QByteArray& frame);

// A $03 answer from the registers as they are stored, without the read hooks (for a handler that
// replaces $03 and answers like the plain device otherwise).
TSimReply SimStoredRead(TSimDevice& device, const TSimRequest& request);
