/*
 * Implements the output test's device work through the middle tier that the value accessors
 * expose. Open records whether the tested output's source register read 1 and switches the source
 * off only then. Close switches it back on only when Open did. The write methods refuse
 * out-of-range values before calling the tier, and DropWaiting purges queued operations by name
 * from the held queue.
 */
#include "pd_outputtestdevice.h"

#include "dm_AccessQueue.h"
#include "pc_OutputTest.h"
#include "pd_middle_rv5_regmaps.h"
#include "pd_valueaccessors.h"

TOutputTestDevice::TOutputTestDevice(TTestedOutput output, TValueAccessors& values,
                                     TdmAccessQueue& queue)
    : FOutput(output), FValues(values), FQueue(queue)
{
}

void TOutputTestDevice::setSource(bool enabled)
{
    TMiddleTier& tier = FValues.Tier();
    if (FOutput == TTestedOutput::Analog)
        tier.SetAnalogOutSource(enabled);
    else
        tier.SetPulseOutSource(enabled);
}

void TOutputTestDevice::Open()
{
    const TRegVar source =
        FOutput == TTestedOutput::Analog ? rvAnalogOut1Source : rvPulseOut1Source;
    // Any value but 1 counts as not enabled, so Open then changes nothing on the device.
    const bool wasEnabled = FValues.TryGetIntValue(source) == 1;
    if (wasEnabled)
        setSource(false);
    // The flags are set only after setSource returns, so a throw from it leaves the test closed
    // and owing nothing.
    FWasEnabled = wasEnabled;
    FTesting = true;
}

void TOutputTestDevice::Close()
{
    if (FTesting && FWasEnabled)
        setSource(true);
    FTesting = false;
}

double TOutputTestDevice::ReadCurrent() const
{
    return LimitTestCurrent(FValues.Tier().GetAnalogOutCurrent());
}

bool TOutputTestDevice::WriteCurrent(double mA)
{
    if (!IsTestCurrent(mA))
        return false;
    FValues.Tier().SetAnalogOutCurrent(float(mA));
    return true;
}

int TOutputTestDevice::ReadPulseCount() const
{
    return FValues.Tier().GetPulseOutCount();
}

bool TOutputTestDevice::WritePulseCount(int count)
{
    if (count < 0 || count > MaxTestPulseCount)
        return false;
    FValues.Tier().SetPulseOutCount(count);
    return true;
}

void TOutputTestDevice::DropWaiting(std::initializer_list<QString> operations)
{
    for (const QString& operation : operations)
        FQueue.PurgeFromQueue(QStringLiteral("MAIN"), operation);
}
