// The file work of one save with 10,000 contacts in the event: read the log, duplicate check,
// write the log, append the ADIF line.
#include "bench/support/bench_data.h"
#include "logger/log/contact_rows.h"
#include "logger/log/event_log.h"
#include "logger/log/live_adif.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace {

// state.range(1): 1 keeps the rows and the live ADIF file's tally of the previous save, as the
// window does; 0 reads both afresh.
void BM_SaveContact10k(benchmark::State& state) {
    QTemporaryDir dir;
    bench_support::write_event_files(dir.path(), QStringLiteral("EV"), static_cast<int>(state.range(0)));
    const common::Json settings = {{"my_call", "YB0ZZ"}, {"band", "40m"}, {"freq", "7.135"}};
    logger::SaveRequest request;
    request.log_json = dir.path() + QStringLiteral("/EV.json");
    request.log_adif = dir.path() + QStringLiteral("/EV.adi");
    request.rst_s = request.rst_r = QStringLiteral("59");
    request.draw_seconds = [] { return 12; };
    logger::ContactRowsCache rows;
    logger::LiveAdifCheck adif;
    if (state.range(1) == 1) {
        request.rows_cache = &rows;
        request.adif_check = &adif;
    }
    QDateTime when(QDate(2026, 6, 1), QTime(0, 0, 0), QTimeZone::utc());
    int n = 0;
    for (auto _ : state) {
        request.call = QStringLiteral("YC%1").arg(n++);
        request.utc = when;
        when = when.addSecs(1);
        const auto outcome = logger::save_contact(request, settings);
        if (outcome.kind != logger::SaveOutcome::Kind::saved) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveContact10k)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

void BM_ReadEventLog10k(benchmark::State& state) {
    QTemporaryDir dir;
    bench_support::write_event_files(dir.path(), QStringLiteral("EV"), 10000);
    const QString path = dir.path() + QStringLiteral("/EV.json");
    for (auto _ : state) {
        auto log = logger::read_event_log(path);
        benchmark::DoNotOptimize(log);
    }
}
BENCHMARK(BM_ReadEventLog10k)->Unit(benchmark::kMillisecond);

} // namespace
