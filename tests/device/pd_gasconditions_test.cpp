// The gas conditions of the K-factor page in the units of the compressibility calculation.
#include "pd_gasconditions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

enum { Psi, KPa, MPa, InH2O };
enum { Celsius, Fahrenheit, Kelvin, Rankine };

TGasConditionInputs Defaults()
{
    // What a device without correction data shows: 14.73 psi atmospheric and base pressure,
    // 0 psi working pressure, 60 F for both temperatures.
    return {14.73, Psi, 0, Psi, 60, Fahrenheit, 14.73, Psi, 60, Fahrenheit};
}

TEST(GasConditions, ConvertsEachQuantityByItsUnit)
{
    TGasConditions c;
    auto in = Defaults();
    in.WorkingPress = 100;
    c.ComputeGasConditions(in);
    EXPECT_NEAR(c.FWorkingPressureMPa, 0.791035, 0.5e-6); // 114.73 psi, absolute
    EXPECT_NEAR(c.FWorkingTemperatureK, 288.7055555, 1e-7);
    EXPECT_NEAR(c.FBasePressureMPa, 0.10155977061, 1e-14);
    EXPECT_NEAR(c.FBaseTemperatureK, 288.7055555, 1e-7);

    in = {100, KPa, 2, MPa, 519.67, Rankine, 101.325, KPa, 15, Celsius};
    c.ComputeGasConditions(in);
    EXPECT_DOUBLE_EQ(c.FWorkingPressureMPa, 2.1);
    EXPECT_NEAR(c.FWorkingTemperatureK, 288.7055555, 1e-7);
    EXPECT_EQ(c.FBasePressureMPa, 0.101325); // no atmospheric pressure added
    EXPECT_DOUBLE_EQ(c.FBaseTemperatureK, 288.15);

    in = {406.782, InH2O, 0, InH2O, 300, Kelvin, 14.73, Psi, 60, Fahrenheit};
    c.ComputeGasConditions(in);
    EXPECT_NEAR(c.FWorkingPressureMPa, 0.1012236, 1e-7);
    EXPECT_EQ(c.FWorkingTemperatureK, 300.0);
}

TEST(GasConditions, AnUnknownUnitLeavesNoValueBehind)
{
    // An index outside the list must not let an earlier value, or a working pressure without
    // its atmosphere, through to the correction factor: the value becomes NaN, which no
    // "greater than zero" rule accepts.
    struct TCase
    {
        const char* Name;
        int TGasConditionInputs::*Unit;
        double TGasConditions::*Spoiled;
    };
    const TCase cases[] = {
        {"atmospheric", &TGasConditionInputs::AtmosphericPressUnits,
         &TGasConditions::FWorkingPressureMPa},
        {"working pressure", &TGasConditionInputs::WorkingPressUnits,
         &TGasConditions::FWorkingPressureMPa},
        {"working temperature", &TGasConditionInputs::WorkingTempUnits,
         &TGasConditions::FWorkingTemperatureK},
        {"base pressure", &TGasConditionInputs::BasePressUnits, &TGasConditions::FBasePressureMPa},
        {"base temperature", &TGasConditionInputs::BaseTempUnits,
         &TGasConditions::FBaseTemperatureK},
    };
    for (const auto& c : cases) {
        for (int unit : {-1, 4}) {
            TGasConditions conditions;
            conditions.ComputeGasConditions(Defaults());
            auto in = Defaults();
            in.*c.Unit = unit;
            conditions.ComputeGasConditions(in);
            EXPECT_TRUE(std::isnan(conditions.*c.Spoiled)) << c.Name << " " << unit;
            EXPECT_FALSE(conditions.*c.Spoiled > 0) << c.Name;
            int valid = 0;
            for (double v : {conditions.FWorkingPressureMPa, conditions.FWorkingTemperatureK,
                             conditions.FBasePressureMPa, conditions.FBaseTemperatureK})
                valid += v > 0;
            EXPECT_EQ(valid, 3) << c.Name; // the others keep their values
        }
    }
}

} // namespace
