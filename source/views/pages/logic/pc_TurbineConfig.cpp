/*
 * Converts the turbine page's decimal counts, amplifier setting, low-flow cut-off and calculation
 * period between device values and controls. Each FromPosition or FromSpin function returns the
 * device value while the control still shows what the matching Position function gave. Otherwise
 * it derives a new value from the control.
 */
#include "pc_TurbineConfig.h"

#include "pc_NumberText.h"

#include <algorithm>
#include <array>
#include <limits>

int VolumeDecimalPosition(int deviceValue)
{
    // Counts 4 to 1 give positions 0 to 3. Count 0 would give 4 and clamps to 3, so position 3
    // returns 0 unchanged. Once the trackbar is moved away and back, position 3 writes 1.
    return std::clamp(4 - deviceValue, 0, DecimalPositions - 1);
}

int VolumeDecimalFromPosition(int position, int deviceValue)
{
    if (position == VolumeDecimalPosition(deviceValue))
        return deviceValue;
    return 4 - position;
}

int RateDecimalPosition(int deviceValue)
{
    return std::clamp(3 - deviceValue, 0, DecimalPositions - 1);
}

int RateDecimalFromPosition(int position, int deviceValue)
{
    if (position == RateDecimalPosition(deviceValue))
        return deviceValue;
    return 3 - position;
}

QString VolumeDecimalSample(int position)
{
    static const std::array<const char*, 4> samples = {"0000.0000", "00000.000", "000000.00",
                                                       "0000000.0"};
    return QString::fromLatin1(samples[size_t(std::clamp(position, 0, 3))]);
}

QString RateDecimalSample(int position)
{
    static const std::array<const char*, 4> samples = {"000.000", "0000.00", "00000.0", "000000."};
    return QString::fromLatin1(samples[size_t(std::clamp(position, 0, 3))]);
}

TAmplifierUI AmplifierToUI(int deviceValue)
{
    if (deviceValue <= 0)
        return {false, 0};
    return {true, deviceValue - 1};
}

int AmplifierFromUI(const TAmplifierUI& ui)
{
    return ui.TurbineInput ? ui.Sensitivity + 1 : 0;
}

std::optional<float> ParseLowFlowCutoff(const QString& text)
{
    const auto value = ParseDecimalText(text);
    // Values beyond the largest float are refused, so the conversion cannot give infinity.
    // Negatives never get here, because ParseDecimalText is called without allowNegative.
    if (!value || *value > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(*value);
}

int CalcPeriodSpinValue(int deviceValue)
{
    return std::clamp(deviceValue, CalcPeriodMinimum, CalcPeriodMaximum);
}

int CalcPeriodFromSpin(int seconds, int deviceValue)
{
    return seconds == CalcPeriodSpinValue(deviceValue) ? deviceValue : seconds;
}
