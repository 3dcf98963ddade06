// SPDX-License-Identifier: GPL-3.0-or-later
// The card maker's contact list for events of 10,000 and 100,000 contacts: ADIF read, names from
// the JSON log, rows of the model; the same shown in the list view; the card maker's start to its
// filled list; and its start to its first painted window, beside the start with an empty event.
// A million contacts are measured with the program itself: scripts/time-list.
#include "bench/support/bench_data.h"
#include "common/adif_writer.h"
#include "common/step_runner.h"
#include "common/ui/services.h"
#include "logger/log/contact_record.h"
#include "logger/log/event_log.h"
#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/card_index.h"
#include "tandamo/cards/name_lookup.h"
#include "tandamo/cards/station_cards.h"
#include "tandamo/ui/contact_list_model.h"
#include "tandamo/ui/contact_list_view.h"
#include "tandamo/ui/logger_app.h"
#include "tests/support/event_loop_gap.h"
#include "tests/support/recorders.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <memory>

namespace {

// A working folder holding settings.json and the event's "logs/HUT_RI_81.adi" and ".json".
struct EventFiles {
    QTemporaryDir dir;
    QString adif;
    QString json;
};

void write_event(EventFiles& f, int count) {
    QDir(f.dir.path()).mkpath(QStringLiteral("logs"));
    f.adif = f.dir.filePath(QStringLiteral("logs/HUT_RI_81.adi"));
    f.json = f.dir.filePath(QStringLiteral("logs/HUT_RI_81.json"));
    QFile settings(f.dir.filePath(QStringLiteral("settings.json")));
    if (!settings.open(QIODevice::WriteOnly) ||
        settings.write(R"({"event_name": "HUT_RI_81", "my_call": "YB0ZZZ"})") < 0) {
        qFatal("cannot write the settings fixture");
    }
    // A quarter of the names is long enough to wrap in the list.
    const QStringList names = {QStringLiteral("Budi Santoso"),
                               QStringLiteral("Muhammad Rizky Pratama Wibowo"), QStringLiteral("Siti Aminah"),
                               QStringLiteral("-")};
    logger::Json records = logger::Json::array();
    std::string adif = common::adif_header();
    for (int i = 0; i < count; ++i) {
        logger::ContactRecord record;
        record.date = QStringLiteral("20260505");
        record.time = QStringLiteral("%1").arg(i % 240000, 6, 10, QChar(u'0'));
        record.time_off = record.time;
        record.call = QStringLiteral("YB%1ABC").arg(i);
        record.name = i % 4 == 3 ? names[3] : QStringLiteral("%1 %2").arg(names[i % 4]).arg(i);
        record.mode = QStringLiteral("SSB");
        record.band = QStringLiteral("40M");
        record.freq = QStringLiteral("7.135");
        record.rst_s = record.rst_r = QStringLiteral("59");
        const logger::Json json = record.to_json();
        records.push_back(json);
        adif += common::adif_record_line(json, QStringLiteral("YB0ZZZ"));
    }
    if (count > 0) {
        QFile out(f.adif);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(adif.data(), qint64(adif.size())) != qint64(adif.size())) {
            qFatal("cannot write the ADIF fixture");
        }
    }
    if (!logger::write_event_log(f.json, records)) {
        qFatal("cannot write the event log fixture");
    }
}

const EventFiles& event_files(int count) {
    static std::map<int, std::unique_ptr<EventFiles>> made;
    std::unique_ptr<EventFiles>& files = made[count];
    if (!files) {
        files = std::make_unique<EventFiles>();
        write_event(*files, count);
    }
    return *files;
}

