// Compressibility evaluations per second: one gas with the pressure changing each call, and gas
// and temperature changing each call (every mixture and temperature term recomputed).
#include "aga8.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using TGas = std::array<double, Aga8ComponentCount>;

std::vector<TGas> Gases()
{
    TGas gulf{}, full{}, inert{}, sour{};
    // methane, N2, CO2, ethane, propane, water, H2S, H2, CO, O2, iC4, nC4, iC5, nC5, C6 .. C10,
    // He, Ar
    gulf = {0.965222, 0.002595, 0.005956, 0.018186, 0.004596, 0,        0,       0,
            0,        0,        0.000977, 0.001007, 0.000473, 0.000324, 0.000664};
    full = {0.77824, 0.02,    0.06,    0.08,    0.03,    0.0001, 0.0025,
            0.004,   0.002,   0.005,   0.0015,  0.003,   0.0005, 0.00165,
            0.00215, 0.00088, 0.00024, 0.00015, 0.00009, 0.007,  0.001};
    inert = {0.81, 0.135, 0.0099, 0.0335, 0.0026, 0, 0, 0, 0, 0, 0.0005, 0.0005, 0.0001};
    sour = {0.899, 0, 0.05, 0, 0, 0.001, 0.05};
    return {gulf, full, inert, sour};
}

void OneGasPressureChanging(benchmark::State& State)
{
    Aga8MoleFractions = Gases()[0];
    double p = 0.1;
    for (auto _ : State) {
        benchmark::DoNotOptimize(Aga8Compressibility(p, 300));
        p = p < 12 ? p * 1.07 : 0.1;
    }
    State.SetItemsProcessed(State.iterations());
}

void GasAndTemperatureChanging(benchmark::State& State)
{
    const auto gases = Gases();
    size_t g = 0;
    double t = 250;
    for (auto _ : State) {
        Aga8MoleFractions = gases[g];
        benchmark::DoNotOptimize(Aga8Compressibility(5, t));
        g = (g + 1) % gases.size();
        t = t < 400 ? t + 3.7 : 250;
    }
    State.SetItemsProcessed(State.iterations());
}

BENCHMARK(OneGasPressureChanging);
BENCHMARK(GasAndTemperatureChanging);

} // namespace

BENCHMARK_MAIN();
