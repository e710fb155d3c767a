#pragma once
// What the RV-500's own exchanges share with their callers and with the simulated device: the
// command words of the command register, the Express Connect node and preamble, the record an
// Express Connect answer fills, and the exception for a well-formed reply that names something
// the device cannot be. The exchanges themselves are operations of TpdModbus (pd_modbus.h).
#include "hdr_modbus.h"

#include <QByteArray>
#include <cstdint>

// Command words written to the command register.
constexpr std::uint16_t kCmdTestBaudRate = 60000;    // with a baud index
constexpr std::uint16_t kCmdOpenBaudSession = 60001; // with a baud index
constexpr std::uint16_t kCmdCloseBaudSession = 60002;
constexpr std::uint16_t kCmdLoadDefaultConfig = 40000;
constexpr std::uint16_t kCmdResetFlowTotal = 30000;
constexpr std::uint16_t kCmdResetDevice = 40040;

// Every RV-500 answers an Express Connect probe on this node whatever its own address; commands
// sent to it are executed by every device on the line and answered by none.
constexpr int kExpressNode = 252;
// The two-byte form of the same node, never a device's address.
constexpr int kExpressNodeA16 = 64764;
// The byte that wakes a device before an Express Connect probe.
inline const QByteArray kExpressPreamble = QByteArray(1, char(0xFC));
// The block an Express Connect probe reads: 12 registers from the configuration block's start.
constexpr int kExpressRegisterCount = 12;
// The device's defaults answer and listen at this rate.
constexpr int kDefaultConfigBaud = 9600;

// The result of an Express Connect.
struct TExpressInfo
{
    std::uint16_t DeviceType = 0;  // 64 or 128 for the RV-500
    std::int32_t SlaveAddress = 0; // the device's own address
    std::int32_t BaudIndex = 0;    // index into BaudRateTable of the device's configured rate
    std::int32_t BusDelay = 0;     // ms
    std::int32_t PowerMode = 0;
    bool operator==(const TExpressInfo&) const = default;
};

// A reply that passed every check but names an address, a rate or a value the device cannot
// have (an Express answer with address 0 or 252, a baud index outside the table). Callers treat
// it like any failed exchange.
RV_DECLARE_EXCEPTION(EBadDeviceReply, EModbusError);

// Whether an Express answer names a device the program can address: not a broadcast or Express
// node, a listed baud rate.
bool IsUsableExpressInfo(const TExpressInfo& Info);
