#pragma once
// The simulated RV-500 on a real serial port (a pseudo-terminal) with the program's master on it
// as the program's own (`Modbus`), the data and log folders in the test's own folder, the logs
// module, scripted message boxes and the middle tier of the connected device, its pauses cut.
// The shared declarations are the test's to set before startDevice().
#include "ScriptedUi.h"
#include "app_info.h"
#include "dm_Logs.h"
#include "header.h"
#include "modbus/SimMaster.h"
#include "pd_middle_rv5.h"
#include "sim_memory.h"

#include <functional>
#include <memory>

class TSimDeviceTest : public TSimMasterTest
{
  protected:
    TScopedScriptedUi ui;
    std::unique_ptr<TAppInfo> appInfo;
    std::unique_ptr<TdmLogs> logs;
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

    // prepare fills the device's memory; without it the device is a configured one.
    void startDevice(int address, int baud, int version,
                     const std::function<void(TSimDevice&)>& prepare = {})
    {
        appInfo = std::make_unique<TAppInfo>(path("bin/rvdesk"), path("home"));
        AppInfo = appInfo.get();
        logs = std::make_unique<TdmLogs>();
        TSimMasterTest::start(address, baud, version);
        sim->WithDevice([&](TSimDevice& d) {
            if (prepare)
                prepare(d);
            else
                InstallRv500Memory(d);
        });
        Modbus = master.get();
        tier = &CreateMiddleTier_RVDESK(address);
        tier->Pauses.BeforeClockSync = 0;
        tier->Pauses.AfterReset = 0;
    }
};
