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

#include <QStringList>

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
        connectTier(address);
    }
    // The program's master and a new middle tier of the device at the address, its pauses cut.
    void connectTier(int address)
    {
        Modbus = master.get();
        tier = &CreateMiddleTier_RVDESK(address);
        tier->Pauses.BeforeClockSync = 0;
        tier->Pauses.AfterReset = 0;
    }

    // The requests the device received, as "node@baud fn start" ("1@9600 10 10010"), a command
    // word with "=word".
    QStringList requests() const
    {
        QStringList out;
        for (const TSimJournalEntry& e : sim->Journal()) {
            if (e.Kind != TSimJournalEntry::TKind::Request &&
                e.Kind != TSimJournalEntry::TKind::Broadcast)
                continue;
            const QByteArray& b = e.Bytes;
            if (b.size() < 6)
                continue;
            const int node = std::uint8_t(b[0]);
            const int fn = std::uint8_t(b[1]);
            const int start = std::uint8_t(b[2]) << 8 | std::uint8_t(b[3]);
            QString line = QStringLiteral("%1@%2 %3 %4")
                               .arg(node)
                               .arg(e.Baud)
                               .arg(fn, 2, 16, QChar('0'))
                               .arg(start);
            if (fn == 0x10 && start == 20001 && b.size() >= 9)
                line += QStringLiteral("=%1").arg(std::uint8_t(b[7]) << 8 | std::uint8_t(b[8]));
            out << line;
        }
        return out;
    }
};
