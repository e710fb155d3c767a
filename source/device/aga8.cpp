#include "aga8.h"

std::array<double, Aga8ComponentCount> Aga8MoleFractions{};

namespace {

constexpr int N = Aga8ComponentCount;
constexpr int VirialTerms = 18; // terms 1 to 18 make up the second virial coefficient
constexpr int FirstC = 12;      // terms 13 to 58 carry the coefficients C*n

// Every exponent u of the method is a multiple of 1/2 between -13 and 23, so x^u is read from a
// table of x^(k/2) built by products: no pow() on the path that runs for every calculation.
constexpr int MinHalf = -26, MaxHalf = 50;

class THalfPowers
{
  public:
    explicit THalfPowers(double X)
    {
        const double r = std::sqrt(X);
        const double inv = 1 / r;
        FPow[-MinHalf] = 1;
        for (int k = 1; k <= MaxHalf; ++k)
            FPow[k - MinHalf] = FPow[k - 1 - MinHalf] * r;
        for (int k = 1; k <= -MinHalf; ++k)
            FPow[-k - MinHalf] = FPow[-k + 1 - MinHalf] * inv;
    }
    double Of(int TwoU) const { return FPow[TwoU - MinHalf]; }

  private:
    std::array<double, MaxHalf - MinHalf + 1> FPow{};
};

int TwiceExponent(double U)
{
    return static_cast<int>(std::lround(2 * U));
}

// The parts of the mixing rules that depend only on the published constants, built once. Pair
// values for I < J already carry the factor 2 of the sums over I < J, so the mixture rules run
// over I <= J only.
struct TPairTables
{
    std::array<std::array<double, N>, N> E, U, K, G; // binary parameters, 1 where not listed
    std::array<std::array<double, N>, N> Size5;      // 2 (Kij^5 - 1)(Ki Kj)^(5/2)
    std::array<std::array<double, N>, N> Energy5;    // 2 (Uij^5 - 1)(Ei Ej)^(5/2)
    std::array<std::array<double, N>, N> Orient;     // (G*ij - 1)(Gi + Gj)
    // Eij^un (Ki Kj)^(3/2) B*nij, n = 1 to 18, for each pair
    std::array<std::array<std::array<double, VirialTerms>, N>, N> Virial;
    std::array<double, N> K25, E25;
    std::array<int, Aga8TermCount> TwoU;
};

TPairTables BuildPairTables()
{
    TPairTables t{};
    for (auto* table : {&t.E, &t.U, &t.K, &t.G})
        for (auto& row : *table)
            row.fill(1.0);
    for (const auto& p : Aga8BinaryPairs) {
        t.E[p.I][p.J] = t.E[p.J][p.I] = p.E;
        t.U[p.I][p.J] = t.U[p.J][p.I] = p.U;
        t.K[p.I][p.J] = t.K[p.J][p.I] = p.K;
        t.G[p.I][p.J] = t.G[p.J][p.I] = p.G;
    }
    const auto& c = Aga8Components;
    for (int i = 0; i < N; ++i) {
        t.K25[i] = std::pow(c[i].K, 2.5);
        t.E25[i] = std::pow(c[i].E, 2.5);
    }
    for (int i = 0; i < N; ++i) {
        for (int j = i; j < N; ++j) {
            const double twice = i < j ? 2.0 : 1.0;
            t.Size5[i][j] = 2 * (std::pow(t.K[i][j], 5) - 1) * std::pow(c[i].K * c[j].K, 2.5);
            t.Energy5[i][j] = 2 * (std::pow(t.U[i][j], 5) - 1) * std::pow(c[i].E * c[j].E, 2.5);
            t.Orient[i][j] = (t.G[i][j] - 1) * (c[i].G + c[j].G);
            const double eij = t.E[i][j] * std::sqrt(c[i].E * c[j].E);
            const double gij = t.G[i][j] * (c[i].G + c[j].G) / 2;
            const double kk = std::pow(c[i].K * c[j].K, 1.5);
            for (int n = 0; n < VirialTerms; ++n) {
                const auto& a = Aga8Terms[n];
                double b = 1;
                if (a.g)
                    b *= gij;
                if (a.q)
                    b *= c[i].Q * c[j].Q;
                if (a.f)
                    b *= std::sqrt(c[i].F) * std::sqrt(c[j].F);
                if (a.s)
                    b *= c[i].S * c[j].S;
                if (a.w)
                    b *= c[i].W * c[j].W;
                t.Virial[i][j][n] = twice * std::pow(eij, a.u) * kk * b;
            }
        }
    }
    for (int n = 0; n < Aga8TermCount; ++n)
        t.TwoU[n] = TwiceExponent(Aga8Terms[n].u);
    return t;
}

const TPairTables& Pairs()
{
    static const TPairTables tables = BuildPairTables();
    return tables;
}

// Unit state: the mixture parameters, the temperature terms and the last search.
struct TState
{
    double K3 = 0, U = 0, G = 0, Q2 = 0, F = 0;
    std::array<double, VirialTerms> VirialSums{}; // an * sum over pairs, n = 1 to 18
    double B = 0;
    std::array<double, Aga8TermCount> C{}; // C*n for n = 13 to 58 (indexes 12 to 57)
    double CSum13To18 = 0;
    TAga8Search Last;
} S;

bool ValidIndex(int I)
{
    return I >= 0 && I < N;
}

double PairValue(const std::array<std::array<double, N>, N>& Table, int I, int J)
{
    return ValidIndex(I) && ValidIndex(J) ? Table[I][J] : 1.0;
}

} // namespace

