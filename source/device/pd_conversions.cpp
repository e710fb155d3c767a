#include "pd_conversions.h"

namespace {
using Ext = long double;

constexpr Ext PsiPerInH2O = 0.0360911906568L;
constexpr Ext MPaPerPsi = 0.006894757L;

double Rounded(Ext X)
{
    return static_cast<double>(X);
}
} // namespace

double RankineToKelvin(double X)
{
    return Rounded(Ext{X} / 1.8L);
}
double CelsiusToKelvin(double X)
{
    return Rounded(Ext{X} + 273.15L);
}
double FahrenheitToKelvin(double X)
{
    return Rounded((Ext{X} - 32) / 1.8L + 273.15L);
}
double PsiToMPa(double X)
{
    return Rounded(Ext{X} * MPaPerPsi);
}
double InH2OToMPa(double X)
{
    return Rounded(Ext{X} * PsiPerInH2O * MPaPerPsi);
}
double KPaToMPa(double X)
{
    return Rounded(Ext{X} / 1000);
}
double GallonsToBarrels(double X)
{
    return Rounded(Ext{X} * 0.02380952381L);
}
double GallonsToCubicMeters(double X)
{
    return Rounded(Ext{X} * 0.003785411784L);
}
double GallonsToCubicFeet(double X)
{
    return Rounded(Ext{X} * 0.1336805556L);
}
double GallonsToLiters(double X)
{
    return Rounded(Ext{X} * 3.785411784L);
}

std::optional<double> PressureToMPa(double X, int Unit)
{
    switch (Unit) {
    case 0:
        return PsiToMPa(X);
    case 1:
        return KPaToMPa(X);
    case 2:
        return X;
    case 3:
        return InH2OToMPa(X);
    default:
        return std::nullopt;
    }
}

std::optional<double> TemperatureToKelvin(double X, int Unit)
{
    switch (Unit) {
    case 0:
        return CelsiusToKelvin(X);
    case 1:
        return FahrenheitToKelvin(X);
    case 2:
        return X;
    case 3:
        return RankineToKelvin(X);
    default:
        return std::nullopt;
    }
}

std::optional<double> GallonsToVolumeUnit(double X, int Unit)
{
    switch (Unit) {
    case 0:
    case 1:
        return X;
    case 2:
        return GallonsToBarrels(X);
    case 3:
        return GallonsToCubicMeters(X);
    case 4:
        return GallonsToCubicFeet(X);
    case 5:
        return GallonsToLiters(X);
    default:
        return std::nullopt;
    }
}
