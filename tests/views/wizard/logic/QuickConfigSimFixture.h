#pragma once
// The configuration wizard's device work against the simulated RV-500 on a real serial port: the
// program's master, the middle tier of the connected device, the data and log folders in the
// test's own folder, scripted message boxes and communication-problem answers. The simulated
// device at the given address and rate goes to node 1 at 9600 baud when it loads its defaults,
// and a write of its slave-address and baud-rate registers moves it to the new address and rate
// once it has answered.
#include "SimDeviceFixture.h"
#include "dm_AccessQueue.h"
#include "modbus/ScriptedQueueUi.h"
#include "pd_dailylog.h"
#include "pd_modbusutils.h"

#include <QFile>
#include <QStringList>

class TQuickConfigSimTest : public TSimDeviceTest
{
  protected:
    TScriptedQueueUi* queueUi = nullptr;
    std::unique_ptr<IAccessQueueUi> savedQueueUi;

    void TearDown() override
    {
        TSimDeviceTest::TearDown();
        if (savedQueueUi)
            SetAccessQueueUi(std::move(savedQueueUi));
    }

    void startDevice(int address = 1, int baud = 9600)
    {
        ResetSharedDeclarations();
        G_RegisterTableVer = 0;
        SetRegisterAddresses(0);
        PresetSegSize = 100;
        ConnectedSlaveAddress = address;
        DeviceBaud = NegotiatedBaud = baud;
        DeviceFirmwareVersion = 1.23;
        OptimalTimeout = false;
        FixedTimeout = 500;
        BusDelay = 10;
        auto scripted = std::make_unique<TScriptedQueueUi>();
        queueUi = scripted.get();
        savedQueueUi = SetAccessQueueUi(std::move(scripted));
        TSimDeviceTest::startDevice(address, baud, 0, [&](TSimDevice& d) {
            d.Rv500.ConfiguredBaud = baud;
            InstallRv500Memory(d);
            d.Registers().Set(10010, std::uint16_t(address));
            d.Registers().Set(10011, std::uint16_t(BaudRateToIndex(baud)));
        });
    }

    // The link goes down and the device is connected again at its present address and rate: a
    // new master and a new middle tier, as the program makes them when it reconnects.
    void reconnect()
    {
        FreeMiddleTier();
        newMaster(DeviceBaud);
        connectTier(ConnectedSlaveAddress);
    }

    QString dailyLog() const
    {
        QFile f(DailyLogFileName(AppInfo->LogDir, QDate::currentDate()));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
};

// Whether want appears in have in this order (other lines between them allowed); the first
// line of want that is missing, or empty.
inline QString MissingInOrder(const QStringList& have, const QStringList& want)
{
    qsizetype at = 0;
    for (const QString& w : want) {
        bool found = false;
        for (; at < have.size(); ++at)
            if (have[at].startsWith(w)) {
                found = true;
                ++at;
                break;
            }
        if (!found)
            return w;
    }
    return {};
}
