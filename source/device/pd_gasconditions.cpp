#include "pd_gasconditions.h"

#include "pd_conversions.h"

#include <limits>

namespace {
constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();
}

void TGasConditions::ComputeGasConditions(const TGasConditionInputs& In)
{
    const double atmospheric =
        PressureToMPa(In.AtmosphericPress, In.AtmosphericPressUnits).value_or(NoValue);
    FWorkingPressureMPa =
        PressureToMPa(In.WorkingPress, In.WorkingPressUnits).value_or(NoValue) + atmospheric;
    FWorkingTemperatureK =
        TemperatureToKelvin(In.WorkingTemp, In.WorkingTempUnits).value_or(NoValue);
    FBasePressureMPa = PressureToMPa(In.BasePress, In.BasePressUnits).value_or(NoValue);
    FBaseTemperatureK = TemperatureToKelvin(In.BaseTemp, In.BaseTempUnits).value_or(NoValue);
}
