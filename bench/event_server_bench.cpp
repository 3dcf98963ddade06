// SPDX-License-Identifier: GPL-3.0-or-later
// A shared event on a real PostgreSQL server on loopback, with 10,000 contacts in the event: one
// save through the server as the window sees it (to the worker, the insert, the local files, the
// answer back), and one contact of another station until it shows in a second logger's table.
#include "common/settings_store.h"
#include "common/ui/services.h"
#include "logger/server/event_server.h"
#include "logger/ui/logger_app.h"
#include "tests/support/postgres_server.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

using common::Json;

constexpr int event_size = 10000;

test_support::PostgresServer& server() {
    static test_support::PostgresServer pg(true);
    return pg;
}

// The event's contacts from the other stations, put in by the server itself, once.
bool fill_event(const QString& event) {
    const QString count =
        server().query(QStringLiteral("SELECT count(*) FROM contacts WHERE event = '%1'").arg(event));
    if (count.toInt() >= event_size) {
        return true;
    }
    const QString out = server().query(
        QStringLiteral(
            "INSERT INTO contacts (uuid, event, station, date, time, time_off, call, name, prov, "
            "operator, mode, band, freq, rst_s, rst_r, grid) SELECT gen_random_uuid(), '%1', "
            "'YB' || (i % 7), '20260505', lpad((i % 86400)::text, 6, '0'), '000000', 'YC' || i, "
            "'NAMA PEMILIK STASIUN ' || i, 'JAWA BARAT', 'YD1OP', 'SSB', '40M', '7.135', '59', '59', '' "
            "FROM generate_series(1, %2) AS i RETURNING 1")
            .arg(event)
            .arg(event_size));
    return out.count(QLatin1Char('1')) >= event_size;
}

// The server runs and holds the event's contacts; else the benchmark is skipped.
bool event_ready(benchmark::State& state, const QString& event) {
    if (server().error().isEmpty() && fill_event(event)) {
        return true;
    }
    state.SkipWithError("no server");
    return false;
}

