#pragma once
// The analog- and pulse-output pages' computed texts and checks: the update-rate note, the
// maximum output frequency and the maximum flow rate the pulse output can follow before the
// device caches pulses, and the validation rules of both pages.
#include <QString>
#include <optional>

// "Note: The 4-20 mA update rate is equal to the calculation period (%d sec)."
QString AnalogUpdateRateNote(int calcPeriod);

// "Max. output frequency: %.2f Hz" of 1000 / (2 x D); empty for a duration of 0 ms or less.
QString MaxOutputFrequencyText(int pulseDurationMs);

// The flow in the rate units (R's unit, x1000 flag and time base) at the maximum output
// frequency: scale factor x 1000 / (2 x duration) volume units a second, through US gallons.
// nullopt when it cannot be computed (no duration, a unit or time base outside its list, a
// result that is no number).
std::optional<double> MaxFlowRateValue(double scaleFactor, int pulseDurationMs, int volumeCode,
                                       int rateCode, int timeBase);
// "x1000 " of the rate code, "Standard " of the volume code, the rate unit and the time base.
QString MaxFlowRateUnitsText(int volumeCode, int rateCode, int timeBase);
// "%s %s" of the value with three decimals and the units text, or "*** Calc Error ***".
QString MaxFlowRateText(std::optional<double> value, const QString& unitsText);
inline const QString CalcErrorText = QStringLiteral("*** Calc Error ***");

// Validation messages of the two pages.
inline const QString AnalogRatesEqualMessage =
    QStringLiteral("Invalid Data Value!\rLow flow and high flow rates must be different.");
inline const QString PulseScaleFactorMessage =
    QStringLiteral("Invalid Data Value!\rPulse scale factor must be greater than zero.");
// Analog page: only while enabled, the two rates must differ.
bool AnalogRatesValid(bool enabled, double lowRate, double highRate);
// Pulse page: only while enabled, the scale factor must be above zero.
bool PulseScaleFactorValid(bool enabled, double scaleFactor);
