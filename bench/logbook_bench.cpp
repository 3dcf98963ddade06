#include "logger/log/event_log.h"
#include "logger/report/logbook_report.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTime>
#include <benchmark/benchmark.h>
#include <string>

namespace {

using common::Json;

// An event log with names of typical length, some of them outside WinAnsi.
Json event_of(int contacts) {
    Json records = Json::array();
    for (int i = 0; i < contacts; ++i) {
        const std::string n = std::to_string(i);
        records.push_back(Json{
            {"date", "20260505"},
            {"time", QTime(6, 0).addSecs(i * 4).toString(QStringLiteral("HHmmss")).toStdString()},
            {"time_off", "101522"},
            {"call", "YB" + n + "ABC"},
            {"name", i % 50 == 0
                         ? "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd \xd0\x9f\xd0\xb5\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2"
                         : "MUHAMMAD ABDULLAH WIRYAWAN SUTAN SYAHRIR"},
            {"prov", "KEPULAUAN BANGKA BELITUNG"},
            {"operator", "YB1OPR"},
            {"mode", "SSB"},
            {"band", "40M"},
            {"freq", "7.135"},
            {"rst_s", "59"},
            {"rst_r", "57"},
            {"grid", ""}});
    }
    return records;
}

void BM_LogbookReport10000(benchmark::State& state) {
    QTemporaryDir dir;
    logger::LogbookRequest request;
    request.log_json = QDir(dir.path()).filePath(QStringLiteral("EVENT.json"));
    request.report_folder = QDir(dir.path()).filePath(QStringLiteral("laporan"));
    request.settings = Json{{"event_name", "BENCH"}, {"my_call", "YB0STN"}};
    if (!logger::write_event_log(request.log_json, event_of(10000)).ok()) {
        state.SkipWithError("cannot write the event log");
        return;
    }
    for (auto _ : state) {
        const auto report = logger::write_logbook_report(request);
        if (!report.ok()) {
            state.SkipWithError(report.error().toStdString().c_str());
            return;
        }
    }
}
BENCHMARK(BM_LogbookReport10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
