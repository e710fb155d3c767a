// The output test's device work on the simulated RV-500: the output taken from its source only
// when the flow drove it and given back once on the way out, also after a failed first try; the
// test values the device gets and those it is spared.
#include "pd_outputtestdevice.h"

#include "Exceptions.h"
#include "device/DeviceFixture.h"
#include "device/LogSimFixture.h"
#include "dm_AccessQueue.h"
#include "hdr_modbus.h"
#include "pc_OutputTest.h"
#include "pd_valueaccessors.h"
#include "sim_memory.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Builds an access queue on the Modbus master with its check timer stopped, so no timed check runs
// during a test, plus accessors over the tier.
class OutputTestDevice : public TDeviceFixture
{
  protected:
    std::unique_ptr<TdmAccessQueue> queue;
    std::unique_ptr<TValueAccessors> values;

    void SetUp() override
    {
        start();
        queue = std::make_unique<TdmAccessQueue>(master.get());
        queue->tmrCheckQueue.stop();
        values = std::make_unique<TValueAccessors>(*tier);
    }
    // The queue and the accessors are released before the base fixture tears down the master and
    // the tier.
    void TearDown() override
    {
        queue.reset();
        values.reset();
        TDeviceFixture::TearDown();
    }
    // The output pages as they were opened: both sources as the device holds them, read.
    void readSources(int pulse, int analog)
    {
        // Sets both source registers in the simulated device and reads maps 300 and 301 into the
        // tier. It then clears the journal, so writesTo shows only what the code under test
        // writes.
        sim->WithDevice([&](TSimDevice& d) {
            d.Registers().Set(RegPulseSource, std::uint16_t(pulse));
            d.Registers().Set(RegAnalogSource, std::uint16_t(analog));
        });
        tier->Read_MapRange(300);
        tier->Read_MapRange(301);
        sim->ClearJournal();
    }
};

} // namespace

// Source 1 means the output follows the flow; only then does Open write 0 to that source and
// report WasEnabled. The first Close writes the 1 back, and a second Close writes nothing. A Close
// before Open writes nothing, a source of 0 is never written, and the other output's source stays
// untouched throughout.
TEST_F(OutputTestDevice, TheSourceIsTakenOnlyFromTheFlowAndGivenBackOnce)
{
    struct TCase
    {
        const char* Name;
        TTestedOutput Output;
        int Source;
        int Register, OtherRegister;
        std::vector<int> AtOpen, AtClose;
    } cases[] = {
        {"analog on the flow", TTestedOutput::Analog, 1, RegAnalogSource, RegPulseSource, {0}, {1}},
        {"analog off", TTestedOutput::Analog, 0, RegAnalogSource, RegPulseSource, {}, {}},
        {"pulse on the flow", TTestedOutput::Pulse, 1, RegPulseSource, RegAnalogSource, {0}, {1}},
        {"pulse off", TTestedOutput::Pulse, 0, RegPulseSource, RegAnalogSource, {}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        readSources(c.Source, c.Source);
        TOutputTestDevice device(c.Output, *values, *queue);
        device.Close();
        EXPECT_TRUE(writesTo(c.Register).empty()) << "nothing owed before the test opened";

        device.Open();
        EXPECT_TRUE(device.Testing());
        EXPECT_EQ(device.WasEnabled(), c.Source == 1);
        EXPECT_EQ(writesTo(c.Register), c.AtOpen);

        sim->ClearJournal();
        device.Close();
        device.Close();
        EXPECT_FALSE(device.Testing());
        EXPECT_EQ(writesTo(c.Register), c.AtClose);
        EXPECT_EQ(reg(c.Register), c.Source);
        EXPECT_TRUE(writesTo(c.OtherRegister).empty());
    }
}

// A silence fault with Requests set to −1 makes the give-back throw EModbusError, and the device
// still reports Testing, so the write of 1 stays owed. With the faults cleared, the next Close
// writes it exactly once.
TEST_F(OutputTestDevice, AFailedGiveBackKeepsTheDebtForTheNextWayOut)
{
    readSources(1, 1);
    TOutputTestDevice device(TTestedOutput::Pulse, *values, *queue);
    device.Open();
    TSimFault silence;
    silence.Kind = TSimFault::TKind::Silence;
    silence.Requests = -1;
    sim->InjectFault(silence);
    EXPECT_THROW(device.Close(), EModbusError);
    EXPECT_TRUE(device.Testing());

    sim->ClearFaults();
    sim->ClearJournal();
    device.Close();
    EXPECT_FALSE(device.Testing());
    EXPECT_EQ(writesTo(RegPulseSource), std::vector<int>{1});
}

// ReadCurrent limits the held value to 4..20, so 2.5 reads as 4 and 21 as 20. Currents outside
// 4..20 or NaN, and pulse counts below 0 or above MaxTestPulseCount, return false without sending
// any request frame. A current of 12.5 and a count of exactly MaxTestPulseCount are written and
// read back.
TEST_F(OutputTestDevice, TestValuesTheOutputCannotTakeNeverReachTheDevice)
{
    TOutputTestDevice analog(TTestedOutput::Analog, *values, *queue);
    TOutputTestDevice pulse(TTestedOutput::Pulse, *values, *queue);
    // An idle output reads below 4 mA.
    for (auto [held, shown] : {std::pair{2.5f, 4.0}, {7.25f, 7.25}, {21.0f, 20.0}}) {
        setFloat(RegAnalogCurrent, held);
        EXPECT_EQ(analog.ReadCurrent(), shown) << held;
    }
    sim->ClearJournal();
    for (double bad : {3.999, 20.001, std::nan("")})
        EXPECT_FALSE(analog.WriteCurrent(bad)) << bad;
    for (int bad : {-1, MaxTestPulseCount + 1})
        EXPECT_FALSE(pulse.WritePulseCount(bad)) << bad;
    EXPECT_TRUE(SimRequestFrames(*sim).empty());

    EXPECT_TRUE(analog.WriteCurrent(12.5));
    EXPECT_EQ(floatAt(RegAnalogCurrent), 12.5f);
    EXPECT_TRUE(pulse.WritePulseCount(MaxTestPulseCount));
    EXPECT_EQ(floatAt(RegPulseCount), float(MaxTestPulseCount));
    EXPECT_EQ(pulse.ReadPulseCount(), MaxTestPulseCount);
}
