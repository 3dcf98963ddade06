// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "logger/server/event_server.h"
#include "tests/support/postgres_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace server_test {

using common::Json;

// Stops the executable's one server while the application still runs.
class SharedServerEnvironment final : public ::testing::Environment {
public:
    // GoogleTest calls this inside RUN_ALL_TESTS, after the last test; a static destructor would
    // run only after main has returned.
    void TearDown() override { test_support::stop_shared_postgres(); }
};

// Runs the event loop until `done` holds; false after `timeout_ms`. The timeouts are far above what
// the work takes: they only end a test that would otherwise hang.
inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 20'000) {
    QElapsedTimer timer;
    timer.start();
    // `done` is asked before the clock, so it is tried at least once even with a timeout of 0, and
    // a condition met during the last pass still counts as success.
    while (!done()) {
        if (timer.elapsed() > timeout_ms) {
            return false;
        }
        // Queued signals and timers of this thread are delivered only here; a plain sleep would
        // leave a condition that depends on them false until the timeout.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Keeps the loop from taking a whole core when no events are pending.
        QThread::msleep(1);
    }
    return true;
}

inline test_support::PostgresServer& server() {
    test_support::PostgresServer& pg = test_support::shared_postgres();
    // EXPECT, as ASSERT needs a function returning void: the failure is recorded and the caller
    // still gets the reference.
    EXPECT_TRUE(pg.error().isEmpty()) << pg.error().toStdString();
    return pg;
}

inline Json read_json(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened reads as null, so a log not yet written can be polled.
        return Json();
    }
    const QByteArray bytes = file.readAll();
    // The `false` turns off exceptions: text cut short by a write in progress gives a discarded
    // value, which is no array.
    return Json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

// The event's rows on the server, in the server's order, as the records of a local log.
inline Json server_records(const QString& event, const QString& database = QStringLiteral("station")) {
    // json_agg over no rows is NULL; coalesce makes it '[]', so an event without contacts compares
    // equal to an empty log.
    const QString out = server().query(
        QStringLiteral(
            "SELECT coalesce(json_agg(json_build_object('date', date, 'time', time, 'time_off', "
            "time_off, 'call', call, 'name', name, 'prov', prov, 'operator', operator, 'mode', mode, "
            "'band', band, 'freq', freq, 'rst_s', rst_s, 'rst_r', rst_r, 'grid', grid) ORDER BY id), "
            "'[]') FROM contacts WHERE event = '%1' AND removed_at IS NULL")
            .arg(event),
        database);
    return Json::parse(out.toStdString(), nullptr, false);
}

inline Json contact_record(const QString& call, const QString& time = QStringLiteral("102030"),
                           const QString& freq = QStringLiteral("7.135")) {
    // Only call, time and freq vary. With time "101500" and freq "14.074" the record still has
    // time_off "102042" and band "40M", so a caller who needs another band sets it afterwards.
    return Json{{"date", "20260505"},
                {"time", common::utf8(time)},
                {"time_off", "102042"},
                {"call", common::utf8(call)},
                {"name", "BUDI"},
                {"prov", "JAWA BARAT"},
                {"operator", "YC1OP"},
                {"mode", "SSB"},
                {"band", "40M"},
                {"freq", common::utf8(freq)},
                {"rst_s", "59"},
                {"rst_r", "59"},
                {"grid", ""}};
}

// One logger core of a station: its own working folder, its link to the event, and every answer
// the link gave.
class Station {
    QTemporaryDir dir_; // first: it outlives the link, which writes into it until it is closed

public:
    Station(const QString& call, const QString& event, const QString& conninfo) : call_(call), event_(event) {
        // The signals are connected before open(), so that no answer of the link goes unrecorded.
        QObject::connect(&link, &logger::EventServerLink::save_finished,
                         [this](const logger::ServerSaveReply& reply) { saves.push_back(reply); });
        QObject::connect(&link, &logger::EventServerLink::remove_finished,
                         [this](const logger::ServerRemoveReply& reply) { removals.push_back(reply); });
        QObject::connect(&link, &logger::EventServerLink::revision_finished,
                         [this](const logger::ServerRevisionReply& reply) { revisions.push_back(reply); });
        QObject::connect(&link, &logger::EventServerLink::outbox_refused,
                         [this](const QStringList& contacts) { refused.push_back(contacts); });
        open(conninfo);
    }

    // On the shared server, with the station's own login.
    Station(const QString& call, const QString& event)
        : Station(call, event, server().station_conninfo(call)) {}

    // Opens the same link again with the station's login; the folder, the request count and the
    // answers gathered so far stay.
    void open_server() { open(server().station_conninfo(call_)); }
    void open(const QString& conninfo) {
        logger::ServerEventConfig config;
        auto options = logger::event_server_options(conninfo);
        EXPECT_TRUE(options.ok()) << options.error().toStdString();
        // A refused conninfo fails the test but does not stop here: the link is opened with
        // default options.
        if (options) {
            config.options = options.value();
        }
        config.event = event_;
        config.logs_dir = logs_dir();
        config.station = call_;
        config.adif_station_call = call_;
        // Short beside wait_until's default of 20 seconds, which holds 200 spans of 100 ms and 40
        // of 500 ms.
        config.retry_ms = 100;
        config.poll_ms = 500;
        link.open(config);
    }

    QString logs_dir() const { return QDir(dir_.path()).filePath(QStringLiteral("logs")); }
    // For event "JENDELA" and suffix ".json" this is logs/JENDELA.json in the station's own
    // folder.
    QString file(const QString& suffix) const { return QDir(logs_dir()).filePath(event_ + suffix); }
    // Read from disk at each call, so two calls in one condition may see different contents.
    Json log() const { return read_json(file(QStringLiteral(".json"))); }
    size_t log_size() const {
        const Json records = log();
        // Without the array check a discarded value would count as one record, since its size() is
        // 1.
        return records.is_array() ? records.size() : 0;
    }
    const logger::ServerStatus& status() const { return link.status(); }

    // Numbers start at 1 and are not reused within a station. The outcome is read from `saves`,
    // after wait_for_saves().
    void save(const Json& record) { link.save(record, ++request_); }
    // `count` is the total since construction, not the number of new replies: after two answered
    // saves, waiting for a third takes 3. A reply counts whatever its outcome.
    bool wait_for_saves(size_t count) {
        return wait_until([&] { return saves.size() >= count; });
    }

    logger::EventServerLink link;
    std::vector<logger::ServerSaveReply> saves;
    std::vector<logger::ServerRemoveReply> removals;
    std::vector<logger::ServerRevisionReply> revisions;
    // One entry for each outbox_refused signal, holding that signal's whole list; its size()
    // counts signals, not contacts.
    std::vector<QStringList> refused;

private:
    QString call_;
    QString event_;
    quint64 request_ = 0;
};

} // namespace server_test
