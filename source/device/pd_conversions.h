#pragma once
// Conversions of the device's units: temperatures to kelvin and pressures to megapascal for the
// compressibility calculation, and volumes from US gallons (the device's flow unit) to the other
// volume units of the views. The arithmetic runs in extended precision and the result is rounded
// to double; no function checks its argument.
#include <optional>

double RankineToKelvin(double X);
double CelsiusToKelvin(double X);
double FahrenheitToKelvin(double X);
double PsiToMPa(double X);
// Inches of water to psi, then psi to megapascal.
double InH2OToMPa(double X);
double KPaToMPa(double X);
double GallonsToBarrels(double X);
double GallonsToCubicMeters(double X);
double GallonsToCubicFeet(double X);
double GallonsToLiters(double X);

// The codes of the views' unit lists select the conversion; an unknown code gives no value.
// Pressure: 0 "psi", 1 "kPa", 2 "MPa" (no conversion), 3 "inH2O".
std::optional<double> PressureToMPa(double X, int Unit);
// Temperature: 0 "°C", 1 "°F", 2 "K" (no conversion), 3 "°R".
std::optional<double> TemperatureToKelvin(double X, int Unit);
// Volume: 0 "units" and 1 "gal" (no conversion), 2 "bbl", 3 "m³", 4 "cf", 5 "L".
std::optional<double> GallonsToVolumeUnit(double X, int Unit);
