#pragma once
// The turbine-input page's values between maps 200 and 202 and its controls (the unit codes
// are the view core's TUnitCode and ComposeUnitCode). A control that still shows the device's value
// gives it back unchanged, so the volume-decimal count 0 (which the trackbar can only show at its
// last position) and device values outside a list stay as they are until the user moves the
// control.
#include <QString>
#include <optional>

// Volume decimals: position min(3, 4 - count); count 4 - position.
constexpr int DecimalPositions = 4;
int VolumeDecimalPosition(int deviceValue);
int VolumeDecimalFromPosition(int position, int deviceValue);
// Rate decimals: position 3 - count; count 3 - position.
int RateDecimalPosition(int deviceValue);
int RateDecimalFromPosition(int position, int deviceValue);
// Sample texts of the two trackbars' positions ("0000.0000" ... and "000.000" ...).
QString VolumeDecimalSample(int position);
QString RateDecimalSample(int position);

// Amplifier setting: 0 pulse input; n > 0 turbine input with sensitivity n - 1.
struct TAmplifierUI
{
    bool TurbineInput = false;
    int Sensitivity = 0; // an index into the sensitivities, or the raw n - 1 outside them
};
TAmplifierUI AmplifierToUI(int deviceValue);
int AmplifierFromUI(const TAmplifierUI& ui);

// Low-frequency cut-off edit: a whole number of hertz (its range is its binding row's).
inline const QString LowFreqCutoffCaption = QStringLiteral("Low Freq. (Hz)");
// Low-flow cut-off edit: a decimal number of 0 or more that a single holds; nullopt otherwise.
std::optional<float> ParseLowFlowCutoff(const QString& text);
inline const QString LowFlowCutoffCaption = QStringLiteral("Low Flow Rate");
inline const QString LowFlowCutoffAccepts =
    QStringLiteral("a number of 0 or more, with \".\" as the decimal point.");

// Calculation period spin box, seconds.
constexpr int CalcPeriodMinimum = 1;
constexpr int CalcPeriodMaximum = 65535;
int CalcPeriodSpinValue(int deviceValue);
int CalcPeriodFromSpin(int seconds, int deviceValue);