double Aga8QuadrupoleParam(int I)
{
    return ValidIndex(I) ? Aga8Components[I].Q : 0.0;
}
double Aga8HighTempParam(int I)
{
    return ValidIndex(I) ? Aga8Components[I].F : 0.0;
}
double Aga8DipoleParam(int I)
{
    return ValidIndex(I) ? Aga8Components[I].S : 0.0;
}
double Aga8AssociationParam(int I)
{
    return ValidIndex(I) ? Aga8Components[I].W : 0.0;
}

double Aga8EnergyInteraction(int I, int J)
{
    return PairValue(Pairs().E, I, J);
}
double Aga8ConformalEnergyInteraction(int I, int J)
{
    return PairValue(Pairs().U, I, J);
}
double Aga8SizeInteraction(int I, int J)
{
    return PairValue(Pairs().K, I, J);
}
double Aga8OrientationInteraction(int I, int J)
{
    return PairValue(Pairs().G, I, J);
}

bool Aga8MixtureParams()
{
    const auto& t = Pairs();
    std::array<int, N> idx{};
    std::array<double, N> x{};
    int m = 0;
    double sum = 0;
    for (int i = 0; i < N; ++i) {
        const double xi = Aga8MoleFractions[i];
        if (!std::isfinite(xi) || xi < 0)
            return false;
        if (xi == 0)
            continue;
        idx[m] = i, x[m] = xi, ++m;
        sum += xi;
    }
    if (!(sum > 0))
        return false;

    double k25 = 0, e25 = 0, g = 0, q = 0, f = 0;
    for (int a = 0; a < m; ++a) {
        const int i = idx[a];
        k25 += x[a] * t.K25[i];
        e25 += x[a] * t.E25[i];
        g += x[a] * Aga8Components[i].G;
        q += x[a] * Aga8Components[i].Q;
        f += x[a] * x[a] * Aga8Components[i].F;
    }
    double k5 = k25 * k25, u5 = e25 * e25;
    std::array<double, VirialTerms> virial{};
    for (int a = 0; a < m; ++a) {
        const int i = idx[a];
        for (int b = a; b < m; ++b) {
            const int j = idx[b];
            const double xij = x[a] * x[b];
            if (b != a) {
                k5 += xij * t.Size5[i][j];
                u5 += xij * t.Energy5[i][j];
                g += xij * t.Orient[i][j];
            }
            const auto& v = t.Virial[i][j];
            for (int n = 0; n < VirialTerms; ++n)
                virial[n] += xij * v[n];
        }
    }
    for (int n = 0; n < VirialTerms; ++n)
        S.VirialSums[n] = Aga8Terms[n].a * virial[n];
    S.K3 = std::pow(k5, 0.6);
    S.U = std::pow(u5, 0.2);
    S.G = g;
    S.Q2 = q * q;
    S.F = f;
    return std::isfinite(S.K3) && S.K3 > 0 && std::isfinite(S.U) && S.U > 0 && std::isfinite(g) &&
           std::isfinite(S.Q2) && std::isfinite(f);
}

