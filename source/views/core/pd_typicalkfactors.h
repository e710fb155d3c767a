#pragma once
// The nominal K-factors of eleven turbine meter sizes, in pulses per US gallon, and the rows the
// typical K-factors dialog shows: "size;pulses/gal;pulses/bbl;pulses/m³;pulses/cf;pulses/L",
// each converted number with eight significant digits. The chosen row goes back to the caller,
// which takes the factor and its decimal count for its factor unit (0 "pulses/unit" ...
// 5 "pulses/L", the index of the callers' factor-unit lists).
#include <QString>
#include <QStringList>

struct TTypicalKFactor
{
    const char* Size; // inches, with the inch mark
    int PulsesPerGallon;
};
// The 11 meter sizes in their order (3/8" ... 8").
const TTypicalKFactor* TypicalKFactors();
constexpr int TypicalKFactorCount = 11;

// x with eight significant digits: 4 decimals below 10000, 3 below 100000, 2 below 1000000,
// 1 below 10000000, else none.
int TypicalKFactorDecimals(double x);
QString FormatTypicalKFactor(double x);
// The row text of meter index i (0..10): "%s;%d;%s;%s;%s;%s".
QString TypicalKFactorRow(int i);
QStringList TypicalKFactorRows();

// The factor of a row text for factor unit U: field U of the row (field 1, pulses per gallon, for
// U = 0). A unit outside 0..5 counts as "pulses/unit"; a row without that field gives 0.
double FactorForUnits(const QString& row, int U);
// The decimal count of that field: 0 for U = 0 and 1 (and outside 0..5), else the thresholds of
// TypicalKFactorDecimals.
int DecimalsForUnits(const QString& row, int U);
