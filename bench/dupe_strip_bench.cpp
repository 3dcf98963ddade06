// SPDX-License-Identifier: GPL-3.0-or-later
// The dupe and worked-before strip while a call is typed, on a 10,000-contact event: the check
// over the table's kept rows alone, and one keystroke through the window (check and label).
#include "bench/support/bench_data.h"
#include "common/settings_store.h"
#include "common/ui/services.h"
#include "logger/log/contact_rows.h"
#include "logger/log/worked_before.h"
#include "logger/ui/logger_app.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using common::Json;

constexpr int contact_count = 10000;

// The big event with one station worked twenty times on several bands and modes among them.
Json event_log() {
    // Only 9,980 generated records are asked for, so that the 20 appended below bring the log to
    // exactly contact_count; the rows counter of the window benchmark relies on that total.
    Json records = bench_support::make_event_log(contact_count - 20);
    const char* bands[] = {"40M", "20M", "15M", "10M"};
    const char* modes[] = {"SSB", "FT8", "CW"};
    for (int i = 0; i < 20; ++i) {
        // A copy, so the source record stays in the log under its own call, and the new one keeps
        // its remaining fields. Bands cycle by 4 and modes by 3, so the pair repeats after 12: i =
        // 0 and i = 12 both give 40M SSB, and the 20 records cover all 12 pairs.
        Json record = records[static_cast<size_t>(i)];
        record["call"] = "YB1ZZZ";
        record["band"] = bands[i % 4];
        record["mode"] = modes[i % 3];
        records.push_back(record);
    }
    return records;
}

void BM_WorkedBeforeOverKeptRows(benchmark::State& state) {
    // Parsed once before the loop, so the timing holds only the check and the making of its text.
    const std::vector<logger::ContactRow> rows =
        logger::parse_contact_rows(common::to_house_json_bytes(event_log())).rows;
    const QString call = state.range(0) == 0 ? QStringLiteral("YB1ZZZ") : QStringLiteral("YB9NEW");
    for (auto _ : state) {
        const logger::WorkedBefore worked = logger::worked_before(
            rows, call, QStringLiteral("20260505"), QStringLiteral("40M"), QStringLiteral("7.135"));
        benchmark::DoNotOptimize(logger::worked_before_text(worked));
    }
    state.counters["rows"] = static_cast<double>(rows.size());
}
// 0: a call worked twenty times; 1: a call the event does not hold.
BENCHMARK(BM_WorkedBeforeOverKeptRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Answers the window's message boxes without showing anything, since a modal box would wait for a
// click and stall the run. A question is answered with no.
class QuietBoxes final : public common_ui::MessageBoxes {
public:
    void information(QWidget*, const QString&, const QString&) override {}
    void warning(QWidget*, const QString&, const QString&) override {}
    void error(QWidget*, const QString&, const QString&) override {}
    bool question(QWidget*, const QString&, const QString&) override { return false; }
};

void BM_DupeStripKeystrokeThroughTheWindow(benchmark::State& state) {
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // The settings and log paths below are relative, so the working directory must change before
    // they are written and before the window is built.
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("logs"));
    (void)common::save_settings(QStringLiteral("settings.json"), Json{{"event_name", "BENCH"},
                                                                      {"my_call", "YB0XYZ"},
                                                                      {"freq", "7.135"},
                                                                      {"mode", "SSB"},
                                                                      {"band", "40m"},
                                                                      {"wsjtx_port", 0}});
    (void)logger::write_event_log(QStringLiteral("logs/BENCH.json"), event_log());
    // Declared before the window because services keeps a plain pointer to it; it must outlive the
    // window.
    QuietBoxes boxes;
    common_ui::Services services = common_ui::Services::production();
    services.boxes = &boxes;
    {
        logger::LoggerApp app(services);
        // Two different texts by turns, because QLineEdit signals no change when it is set to the
        // text it already holds.
        const QStringList typed = {QStringLiteral("YB1ZZ"), QStringLiteral("YB1ZZZ")};
        int n = 0;
        for (auto _ : state) {
            app.callsign_entry->setText(typed[n++ % 2]);
        }
        state.counters["rows"] = static_cast<double>(contact_count);
        // The loop may end on either text, so the call that the log holds is set once more,
        // untimed, before the label is checked.
        app.callsign_entry->setText(typed[1]);
        if (app.dupe_label->text().isEmpty()) {
            state.SkipWithError("the strip showed nothing");
        }
    }
    // The window is already destroyed here, and the temporary folder is removed only on return,
    // after the process has left it.
    QDir::setCurrent(previous);
}
BENCHMARK(BM_DupeStripKeystrokeThroughTheWindow)->Unit(benchmark::kMicrosecond);

} // namespace
