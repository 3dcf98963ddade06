#include "bench/support/bench_data.h"
#include "logger/log/event_log.h"
#include "logger/report/logbook_report.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using common::Json;

// The logbook of a 10,000-contact event, read from its log file and written to "laporan". Some
// names are long enough to be cut and narrowed, and some need the embedded Unicode font.
// Argument 1: the log file is rewritten before every report, so it is parsed afresh instead of
// coming from the parsed log that the table rebuild keeps.
void BM_LogbookReport10000(benchmark::State& state) {
    Json records = bench_support::make_event_log(10000);
    for (size_t i = 0; i < records.size(); i += 3) {
        records[i]["name"] =
            i % 50 == 0 ? "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd \xd0\x9f\xd0\xb5\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2"
                        : "MUHAMMAD ABDULLAH WIRYAWAN SUTAN SYAHRIR";
        records[i]["prov"] = "KEPULAUAN BANGKA BELITUNG";
    }
    QTemporaryDir dir;
    logger::LogbookRequest request;
    request.log_json = QDir(dir.path()).filePath(QStringLiteral("EVENT.json"));
    request.report_folder = QDir(dir.path()).filePath(QStringLiteral("laporan"));
    request.settings = Json{{"event_name", "BENCH"}, {"my_call", "YB0STN"}};
    if (!logger::write_event_log(request.log_json, records).ok()) {
        state.SkipWithError("cannot write the event log");
        return;
    }
    const bool fresh = state.range(0) == 1;
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            QFile::remove(request.log_json);
            (void)logger::write_event_log(request.log_json, records);
            state.ResumeTiming();
        }
        const auto report = logger::write_logbook_report(request);
        if (!report.ok()) {
            state.SkipWithError(report.error().toStdString().c_str());
            return;
        }
    }
}
BENCHMARK(BM_LogbookReport10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
