// SPDX-License-Identifier: GPL-3.0-or-later
// The logger window with a 10,000-contact event: table rebuild from the file, a whole save through
// the window (log, live ADIF append, table rebuild), and the resident memory with that table; and
// the window's start on events of 10,000 and 100,000 contacts; the longest stop of its event loop
// while a whole-file step runs on a 100,000-contact event, and a removal there; a whole repaint of
// the window with Qt's painting helpers as many as cores and as few as the logger keeps.
#include "bench/support/bench_boxes.h"
#include "common/adif_writer.h"
#include "common/house_json.h"
#include "common/step_runner.h"
#include "common/ui/services.h"
#include "logger/ui/logger_app.h"
#include "logger/ui/paint_threads.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <string>

namespace {

using common::Json;

constexpr int contact_count = 10000;

// Folders asked to be shown are not: a benchmark opens no file browser.
class SilentShell final : public common_ui::DesktopShell {
public:
    common::Status open_folder(const QString&) override { return common::Status::success(); }
    common::Status start_program(const QString&, const QString&) override {
        return common::Status::success();
    }
};

Json settings() {
    return Json{{"event_name", "BENCH"}, {"my_call", "YB0XYZ"}, {"operator", "YC1OP"},
                {"freq", "7.135"},       {"mode", "SSB"},       {"band", "40m"}};
}

Json big_log_record(int i) {
    return Json{{"date", "20260505"},
                {"time", "101010"},
                {"time_off", "101022"},
                {"call", "YB" + std::to_string(i) + "ABC"},
                {"name", "BUDI SANTOSO WIJAYA"},
                {"prov", "JAWA BARAT"},
                {"operator", "YC1OP"},
                {"mode", "SSB"},
                {"band", "40M"},
                {"freq", "7.135"},
                {"rst_s", "59"},
                {"rst_r", "59"},
                {"grid", ""}};
}

Json big_log(int count = contact_count) {
    Json records = Json::array();
    for (int i = 0; i < count; ++i) {
        records.push_back(big_log_record(i));
    }
    return records;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}

// A working folder with the big event, and the window opened on it.
struct Station {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    bench_support::FailingBoxes boxes;
    SilentShell shell;
    std::unique_ptr<logger::LoggerApp> app;

    explicit Station(int count = contact_count, bool open = true) {
        QDir::setCurrent(dir.path());
        QDir().mkpath(QStringLiteral("logs"));
        write(QStringLiteral("settings.json"), common::to_house_json_bytes(settings()));
        const Json records = big_log(count);
        write(QStringLiteral("logs/BENCH.json"), common::to_house_json_bytes(records));
        (void)common::rebuild_adif(records, QStringLiteral("logs/BENCH.adi"), QStringLiteral("YB0XYZ"));
        if (open) {
            start();
        }
    }
    void start() {
        common_ui::Services services = common_ui::Services::production();
        services.boxes = &boxes;
        services.shell = &shell;
        app = std::make_unique<logger::LoggerApp>(services);
    }
    // Runs the window's events until its steps (a big log's first reading among them) are done.
    void settle() const {
        while (app->steps()->busy()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }
    ~Station() {
        app.reset();
        QDir::setCurrent(previous);
    }
};

double resident_megabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0;
}

// A full rebuild, as at start-up or after a removal: the window alternates between two events of
// 10,000 contacts, so that nothing read before can be reused.
void BM_TableRebuildFromFile(benchmark::State& state) {
    Station station;
    QFile::copy(QStringLiteral("logs/BENCH.json"), QStringLiteral("logs/OTHER.json"));
    const QStringList logs = {QStringLiteral("logs/BENCH.json"), QStringLiteral("logs/OTHER.json")};
    int n = 0;
    for (auto _ : state) {
        station.app->log_json = logs[n++ % 2];
        station.app->muat_tabel();
    }
    state.counters["rss_mb"] = resident_megabytes();
    state.counters["rows"] = station.app->contact_table->model()->rowCount();
}
BENCHMARK(BM_TableRebuildFromFile)->Unit(benchmark::kMillisecond);

// The rebuild after a save: the file has grown by one record since the table was built.
void BM_TableRebuildAfterAppend(benchmark::State& state) {
    Station station;
    QByteArray bytes;
    {
        QFile file(QStringLiteral("logs/BENCH.json"));
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    }
    const std::string one = common::to_house_json(Json::array({big_log_record(contact_count)}));
    for (auto _ : state) {
        state.PauseTiming();
        bytes.chop(2);
        bytes.append(",\n").append(one.data() + 2, static_cast<qsizetype>(one.size()) - 4).append("\n]");
        write(QStringLiteral("logs/BENCH.json"), bytes);
        state.ResumeTiming();
        station.app->muat_tabel();
    }
    state.counters["rows"] = station.app->contact_table->model()->rowCount();
}
BENCHMARK(BM_TableRebuildAfterAppend)->Unit(benchmark::kMillisecond);

void BM_WholeSaveThroughTheWindow(benchmark::State& state) {
    Station station;
    int n = 0;
    for (auto _ : state) {
        station.app->callsign_entry->setText(QStringLiteral("YC%1NEW").arg(n++));
        station.app->simpan_log();
    }
    if (!station.boxes.last.isEmpty()) {
        state.SkipWithError(station.boxes.last.toStdString().c_str());
    }
    state.counters["rows"] = station.app->contact_table->model()->rowCount();
}
BENCHMARK(BM_WholeSaveThroughTheWindow)->Unit(benchmark::kMillisecond);

// Start to window: the window built on the event, shown, and its first frame painted.
void BM_LoggerStart(benchmark::State& state) {
    Station station(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        station.start();
        station.app->show();
        QWindow* window = station.app->windowHandle();
        while (window == nullptr || !window->isExposed()) {
            QCoreApplication::processEvents();
            window = station.app->windowHandle();
        }
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (!station.boxes.last.isEmpty()) {
            state.SkipWithError(station.boxes.last.toStdString().c_str());
        }
        station.app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoggerStart)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs `start` and then the window's events until its steps are done; the longest stop of the
// event loop meanwhile (a timer asking to run every millisecond), in milliseconds.
double longest_gap_while(const Station& station, const std::function<void()>& start) {
    qint64 gap = 0;
    QElapsedTimer since;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] { gap = std::max(gap, since.restart()); });
    since.start();
    tick.start();
    start();
    station.settle();
    return static_cast<double>(std::max(gap, since.elapsed()));
}

