// SPDX-License-Identifier: GPL-3.0-or-later
// The event log at 10,000 and 100,000 contacts: the file work of one save (read the log, duplicate
// check, write the log, append the ADIF line) and a whole read of the log, beside CPython's
// json.load of the same file in the same run.
#include "bench/support/bench_data.h"
#include "logger/log/contact_rows.h"
#include "logger/log/event_log.h"
#include "logger/log/live_adif.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace {

// state.range(1): 1 keeps the rows and the live ADIF file's tally of the previous save, as the
// window does; 0 reads both afresh; 2 as 1, after another logger's save; 3 as 1, after a contact
// whose call and reports held ADIF structure ("<EOR>", a tag) was saved first.
void BM_SaveContact(benchmark::State& state) {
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
    if (state.range(1) >= 1) {
        request.rows_cache = &rows;
        request.adif_check = &adif;
        // As the window has it from its start.
        rows.reload(request.log_json);
    }
    // Argument 2 = 2: before each save another logger in the same folder saved a contact (with
    // caches of its own), so that the kept rows and tally are one record behind the files.
    logger::SaveRequest other = request;
    logger::ContactRowsCache other_rows;
    logger::LiveAdifCheck other_adif;
    other.rows_cache = &other_rows;
    other.adif_check = &other_adif;
    QDateTime when(QDate(2026, 6, 1), QTime(0, 0, 0), QTimeZone::utc());
    if (state.range(1) == 3) {
        logger::SaveRequest hostile = request;
        hostile.call = QStringLiteral("YB1ABC <EOR><CALL:6>FAKE01<QSO_DATE:8>19990101<EOR>");
        hostile.rst_s = hostile.rst_r = QStringLiteral("<EOR>");
        hostile.utc = when.addDays(-1);
        if (logger::save_contact(hostile, settings).kind != logger::SaveOutcome::Kind::saved) {
            state.SkipWithError("hostile save failed");
            return;
        }
    }
    int n = 0;
    for (auto _ : state) {
        if (state.range(1) == 2) {
            state.PauseTiming();
            other.call = QStringLiteral("YD%1").arg(n);
            other.utc = when;
            if (logger::save_contact(other, settings).kind != logger::SaveOutcome::Kind::saved) {
                state.SkipWithError("other save failed");
                break;
            }
            state.ResumeTiming();
        }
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
BENCHMARK(BM_SaveContact)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({100000, 2})
    ->Args({20000, 1})
    ->Args({20000, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

// The logger's whole read of a log: the file and its rows, as the table, a save and the logbook
// take them.
void BM_ReadEventLog(benchmark::State& state) {
    QTemporaryDir dir;
    bench_support::write_event_files(dir.path(), QStringLiteral("EV"), static_cast<int>(state.range(0)));
    const QString path = dir.path() + QStringLiteral("/EV.json");
    for (auto _ : state) {
        logger::ContactRowsCache rows;
        const auto& read = rows.reload(path);
        if (read.state != logger::EventLog::State::ok) {
            state.SkipWithError("log not read");
            break;
        }
        benchmark::DoNotOptimize(read.rows.data());
    }
}
BENCHMARK(BM_ReadEventLog)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// CPython's json.load of the same file (open, read, parse), timed inside the interpreter after two
// warm-up loads; one figure per iteration.
constexpr int python_loads = 20;
void BM_PythonJsonLoad(benchmark::State& state) {
    QTemporaryDir dir;
    bench_support::write_event_files(dir.path(), QStringLiteral("EV"), static_cast<int>(state.range(0)));
    const QString path = dir.path() + QStringLiteral("/EV.json");
    const QString script = QStringLiteral("import json, sys, time\n"
                                          "p, n = sys.argv[1], int(sys.argv[2])\n"
                                          "for _ in range(2):\n"
                                          "    with open(p, encoding='utf-8') as f: json.load(f)\n"
                                          "for _ in range(n):\n"
                                          "    t = time.perf_counter()\n"
                                          "    with open(p, encoding='utf-8') as f: json.load(f)\n"
                                          "    print(time.perf_counter() - t)\n");
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), script, path, QString::number(python_loads)});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        state.SkipWithError("python3 did not run");
        return;
    }
    const QList<QByteArray> seconds = python.readAllStandardOutput().trimmed().split('\n');
    int i = 0;
    for (auto _ : state) {
        state.SetIterationTime(seconds.value(i++ % seconds.size()).toDouble());
    }
}
BENCHMARK(BM_PythonJsonLoad)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(python_loads);

} // namespace
