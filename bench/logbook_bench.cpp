// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/support/bench_data.h"
#include "logger/log/contact_rows.h"
#include "logger/log/event_log.h"
#include "logger/report/logbook_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

using common::Json;

// The logbook of a 10,000-, 100,000- or 1,000,000-contact event, read from its log file and written to
// "laporan". Some names are long enough to be cut and narrowed, and some need the embedded Unicode
// font. Argument 2: 1 reads the log through rows kept from an earlier reading, as the window's
// table keeps them; 0 reads it afresh. peak_mb: the process's peak resident memory during a
// report; base_mb: before it.
void BM_LogbookReport(benchmark::State& state) {
    QTemporaryDir dir;
    logger::LogbookRequest request;
    request.log_json = QDir(dir.path()).filePath(QStringLiteral("EVENT.json"));
    request.report_folder = QDir(dir.path()).filePath(QStringLiteral("laporan"));
    request.settings = Json{{"event_name", "BENCH"}, {"my_call", "YB0STN"}};
    {
        Json records = bench_support::make_event_log(static_cast<int>(state.range(0)));
        for (size_t i = 0; i < records.size(); i += 3) {
            records[i]["name"] =
                i % 50 == 0
                    ? "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd \xd0\x9f\xd0\xb5\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2"
                    : "MUHAMMAD ABDULLAH WIRYAWAN SUTAN SYAHRIR";
            records[i]["prov"] = "KEPULAUAN BANGKA BELITUNG";
        }
        if (!logger::write_event_log(request.log_json, records).ok()) {
            state.SkipWithError("cannot write the event log");
            return;
        }
    }
    logger::ContactRowsCache kept;
    if (state.range(1) == 1) {
        request.rows_cache = &kept;
        kept.reload(request.log_json);
    }
    double base = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench_support::reset_peak_memory();
        base = bench_support::resident_mib();
        state.ResumeTiming();
        const auto report = logger::write_logbook_report(request);
        if (!report.ok()) {
            state.SkipWithError(report.error().toStdString().c_str());
            return;
        }
        peak = std::max(peak, bench_support::peak_resident_mib());
    }
    state.counters["base_mb"] = base;
    state.counters["peak_mb"] = peak;
    state.counters["pdf_mb"] =
        QFileInfo(QDir(request.report_folder).filePath(QStringLiteral("LOG_BENCH_2026-05-05.pdf"))).size() /
        1048576.0;
}
BENCHMARK(BM_LogbookReport)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