void Aga8TemperatureTerms(double T)
{
    const auto& t = Pairs();
    const THalfPowers invT(1 / T);
    double b = 0;
    for (int n = 0; n < VirialTerms; ++n)
        b += S.VirialSums[n] * invT.Of(t.TwoU[n]);
    S.B = b;

    const THalfPowers reduced(S.U / T);
    double csum = 0;
    for (int n = FirstC; n < Aga8TermCount; ++n) {
        const auto& a = Aga8Terms[n];
        double c = a.a * reduced.Of(t.TwoU[n]);
        if (a.g)
            c *= S.G;
        if (a.q)
            c *= S.Q2;
        if (a.f)
            c *= S.F;
        S.C[n] = c;
        if (n < VirialTerms)
            csum += c;
    }
    S.CSum13To18 = csum;
}

double Aga8ZOfDensity(double D)
{
    const double dr = S.K3 * D; // reduced density
    std::array<double, 10> pw{};
    pw[0] = 1;
    for (int k = 1; k < 10; ++k)
        pw[k] = pw[k - 1] * dr;
    std::array<double, 5> ex{};
    for (int k = 1; k <= 4; ++k)
        ex[k] = std::exp(-pw[k]);

    double sum = 0;
    for (int n = FirstC; n < Aga8TermCount; ++n) {
        const auto& a = Aga8Terms[n];
        const int bn = static_cast<int>(a.b), kn = static_cast<int>(a.k);
        const double term = a.c != 0 ? (a.b - a.c * a.k * pw[kn]) * pw[bn] * ex[kn] : a.b * pw[bn];
        sum += S.C[n] * term;
    }
    return 1 + S.B * D - dr * S.CSum13To18 + sum;
}

double Aga8Pressure(double D, double T)
{
    return D * Aga8ZOfDensity(D) * Aga8GasConstant * T;
}

TAga8Bracket Aga8Bracket(double P, double T)
{
    double ceiling = 1 / S.K3;
    if (T > 1.2593 * S.U)
        ceiling *= 20;
    const double videal = Aga8GasConstant * T / P;
    const double rho2 = std::fabs(S.B) < 0.167 * videal ? 0.95 / (videal + S.B) : 1.15 / videal;
    return Aga8BracketSearch(P, T, ceiling, rho2, [T](double D) { return Aga8Pressure(D, T); });
}

double Aga8Density(double P, double T)
{
    const TAga8Bracket b = Aga8Bracket(P, T);
    S.Last = {b.Code, 0, false};
    if (b.Code == TAga8BracketCode::NotIncreasing || b.Code == TAga8BracketCode::OutOfPasses)
        return b.Estimate;
    const TAga8BrentResult r = Aga8BrentSolve(b, P, [T](double D) { return Aga8Pressure(D, T); });
    S.Last.BrentIterations = r.Iterations;
    S.Last.Converged = r.Converged;
    return r.Rho;
}

const TAga8Search& Aga8LastSearch()
{
    return S.Last;
}

double Aga8Compressibility(double P, double T)
{
    S.Last = {};
    if (!(P > 0) || !(T > 0) || !std::isfinite(P) || !std::isfinite(T))
        return 0;
    if (!Aga8MixtureParams())
        return 0;
    Aga8TemperatureTerms(T);
    if (!std::isfinite(S.B))
        return 0;
    const double d = Aga8Density(P, T);
    // A search that lost its bracket or ran out of passes leaves a density whose pressure is
    // below P: its Z would be no Z of this gas, so none is given.
    if (S.Last.Code == TAga8BracketCode::NotIncreasing ||
        S.Last.Code == TAga8BracketCode::OutOfPasses || !(d > 0))
        return 0;
    const double z = P / (Aga8GasConstant * T * d);
    return std::isfinite(z) ? z : 0;
}

double GasCorrectionFactor(double Zbase, double Tbase, double Pbase, double Zwork, double Twork,
                           double Pwork)
{
    if (Pbase == 0 || Twork == 0 || Zwork == 0)
        return std::nan("");
    const double cf = (Pwork / Pbase) * (Tbase / Twork) * (Zbase / Zwork);
    return std::isfinite(cf) ? cf : std::nan("");
}
