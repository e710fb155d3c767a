// The compressibility factor against published figures, against a plain transcription of the
// method, and at the edges of its density search.
#include "aga8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <utility>

namespace {

using TGas = std::array<double, Aga8ComponentCount>;

// Component indexes in the method's order.
enum : int {
    Methane,
    Nitrogen,
    CarbonDioxide,
    Ethane,
    Propane,
    Water,
    HydrogenSulfide,
    Hydrogen,
    CarbonMonoxide,
    Oxygen,
    IButane,
    NButane,
    IPentane,
    NPentane,
    NHexane,
    NHeptane,
    NOctane,
    NNonane,
    NDecane,
    Helium,
    Argon
};

TGas Gas(std::initializer_list<std::pair<int, double>> Parts)
{
    TGas g{};
    for (const auto& [i, x] : Parts)
        g[i] = x;
    return g;
}

// The default composition of the gas-composition page (mole percent / 100).
const TGas DefaultGas = Gas({{Methane, 0.965222},
                             {Nitrogen, 0.002595},
                             {CarbonDioxide, 0.005956},
                             {Ethane, 0.018186},
                             {Propane, 0.004596},
                             {IButane, 0.000977},
                             {NButane, 0.001007},
                             {IPentane, 0.000473},
                             {NPentane, 0.000324},
                             {NHexane, 0.000664}});

// The 21-component gas of the published DETAIL example (400 K, 50 MPa).
const TGas FullGas = Gas(
    {{Methane, 0.77824},      {Nitrogen, 0.02},    {CarbonDioxide, 0.06},     {Ethane, 0.08},
     {Propane, 0.03},         {Water, 0.0001},     {HydrogenSulfide, 0.0025}, {Hydrogen, 0.004},
     {CarbonMonoxide, 0.002}, {Oxygen, 0.005},     {IButane, 0.0015},         {NButane, 0.003},
     {IPentane, 0.0005},      {NPentane, 0.00165}, {NHexane, 0.00215},        {NHeptane, 0.00088},
     {NOctane, 0.00024},      {NNonane, 0.00015},  {NDecane, 0.00009},        {Helium, 0.007},
     {Argon, 0.001}});

// Example gas 1 of ISO 12213-2.
const TGas IsoGas1 = Gas({{Methane, 0.965},
                          {Nitrogen, 0.003},
                          {CarbonDioxide, 0.006},
                          {Ethane, 0.018},
                          {Propane, 0.0045},
                          {IButane, 0.001},
                          {NButane, 0.001},
                          {IPentane, 0.0005},
                          {NPentane, 0.0003},
                          {NHexane, 0.0007}});

const TGas PureMethane = Gas({{Methane, 1}});
const TGas RichInInerts = Gas({{Methane, 0.8}, {Nitrogen, 0.1}, {CarbonDioxide, 0.1}});
const TGas WithHydrogen = Gas({{Methane, 0.7}, {Hydrogen, 0.2}, {Ethane, 0.1}});
const TGas SourWet =
    Gas({{Methane, 0.899}, {HydrogenSulfide, 0.05}, {CarbonDioxide, 0.05}, {Water, 0.001}});
const TGas HalfStrength = [] {
    TGas g = DefaultGas;
    for (double& x : g)
        x /= 2;
    return g;
}();

double Z(const TGas& G, double P, double T)
{
    Aga8MoleFractions = G;
    return Aga8Compressibility(P, T);
}

// ---- A plain transcription of the method: every sum over all ordered pairs with pow(), the
// binary parameters read straight from the published list, and the density solved by bisection
// to the last bit. Slow, and independent of the unit's tables and its density search.

double Binary(int I, int J, double TAga8BinaryPair::*Field)
{
    for (const auto& p : Aga8BinaryPairs)
        if ((p.I == I && p.J == J) || (p.I == J && p.J == I))
            return p.*Field;
    return 1.0;
}

struct TReference
{
    double K3 = 0, B = 0;
    std::array<double, Aga8TermCount> C{};

