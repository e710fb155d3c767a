// Unit conversions: each function against the exact decimal result rounded to double, and the
// unit-list codes that select them.
#include "pd_conversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Conversions, GiveTheExactDecimalResultRounded)
{
    const struct
    {
        const char* Name;
        double (*Convert)(double);
        double X, Expected;
    } cases[] = {
        {"60 F", FahrenheitToKelvin, 60, 288.7055555555556},
        {"519.67 R", RankineToKelvin, 519.67, 288.7055555555555},
        {"-300 C", CelsiusToKelvin, -300, -26.85},
        {"14.73 psi", PsiToMPa, 14.73, 0.10155977061},
        {"114.73 psi", PsiToMPa, 114.73, 0.79103547061},
        {"1 inH2O", InH2OToMPa, 1, 0.0002488399894193064},
        {"27.7 inH2O", InH2OToMPa, 27.7, 0.006892867706914787},
        {"101.325 kPa", KPaToMPa, 101.325, 0.101325},
        {"42 gal", GallonsToBarrels, 42, 1.00000000002},
        {"100 gal to m3", GallonsToCubicMeters, 100, 0.3785411784},
        {"100 gal to cf", GallonsToCubicFeet, 100, 13.36805556},
        {"2.5 gal to L", GallonsToLiters, 2.5, 9.46352946},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Convert(c.X), c.Expected) << c.Name;
}

TEST(Conversions, WorkedValues)
{
    EXPECT_NEAR(FahrenheitToKelvin(60), 288.7056, 0.5e-4);
    EXPECT_NEAR(PsiToMPa(14.73), 0.10156, 0.5e-5);
    EXPECT_NEAR(GallonsToBarrels(42), 1.0, 0.5e-10);
    EXPECT_EQ(KPaToMPa(101.325), 0.101325);
}

TEST(Conversions, UnitListCodes)
{
    const double x = 14.73;
    EXPECT_EQ(PressureToMPa(x, 0), PsiToMPa(x));
    EXPECT_EQ(PressureToMPa(x, 1), KPaToMPa(x));
    EXPECT_EQ(PressureToMPa(x, 2), x);
    EXPECT_EQ(PressureToMPa(x, 3), InH2OToMPa(x));
    EXPECT_EQ(TemperatureToKelvin(x, 0), CelsiusToKelvin(x));
    EXPECT_EQ(TemperatureToKelvin(x, 1), FahrenheitToKelvin(x));
    EXPECT_EQ(TemperatureToKelvin(x, 2), x);
    EXPECT_EQ(TemperatureToKelvin(x, 3), RankineToKelvin(x));
    EXPECT_EQ(GallonsToVolumeUnit(x, 0), x);
    EXPECT_EQ(GallonsToVolumeUnit(x, 1), x);
    EXPECT_EQ(GallonsToVolumeUnit(x, 2), GallonsToBarrels(x));
    EXPECT_EQ(GallonsToVolumeUnit(x, 3), GallonsToCubicMeters(x));
    EXPECT_EQ(GallonsToVolumeUnit(x, 4), GallonsToCubicFeet(x));
    EXPECT_EQ(GallonsToVolumeUnit(x, 5), GallonsToLiters(x));
    for (int unknown : {-1, 4, 255}) {
        EXPECT_FALSE(PressureToMPa(x, unknown)) << unknown;
        EXPECT_FALSE(TemperatureToKelvin(x, unknown)) << unknown;
    }
    EXPECT_FALSE(GallonsToVolumeUnit(x, -1));
    EXPECT_FALSE(GallonsToVolumeUnit(x, 6));
}

} // namespace
