#pragma once
// The RV-500's own behaviour on top of the Modbus functions of TSimDevice: its identification
// and configuration registers, the Express Connect answer on node 252 (sent at the Express
// response rate), the command words of the command register (baud test, baud-rate session that
// falls back to the configured rate when left idle, the factory defaults of the link settings,
// flow-total reset, reset that reloads the settings from the configuration image, followed by
// silence), a new port address and baud rate that take effect once their write is answered, and
// EEPROM writes that only go through right after the guard word. Everything it did is recorded,
// so tests can hold the program to the device's rules.
#include "hdr_modbus.h"

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

class TSimDevice;
struct TSimRequest;
struct TSimReply;

// The device's register addresses that its own behaviour uses.
constexpr int kSimEEPROMStart = 32768;
constexpr int kSimDeviceIdRegister = 32783;
constexpr int kSimConfigBlockRegister = 32800;
constexpr int kSimPortAddressRegister = 10010;    // version 0; the baud-rate index follows it
constexpr int kSimPowerModeRegister = 10008;      // version 0
constexpr int kSimBusDelayRegister = 10012;       // version 0, in units of 10 ms
int SimCommandRegister(int registerTableVersion); // 20001, or 70 in version 1

struct TSimGuardViolation
{
    int Start = 0;
    int Count = 0;
    std::int64_t TimeMs = 0;
};

struct TSimExpressProbe
{
    int Baud = 0;
    QByteArray Preamble;
    std::int64_t TimeMs = 0;
};

struct TSimCommand
{
    std::uint16_t Word = 0;
    int Node = 0;
    int Baud = 0; // the rate it arrived at
    std::int64_t TimeMs = 0;
};

struct TSimRv500
{
    // Settings.
    int ConfiguredBaud = 9600;
    int ExpressResponseBaud = 9600;
    int SessionInactivityMs = 10000;
    // The fastest rate its line sustains: a baud test or session at a faster one goes unanswered.
    int MaxBaud = 115200;
    int ResetSilenceMs = 2000;
    std::uint16_t GuardWord = EEPROMGuardWord;
    // The power mode and bus delay it runs with, as its Express block tells them; a write of
    // either, to RAM or to the configuration image, sets them.
    std::uint16_t PowerMode = 0;
    std::uint16_t BusDelayTens = 1; // bus delay in units of 10 ms
    // What the Express block reports instead of the truth (a faulty answer).
    std::optional<int> ReportedAddress;
    std::optional<int> ReportedBaudIndex;

    // State.
    bool InSession = false;
    std::int64_t LastActivityMs = 0;
    std::int64_t SilentUntilMs = -1;
    bool GuardArmed = false;

    // Record.
    std::vector<TSimCommand> Commands; // every word written to the command register
    std::vector<TSimGuardViolation> Violations;
    std::vector<TSimExpressProbe> ExpressProbes;
    int Resets = 0;
    int FlowTotalResets = 0;
    int DefaultLoads = 0;
};

// An Express probe: a read of the Express node. A master sends it once at each of the device's
// kSimExpressCopies rates, fastest first; copy n (from 0) goes out at SimExpressCopyBaud(n).
bool SimIsExpressProbe(const TSimRequest& request);
constexpr int kSimExpressCopies = 10;
int SimExpressCopyBaud(int copy);

// Sets up the registers, node 252 and the Express preamble of a new device.
void InstallRv500(TSimDevice& device);
// The device's clock moves on: a session left idle too long ends.
void Rv500Advance(TSimDevice& device, std::int64_t nowMs);
// The RV-500's own answer, or nothing where the plain Modbus function answers.
std::optional<TSimReply> Rv500Execute(TSimDevice& device, const TSimRequest& request);