    TReference(const TGas& x, double T)
    {
        const auto& c = Aga8Components;
        constexpr int N = Aga8ComponentCount;
        double k25 = 0, e25 = 0, g = 0, q = 0, f = 0;
        for (int i = 0; i < N; ++i) {
            k25 += x[i] * std::pow(c[i].K, 2.5);
            e25 += x[i] * std::pow(c[i].E, 2.5);
            g += x[i] * c[i].G;
            q += x[i] * c[i].Q;
            f += x[i] * x[i] * c[i].F;
        }
        double k5 = k25 * k25, u5 = e25 * e25;
        for (int i = 0; i < N; ++i)
            for (int j = i + 1; j < N; ++j) {
                const double xx = x[i] * x[j];
                k5 += 2 * xx * (std::pow(Binary(i, j, &TAga8BinaryPair::K), 5) - 1) *
                      std::pow(c[i].K * c[j].K, 2.5);
                u5 += 2 * xx * (std::pow(Binary(i, j, &TAga8BinaryPair::U), 5) - 1) *
                      std::pow(c[i].E * c[j].E, 2.5);
                g += xx * (Binary(i, j, &TAga8BinaryPair::G) - 1) * (c[i].G + c[j].G);
            }
        K3 = std::pow(k5, 0.6);
        const double u = std::pow(u5, 0.2);
        for (int n = 0; n < 18; ++n) {
            const auto& t = Aga8Terms[n];
            for (int i = 0; i < N; ++i)
                for (int j = 0; j < N; ++j) {
                    const double eij =
                        Binary(i, j, &TAga8BinaryPair::E) * std::sqrt(c[i].E * c[j].E);
                    const double gij = Binary(i, j, &TAga8BinaryPair::G) * (c[i].G + c[j].G) / 2;
                    const double bstar =
                        std::pow(gij + 1 - t.g, t.g) * std::pow(c[i].Q * c[j].Q + 1 - t.q, t.q) *
                        std::pow(std::sqrt(c[i].F) * std::sqrt(c[j].F) + 1 - t.f, t.f) *
                        std::pow(c[i].S * c[j].S + 1 - t.s, t.s) *
                        std::pow(c[i].W * c[j].W + 1 - t.w, t.w);
                    B += t.a * std::pow(T, -t.u) * x[i] * x[j] * std::pow(eij, t.u) *
                         std::pow(c[i].K * c[j].K, 1.5) * bstar;
                }
        }
        for (int n = 12; n < Aga8TermCount; ++n) {
            const auto& t = Aga8Terms[n];
            C[n] = t.a * std::pow(g + 1 - t.g, t.g) * std::pow(q * q + 1 - t.q, t.q) *
                   std::pow(f + 1 - t.f, t.f) * std::pow(u / T, t.u);
        }
    }

    double ZOf(double D) const
    {
        const double dr = K3 * D;
        double z = 1 + B * D;
        for (int n = 12; n < Aga8TermCount; ++n) {
            const auto& t = Aga8Terms[n];
            if (n < 18)
                z -= dr * C[n];
            z += C[n] * (t.b - t.c * t.k * std::pow(dr, t.k)) * std::pow(dr, t.b) *
                 std::exp(-t.c * std::pow(dr, t.k));
        }
        return z;
    }
};

double ReferenceZ(const TGas& x, double P, double T)
{
    const TReference ref(x, T);
    const auto pressure = [&](double D) { return D * ref.ZOf(D) * Aga8GasConstant * T; };
    double lo = 0, hi = P / (Aga8GasConstant * T);
    while (pressure(hi) < P)
        lo = hi, hi *= 2;
    for (int i = 0; i < 200 && lo < hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid == lo || mid == hi)
            break;
        (pressure(mid) < P ? lo : hi) = mid;
    }
    return P / (Aga8GasConstant * T * 0.5 * (lo + hi));
}

// ---- Published figures ------------------------------------------------------------------------

TEST(Aga8, MatchesThePublishedDetailExample)
{
    // 21-component gas at 400 K and 50 MPa: molar density 12.80792403648801 mol/l, Z
    // 1.173801364147326.
    const double z = Z(FullGas, 50, 400);
    EXPECT_NEAR(z / 1.173801364147326, 1, 1e-12);
    EXPECT_NEAR(50 / (Aga8GasConstant * 400 * z) / 12.80792403648801, 1, 1e-12);
    EXPECT_NEAR(ReferenceZ(FullGas, 50, 400) / 1.173801364147326, 1, 1e-12);
    EXPECT_EQ(Aga8LastSearch().Code, TAga8BracketCode::Found);
    EXPECT_TRUE(Aga8LastSearch().Converged);
}