bool wait_until(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 30'000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

logger::ServerEventConfig config_for(const QString& event, const QString& logs_dir, const QString& station) {
    logger::ServerEventConfig config;
    config.options = logger::event_server_options(server().conninfo()).value();
    config.event = event;
    config.logs_dir = logs_dir;
    config.station = station;
    config.adif_station_call = station;
    return config;
}

Json contact(int n) {
    return Json{
        {"date", "20260601"}, {"time", "101010"}, {"time_off", "101022"}, {"call", "YH" + std::to_string(n)},
        {"name", "-"},        {"prov", "-"},      {"operator", "YB0ZZ"},  {"mode", "SSB"},
        {"band", "40M"},      {"freq", "7.135"},  {"rst_s", "59"},        {"rst_r", "59"},
        {"grid", ""}};
}

// state.range(0): 0 times the save until its answer (the server has the contact, the form can
// take the next one); 1 until the local files are written too.
void BM_SaveThroughServer10k(benchmark::State& state) {
    const QString event = QStringLiteral("BENCH_SAVE");
    if (!event_ready(state, event)) {
        return;
    }
    QTemporaryDir dir;
    logger::EventServerLink link;
    size_t answers = 0;
    size_t writes = 0;
    bool all_saved = true;
    QObject::connect(&link, &logger::EventServerLink::save_finished,
                     [&](const logger::ServerSaveReply& reply) {
                         ++answers;
                         all_saved = all_saved && reply.kind == logger::ServerSaveReply::Kind::saved;
                     });
    QObject::connect(&link, &logger::EventServerLink::files_changed, [&] { ++writes; });
    link.open(config_for(event, QDir(dir.path()).filePath(QStringLiteral("logs")), QStringLiteral("YB0ZZ")));
    if (!wait_until([&] { return link.status().connected && link.status().contacts >= event_size; })) {
        state.SkipWithError("not connected");
        return;
    }
    const bool with_files = state.range(0) == 1;
    const size_t answered_before = answers; // none; every run of this benchmark saves new calls
    static int next_call = 0;
    int n = 0;
    for (auto _ : state) {
        // Saves come seconds apart at the keyboard: each starts on a worker that is done.
        const size_t written = writes;
        QElapsedTimer timer;
        timer.start();
        ++n;
        link.save(contact(++next_call), static_cast<quint64>(n));
        wait_until([&] {
            return answers == answered_before + static_cast<size_t>(n) && (!with_files || writes > written);
        });
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        wait_until([&] { return writes > written; });
    }
    if (!all_saved) {
        state.SkipWithError("a save failed");
    }
}
BENCHMARK(BM_SaveThroughServer10k)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->UseManualTime();

void BM_NotificationToSecondTable10k(benchmark::State& state) {
    const QString event = QStringLiteral("BENCH_LIVE");
    if (!event_ready(state, event)) {
        return;
    }
    QTemporaryDir first_dir;
    QTemporaryDir second_dir;
    logger::EventServerLink first;
    first.open(
        config_for(event, QDir(first_dir.path()).filePath(QStringLiteral("logs")), QStringLiteral("YA1AAA")));

    // The second logger is a real main window in a folder of its own.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(second_dir.path());
    Json settings = {
        {"event_name", event.toStdString()}, {"my_call", "YB2BBB"}, {"band", "40m"}, {"freq", "7.135"}};
    settings["event_server"] = server().conninfo().toStdString();
    (void)common::save_settings(QStringLiteral("settings.json"), settings);
    {
        logger::LoggerApp second(common_ui::Services::production());
        const QAbstractItemModel* table = second.contact_table->model();
        if (!wait_until([&] {
                return first.status().connected && second.event_server()->status().connected &&
                       table->rowCount() >= event_size &&
                       table->rowCount() == second.event_server()->status().contacts;
            })) {
            state.SkipWithError("not connected");
        } else {
            static int next_call = 1'000'000;
            const int start = table->rowCount();
            int n = 0;
            for (auto _ : state) {
                ++n;
                first.save(contact(++next_call), static_cast<quint64>(n));
                wait_until([&] { return table->rowCount() == start + n; });
            }
        }
    }
    QDir::setCurrent(previous);
}
BENCHMARK(BM_NotificationToSecondTable10k)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

// A station that was in step with its event, offline while 10,000 changes were made (contacts
// added, some removed, some revised), from its reconnect until its files hold the event again.
void BM_CatchUp10kChanges(benchmark::State& state) {
    if (!server().error().isEmpty()) {
        state.SkipWithError("no server");
        return;
    }
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString event = QStringLiteral("BENCH_CATCH_%1").arg(++round);
        QTemporaryDir dir;
        const QString logs = QDir(dir.path()).filePath(QStringLiteral("logs"));
        logger::EventServerLink link;
        size_t writes = 0;
        QObject::connect(&link, &logger::EventServerLink::files_changed, [&] { ++writes; });
        link.open(config_for(event, logs, QStringLiteral("YB0ZZ")));
        if (!wait_until([&] { return link.status().connected; })) {
            state.SkipWithError("not connected");
            return;
        }
        link.finish();
        QCoreApplication::processEvents();
        writes = 0;
        // 9,000 new contacts, then 500 of them revised and 500 removed: 10,000 changes.
        server().query(
            QStringLiteral("INSERT INTO contacts (uuid, event, station, date, time, time_off, call, name, "
                           "prov, operator, mode, "
                           "band, freq, rst_s, rst_r, grid) SELECT gen_random_uuid(), '%1', 'YB' || (i % 7), "
                           "'20260505', "
                           "lpad((i % 86400)::text, 6, '0'), '000000', 'YC' || i, 'NAMA ' || i, 'JAWA "
                           "BARAT', 'YD1OP', 'SSB', "
                           "'40M', '7.135', '59', '59', '' FROM generate_series(1, 9000) AS i; "
                           "UPDATE contacts SET name = 'DIUBAH' WHERE event = '%1' AND id % 18 = 0; "
                           "UPDATE contacts SET removed_at = now() WHERE event = '%1' AND id % 18 = 9")
                .arg(event));
        const QString expected = server().query(
            QStringLiteral("SELECT count(*) FROM contacts WHERE event = '%1' AND removed_at IS NULL")
                .arg(event));
        state.ResumeTiming();
        link.open(config_for(event, logs, QStringLiteral("YB0ZZ")));
        wait_until([&] { return link.status().contacts == expected.toInt() && writes > 0; });
        state.PauseTiming();
        link.finish();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CatchUp10kChanges)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
