// A full hourly ring (768 records) in the log pages: the grid bound to the table and painted,
// the trend rebuilt and painted, and the log exported as a comma-separated file and as an Excel
// sheet. Each should take well under a second.
#include "dm_AccessQueue.h"
#include "frm_LogPages.h"
#include "pd_loggrid.h"
#include "pd_logtables.h"
#include "pd_logtrendchart.h"
#include "pd_middle_rv5.h"

#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The hourly table as a full download leaves it: oldest record in slot 100.
std::vector<TLogRow> hourlyRows(const TLogTable& t)
{
    std::vector<TLogRow> rows;
    QDateTime stamp(QDate(2010, 3, 1), QTime(0, 0));
    for (int i = 0; i < 768; ++i) {
        TLogRow r = t.NewRow();
        const double total = 400 + (i * 37) % 250;
        t.Put(r, "RECORD_NO", (100 + i) % 768 + 1);
        t.Put(r, "REGISTER_ADDR", 33184 + i);
        t.Put(r, "DATECODE", stamp.date().month() * 10000 + stamp.date().day() * 100 + 10);
        t.Put(r, "TIMECODE", stamp.time().hour() * 10000);
        t.Put(r, "NEW_RECORD", i > 700);
        t.Put(r, "LOG_TIMESTAMP", stamp);
        t.Put(r, "DATA_T1", total);
        t.Put(r, "DATA_T1_RUNTIME", 3600.0);
        t.Put(r, "DATACONV_T1", total / 42);
        t.Put(r, "DATACONV_T1_RUNTIME", QStringLiteral("60:00"));
        t.Put(r, "SUPPLY_VOLTAGE", 3.6);
        t.Put(r, "DATACONV_T1_ACTUAL", total / 42);
        rows.push_back(std::move(r));
        stamp = stamp.addSecs(3600);
    }
    return rows;
}

struct TPages
{
    TMiddle_RVDESK tier{1};
    TdmAccessQueue queue{nullptr};
    QWidget owner;
    TLogPages pages{queue, tier, nullptr, &owner};
    std::vector<TLogRow> rows = hourlyRows(tier.FHourlyLogs);
    QTemporaryDir dir;
    TPages()
    {
        queue.tmrCheckQueue.stop();
        owner.resize(1000, 700);
        pages.tsFlowArchive()->resize(1000, 700);
    }
};

TPages& fixture()
{
    static TPages p;
    return p;
}

void HourlyRingIntoGrid(benchmark::State& state)
{
    TPages& p = fixture();
    TLogGrid* grid = p.pages.dbgHourlyLogs();
    grid->resize(1000, 600);
    for (auto _ : state) {
        p.pages.DetachGrid(TLogKind::Hourly);
        p.tier.FHourlyLogs.ReplaceRows(p.rows);
        p.pages.BindGrid(TLogKind::Hourly);
        benchmark::DoNotOptimize(grid->grab());
    }
}

void HourlyRingIntoChart(benchmark::State& state)
{
    TPages& p = fixture();
    p.tier.FHourlyLogs.ReplaceRows(p.rows);
    TLogTrendChart* chart = p.pages.chtFA_HourlyTrend();
    chart->resize(1000, 600);
    for (auto _ : state) {
        p.pages.Requests().Trend(TLogKind::Hourly).Rebuild(p.tier.FHourlyLogs, "Flow Volume (bbl)");
        p.pages.TrendRebuilt(TLogKind::Hourly);
        benchmark::DoNotOptimize(chart->grab());
    }
}

void HourlyRingToCsv(benchmark::State& state)
{
    TPages& p = fixture();
    p.tier.FHourlyLogs.ReplaceRows(p.rows);
    const QString file = p.dir.filePath("hourly.csv");
    for (auto _ : state)
        p.pages.Requests().ExportLogsToText(TLogKind::Hourly, file);
}

void HourlyRingToExcel(benchmark::State& state)
{
    TPages& p = fixture();
    p.tier.FHourlyLogs.ReplaceRows(p.rows);
    const QString file = p.dir.filePath("hourly.xls");
    for (auto _ : state)
        p.pages.Requests().ExportLogsToXLS(TLogKind::Hourly, file);
}

} // namespace

BENCHMARK(HourlyRingIntoGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(HourlyRingIntoChart)->Unit(benchmark::kMillisecond);
BENCHMARK(HourlyRingToCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(HourlyRingToExcel)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