TEST(Aga8, MatchesPublishedFiguresToTheirDigits)
{
    // ISO 12213-2, example gas 1 at 6 MPa and 270 K: 0.84053.
    EXPECT_NEAR(Z(IsoGas1, 6, 270), 0.84053, 0.5e-5);

    // Pressures (published to 0.1 kPa) of a nearly pure methane at given densities.
    Aga8MoleFractions = Gas({{Methane, 0.9969531},
                             {Nitrogen, 0.002016},
                             {CarbonDioxide, 0.0000937},
                             {Ethane, 0.0007671},
                             {Propane, 0.0000679},
                             {IButane, 0.0000197},
                             {NButane, 0.0000068},
                             {IPentane, 0.0000156},
                             {Helium, 0.0000601}});
    ASSERT_TRUE(Aga8MixtureParams());
    const struct
    {
        double T, D, PkPa;
    } points[] = {{165.933, 1.0, 1179.2}, {169.184, 2.0, 2050.6}};
    for (const auto& p : points) {
        Aga8TemperatureTerms(p.T);
        EXPECT_NEAR(Aga8Pressure(p.D, p.T) * 1000, p.PkPa, 0.05) << p.T;
    }
}

// ---- The method across gases and conditions ------------------------------------------------

TEST(Aga8, AgreesWithThePlainMethodToOnePartIn1e8)
{
    const double baseP = 14.73 * 0.006894757, baseT = (60 - 32) / 1.8 + 273.15;
    const struct
    {
        const char* Name;
        const TGas* Gas;
        double P, T;
    } cases[] = {
        {"default gas at 60 F, 14.73 psia", &DefaultGas, baseP, baseT},
        {"default gas at 100 psig", &DefaultGas, 114.73 * 0.006894757, baseT},
        {"default gas, 12 MPa, 290 K", &DefaultGas, 12, 290},
        {"default gas, 50 MPa, 400 K", &DefaultGas, 50, 400},
        {"full gas, 1 MPa, 250 K", &FullGas, 1, 250},
        {"full gas, 10 MPa, 450 K", &FullGas, 10, 450},
        {"ISO gas 1, 6 MPa, 270 K", &IsoGas1, 6, 270},
        {"ISO gas 1, 12 MPa, 330 K", &IsoGas1, 12, 330},
        {"methane, 20 MPa, 300 K", &PureMethane, 20, 300},
        {"nitrogen and CO2, 8 MPa, 280 K", &RichInInerts, 8, 280},
        {"hydrogen, 30 MPa, 350 K", &WithHydrogen, 30, 350},
        {"sour and wet, 5 MPa, 320 K", &SourWet, 5, 320},
        {"fractions summing to 0.5, 5 MPa, 300 K", &HalfStrength, 5, 300},
    };
    for (const auto& c : cases) {
        const double z = Z(*c.Gas, c.P, c.T);
        EXPECT_EQ(Aga8LastSearch().Code, TAga8BracketCode::Found) << c.Name;
        EXPECT_NEAR(z / ReferenceZ(*c.Gas, c.P, c.T), 1, 1e-8) << c.Name;
    }
}

TEST(Aga8, TendsToOneAsThePressureFalls)
{
    double previous = 1;
    for (double p : {1.0, 1e-3, 1e-6, 1e-9}) {
        const double deviation = std::fabs(Z(DefaultGas, p, 300) - 1);
        EXPECT_LT(deviation, previous) << p;
        EXPECT_LT(deviation, 0.03 * p) << p;
        previous = deviation;
    }
}

TEST(Aga8, UsesTheFractionsAsGivenAndRecomputesEveryCall)
{
    const double full = Z(DefaultGas, 5, 300);
    const double half = Z(HalfStrength, 5, 300);
    EXPECT_GT(std::fabs(half - full), 1e-3); // not normalised
    EXPECT_EQ(Z(DefaultGas, 5, 300), full);
    Z(FullGas, 40, 250);
    EXPECT_EQ(Z(DefaultGas, 5, 300), full);
}

// ---- No density, bad input -------------------------------------------------------------------

TEST(Aga8, GivesZeroWhenNoDensityIsFound)
{
    // Natural gas at 160 K and 5 MPa lies in the loop of the isotherm: the pressure stops rising
    // before it reaches 5 MPa, and the density left by the search is no density of this gas.
    EXPECT_EQ(Z(DefaultGas, 5, 160), 0.0);
    EXPECT_EQ(Aga8LastSearch().Code, TAga8BracketCode::NotIncreasing);
    // Liquid water: the pressure falls from the first step on.
    EXPECT_EQ(Z(Gas({{Water, 1}}), 1, 300), 0.0);
    EXPECT_EQ(Aga8LastSearch().Code, TAga8BracketCode::NotIncreasing);
    EXPECT_EQ(Aga8Density(1, 300), 0.0);
}

