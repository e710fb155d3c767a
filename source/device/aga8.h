#pragma once
// Compressibility factor Z of a natural gas by the detail characterization method of AGA Report
// No. 8 (1994): 21 components, 58-term equation of state, and the report's density search (a
// bracket search, then Brent's method). Pressure in MPa, temperature in K, molar density in
// kmol/m3.
//
// The unit keeps its state in unit-level variables and is not re-entrant: one calculation at a
// time, from the GUI thread.
#include "aga8_params.h"

#include <array>
#include <cmath>

// Gas constant, MJ/(kmol K).
inline constexpr double Aga8GasConstant = 0.00831451;

// Mole fractions in the method's component order (index 0 methane ... 20 argon). The caller sets
// them before each calculation; they are used as they are (no normalisation), and a fraction of
// exactly 0 leaves its component out of the mixture sums.
extern std::array<double, Aga8ComponentCount> Aga8MoleFractions;

// Z at pressure P (MPa) and temperature T (K) for the composition in Aga8MoleFractions. Returns 0
// when no density is found (the bracket search lost the rising pressure or ran out of passes, or
// the density is not positive), and for input the method cannot take: P or T not above 0 or not
// finite, a fraction negative or not finite, fractions summing to 0 or less, or a result that is
// not finite.
double Aga8Compressibility(double P, double T);

// (Pwork / Pbase) * (Tbase / Twork) * (Zbase / Zwork); NaN whenever that is not finite (a zero
// base pressure, working temperature or working Z among others).
double GasCorrectionFactor(double Zbase, double Tbase, double Pbase, double Zwork, double Twork,
                           double Pwork);

// ---- The steps of the calculation, one per step of the report's procedure ----------------------

// Component parameters Q, F, S, W (0 for an index outside 0..20).
double Aga8QuadrupoleParam(int I);
double Aga8HighTempParam(int I);
double Aga8DipoleParam(int I);
double Aga8AssociationParam(int I);
// Binary parameters E*ij, Uij, Kij, G*ij for components I and J in either order; 1 for every pair
// the published table does not list.
double Aga8EnergyInteraction(int I, int J);
double Aga8ConformalEnergyInteraction(int I, int J);
double Aga8SizeInteraction(int I, int J);
double Aga8OrientationInteraction(int I, int J);

// Mixture parameters of the current composition. False when the composition cannot be used (see
// Aga8Compressibility); the state is then not fit for the later steps.
bool Aga8MixtureParams();
// Second virial coefficient B and the coefficients C*13..C*58 at T.
void Aga8TemperatureTerms(double T);
// Z at molar density D, at the temperature of the last Aga8TemperatureTerms.
double Aga8ZOfDensity(double D);
double Aga8Pressure(double D, double T);

// Outcome of the bracket search (the numbers are the report's result codes).
enum class TAga8BracketCode : int {
    Found = 0,         // p1 < P < p2 found while the pressure rose
    NotIncreasing = 1, // the pressure stopped rising with density: Estimate is rho1
    CeilingMet = 2,    // the density ceiling was met on the way, the bracket found after it
    OutOfPasses = 3,   // 200 passes without a bracket: Estimate is the last rho2
};

struct TAga8Bracket
{
    TAga8BracketCode Code = TAga8BracketCode::Found;
    double Rho1 = 0, P1 = 0, Rho2 = 0, P2 = 0;
    double Estimate = 0;
};

struct TAga8BrentResult
{
    double Rho = 0;
    int Iterations = 0;
    bool Converged = false;
};

// What the last Aga8Density did, for diagnostics (the density alone goes to the caller).
struct TAga8Search
{
    TAga8BracketCode Code = TAga8BracketCode::Found;
    int BrentIterations = 0;
    bool Converged = false;
};

inline constexpr int Aga8BracketPasses = 200;
inline constexpr int Aga8BrentIterations = 101;

TAga8Bracket Aga8Bracket(double P, double T);
double Aga8Density(double P, double T);
const TAga8Search& Aga8LastSearch();

