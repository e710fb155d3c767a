#pragma once
// The simulated RV-500's memory as a configured device holds it: the RAM maps of both register
// table versions (identity and system settings, clock, turbine input, K-factor, outputs, live
// values, control registers, log pointers) and the EEPROM: the header page with the
// configuration size, the configuration image from 32800, and the log rings behind it erased.
// The addresses are the device's own, written down here independently of the program's tables,
// so a wrong address on either side shows.
#include <QString>
#include <cstdint>
#include <vector>

class TSimDevice;
class TSimRegisterSpace;

constexpr int kSimConfigSizeRegister = 32779; // LOG_HourlyLogs: bytes from 32768 to the image end
constexpr int kSimConfigImageStart = 32800;
constexpr int kSimEEPROMEnd = 49152; // one past the last EEPROM register

struct TSimMemoryOptions
{
    // 832 gives the 384 registers that end where the hourly log ring begins.
    std::uint16_t ConfigSizeBytes = 832;
    std::uint16_t FirmwareVersion = 123; // 1.23
    std::uint16_t UnitId = 0x0101;       // word 1 of the configuration image
    QString WellName = QStringLiteral("Sim Well 7");
};

// Fills both register spaces.
void InstallRv500Memory(TSimDevice& device, const TSimMemoryOptions& options = {});
// Live values a person trying the program expects of a meter in service (totals, a flow rate,
// a battery and a supply voltage, the room's temperature) in place of the test pattern.
void InstallPlausibleLiveValues(TSimDevice& device);

// The device keeps its settings in the configuration image and works from a copy in RAM: the
// system block (10001-10017) at words 0-16, the turbine input and K-factor block (12001-12063)
// from word 17, the output block (13001-13011) after it. A settings write goes to both; a reset
// loads the RAM copy from the image again (the port's address and rate excepted: the device
// keeps those it runs at).
void SimSaveSettings(TSimDevice& device, int start, int count);
void SimReloadSettings(TSimDevice& device);

// A RAM register's address in the given version, from its version-0 address (EEPROM registers
// are the same in both).
int SimRamAddress(int registerTableVersion, int ver0Address);

// The N registers of the configuration image that the options produce.
int SimConfigRegisters(const TSimMemoryOptions& options);

// Values as the device stores them: a float in two registers and a text in registers, both most
// significant byte first.
void SimSetFloat(TSimRegisterSpace& space, int address, float value);
float SimGetFloat(const TSimRegisterSpace& space, int address);
void SimSetText(TSimRegisterSpace& space, int address, int registers, const QByteArray& text);
std::vector<std::uint16_t> SimWords(const TSimRegisterSpace& space, int address, int count);