TEST(Aga8, RefusesInputTheMethodCannotTake)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* Name;
        TGas Gas;
        double P, T;
    } cases[] = {
        {"zero pressure", DefaultGas, 0, 300},
        {"negative pressure", DefaultGas, -1, 300},
        {"NaN pressure", DefaultGas, nan, 300},
        {"infinite pressure", DefaultGas, inf, 300},
        {"zero temperature", DefaultGas, 1, 0},
        {"negative temperature", DefaultGas, 1, -26.85},
        {"NaN temperature", DefaultGas, 1, nan},
        {"infinite temperature", DefaultGas, 1, inf},
        {"no gas", TGas{}, 1, 300},
        {"negative fraction", Gas({{Methane, 1.2}, {Ethane, -0.2}}), 1, 300},
        {"NaN fraction", Gas({{Methane, 0.9}, {Ethane, nan}}), 1, 300},
        {"infinite fraction", Gas({{Methane, inf}}), 1, 300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Z(c.Gas, c.P, c.T), 0.0) << c.Name;
}

TEST(Aga8, FarOutsideItsRangeStillGivesAFiniteAnswer)
{
    TGas percent = DefaultGas, scaled = DefaultGas;
    for (double& x : percent)
        x *= 100;
    for (double& x : scaled)
        x *= 1e6;
    for (const TGas* g : std::initializer_list<const TGas*>{&percent, &scaled, &DefaultGas})
        for (auto [p, t] : {std::pair{0.1, 288.7}, {10.0, 300.0}, {280.0, 145.0}, {1e-6, 300.0}}) {
            const double z = Z(*g, p, t);
            EXPECT_TRUE(std::isfinite(z) && z >= 0) << p << " " << t << " " << z;
        }
}

// ---- The density search on pressure functions with a known shape -----------------------------

TEST(Aga8Bracket, ResultCodes)
{
    const double T = 300, P = 5;
    const auto rising = [](double d) { return d; };
    const auto peaked = [](double d) { return d < 2 ? d : 4 - d; };
    const auto saturating = [P](double d) { return P / 2 * d / (1 + d); };
    const auto negative = [](double d) { return -d; };
    const struct
    {
        const char* Name;
        std::function<double(double)> Pressure;
        double Ceiling;
        TAga8BracketCode Code;
    } cases[] = {
        {"rising", rising, 1000, TAga8BracketCode::Found},
        {"rising past the ceiling", rising, 3, TAga8BracketCode::CeilingMet},
        {"peaks below P", peaked, 1000, TAga8BracketCode::NotIncreasing},
        {"never reaches P", saturating, 1, TAga8BracketCode::OutOfPasses},
        {"falls at once", negative, 1000, TAga8BracketCode::NotIncreasing},
    };
    for (const auto& c : cases) {
        int calls = 0;
        const auto counted = [&](double d) { return ++calls, c.Pressure(d); };
        const TAga8Bracket b = Aga8BracketSearch(P, T, c.Ceiling, 1.0, counted);
        EXPECT_EQ(b.Code, c.Code) << c.Name;
        EXPECT_LE(calls, Aga8BracketPasses) << c.Name;
        if (c.Code == TAga8BracketCode::Found || c.Code == TAga8BracketCode::CeilingMet) {
            EXPECT_LT(b.Rho1, b.Rho2) << c.Name;
            EXPECT_LT(b.P1, P) << c.Name;
            EXPECT_GT(b.P2, P) << c.Name;
        }
    }
    // The estimates returned without a bracket.
    EXPECT_EQ(Aga8BracketSearch(P, T, 1000, 1.0, negative).Estimate, 0.0);
    const TAga8Bracket peak = Aga8BracketSearch(P, T, 1000, 1.0, peaked);
    EXPECT_GT(peak.Estimate, 1.0);
    EXPECT_LT(peak.Estimate, 2.0);
    const TAga8Bracket out = Aga8BracketSearch(P, T, 1, 1.0, saturating);
    EXPECT_EQ(out.Estimate, out.Rho2);
    EXPECT_GT(out.Rho2, 1.0);
}

TEST(Aga8Brent, ConvergesOnSmoothPressures)
{
    const TAga8Bracket b{TAga8BracketCode::Found, 0, 0, 2, 4};
    const TAga8BrentResult r = Aga8BrentSolve(b, 2, [](double d) { return d * d; });
    EXPECT_TRUE(r.Converged);
    EXPECT_NEAR(r.Rho / std::sqrt(2.0), 1, 1e-9);
    EXPECT_LT(r.Iterations, 15);
}

