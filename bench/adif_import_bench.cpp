// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/support/bench_data.h"
#include "common/adif_writer.h"
#include "common/house_json.h"
#include "logger/log/adif_import.h"
#include "logger/log/event_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

using common::Json;

// Another program's file of 100,000 contacts, none of them in the event yet (a year later than the
// event's own), imported into an empty event (argument 0) or into an event of 100,000 contacts
// with its live ADIF file. peak_mb: the process's peak resident memory during an import; base_mb:
// before it.
void BM_ImportAdif(benchmark::State& state) {
    const int count = 100000;
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString import_file = folder.filePath(QStringLiteral("peer.adi"));
    {
        Json records = bench_support::make_event_log(count);
        for (Json& r : records) {
            std::string date = r["date"].get<std::string>();
            date[3] = '7';
            r["date"] = date;
        }
        if (!common::rebuild_adif(records, import_file, QStringLiteral("YB9PEER")).ok()) {
            state.SkipWithError("cannot write the file to import");
            return;
        }
    }
    const QString logs = folder.filePath(QStringLiteral("logs"));
    const QString log_json = logs + QStringLiteral("/BENCH.json");
    const QString log_adif = logs + QStringLiteral("/BENCH.adi");
    const Json settings{{"event_name", "BENCH"}, {"my_call", "YB0ZZ"}, {"operator", "YD1OP"}};
    const QDateTime at(QDate(2026, 6, 1), QTime(1, 2, 3), QTimeZone::utc());
    double base = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(logs).removeRecursively();
        if (state.range(0) > 0) {
            bench_support::write_event_files(logs, QStringLiteral("BENCH"), int(state.range(0)));
        }
        bench_support::reset_peak_memory();
        base = bench_support::resident_mib();
        state.ResumeTiming();
        const logger::ImportOutcome outcome =
            logger::import_adif_file(import_file, log_json, log_adif, settings, at);
        // The bench log's calls repeat a few times on one day: those are duplicates.
        if (!outcome.error.isEmpty() || outcome.imported + outcome.duplicates != count ||
            outcome.refused != 0) {
            state.SkipWithError(outcome.error.isEmpty()
                                    ? QStringLiteral("%1 imported, %2 duplicates, %3 refused")
                                          .arg(outcome.imported)
                                          .arg(outcome.duplicates)
                                          .arg(outcome.refused)
                                          .toStdString()
                                          .c_str()
                                    : outcome.error.toStdString().c_str());
            return;
        }
        peak = std::max(peak, bench_support::peak_resident_mib());
    }
    state.counters["base_mb"] = base;
    state.counters["peak_mb"] = peak;
}
BENCHMARK(BM_ImportAdif)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
