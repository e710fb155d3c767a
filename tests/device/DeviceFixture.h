#pragma once
// The device middle tier on a real serial port (a pseudo-terminal) with the simulated RV-500
// behind it: its RAM maps and its EEPROM with the configuration block, the program's master with
// every response check raising, the logs module's progress box, and scripted message boxes.
#include "LogSimFixture.h"
#include "SimDeviceFixture.h"
#include "WaitBoxes.h"

// The output tests' registers on the simulated device: the outputs' source switches and the
// values under test.
constexpr int RegPulseSource = 13001, RegAnalogSource = 13006;
constexpr int RegPulseCount = 17077, RegAnalogCurrent = 17079;

class TDeviceFixture : public TSimDeviceTest
{
  protected:
    void start(int version = 0, const TSimMemoryOptions& memory = {})
    {
        ResetSharedDeclarations();
        G_RegisterTableVer = version;
        PresetSegSize = 100;
        DeviceBaud = 9600;
        ShowRemainingTime = true;
        startDevice(1, 9600, version, [&](TSimDevice& d) { InstallRv500Memory(d, memory); });
    }

    std::uint16_t reg(int address) { return sim->Register(address); }
    std::vector<std::uint16_t> regs(int address, int count)
    {
        std::vector<std::uint16_t> words;
        sim->WithDevice([&](TSimDevice& d) { words = SimWords(d.Registers(), address, count); });
        return words;
    }
    TRegisterVariable& var(int mapId, int varId) { return *tier->FDataStore.Find(mapId, varId); }
    float floatAt(int address)
    {
        float f = 0;
        sim->WithDevice([&](TSimDevice& d) { f = SimGetFloat(d.Registers(), address); });
        return f;
    }
    void setFloat(int address, float v)
    {
        sim->WithDevice([&](TSimDevice& d) { SimSetFloat(d.Registers(), address, v); });
    }
    std::vector<int> writesTo(int address) const { return SimWritesTo(*sim, address); }
};
