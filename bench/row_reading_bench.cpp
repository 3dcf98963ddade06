// SPDX-License-Identifier: GPL-3.0-or-later
// Reading an event log's rows at 100,000 and 1,000,000 contacts, beside simdjson's own parse of the
// same file (read from the file and parsed into its document, nothing taken out of it): the
// logger's rows, the rows of the statistics and the event page, and the card maker's names.
#include "bench/support/bench_data.h"
#include "common/event_contacts.h"
#include "logger/log/contact_rows.h"
#include "tandamo/cards/name_lookup.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <cstring>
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

// A figure of /proc/self/status, in kilobytes.
double status_kb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toDouble();
        }
    }
    return 0;
}

size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// What the logger's kept rows cost per contact: the heap they hold once read, and how far the
// resident memory rose while they were read (the text, its parse and the rows at once).
void BM_LoggerRowsHeld(benchmark::State& state) {
    const auto count = double(state.range(0));
    const QString path = log_of(int(state.range(0)));
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = heap_in_use();
        // "5" resets the peak resident size to the current one.
        if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly)) {
            clear.write("5");
        }
        const double resident_before = status_kb("VmRSS:");
        auto rows = std::make_unique<logger::ContactRowsCache>();
        if (rows->reload(path).state != logger::EventLog::State::ok) {
            state.SkipWithError("log not read");
            break;
        }
        state.counters["held_bytes_per_contact"] = double(heap_in_use() - before) / count;
        state.counters["peak_rise_bytes_per_contact"] = (status_kb("VmHWM:") - resident_before) * 1024 / count;
        QFile file(path);
        state.counters["file_bytes_per_contact"] = double(file.size()) / count;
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
        benchmark::DoNotOptimize(contacts->size());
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
BENCHMARK(BM_LoggerRowsHeld)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EventContacts)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CardMakerNames)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