// The bracket search from a start density Rho2 under a density ceiling, on any pressure function.
template <class PressureOf>
TAga8Bracket Aga8BracketSearch(double P, double T, double Ceiling, double Rho2,
                               PressureOf&& pressureOf)
{
    using enum TAga8BracketCode;
    TAga8Bracket r;
    double rho1 = 0, p1 = 0, step = Rho2 / 20;
    for (int pass = 1; pass <= Aga8BracketPasses; ++pass) {
        if (r.Code != CeilingMet && Rho2 > Ceiling) {
            r.Code = CeilingMet;
            step = 0.01 * (Ceiling - rho1) + P / (Aga8GasConstant * T) / 20;
            Rho2 = rho1 + step;
            continue;
        }
        const double p2 = pressureOf(Rho2);
        if (p2 > P) {
            r.Rho1 = rho1, r.P1 = p1, r.Rho2 = Rho2, r.P2 = p2;
            return r;
        }
        if (p2 > p1) { // still rising: walk on, doubling the step until the ceiling is met
            if (r.Code == Found)
                step *= 2;
            rho1 = Rho2, p1 = p2;
            Rho2 = rho1 + step;
            continue;
        }
        r.Code = NotIncreasing;
        r.Rho1 = rho1, r.P1 = p1, r.Rho2 = Rho2, r.P2 = p2, r.Estimate = rho1;
        return r;
    }
    r.Code = OutOfPasses;
    r.Rho1 = rho1, r.P1 = p1, r.Rho2 = Rho2, r.Estimate = Rho2;
    return r;
}

// Brent's method on a bracket with P1 < P < P2 (bisection, secant and inverse quadratic steps).
// It stops when |p - P| < 1e-6 P and the step just computed is below 1e-6 |rho|, and returns rho
// plus that step; a smaller step than 1e-7 |rho| is not taken, so the search cannot stall.
template <class PressureOf>
TAga8BrentResult Aga8BrentSolve(const TAga8Bracket& B, double P, PressureOf&& pressureOf)
{
    double x1 = B.Rho1, x2 = B.Rho2, y1 = B.P1 - P, y2 = B.P2 - P;
    double delx = x1 - x2, delprv = delx;
    double x3 = x1, y3 = y1;
    for (int it = 1; it <= Aga8BrentIterations; ++it) {
        // keep the root between x2 and x3, x2 the point nearest to it
        if (y2 * y3 > 0) {
            x3 = x1, y3 = y1;
            delx = delprv = x1 - x2;
        }
        if (std::fabs(y3) < std::fabs(y2)) {
            x1 = x2, x2 = x3, x3 = x1;
            y1 = y2, y2 = y3, y3 = y1;
        }
        const double delmin = 1e-7 * std::fabs(x2);
        const double delbis = 0.5 * (x3 - x2);
        if (std::fabs(delprv) < delmin || std::fabs(y1) < std::fabs(y2)) {
            delx = delprv = delbis;
        } else {
            double xnumer, xdenom;
            if (x3 != x1) { // inverse quadratic interpolation
                const double y2my3 = y2 - y3, y3my1 = y3 - y1, y1my2 = y1 - y2;
                xdenom = -y1my2 * y2my3 * y3my1;
                xnumer = x1 * y2 * y3 * y2my3 + x2 * y3 * y1 * y3my1 + x3 * y1 * y2 * y1my2 -
                         x2 * xdenom;
            } else { // secant
                xnumer = (x2 - x1) * y2;
                xdenom = y1 - y2;
            }
            if (2 * std::fabs(xnumer) < std::fabs(delprv * xdenom)) {
                delprv = delx;
                delx = xnumer / xdenom;
            } else {
                delx = delprv = delbis;
            }
        }
        if (std::fabs(y2) < 1e-6 * P && std::fabs(delx) < 1e-6 * std::fabs(x2))
            return {x2 + delx, it, true};
        if (std::fabs(delx) < delmin) {
            delx = delprv = 1.000000009 * std::copysign(delmin, delbis);
        }
        if ((x2 + delx - x2) * (x2 + delx - x3) > 0) // would leave the bracket
            delx = delprv = delbis;
        x1 = x2, y1 = y2;
        x2 += delx;
        y2 = pressureOf(x2) - P;
    }
    return {x2, Aga8BrentIterations, false};
}
