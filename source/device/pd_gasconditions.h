#pragma once
// The gas volume-correction conditions of the K-factor page, turned into the units of the
// compressibility calculation: pressures in MPa, temperatures in K, the working pressure made
// absolute by adding the atmospheric pressure. The page keeps one TGasConditions and passes the
// values and unit-list indexes of its edits.
//
// Unit indexes: pressures 0 "psi", 1 "kPa", 2 "MPa", 3 "inH2O"; temperatures 0 "°C", 1 "°F",
// 2 "K", 3 "°R".

struct TGasConditionInputs
{
    double AtmosphericPress = 0;
    int AtmosphericPressUnits = 0;
    double WorkingPress = 0; // gauge
    int WorkingPressUnits = 0;
    double WorkingTemp = 0;
    int WorkingTempUnits = 0;
    double BasePress = 0; // absolute
    int BasePressUnits = 0;
    double BaseTemp = 0;
    int BaseTempUnits = 0;
};

struct TGasConditions
{
    double FWorkingPressureMPa = 0;
    double FWorkingTemperatureK = 0;
    double FBasePressureMPa = 0;
    double FBaseTemperatureK = 0;

    // Sets all four values. A quantity whose unit index is not in its list has no value, and
    // every result built on it becomes NaN, which the page's "greater than zero" rules refuse
    // (an unknown atmospheric unit makes the working pressure NaN).
    void ComputeGasConditions(const TGasConditionInputs& In);
};