// The longest stop of the window's event loop while "Create PDF" (0) or "Create ADIF" (1) runs on
// a 100,000-contact event, from the click to the step's result shown.
void BM_WindowStepGap(benchmark::State& state) {
    Station station(100000);
    station.app->show();
    station.settle();
    auto* button = station.app->findChild<QPushButton*>(
        QString::fromLatin1(state.range(0) == 0 ? "pdf_button" : "adif_button"));
    double longest = 0;
    for (auto _ : state) {
        longest = std::max(longest, longest_gap_while(station, [button] { button->click(); }));
    }
    if (!station.boxes.last.isEmpty()) {
        state.SkipWithError(station.boxes.last.toStdString().c_str());
    }
    state.counters["longest_gap_ms"] = longest;
}
BENCHMARK(BM_WindowStepGap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// "Hapus" on one of the last 100 contacts of a 100,000-contact event, from the answer to the
// question to the row gone from the table: the removal runs on the window's runner, written in
// place from the removed record on. The longest stop of the event loop meanwhile is a counter.
void BM_RemovalNearTheEnd(benchmark::State& state) {
    Station station(100000);
    station.app->show();
    station.settle();
    double longest = 0;
    int n = 0;
    for (auto _ : state) {
        const int position = 99990 - (n++ % 90);
        longest = std::max(longest, longest_gap_while(station, [&] { station.app->hapus_log(position); }));
    }
    if (!station.boxes.last.isEmpty()) {
        state.SkipWithError(station.boxes.last.toStdString().c_str());
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["rows"] = station.app->contact_table->model()->rowCount();
}
BENCHMARK(BM_RemovalNearTheEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// A whole repaint of the window on a 10,000-contact event at 1920 x 1080, with Qt's painting pool
// at its own size (one helper per core: 0) or at the logger's limit (1).
void BM_WindowPaint(benchmark::State& state) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int qt_default = QThread::idealThreadCount();
    pool->setMaxThreadCount(state.range(0) == 0 ? qt_default : logger::paint_threads);
    Station station;
    station.app->resize(1920, 1080);
    station.app->show();
    while (station.app->steps()->busy()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();
    for (auto _ : state) {
        station.app->repaint();
    }
    state.counters["pool_threads"] = pool->maxThreadCount();
    pool->setMaxThreadCount(qt_default);
}
BENCHMARK(BM_WindowPaint)->ArgName("logger_limit")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