void BM_ContactListBuilt(benchmark::State& state) {
    const int count = int(state.range(0));
    const EventFiles& files = event_files(count);
    tandamo::ContactListModel model;
    for (auto _ : state) {
        model.set_contacts(tandamo::read_adif_file(files.adif), tandamo::NameIndex::load(files.json),
                           files.dir.filePath(QStringLiteral("qsl_output")));
        benchmark::DoNotOptimize(model.rowCount());
    }
    if (model.rowCount() != count) {
        state.SkipWithError("wrong number of rows");
    }
}
BENCHMARK(BM_ContactListBuilt)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The two readings the list is made of, each on its own.
void BM_NamesOfTheEventLog(benchmark::State& state) {
    const EventFiles& files = event_files(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tandamo::NameIndex::load(files.json).size());
    }
}
BENCHMARK(BM_NamesOfTheEventLog)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ContactsOfTheAdifFile(benchmark::State& state) {
    const EventFiles& files = event_files(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tandamo::read_adif_file(files.adif).size());
    }
}
BENCHMARK(BM_ContactsOfTheAdifFile)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// With the view, rebuilt as after a settings save, until the list is painted and every row's
// height is fitted to its name.
void BM_ContactListShown(benchmark::State& state) {
    const int count = int(state.range(0));
    const EventFiles& files = event_files(count);
    tandamo::ContactListModel model;
    tandamo::ContactListView view;
    view.set_model(&model);
    view.resize(1110, 560);
    view.show();
    for (auto _ : state) {
        model.set_contacts(tandamo::read_adif_file(files.adif), tandamo::NameIndex::load(files.json),
                           files.dir.filePath(QStringLiteral("qsl_output")));
        view.repaint();
        QCoreApplication::processEvents();
        // The rows below the first screens are measured on other threads.
        while (view.fitting_rows()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        benchmark::DoNotOptimize(view.rowHeight(count - 2));
    }
    if (view.rowHeight(count - 2) <= view.rowHeight(count - 1)) {
        state.SkipWithError("the wrapped name's row was not made taller");
    }
}
BENCHMARK(BM_ContactListShown)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The card maker's window as the program starts it in the event's working folder, from the start
// until its list is filled (every row with its name and height), with the longest stop of the
// window's event loop after the first paint (a timer asking to run every millisecond) and the
// peak memory.
void BM_CardMakerListFilled(benchmark::State& state) {
    const EventFiles& files = event_files(int(state.range(0)));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(files.dir.path());
    qint64 longest = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench_support::reset_peak_memory();
        state.ResumeTiming();
        auto window = std::make_unique<tandamo::LoggerApp>(common_ui::Services::production());
        window->show();
        window->repaint();
        QElapsedTimer since;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
        since.start();
        tick.start();
        while (window->contact_model().names_pending() || window->contact_list()->fitting_rows()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        longest = std::max(longest, since.elapsed());
        peak = std::max(peak, bench_support::peak_resident_mib());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    QDir::setCurrent(previous);
    state.counters["longest_gap_ms"] = double(longest);
    state.counters["peak_mib"] = peak;
}
BENCHMARK(BM_CardMakerListFilled)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The card maker's window as the program starts it in the event's working folder, until its
// first paint. Arg 0 is the empty event the other starts are measured against.
void BM_CardMakerStart(benchmark::State& state) {
    const EventFiles& files = event_files(int(state.range(0)));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(files.dir.path());
    for (auto _ : state) {
        auto window = std::make_unique<tandamo::LoggerApp>(common_ui::Services::production());
        window->show();
        window->repaint();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window->contact_model().rowCount());
        // Closing waits for the rows still being measured, which is no part of the start.
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    QDir::setCurrent(previous);
}
BENCHMARK(BM_CardMakerStart)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();


// The longest stop of the card maker's event loop while one of its steps runs on a 100,000-contact
// event whose every contact already has its card (an empty file the card index lists), from the
// step's start until its result is shown. Counter longest_gap_ms; the budget is 50 ms.
enum class Step { reload, batch_start, marks, single_card, publish };

struct StepStation {
    explicit StepStation(int count) : files(event_files(count)) {
        previous = QDir::currentPath();
        QDir::setCurrent(files.dir.path());
        for (const char* style : {"Regular", "Bold"}) {
            const QString from =
                QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-%1.ttf").arg(style);
            QFile::copy(from, files.dir.filePath(style == QLatin1String("Bold") ? "arialbd.ttf" : "arial.ttf"));
        }
        const QString output = files.dir.filePath(QStringLiteral("qsl_output"));
        if (!QFileInfo::exists(QDir(output).filePath(tandamo::CardIndex::file_name()))) {
            QDir().mkpath(output);
            const tandamo::AdifContacts contacts = tandamo::read_adif_file(files.adif);
            tandamo::CardIndex::Written cards;
            for (const tandamo::CardPlan& plan :
                 tandamo::plan_all_cards(contacts, common::Json{{"event_name", "HUT_RI_81"}})) {
                QFile card(QDir(output).filePath(plan.file_name));
                if (!card.open(QIODevice::WriteOnly)) {
                    qFatal("cannot write a card fixture");
                }
                cards.emplace_back(plan.file_name, tandamo::card_contact_keys(contacts, plan));
            }
            if (!tandamo::CardIndex::record(output, cards)) {
                qFatal("cannot write the card index fixture");
            }
        }
        window = std::make_unique<tandamo::LoggerApp>(recorders.services());
        window->resize(1150, 650);
        window->show();
        wait_until([&] { return filled(); });
    }
    ~StepStation() {
        window.reset();
        QDir::setCurrent(previous);
    }
    bool filled() const {
        return !window->list_loading() && !window->contact_model().names_pending() &&
               !window->contact_model().marks_pending() && !window->contact_list()->fitting_rows();
    }
    // The longest gap of the event loop until `done` holds.
    static qint64 wait_until(const std::function<bool()>& done) {
        return test_support::longest_event_loop_gap_until(done, 600000);
    }

    const EventFiles& files;
    QString previous;
    test_support::Recorders recorders;
    std::unique_ptr<tandamo::LoggerApp> window;
};

void BM_CardMakerStepGap(benchmark::State& state) {
    const auto step = Step(state.range(0));
    StepStation station(int(state.range(1)));
    tandamo::LoggerApp& app = *station.window;
    qint64 longest = 0;
    for (auto _ : state) {
        station.recorders.boxes.calls.clear();
        const auto boxed = [&] { return !station.recorders.boxes.calls.empty(); };
        QElapsedTimer since;
        since.start();
        // The call itself, then the loop until its result is shown.
        qint64 called = 0;
        qint64 gap = 0;
        switch (step) {
        case Step::reload:
            app.refresh_app_state();
            called = since.elapsed();
            gap = std::max(called, station.wait_until([&] { return station.filled(); }));
            break;
        case Step::batch_start:
            // Asked whether to make the existing cards again; closing the box makes none.
            station.recorders.boxes.choices = {common_ui::MessageBoxes::Answer::closed};
            app.download_qsl_semua();
            called = since.elapsed();
            gap = std::max(called, station.wait_until(boxed));
            break;
        case Step::marks:
            // As after a run of cards: the marks from the folder's card index.
            static_cast<tandamo::ContactListModel*>(app.contact_list()->model())->cards_written();
            app.contact_list()->viewport()->repaint();
            called = since.elapsed();
            gap = std::max(called, station.wait_until([&] { return station.filled(); }));
            break;
        case Step::single_card:
            app.download_qsl_spesifik(app.contact_model().contact_at(0));
            called = since.elapsed();
            gap = std::max(called, station.wait_until(boxed));
            break;
        case Step::publish: {
            app.publish_web();
            // The whole site of every card takes minutes; its start and its stop are what is watched.
            called = since.elapsed();
            gap = std::max(called, station.wait_until([&] {
                               if (!app.steps()->running_label().isEmpty()) {
                                   app.steps()->cancel_running();
                               }
                               return boxed();
                           }));
            break;
        }
        }
        longest = std::max(longest, gap);
    }
    state.counters["longest_gap_ms"] = double(longest);
}
BENCHMARK(BM_CardMakerStepGap)
    ->ArgsProduct({{int(Step::reload), int(Step::batch_start), int(Step::marks), int(Step::single_card),
                    int(Step::publish)},
                   {100000}})
    ->ArgNames({"step", "contacts"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
