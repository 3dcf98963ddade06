// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an event log's rows at 100,000 and 1,000,000 contacts, beside simdjson's own parse of the
// same file (read from the file and parsed into its document, nothing taken out of it): the
// logger's rows, the rows of the statistics and the event page, and the card maker's names.
#include "bench/support/bench_data.h"
#include "common/event_contacts.h"
#include "logger/log/contact_rows.h"
#include "tandamo/cards/name_lookup.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <simdjson.h>

namespace {

// One log per size for the whole run: a million contacts take a while to write.
QString log_of(int count) {
    static std::map<int, std::unique_ptr<QTemporaryDir>> made;
    std::unique_ptr<QTemporaryDir>& dir = made[count];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        bench_support::write_event_files(dir->path(), QStringLiteral("EV"), count);
    }
    return dir->filePath(QStringLiteral("EV.json"));
}

void BM_SimdjsonParse(benchmark::State& state) {
    const std::string path = log_of(int(state.range(0))).toStdString();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::padded_string text;
        if (simdjson::padded_string::load(path).get(text) != simdjson::SUCCESS) {
            state.SkipWithError("log not read");
            break;
        }
        simdjson::dom::element doc;
        if (parser.parse(text).get(doc) != simdjson::SUCCESS) {
            state.SkipWithError("log not parsed");
            break;
        }
        benchmark::DoNotOptimize(doc);
    }
}

void BM_LoggerRows(benchmark::State& state) {
    const QString path = log_of(int(state.range(0)));
    for (auto _ : state) {
        logger::ContactRowsCache rows;
        if (rows.reload(path).state != logger::EventLog::State::ok) {
            state.SkipWithError("log not read");
            break;
        }
        benchmark::DoNotOptimize(rows.rows().rows.data());
    }
}

void BM_EventContacts(benchmark::State& state) {
    const QString path = log_of(int(state.range(0)));
    for (auto _ : state) {
        const auto contacts = common::read_event_contacts(path);
        if (!contacts) {
            state.SkipWithError("log not read");
            break;
        }
        benchmark::DoNotOptimize(contacts->data());
    }
}

void BM_CardMakerNames(benchmark::State& state) {
    const QString path = log_of(int(state.range(0)));
    for (auto _ : state) {
        const auto names = tandamo::NameIndex::read(path);
        if (!names) {
            state.SkipWithError("log not read");
            break;
        }
        benchmark::DoNotOptimize(names->size());
    }
}

BENCHMARK(BM_SimdjsonParse)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoggerRows)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EventContacts)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CardMakerNames)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
