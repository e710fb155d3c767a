#pragma once
// The device middle tier on a real serial port (a pseudo-terminal) with the simulated RV-500
// behind it: its RAM maps and its EEPROM with the configuration block, the program's master with
// every response check raising, the logs module's progress box, and scripted message boxes.
#include "ScriptedUi.h"
#include "WaitBoxes.h"
#include "app_info.h"
#include "dm_Logs.h"
#include "header.h"
#include "modbus/SimMaster.h"
#include "pd_middle_rv5.h"
#include "sim_memory.h"

#include <memory>

class TDeviceFixture : public TSimMasterTest
{
  protected:
    std::unique_ptr<TdmLogs> logs;
    std::unique_ptr<TAppInfo> appInfo;
    TScopedScriptedUi ui;
    TMiddle_RVDESK* tier = nullptr;

    void TearDown() override
    {
        FreeMiddleTier();
        Modbus = nullptr;
        TSimMasterTest::TearDown();
        logs.reset();
        AppInfo = nullptr;
        appInfo.reset();
        ResetSharedDeclarations();
    }

    void start(int version = 0, const TSimMemoryOptions& memory = {})
    {
        ResetSharedDeclarations();
        G_RegisterTableVer = version;
        PresetSegSize = 100;
        DeviceBaud = 9600;
        ShowRemainingTime = true;
        appInfo = std::make_unique<TAppInfo>(path("bin/rvdesk"), path("home"));
        AppInfo = appInfo.get();
        logs = std::make_unique<TdmLogs>();
        TSimMasterTest::start(1, 9600, version);
        sim->WithDevice([&](TSimDevice& d) { InstallRv500Memory(d, memory); });
        Modbus = master.get();
        tier = &CreateMiddleTier_RVDESK(1);
        tier->Pauses.BeforeClockSync = 0;
        tier->Pauses.AfterReset = 0;
    }

    std::uint16_t reg(int address) { return sim->Register(address); }
    std::vector<std::uint16_t> regs(int address, int count)
    {
        std::vector<std::uint16_t> words;
        sim->WithDevice([&](TSimDevice& d) { words = SimWords(d.Registers(), address, count); });
        return words;
    }
    TRegisterVariable& var(int mapId, int varId) { return *tier->FDataStore.Find(mapId, varId); }
};