TEST(Aga8Brent, ReturnsTheComputedStepNotTheMinimumStep)
{
    // On a straight line the second iteration lands on the root with a step far below the
    // minimum step (1e-7 rho): the density returned is the root itself, not the root moved by
    // the minimum step.
    const TAga8Bracket b{TAga8BracketCode::Found, 0, 0, 2, 2};
    const TAga8BrentResult r = Aga8BrentSolve(b, 1, [](double d) { return d; });
    EXPECT_TRUE(r.Converged);
    EXPECT_EQ(r.Rho, 1.0);
    EXPECT_EQ(r.Iterations, 2);
}

TEST(Aga8Brent, StopsAfter101IterationsWhenThePressureJumps)
{
    // A jump in pressure at 1.5 can never meet the pressure tolerance: the search closes in on
    // the jump, cannot step by less than the minimum step, and gives up with the current density.
    const TAga8Bracket b{TAga8BracketCode::Found, 0, 0, 2, 6};
    int calls = 0;
    const TAga8BrentResult r =
        Aga8BrentSolve(b, 5, [&](double d) { return ++calls, d < 1.5 ? 4.0 : 6.0; });
    EXPECT_FALSE(r.Converged);
    EXPECT_EQ(r.Iterations, Aga8BrentIterations);
    EXPECT_EQ(calls, Aga8BrentIterations);
    EXPECT_NEAR(r.Rho, 1.5, 1e-6);
}

// ---- Parameters and the correction factor ---------------------------------------------------

TEST(Aga8, ComponentAndBinaryParameters)
{
    EXPECT_EQ(Aga8QuadrupoleParam(CarbonDioxide), 0.69);
    EXPECT_EQ(Aga8QuadrupoleParam(Water), 1.06775);
    EXPECT_EQ(Aga8QuadrupoleParam(HydrogenSulfide), 0.633276);
    EXPECT_EQ(Aga8HighTempParam(Hydrogen), 1.0);
    EXPECT_EQ(Aga8DipoleParam(Water), 1.5822);
    EXPECT_EQ(Aga8DipoleParam(HydrogenSulfide), 0.39);
    EXPECT_EQ(Aga8AssociationParam(Water), 1.0);
    int nonZero = 0;
    for (int i = 0; i < Aga8ComponentCount; ++i)
        nonZero += (Aga8QuadrupoleParam(i) != 0) + (Aga8HighTempParam(i) != 0) +
                   (Aga8DipoleParam(i) != 0) + (Aga8AssociationParam(i) != 0);
    EXPECT_EQ(nonZero, 7);
    EXPECT_EQ(Aga8QuadrupoleParam(21), 0.0);

    EXPECT_EQ(Aga8EnergyInteraction(Methane, Nitrogen), 0.97164);
    EXPECT_EQ(Aga8EnergyInteraction(Nitrogen, Methane), 0.97164);
    EXPECT_EQ(Aga8ConformalEnergyInteraction(Ethane, IButane), 1.25);
    EXPECT_EQ(Aga8SizeInteraction(NDecane, CarbonDioxide), 0.854406);
    EXPECT_EQ(Aga8OrientationInteraction(Methane, Hydrogen), 1.95731);
    EXPECT_EQ(Aga8EnergyInteraction(Water, IButane), 1.0); // not listed
    EXPECT_EQ(Aga8SizeInteraction(Methane, Methane), 1.0);
    EXPECT_EQ(Aga8OrientationInteraction(-1, 3), 1.0);
}

TEST(Aga8, GasCorrectionFactor)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(GasCorrectionFactor(1, 288.7, 0.1, 1, 288.7, 0.2), 2.0);
    EXPECT_NEAR(GasCorrectionFactor(0.9978, 288.7056, 0.10156, 0.9833, 300, 0.79101),
                (0.79101 / 0.10156) * (288.7056 / 300) * (0.9978 / 0.9833), 1e-12);
    const struct
    {
        const char* Name;
        double Zb, Tb, Pb, Zw, Tw, Pw;
    } notFinite[] = {
        {"zero base pressure", 1, 288.7, 0, 1, 288.7, 0.2},
        {"zero working temperature", 1, 288.7, 0.1, 1, 0, 0.2},
        {"zero working Z", 1, 288.7, 0.1, 0, 288.7, 0.2},
        {"NaN working pressure", 1, 288.7, 0.1, 1, 288.7, nan},
        {"infinite base temperature", 1, inf, 0.1, 1, 288.7, 0.2},
    };
    for (const auto& c : notFinite)
        EXPECT_TRUE(std::isnan(GasCorrectionFactor(c.Zb, c.Tb, c.Pb, c.Zw, c.Tw, c.Pw))) << c.Name;
}

} // namespace
