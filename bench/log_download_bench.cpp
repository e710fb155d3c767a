// A whole hourly ring (768 records, 8192 registers) downloaded from the simulated RV-500 over a
// pseudo-terminal, the device pacing request and reply at the line rate, into the hourly log
// table: the time next to the wire limit for the same exchanges. The wire limit counts every
// character of every request and reply (bits per character from the port settings, 10 for 8N1)
// and the 3.5 character times of silence that must follow each frame. The configured pre-send
// delay and the device's turnaround, once per exchange, are subtracted before the comparison.
#include "WaitBoxes.h"
#include "pd_logtransfer.h"
#include "pd_modbus.h"
#include "pd_modbusutils.h"
#include "pd_portsettings.h"
#include "rv500sim.h"
#include "sim_logs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {
constexpr int kHourlyHead = 20010;
constexpr double kTurnaroundMs = 1.0;
constexpr int kSegment = 120;

struct TResult
{
    int Baud;
    int PresendMs;
    int Exchanges;
    double Seconds;
    double NetSeconds;
    double WireSeconds;
};
std::vector<TResult> gResults;

int bitsPerChar(const TpdModbusCore& master)
{
    return 1 + master.DataBits() + (master.Parity() != 0 ? 1 : 0) + master.StopBits();
}

// Line time of the download's exchanges: the two pointer reads, then the ring in segments.
double wireSeconds(int baud, int bits, int& exchanges)
{
    std::vector<int> counts{1, 1};
    for (int left = HourlyLogRing().Registers(); left > 0; left -= kSegment)
        counts.push_back(std::min(left, kSegment));
    exchanges = int(counts.size());
    double chars = 0;
    for (int n : counts)
        chars += 8 + (5 + 2 * n) + 2 * 3.5;
    return chars * bits / baud;
}

void DownloadHourlyRing(benchmark::State& state)
{
    const int baud = int(state.range(0));
    const int presendMs = int(state.range(1));
    TRv500Sim::TOptions options;
    options.Baud = baud;
    options.Pace = true;
    TRv500Sim sim(options);
    sim.SetTurnaroundMs(kTurnaroundMs);
    sim.WithDevice([](TSimDevice& d) {
        TSimLogs::Install(d);
        for (int s = 0; s < 768; ++s)
            TSimLogs::PutFlowRecord(d, TSimRing::Hourly, s,
                                    {31512.f, float(s % 24 * 10000), float(s), 3600.f, 2.87f});
        TSimLogs::SetPointers(d, TSimRing::Hourly, 100, 50);
    });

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
    master.ReadRegisters_Blocking(1, kHourlyHead, 1, nullptr); // opens the port

    TWaitBox3Dialog cancelBox;
    TWaitBox2aDialog waitBox;
    int regCount = 0, regTotal = 0;
    TLogTransfer transfer(master, 1, cancelBox, waitBox, regCount, regTotal);
    TLogTable table(QStringLiteral("HourlyLogs"), FlowLogFields(true));
    const TLogRingRegisters regs{HourlyLogRing(), kHourlyHead, kHourlyHead + 1};
    const auto rows = FlowLogRowSource(regs.Ring, {TFlowLogKind::Hourly, 1, 2});

    QElapsedTimer clock;
    clock.start();
    std::int64_t runs = 0;
    for (auto _ : state) {
        transfer.DownloadWhole(regs, table, rows);
        if (table.RecordCount() != 768)
            state.SkipWithError("incomplete download");
        ++runs;
    }
    TResult r{baud, presendMs, 0, clock.nsecsElapsed() / 1e9 / double(runs), 0, 0};
    r.WireSeconds = wireSeconds(baud, bitsPerChar(master), r.Exchanges);
    r.NetSeconds = r.Seconds - r.Exchanges * (presendMs + kTurnaroundMs) / 1000.0;
    gResults.push_back(r);
    state.counters["s_per_ring"] = r.Seconds;
    state.counters["wire_limit_s"] = r.WireSeconds;
    state.counters["net_%_of_limit"] = 100.0 * r.WireSeconds / r.NetSeconds;
}

BENCHMARK(DownloadHourlyRing)
    ->Args({9600, 0})
    ->Args({9600, 10})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(DownloadHourlyRing)
    ->Args({115200, 0})
    ->Args({115200, 10})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nWhole hourly ring (8192 registers, %d-register requests), 8N1, paced device, "
                "turnaround %.1f ms\n",
                kSegment, kTurnaroundMs);
    for (const TResult& r : gResults)
        std::printf("%6d baud, pre-send %2d ms: %7.3f s per ring; wire limit %7.3f s for %d "
                    "exchanges; less pre-send and turnaround %7.3f s = %5.1f %% of the wire "
                    "limit\n",
                    r.Baud, r.PresendMs, r.Seconds, r.WireSeconds, r.Exchanges, r.NetSeconds,
                    100.0 * r.WireSeconds / r.NetSeconds);
    return 0;
}
