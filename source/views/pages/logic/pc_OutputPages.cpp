/*
 * Builds the analog and pulse output pages' texts and checks. The maximum flow rate starts from
 * the pulse rate at the highest output frequency, scale factor x 1000 / (2 x duration ms). It
 * converts through US gallons from the volume unit to the rate unit, applies each code's x1000
 * flag, and multiplies by the time base's seconds.
 */
#include "pc_OutputPages.h"

#include "pd_conversions.h"
#include "pd_modbusutils.h"
#include "pd_viewlists.h"

#include <cmath>

QString AnalogUpdateRateNote(int calcPeriod)
{
    return QString::asprintf(
        "Note: The 4-20 mA update rate is equal to the calculation period (%d sec).", calcPeriod);
}

QString MaxOutputFrequencyText(int pulseDurationMs)
{
    if (pulseDurationMs <= 0)
        return {};
    // At a duration of 50 ms, a pulse and its gap take 100 ms, so the text reads "Max. output
    // frequency: 10.00 Hz".
    return QString::asprintf("Max. output frequency: %.2f Hz", 1000.0 / (2.0 * pulseDurationMs));
}

namespace {

// Gallons to one unit of the list; 1 for "units" and "gal", nullopt outside the list.
std::optional<float> GallonFactor(int unitIndex)
{
    // Indexes 0 and 1 need no conversion. Indexes 2 to 5 take the factor GallonsToVolumeUnit gives
    // for one gallon.
    if (unitIndex < 0 || unitIndex > 5)
        return std::nullopt;
    if (unitIndex <= 1)
        return 1.0f;
    return float(*GallonsToVolumeUnit(1.0, unitIndex));
}

} // namespace

std::optional<double> MaxFlowRateValue(double scaleFactor, int pulseDurationMs, int volumeCode,
                                       int rateCode, int timeBase)
{
    static constexpr float timeBaseFactor[] = {1.0f, 60.0f, 3600.0f, 86400.0f};
    const auto volumeFactor = GallonFactor(TUnitCode{volumeCode}.UnitIndex());
    const auto rateFactor = GallonFactor(TUnitCode{rateCode}.UnitIndex());
    if (pulseDurationMs <= 0 || !volumeFactor || !rateFactor || timeBase < 0 || timeBase > 3)
        return std::nullopt;
    // The device computes in single precision; so does the label.
    float q = float(scaleFactor) * 1000.0f / (float(pulseDurationMs) * 2.0f);
    // Example: scale factor 1 and 50 ms give 10 gal a second with gallons on both sides and no
    // x1000 flags. With time base 1 (x60), the result is 600.
    q /= *volumeFactor;
    if (TUnitCode{volumeCode}.X1000())
        q *= 1000.0f;
    q *= *rateFactor;
    if (TUnitCode{rateCode}.X1000())
        q /= 1000.0f;
    q *= timeBaseFactor[timeBase];
    if (!std::isfinite(q))
        return std::nullopt;
    return double(q);
}

QString MaxFlowRateUnitsText(int volumeCode, int rateCode, int timeBase)
{
    const TUnitCode rate{rateCode};
    return UnitsText(rate.X1000(), TUnitCode{volumeCode}.Standard(), TStdWord::PageLabel,
                     ViewLists::ItemOrRaw(ViewLists::RateUnits(), rate.UnitIndex()),
                     ViewLists::ItemOrRaw(ViewLists::TimeBases(), timeBase));
}

QString MaxFlowRateText(std::optional<double> value, const QString& unitsText)
{
    if (!value)
        return CalcErrorText;
    return QStringLiteral("%1 %2").arg(FormatFloatDecimals(*value, 3), unitsText);
}

bool AnalogRatesValid(bool enabled, double lowRate, double highRate)
{
    return !enabled || lowRate != highRate;
}

bool PulseScaleFactorValid(bool enabled, double scaleFactor)
{
    return !enabled || scaleFactor > 0;
}
