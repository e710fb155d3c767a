#pragma once
// A master on a real pseudo-terminal with the simulated RV-500 behind it, for tests of the
// device functions and of the access queue: COM 9 is mapped to the simulator's device path in a
// settings file of the test's own folder.
#include "TempDir.h"
#include "Wait.h"
#include "pd_modbus.h"
#include "rv500sim.h"

#include <QTimer>
#include <memory>

// Waits, events flowing, until pred holds; the simulator runs on its own thread, so a short
// timer keeps the wait looking.
inline bool WaitForSim(const std::function<bool()>& pred, int ms = 3000)
{
    QTimer tick;
    tick.start(2);
    return Wait::WaitUntil(pred, ms) == Wait::TWaitResult::Done;
}

class TSimMasterTest : public TTempDirTest
{
  protected:
    std::unique_ptr<TRv500Sim> sim;
    std::unique_ptr<TpdModbus> master;

    void TearDown() override
    {
        master.reset();
        sim.reset();
    }
    // The device at its address and configured rate, the master at the same rate with every
    // failure raised, a 300 ms time-out and no retries.
    void start(int address = 1, int baud = 9600, int registerTableVersion = 0)
    {
        sim = std::make_unique<TRv500Sim>(TRv500Sim::TOptions{address, baud, registerTableVersion});
        writeFile("rv.ini", "[COM Ports]\nCOM9=" + sim->DevicePath().toUtf8() + "\n");
        newMaster(baud);
    }
    // A new master on the device's port at the given rate, the old one closed first.
    void newMaster(int baud)
    {
        master.reset();
        master = std::make_unique<TpdModbus>();
        master->Port()->comModbus().SetPortMap(std::make_shared<TComPortMap>(
            path("rv.ini"), [] { return std::vector<TSystemPort>{}; }));
        master->SetComPort(9);
        master->SetBaud(baud);
        master->SetTimeout(300);
        master->SetRetries(0);
        master->SetPresendDelay(0);
        master->SetOpenPortRetries(1);
        master->RaiseOnTimeout = master->RaiseOnShortResponse = master->RaiseOnByteCount =
            master->RaiseOnReturnByteCount = master->RaiseOnCRCError = true;
    }
    TSimRv500 device()
    {
        TSimRv500 copy;
        sim->WithDevice([&](TSimDevice& d) { copy = d.Rv500; });
        return copy;
    }
    int deviceBaud()
    {
        int baud = 0;
        sim->WithDevice([&](TSimDevice& d) { baud = d.ListenBaud; });
        return baud;
    }
    std::vector<TSimJournalEntry> journal(TSimJournalEntry::TKind kind) const
    {
        return sim->Journal(kind);
    }
};
