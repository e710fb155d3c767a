// Registers per second read in 120-register blocks from the simulated RV-500 over a pseudo-
// terminal, the device pacing request and reply at the line rate, next to the wire limit: per
// block (8 + 245) characters plus 2 x 3.5 character times of silence. The configured pre-send
// delay and the device's own turnaround are subtracted before the figure is compared.
#include "pd_modbus.h"
#include "pd_modbusutils.h"
#include "rv500sim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {
constexpr int kBlock = 120;
constexpr int kBitsPerChar = 10; // 8N1
constexpr double kTurnaroundMs = 0.0;

struct TResult
{
    int Baud;
    int PresendMs;
    double RegsPerSecond;    // over the mean block time
    double MedianPerSecond;  // over the median block time (a busy machine's outliers left out)
    double NetRegsPerSecond; // median, with the pre-send delay and turnaround subtracted
    double WireLimit;
};
std::vector<TResult> gResults;

double WireLimit(int baud)
{
    const double charMs = 1000.0 * kBitsPerChar / baud;
    return kBlock / (((8 + 5 + 2 * kBlock) + 2 * 3.5) * charMs / 1000.0);
}

void ReadBlocks(benchmark::State& state)
{
    const int baud = int(state.range(0));
    const int presendMs = int(state.range(1));
    TRv500Sim::TOptions options;
    options.Baud = baud;
    options.Pace = true;
    TRv500Sim sim(options);
    sim.SetTurnaroundMs(kTurnaroundMs);
    std::vector<std::uint16_t> values(kBlock);
    for (int i = 0; i < kBlock; ++i)
        values[size_t(i)] = std::uint16_t(i * 3);
    sim.SetRegisters(0, values);

    QTemporaryDir dir;
    QFile ini(dir.path() + QStringLiteral("/rv.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[COM Ports]\nCOM9=" + sim.DevicePath().toUtf8() + "\n");
    ini.close();
    TpdModbus master;
    master.Port()->comModbus().SetPortMap(
        std::make_shared<TComPortMap>(ini.fileName(), [] { return std::vector<TSystemPort>{}; }));
    master.SetComPort(9);
    master.SetBaud(baud);
    master.SetTimeout(OptimalResponseTimeout(BaudRateToIndex(baud), 0, 0, 0));
    master.SetRetries(0);
    master.SetPresendDelay(std::uint32_t(presendMs));
    master.RaiseOnTimeout = master.RaiseOnShortResponse = master.RaiseOnByteCount =
        master.RaiseOnReturnByteCount = master.RaiseOnCRCError = true;

    TRzIntegerListExt list;
    master.ReadRegisters_Blocking(1, 0, kBlock, &list); // opens the port
    std::vector<double> blockSeconds;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        if (!master.ReadRegisters_Blocking(1, 0, kBlock, &list) || list.Count() != 2 * kBlock)
            state.SkipWithError("read failed");
        blockSeconds.push_back(clock.nsecsElapsed() / 1e9);
    }
    double sum = 0;
    for (double s : blockSeconds)
        sum += s;
    std::sort(blockSeconds.begin(), blockSeconds.end());
    const double median = blockSeconds[blockSeconds.size() / 2];
    const double net = median - (presendMs + kTurnaroundMs) / 1000.0;
    TResult r{
        baud,         presendMs,      kBlock * double(blockSeconds.size()) / sum, kBlock / median,
        kBlock / net, WireLimit(baud)};
    gResults.push_back(r);
    state.counters["regs/s"] = r.RegsPerSecond;
    state.counters["median_regs/s"] = r.MedianPerSecond;
    state.counters["net_regs/s"] = r.NetRegsPerSecond;
    state.counters["wire_limit"] = r.WireLimit;
    state.counters["net_%_of_limit"] = 100.0 * r.NetRegsPerSecond / r.WireLimit;
}

BENCHMARK(ReadBlocks)
    ->Args({9600, 0})
    ->Args({9600, 10})
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBlocks)
    ->Args({115200, 0})
    ->Args({115200, 10})
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "\n120-register blocks, 8N1, the device pacing request and reply at the line rate\n");
    for (const TResult& r : gResults)
        std::printf("%6d baud: %7.1f registers/s (mean), %7.1f (median block); wire limit %7.1f/s; "
                    "median after subtracting the pre-send delay (%d ms) and the device's "
                    "turnaround (%.1f ms) per block: %7.1f/s = %5.1f %% of the wire limit\n",
                    r.Baud, r.RegsPerSecond, r.MedianPerSecond, r.WireLimit, r.PresendMs,
                    kTurnaroundMs, r.NetRegsPerSecond, 100.0 * r.NetRegsPerSecond / r.WireLimit);
    return 0;
}
