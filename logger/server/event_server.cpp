// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/server/event_server.h"

#include "logger/log/event_log.h"
#include "logger/server/outbox.h"
#include "logger/server/pg_connection.h"
#include "logger/server/secret_mask.h"
#include "logger/server/server_connection.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <set>
#include <unordered_map>

namespace logger {

using common::Json;
using common::Result;
using common::Status;

namespace {

constexpr auto statement_time = std::chrono::seconds(5);
constexpr auto connect_time = std::chrono::seconds(5); // of the settings window's test

const char* const insert_sql =
    "INSERT INTO contacts (uuid, event, station, date, time, time_off, call, name, prov, operator, mode, "
    "band, freq, rst_s, rst_r, grid) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, "
    "$14, $15, $16) ON CONFLICT (uuid) DO NOTHING RETURNING id, revision";
const char* const first_of_key_sql =
    "SELECT station, time, operator, date, time_off, call, name, prov, mode, band, freq, rst_s, rst_r, "
    "grid FROM contacts WHERE event = $1 AND call = $2 AND date = $3 AND band = $4 AND freq = $5 AND "
    "removed_at IS NULL";
const char* const remove_sql = "UPDATE contacts SET removed_at = now() WHERE uuid = $1 AND event = $2 AND "
                               "removed_at IS NULL RETURNING id";
const char* const restore_sql =
    "UPDATE contacts SET removed_at = NULL WHERE uuid = $1 AND event = $2 AND removed_at IS NOT NULL "
    "RETURNING id";
const char* const revise_sql =
    "UPDATE contacts SET date = $4, time = $5, time_off = $6, call = $7, name = $8, prov = $9, "
    "operator = $10, mode = $11, band = $12, freq = $13, rst_s = $14, rst_r = $15, grid = $16 WHERE uuid = "
    "$1 "
    "AND event = $2 AND revision = $3::integer AND removed_at IS NULL RETURNING id";
const char* const binding_sql =
    "SELECT current_user, logger_station(), logger_may_log($1), pg_has_role('station_organiser', 'MEMBER')";

QString member(const Json& record, const char* key) {
    return common::text_member(record, key);
}

// The thirteen members as one text: two records are the same contact when these are equal.
std::string record_key(const Json& record) {
    std::string key;
    for (const char* name : record_members) {
        key += common::text_member(record, name).toStdString();
        key += '\0';
    }
    return key;
}

QStringList member_params(QStringList params, const Json& record) {
    for (const char* name : record_members) {
        params.append(member(record, name));
    }
    return params;
}

QString contact_text(const Json& record) {
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(member(record, "call"), member(record, "date"), member(record, "time"), member(record, "band"),
             member(record, "freq"));
}

} // namespace

// Lives on the link's thread; owns the connection, the event's local files and the outbox.
class EventServerWorker final : public QObject {
public:
    EventServerWorker(EventServerLink* link, quint64 generation, ServerEventConfig config)
        : link_(link), generation_(generation), config_(std::move(config)),
          mirror_(config_.logs_dir, config_.event, config_.adif_station_call),
          outbox_path_(outbox_path(config_.logs_dir, config_.event)) {}

    void start();
    void stop();
    // Each command ends by taking the notifications that came with its answers: libpq has read
    // them off the socket, so the socket's notifier will not tell of them.
    template <typename Command> void run(Command command) {
        command();
        drain_notifications();
    }
    void save_one(const Json& record, quint64 request);
    void import_many(const std::vector<Json>& records, quint64 request);
    void remove_one(qsizetype position, const RowIdentity& shown, quint64 request);
    void revise_one(QString uuid, const Json& record, qint64 base_revision, quint64 request,
                    const Json& expected);
    void restore_one(const QString& uuid, quint64 request);
    void list_removed(quint64 request);

private:
    PgConnection& pg() { return connection_->pg(); }
    bool online() const { return connection_ != nullptr && connection_->is_open(); }
    void drain_notifications() {
        if (online()) {
            read_notifications();
        }
    }
    // --- the connection: checked once made, then brought in step
    void connected();
    void connect_failed(const QString& error, bool fatal);
    bool check_binding(QString& error, bool& fatal);
    void lost(const QString& error);
    void read_notifications();
    void poll();

    // --- the feed
    // Reads the changes after the last one applied. `reconcile`: also compares the event's rows
    // with what the server holds (on connect, and whenever the server is another one).
    bool catch_up(bool reconcile, PgError& error);
    void apply_rows(const std::vector<ServerRow>& rows);
    void reconcile_with(const std::set<QString>& uuids);
    void flush_outbox();
    bool send_insert(const OutboxEntry& entry, QStringList& refused, PgError& error);
    // The server refused this station's contact `uuid`: it leaves the log for the refused file.
    void refuse(const QString& uuid, const QString& reason, const QString& first_station);
    bool has_outbox(const QString& uuid, OutboxEntry::Op op) const;

    // --- answers of the writes
    // This station's new row, waiting for the server.
    RowMeta new_row_meta() const;
    // Inserts this station's `record` as the row of `meta`, which then has the server's id and
    // revision; false, with `error`, when the server did not take it.
    bool insert_row(const Json& record, RowMeta& meta, PgError& error);
    // Sends a revision or the undoing of a removal, and answers with the row as the server has it
    // afterwards. False when the connection was lost on the way.
    bool send_change(OutboxEntry::Op op, const QString& uuid, const Json& record, qint64 base,
                     ServerRevisionReply& reply, PgError& error);
    // Fills a duplicate's first station, time and operator; false when the row is not to be found.
    bool first_of_key(const Json& record, QString& station, QString& time, QString& op,
                      Json* first = nullptr);

    // --- files
    // The log, the live ADIF file and the rows file follow the rows in memory once the commands
    // waiting on this thread have run, so that a burst of saves or notifications costs one write.
    // `appended_last`: the change was one contact added at the end.
    void write_local(bool appended_last);
    void write_pending();
    Status save_outbox() { return write_outbox(outbox_path_, outbox_); }

    // --- replies
    void publish_status();
    void post(std::function<void(EventServerLink&)> call);
    void answer(const ServerRevisionReply& reply) {
        post([reply](EventServerLink& link) { emit link.revision_finished(reply); });
    }

    EventServerLink* link_;
    quint64 generation_;
    ServerEventConfig config_;
    LocalMirror mirror_;
    QString outbox_path_;
    std::vector<OutboxEntry> outbox_;
    ServerConnection* connection_ = nullptr; // made on the worker's thread
    QTimer* write_timer_ = nullptr;
    bool reading_ = false; // a catch-up runs: notifications met meanwhile wait for its end
    QString last_error_;
    bool last_fatal_ = false;
    bool new_server_ = false;
    int appended_since_write_ = 0; // contacts added at the end since the last write
    bool whole_write_ = false;     // any other change since then
};

void EventServerWorker::post(std::function<void(EventServerLink&)> call) {
    EventServerLink* link = link_;
    // The link outlives the thread: its destructor waits for it. A worker closed meanwhile speaks
    // of an event the window has left.
    QMetaObject::invokeMethod(
        link,
        [link, generation = generation_, call = std::move(call)] {
            if (link->generation_ == generation) {
                call(*link);
            }
        },
        Qt::QueuedConnection);
}

void EventServerWorker::start() {
    write_timer_ = new QTimer(this);
    write_timer_->setSingleShot(true);
    QObject::connect(write_timer_, &QTimer::timeout, this, &EventServerWorker::write_pending);
    connection_ = new ServerConnection(
        config_.options, config_.retry_ms, config_.poll_ms,
        ServerConnection::Handlers{[this] { connected(); },
                                   [this](const QString& error) { connect_failed(error, false); },
                                   [this] { read_notifications(); }, [this] { poll(); }},
        this);
    mirror_.load();
    outbox_ = read_outbox(outbox_path_);
    if (!config_.refused.isEmpty()) {
        last_error_ = config_.refused;
        last_fatal_ = true;
        publish_status();
        return;
    }
    publish_status();
    connection_->attempt();
}

void EventServerWorker::stop() {
    // Commands queued before the stop have run already: the queue is in order.
    write_pending();
    // Timers and notifiers go on this thread; the worker itself is deleted once the thread ended.
    connection_->stop();
    delete connection_;
    connection_ = nullptr;
    delete write_timer_;
    write_timer_ = nullptr;
}

void EventServerWorker::connected() {
    QString error;
    bool fatal = false;
    PgError failure;
    PgResult result;
    // Decided on the connection made, not on the names that led to it.
    if (!pg().peer_is_local() && !pg().ssl_in_use()) {
        error = QCoreApplication::translate(
                    "logger::EventServer",
                    "koneksi ke %1 tanpa TLS ditolak: server di luar komputer ini memerlukan TLS "
                    "(sslmode=require)")
                    .arg(pg().host());
        fatal = true;
    } else if (!pg().exec("LISTEN station_contacts", {}, Clock::now() + statement_time, result, failure)) {
        // Listening first: a change made between the listen and the read below is read twice,
        // never missed.
        error = failure.message;
    } else if (check_schema(pg(), error, fatal) && check_binding(error, fatal)) {
        if (!catch_up(true, failure)) {
            error = failure.message;
        } else {
            last_error_.clear();
            last_fatal_ = false;
            connection_->ready();
            flush_outbox();
            if (online()) {
                publish_status();
                return;
            }
            error = last_error_;
        }
    }
    connect_failed(error, fatal);
}

bool EventServerWorker::check_binding(QString& error, bool& fatal) {
    PgResult result;
    PgError failure;
    if (!pg().exec(binding_sql, {config_.event}, Clock::now() + statement_time, result, failure) ||
        result.rows() != 1) {
        error = failure.message;
        fatal = !failure.connection_lost;
        return false;
    }
    const QString login = result.text(0, 0);
    const QString station = result.text(0, 1);
    if (result.text(0, 3) == QLatin1String("t")) {
        return true; // an organiser logs for any station
    }
    fatal = true;
    if (station.isEmpty()) {
        error = QStringLiteral("login %1 belum terikat ke stasiun mana pun di server (station_logins); minta "
                               "panitia event mendaftarkannya")
                    .arg(login);
        return false;
    }
    if (station != config_.station) {
        error = QCoreApplication::translate("logger::EventServer",
                                            "login %1 terikat ke stasiun %2 di server, bukan %3")
                    .arg(login, station, config_.station);
        return false;
    }
    if (result.text(0, 2) != QLatin1String("t")) {
        error = QCoreApplication::translate("logger::EventServer",
                                            "login %1 tidak boleh mencatat event %2 di server")
                    .arg(login, config_.event);
        return false;
    }
    return true;
}

void EventServerWorker::connect_failed(const QString& error, bool fatal) {
    connection_->fail(fatal);
    last_error_ = error;
    last_fatal_ = fatal;
    publish_status();
}

void EventServerWorker::lost(const QString& error) {
    connection_->lose();
    last_error_ = error;
    last_fatal_ = false;
}

bool EventServerWorker::catch_up(bool reconcile, PgError& error) {
    FeedState state;
    if (!read_feed_state(pg(), config_.event, state, error)) {
        return false;
    }
    // Another server than the files were in step with, or this one gone back in time (a backup
    // restored): the whole event is read again, and nothing the server lacks is taken away.
    if (state.identity != mirror_.identity || state.high < mirror_.change) {
        if (!mirror_.identity.isEmpty()) {
            new_server_ = true;
        }
        mirror_.identity = state.identity;
        mirror_.change = 0;
        reconcile = true;
        write_local(false); // the rows file says which server the files are in step with
    }
    reading_ = true;
    std::vector<ServerRow> rows;
    bool ok = state.high <= mirror_.change || read_changes(pg(), config_.event, mirror_.change, rows, error);
    if (ok) {
        apply_rows(rows);
    }
    std::set<QString> uuids;
    if (ok && reconcile) {
        ok = read_uuids(pg(), config_.event, uuids, error);
        if (ok) {
            reconcile_with(uuids);
        }
    }
    reading_ = false;
    return ok;
}

bool EventServerWorker::has_outbox(const QString& uuid, OutboxEntry::Op op) const {
    return std::any_of(outbox_.begin(), outbox_.end(),
                       [&](const OutboxEntry& e) { return e.uuid == uuid && e.op == op; });
}

void EventServerWorker::apply_rows(const std::vector<ServerRow>& rows) {
    if (rows.empty()) {
        return;
    }
    // Records whose rows file was lost are found again by their exact record.
    std::unordered_multimap<std::string, qsizetype> unknown;
    for (qsizetype i = 0; i < mirror_.size(); ++i) {
        if (mirror_.meta()[static_cast<size_t>(i)].state == RowMeta::State::unknown) {
            unknown.emplace(record_key(mirror_.records()[static_cast<size_t>(i)]), i);
        }
    }
    bool reorder = false;
    bool whole = false;
    int appended = 0;
    std::set<qsizetype> removed;
    for (const ServerRow& row : rows) {
        mirror_.change = std::max(mirror_.change, row.change);
        qsizetype at = mirror_.find_uuid(row.uuid);
        if (at < 0 && !unknown.empty()) {
            const auto found = unknown.find(record_key(row.record));
            if (found != unknown.end()) {
                at = found->second;
                unknown.erase(found);
                mirror_.set_uuid(at, row.uuid);
                whole = true;
            }
        }
        if (row.removed) {
            // A removal read from the server: the one thing that takes a contact away.
            if (at >= 0) {
                removed.insert(at);
            }
            continue;
        }
        RowMeta meta{RowMeta::State::server, row.uuid, row.station, row.id, row.revision};
        if (at < 0) {
            at = mirror_.add(std::move(meta), row.record);
            if (at + 1 == mirror_.size()) {
                ++appended;
            } else {
                whole = true;
            }
            continue;
        }
        RowMeta& held = mirror_.meta_at(at);
        if (held.state != RowMeta::State::server || held.id != row.id) {
            reorder = true;
        }
        if (held.state != meta.state || held.id != meta.id || held.revision != meta.revision ||
            held.station != meta.station) {
            whole = true;
        }
        held = meta;
        // A revision of this station's own that waits in the outbox stays shown until it is sent.
        if (mirror_.record_at(at) != row.record && !has_outbox(row.uuid, OutboxEntry::Op::revise)) {
            mirror_.record_at(at) = row.record;
            whole = true;
        }
    }
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        const QString uuid = mirror_.meta()[static_cast<size_t>(*it)].uuid;
        mirror_.erase(*it);
        outbox_.erase(std::remove_if(outbox_.begin(), outbox_.end(),
                                     [&](const OutboxEntry& e) {
                                         return e.uuid == uuid && e.op != OutboxEntry::Op::restore;
                                     }),
                      outbox_.end());
        whole = true;
    }
    if (reorder) {
        mirror_.normalise_order();
        whole = true;
    }
    if (whole || appended > 0) {
        if (!removed.empty()) {
            save_outbox();
        }
        // Several contacts at the end are written whole, once.
        write_local(!whole && appended == 1);
        if (appended > 1) {
            write_local(false);
        }
    }
}

void EventServerWorker::reconcile_with(const std::set<QString>& uuids) {
    bool changed = false;
    std::set<QString> queued;
    for (const OutboxEntry& entry : outbox_) {
        if (entry.op == OutboxEntry::Op::insert) {
            queued.insert(entry.uuid);
        }
    }
    for (qsizetype i = 0; i < mirror_.size(); ++i) {
        RowMeta& meta = mirror_.meta_at(i);
        const Json& record = mirror_.records()[static_cast<size_t>(i)];
        if (meta.state == RowMeta::State::unknown) {
            // Never seen on the server: this station's contact (logged before the event had a
            // server, or the rows file was lost). A contact waiting in the outbox keeps its UUID.
            const std::string key = record_key(record);
            const auto waiting = std::find_if(outbox_.begin(), outbox_.end(), [&](const OutboxEntry& e) {
                return e.op == OutboxEntry::Op::insert && record_key(e.record) == key &&
                       mirror_.find_uuid(e.uuid) < 0;
            });
            if (waiting != outbox_.end()) {
                mirror_.set_uuid(i, waiting->uuid);
                meta.station = waiting->station;
            } else {
                mirror_.set_uuid(i, QUuid::createUuid().toString(QUuid::WithoutBraces));
                meta.station = config_.station;
            }
            meta.state = RowMeta::State::waiting;
            meta.id = 0;
            changed = true;
        }
        if (uuids.count(meta.uuid) != 0) {
            continue;
        }
        // The server lacks it. Absence is never a removal: this station's contacts are sent again
        // with their UUIDs; other stations' are kept, marked, until the server says otherwise.
        const bool own = meta.station == config_.station;
        const RowMeta::State state = own ? RowMeta::State::waiting : RowMeta::State::absent;
        if (meta.state != state) {
            meta.state = state;
            meta.id = 0;
            changed = true;
        }
        if (own && queued.count(meta.uuid) == 0) {
            outbox_.push_back(OutboxEntry{OutboxEntry::Op::insert, meta.uuid, meta.station, record, 0, 0});
            queued.insert(meta.uuid);
            changed = true;
        }
    }
    if (changed) {
        save_outbox();
        mirror_.normalise_order();
        write_local(false);
    }
}

void EventServerWorker::read_notifications() {
    // Reading the feed can bring in the next notifications, which the socket's notifier will not
    // tell of: read until nothing is left.
    while (online() && !reading_) {
        std::vector<std::string> payloads;
        if (!pg().take_notifications(change_channel, payloads)) {
            lost(QCoreApplication::translate("logger::EventServer", "koneksi ke server terputus"));
            publish_status();
            return;
        }
        // A hint only: whatever it says, the feed is read from the server.
        const bool moved = std::any_of(payloads.begin(), payloads.end(), [&](const std::string& payload) {
            const auto hint = read_change_hint(payload);
            return hint && hint->event == config_.event && hint->change > mirror_.change;
        });
        if (!moved) {
            return;
        }
        poll();
    }
}

void EventServerWorker::poll() {
    if (!online() || reading_) {
        return;
    }
    PgError error;
    const qsizetype before = mirror_.size();
    if (!catch_up(false, error)) {
        if (error.connection_lost || !online()) {
            lost(error.message);
        } else {
            last_error_ = error.message;
        }
        publish_status();
        return;
    }
    // A failure of an earlier read, or a refusal of the outbox, is told again by the next one.
    const bool mended = !last_error_.isEmpty();
    last_error_.clear();
    last_fatal_ = false;
    if (mended || whole_write_ || appended_since_write_ > 0 || before != mirror_.size()) {
        publish_status();
    }
    // A new server found by the read: what it lacks of this station's goes back now.
    if (!outbox_.empty()) {
        flush_outbox();
    }
}

bool EventServerWorker::first_of_key(const Json& record, QString& station, QString& time, QString& op,
                                     Json* first) {
    PgResult result;
    PgError error;
    if (!pg().exec(first_of_key_sql,
                   {config_.event, member(record, "call"), member(record, "date"), member(record, "band"),
                    member(record, "freq")},
                   Clock::now() + statement_time, result, error) ||
        result.rows() != 1) {
        station = QStringLiteral("?");
        time = QCoreApplication::translate("logger::EventServer", "waktu tidak diketahui");
        return false;
    }
    station = result.text(0, 0);
    time = result.text(0, 1);
    op = result.text(0, 2);
    if (first != nullptr) {
        *first = Json::object();
        // The columns after the station, in the order of first_of_key_sql.
        const char* const names[] = {"time", "operator", "date", "time_off", "call",  "name", "prov",
                                     "mode", "band",     "freq", "rst_s",    "rst_r", "grid"};
        for (int c = 0; c < 13; ++c) {
            (*first)[names[c]] = common::utf8(result.text(0, c + 1));
        }
    }
    return true;
}

bool EventServerWorker::send_insert(const OutboxEntry& entry, QStringList& refused, PgError& error) {
    PgResult result;
    const auto deadline = Clock::now() + statement_time;
    const qsizetype at = mirror_.find_uuid(entry.uuid);
    if (pg().exec(insert_sql, member_params({entry.uuid, config_.event, entry.station}, entry.record),
                  deadline, result, error)) {
        // Nothing returned: the row went in before, and its answer was lost with the connection. The
        // feed brings it in either way.
        if (at >= 0 && result.rows() == 1) {
            RowMeta& meta = mirror_.meta_at(at);
            meta = RowMeta{RowMeta::State::server, entry.uuid, entry.station, result.number(0, 0),
                           result.number(0, 1)};
        }
        return true;
    }
    if (error.connection_lost) {
        return false;
    }
    if (error.sql_state == QStringLiteral("23505")) {
        QString station, time, op;
        Json first;
        first_of_key(entry.record, station, time, op, &first);
        // This station's own contact under another UUID, or the very same record: the server has it,
        // and the feed brings it. Never refused, never named "another station".
        if (station == config_.station || record_key(first) == record_key(entry.record)) {
            if (at >= 0) {
                mirror_.erase(at);
            }
            return true;
        }
        refused.append(QCoreApplication::translate("logger::EventServer", "%1 (sudah dicatat oleh %2)")
                           .arg(contact_text(entry.record), station));
        refuse(entry.uuid,
               QCoreApplication::translate("logger::EventServer", "sudah dicatat oleh %1").arg(station),
               station);
        return true;
    }
    // No right to log it (a login not bound yet, a server set up again without its bindings): the
    // organiser mends that, so the contact waits in the outbox, and the box says why.
    if (error.sql_state.startsWith(QStringLiteral("42"))) {
        last_error_ = error.message;
        last_fatal_ = true;
        return false;
    }
    // Refused for another reason (a value the server does not take): kept aside like a duplicate,
    // so that nothing is dropped and nothing is retried forever.
    refused.append(QStringLiteral("%1 (%2)").arg(contact_text(entry.record), error.message));
    refuse(entry.uuid, error.message, QString());
    return true;
}

void EventServerWorker::refuse(const QString& uuid, const QString& reason, const QString& first_station) {
    const qsizetype at = mirror_.find_uuid(uuid);
    if (at < 0) {
        return;
    }
    mirror_.refused().push_back(
        RefusedContact{mirror_.records()[static_cast<size_t>(at)], uuid, reason, first_station});
    mirror_.erase(at);
    // Kept aside before the log lets it go.
    if (const Status kept = mirror_.write_refused(); !kept) {
        post([error = kept.error()](EventServerLink& link) { emit link.files_failed(error); });
    }
}

void EventServerWorker::flush_outbox() {
    QStringList refused;
    bool changed = false;
    while (!outbox_.empty() && online()) {
        const OutboxEntry entry = outbox_.front();
        PgError error;
        bool sent = true;
        switch (entry.op) {
        case OutboxEntry::Op::insert:
            sent = send_insert(entry, refused, error);
            break;
        case OutboxEntry::Op::remove: {
            PgResult result;
            sent = pg().exec(remove_sql, {entry.uuid, config_.event}, Clock::now() + statement_time, result,
                             error) ||
                   !error.connection_lost;
            break;
        }
        case OutboxEntry::Op::revise:
        case OutboxEntry::Op::restore: {
            ServerRevisionReply reply;
            reply.request = entry.request;
            reply.uuid = entry.uuid;
            sent = send_change(entry.op, entry.uuid, entry.record, entry.base_revision, reply, error);
            if (sent) {
                answer(reply);
            }
            break;
        }
        }
        if (!sent) {
            break;
        }
        outbox_.erase(outbox_.begin());
        changed = true;
    }
    if (!online()) {
        lost(QCoreApplication::translate("logger::EventServer", "koneksi ke server terputus"));
    }
    if (changed) {
        save_outbox();
        mirror_.normalise_order();
        write_local(false);
        publish_status();
    }
    if (!refused.isEmpty()) {
        post([refused](EventServerLink& link) { emit link.outbox_refused(refused); });
    }
    // Contacts of other stations that arrived while sending.
    drain_notifications();
}

RowMeta EventServerWorker::new_row_meta() const {
    return RowMeta{RowMeta::State::waiting, QUuid::createUuid().toString(QUuid::WithoutBraces),
                   config_.station, 0, 0};
}

bool EventServerWorker::insert_row(const Json& record, RowMeta& meta, PgError& error) {
    PgResult result;
    if (!pg().exec(insert_sql, member_params({meta.uuid, config_.event, meta.station}, record),
                   Clock::now() + statement_time, result, error) ||
        result.rows() != 1) {
        return false;
    }
    meta.state = RowMeta::State::server;
    meta.id = result.number(0, 0);
    meta.revision = result.number(0, 1);
    return true;
}

void EventServerWorker::save_one(const Json& record, quint64 request) {
    ServerSaveReply reply;
    reply.request = request;
    reply.record = record;
    const auto send = [&] { post([reply](EventServerLink& link) { emit link.save_finished(reply); }); };

    // The whole event as this station knows it, the other stations' contacts included.
    if (const auto first = find_duplicate(mirror_.records(), member(record, "call"), member(record, "date"),
                                          member(record, "band"), member(record, "freq"))) {
        const size_t i = static_cast<size_t>(*first);
        reply.kind = ServerSaveReply::Kind::duplicate;
        reply.duplicate_time =
            common::text_member(mirror_.records()[i], "time",
                                QCoreApplication::translate("logger::EventServer", "waktu tidak diketahui"));
        reply.duplicate_station = mirror_.meta()[i].station;
        reply.duplicate_operator = member(mirror_.records()[i], "operator");
        send();
        return;
    }

    RowMeta meta = new_row_meta();
    if (online()) {
        PgError error;
        if (insert_row(record, meta, error)) {
            const qsizetype at = mirror_.add(meta, record);
            // Saved once the server has it; the local files follow at once.
            reply.kind = ServerSaveReply::Kind::saved;
            send();
            write_local(at + 1 == mirror_.size());
            publish_status();
            return;
        }
        if (!error.connection_lost) {
            if (error.sql_state == QStringLiteral("23505")) {
                reply.kind = ServerSaveReply::Kind::duplicate;
                first_of_key(record, reply.duplicate_station, reply.duplicate_time, reply.duplicate_operator);
            } else {
                reply.kind = ServerSaveReply::Kind::failed;
                reply.error =
                    error.message.isEmpty()
                        ? QCoreApplication::translate("logger::EventServer", "server tidak mengembalikan id")
                        : error.message;
            }
            send();
            return;
        }
        lost(error.message);
    }

    // Offline: the outbox first, so that a contact in the log is always either on the server or
    // waiting for it.
    outbox_.push_back(OutboxEntry{OutboxEntry::Op::insert, meta.uuid, meta.station, record, 0, 0});
    if (const Status queued = save_outbox(); !queued) {
        outbox_.pop_back();
        reply.kind = ServerSaveReply::Kind::failed;
        reply.error = queued.error();
        send();
        return;
    }
    mirror_.add(meta, record);
    reply.kind = ServerSaveReply::Kind::queued;
    send();
    write_local(true);
    publish_status();
}

void EventServerWorker::import_many(const std::vector<Json>& records, quint64 request) {
    ServerImportReply reply;
    reply.request = request;
    // The duplicate rule's keys of the whole event once, not a search of the event per contact.
    const auto key = [](const Json& record) {
        return member(record, "call") + QChar(0x1f) + member(record, "date") + QChar(0x1f) +
               member(record, "band") + QChar(0x1f) + member(record, "freq");
    };
    QSet<QString> taken;
    taken.reserve(mirror_.size() + qsizetype(records.size()));
    for (const Json& record : mirror_.records()) {
        taken.insert(key(record));
    }
    std::vector<std::pair<qsizetype, RowMeta>> waiting; // for the outbox
    for (qsizetype i = 0; i < qsizetype(records.size()); ++i) {
        const Json& record = records[size_t(i)];
        if (const QString k = key(record); taken.contains(k)) {
            reply.duplicates.push_back(i);
            continue;
        } else {
            taken.insert(k);
        }
        RowMeta meta = new_row_meta();
        if (online()) {
            PgError error;
            if (insert_row(record, meta, error)) {
                mirror_.add(meta, record);
                ++reply.saved;
                continue;
            }
            if (!error.connection_lost) {
                if (error.sql_state == QStringLiteral("23505")) {
                    reply.duplicates.push_back(i);
                } else {
                    reply.failed.emplace_back(
                        i, error.message.isEmpty()
                               ? QCoreApplication::translate("logger::EventServer",
                                                             "server tidak mengembalikan id")
                               : error.message);
                }
                continue;
            }
            lost(error.message);
        }
        waiting.emplace_back(i, meta);
    }
    // Offline: the outbox first, in one write, so that a contact in the log is always either on
    // the server or waiting for it.
    if (!waiting.empty()) {
        const size_t before = outbox_.size();
        for (const auto& [i, meta] : waiting) {
            outbox_.push_back(
                OutboxEntry{OutboxEntry::Op::insert, meta.uuid, meta.station, records[size_t(i)], 0, 0});
        }
        if (const Status queued = save_outbox(); !queued) {
            outbox_.resize(before);
            for (const auto& [i, meta] : waiting) {
                reply.failed.emplace_back(i, queued.error());
            }
        } else {
            for (const auto& [i, meta] : waiting) {
                mirror_.add(meta, records[size_t(i)]);
            }
            reply.queued = qsizetype(waiting.size());
        }
    }
    post([reply](EventServerLink& link) { emit link.import_finished(reply); });
    if (reply.saved + reply.queued > 0) {
        write_local(false);
        publish_status();
    }
}

void EventServerWorker::remove_one(qsizetype position, const RowIdentity& shown, quint64 request) {
    ServerRemoveReply reply;
    reply.request = request;
    const auto send = [&] { post([reply](EventServerLink& link) { emit link.remove_finished(reply); }); };
    const auto missing = QStringLiteral("-");
    if (position < 0 || position >= mirror_.size() ||
        common::text_member(mirror_.records()[static_cast<size_t>(position)], "call", missing) !=
            shown.call ||
        common::text_member(mirror_.records()[static_cast<size_t>(position)], "date", missing) !=
            shown.date ||
        common::text_member(mirror_.records()[static_cast<size_t>(position)], "time", missing) !=
            shown.time) {
        reply.kind = ServerRemoveReply::Kind::stale;
        send();
        return;
    }
    const RowMeta meta = mirror_.meta()[static_cast<size_t>(position)];
    const auto waiting = std::find_if(outbox_.begin(), outbox_.end(), [&](const OutboxEntry& e) {
        return e.op == OutboxEntry::Op::insert && e.uuid == meta.uuid;
    });
    reply.kind = ServerRemoveReply::Kind::removed;
    if (waiting != outbox_.end()) {
        outbox_.erase(waiting); // never sent: nothing to mark on the server
    } else if (meta.state == RowMeta::State::server) {
        bool queue = !online();
        PgResult result;
        PgError error;
        if (!queue && !pg().exec(remove_sql, {meta.uuid, config_.event}, Clock::now() + statement_time,
                                 result, error)) {
            if (!error.connection_lost) {
                reply.kind = ServerRemoveReply::Kind::failed;
                reply.error = error.message;
                send();
                return;
            }
            lost(error.message);
            queue = true;
        }
        if (!queue && result.rows() == 0) {
            // Not marked: the row is another station's (the server lets only that station, or an
            // organiser, remove it), or it was removed already.
            std::optional<ServerRow> row;
            if (read_row(pg(), config_.event, meta.uuid, row, error) && row && !row->removed) {
                reply.kind = ServerRemoveReply::Kind::failed;
                reply.error = QCoreApplication::translate(
                                  "logger::EventServer",
                                  "QSO ini dicatat oleh %1; hanya stasiun itu atau panitia event "
                                  "yang dapat menghapusnya di server")
                                  .arg(row->station);
                send();
                return;
            }
        }
        if (queue) {
            outbox_.push_back(OutboxEntry{OutboxEntry::Op::remove, meta.uuid, {}, {}, 0, 0});
            reply.kind = ServerRemoveReply::Kind::queued;
        }
    }
    if (const Status queued = save_outbox(); !queued) {
        reply.kind = ServerRemoveReply::Kind::failed;
        reply.error = queued.error();
        send();
        return;
    }
    mirror_.erase(position);
    send();
    write_local(false);
    publish_status();
}

bool EventServerWorker::send_change(OutboxEntry::Op op, const QString& uuid, const Json& record, qint64 base,
                                    ServerRevisionReply& reply, PgError& error) {
    const bool revise = op == OutboxEntry::Op::revise;
    reply.restore = !revise;
    if (revise) {
        reply.sent = record;
    }
    PgResult result;
    const bool done =
        revise ? pg().exec(revise_sql, member_params({uuid, config_.event, QString::number(base)}, record),
                           Clock::now() + statement_time, result, error)
               : pg().exec(restore_sql, {uuid, config_.event}, Clock::now() + statement_time, result, error);
    if (!done) {
        if (error.connection_lost) {
            return false;
        }
        reply.kind = ServerRevisionReply::Kind::failed;
        reply.error = error.message;
        reply.duplicate = error.sql_state == QStringLiteral("23505");
        if (reply.duplicate) {
            reply.error =
                revise ? QStringLiteral(
                             "QSO dengan callsign, tanggal, band dan frekuensi ini sudah ada di event")
                       : QStringLiteral(
                             "QSO ini sudah dicatat lagi di event; penghapusannya tidak dapat dibatalkan");
        }
        return true;
    }
    std::optional<ServerRow> row;
    if (!read_row(pg(), config_.event, uuid, row, error)) {
        return !error.connection_lost;
    }
    if (!row) {
        reply.kind = ServerRevisionReply::Kind::failed;
        reply.error = QCoreApplication::translate("logger::EventServer", "QSO tidak ada di server");
        return true;
    }
    reply.row = *row;
    if (result.rows() == 1 || (!revise && !row->removed)) {
        reply.kind = ServerRevisionReply::Kind::applied;
    } else if (revise && (row->removed || row->revision != base)) {
        reply.kind = ServerRevisionReply::Kind::conflict;
    } else {
        // The server let nothing through: the row is another station's.
        reply.kind = ServerRevisionReply::Kind::failed;
        reply.error = QCoreApplication::translate(
                          "logger::EventServer",
                          "QSO ini dicatat oleh %1; hanya stasiun itu atau panitia event yang dapat %2")
                          .arg(row->station, revise ? QCoreApplication::translate("logger::EventServer",
                                                                                  "mengubahnya di server")
                                                    : QStringLiteral("membatalkan penghapusannya"));
    }
    apply_rows({*row});
    // The server's row, not what this station hoped for, whatever waits in the outbox.
    if (const qsizetype at = mirror_.find_uuid(uuid); at >= 0 && mirror_.record_at(at) != row->record) {
        mirror_.record_at(at) = row->record;
        write_local(false);
    }
    return true;
}

void EventServerWorker::revise_one(QString uuid, const Json& record, qint64 base_revision, quint64 request,
                                   const Json& expected) {
    ServerRevisionReply reply;
    reply.request = request;
    reply.uuid = uuid;
    reply.sent = record;
    qsizetype at = mirror_.find_uuid(uuid);
    if (!expected.is_null() &&
        (at < 0 || record_key(mirror_.records()[static_cast<size_t>(at)]) != record_key(expected))) {
        // The window's row may have stood for another place than the status it took the UUID from:
        // the contact it read is found by its record.
        const std::string key = record_key(expected);
        qsizetype found = -1;
        for (qsizetype i = 0; i < mirror_.size() && found < 0; ++i) {
            if (record_key(mirror_.records()[static_cast<size_t>(i)]) == key) {
                found = i;
            }
        }
        if (found >= 0) {
            at = found;
            uuid = mirror_.meta()[static_cast<size_t>(at)].uuid;
            reply.uuid = uuid;
        } else if (at >= 0) {
            // Changed since the window read it: the operator sees the other version first.
            reply.kind = ServerRevisionReply::Kind::conflict;
            const RowMeta& meta = mirror_.meta()[static_cast<size_t>(at)];
            reply.row.uuid = uuid;
            reply.row.station = meta.station;
            reply.row.revision = meta.revision;
            reply.row.record = mirror_.records()[static_cast<size_t>(at)];
            PgError error;
            std::optional<ServerRow> row;
            if (online() && read_row(pg(), config_.event, uuid, row, error) && row) {
                reply.row = *row;
            }
            answer(reply);
            return;
        }
    }
    if (at < 0) {
        reply.error = QCoreApplication::translate("logger::EventServer", "QSO tidak ditemukan di log event");
        answer(reply);
        return;
    }
    if (!expected.is_null()) {
        // The window read what this station holds: the change starts from its revision.
        base_revision = mirror_.meta()[static_cast<size_t>(at)].revision;
    }
    // Not on the server yet: the waiting insert carries the corrected contact; a revision still
    // waiting takes the newer values.
    const auto waiting = std::find_if(outbox_.begin(), outbox_.end(), [&](const OutboxEntry& e) {
        return (e.op == OutboxEntry::Op::insert || e.op == OutboxEntry::Op::revise) && e.uuid == uuid;
    });
    if (waiting != outbox_.end()) {
        waiting->record = record;
        if (waiting->op == OutboxEntry::Op::revise) {
            waiting->request = request;
        }
        reply.kind = ServerRevisionReply::Kind::queued;
    } else if (online()) {
        PgError error;
        if (send_change(OutboxEntry::Op::revise, uuid, record, base_revision, reply, error)) {
            answer(reply);
            publish_status();
            return;
        }
        lost(error.message);
    }
    const bool appended = reply.kind != ServerRevisionReply::Kind::queued;
    if (appended) {
        outbox_.push_back(OutboxEntry{OutboxEntry::Op::revise, uuid, {}, record, base_revision, request});
        reply.kind = ServerRevisionReply::Kind::queued;
    }
    if (const Status queued = save_outbox(); !queued) {
        // The outbox in memory stays as the file has it (a merged entry is sent as it is now).
        if (appended) {
            outbox_.pop_back();
        }
        reply.kind = ServerRevisionReply::Kind::failed;
        reply.error = queued.error();
        answer(reply);
        return;
    }
    mirror_.record_at(at) = record;
    answer(reply);
    write_local(false);
    publish_status();
}

void EventServerWorker::restore_one(const QString& uuid, quint64 request) {
    ServerRevisionReply reply;
    reply.request = request;
    reply.uuid = uuid;
    reply.restore = true;
    if (online()) {
        PgError error;
        if (send_change(OutboxEntry::Op::restore, uuid, {}, 0, reply, error)) {
            answer(reply);
            publish_status();
            return;
        }
        lost(error.message);
    }
    outbox_.push_back(OutboxEntry{OutboxEntry::Op::restore, uuid, {}, {}, 0, request});
    if (const Status queued = save_outbox(); !queued) {
        outbox_.pop_back();
        reply.error = queued.error();
        answer(reply);
        return;
    }
    reply.kind = ServerRevisionReply::Kind::queued;
    answer(reply);
    publish_status();
}

void EventServerWorker::list_removed(quint64 request) {
    std::vector<ServerRow> rows;
    QString message;
    PgError error;
    if (!online()) {
        message = QCoreApplication::translate("logger::EventServer", "server tidak terhubung");
    } else if (!read_removed(pg(), config_.event, rows, error)) {
        message = error.message;
        if (error.connection_lost) {
            lost(error.message);
            publish_status();
        }
    }
    post([request, rows, message](EventServerLink& link) {
        emit link.removed_listed(request, rows, message);
    });
}

void EventServerWorker::write_local(bool appended_last) {
    if (appended_last) {
        ++appended_since_write_;
    } else {
        whole_write_ = true;
    }
    if (write_timer_ != nullptr && !write_timer_->isActive()) {
        write_timer_->start(0);
    }
}

void EventServerWorker::write_pending() {
    if (!whole_write_ && appended_since_write_ == 0) {
        return;
    }
    // One contact added at the end since the last write costs its own text; anything more is
    // written whole, once.
    const bool one_appended = !whole_write_ && appended_since_write_ == 1;
    whole_write_ = false;
    appended_since_write_ = 0;
    if (write_timer_ != nullptr) {
        write_timer_->stop();
    }
    const Status written = mirror_.write(one_appended);
    if (!written) {
        post([error = written.error()](EventServerLink& link) { emit link.files_failed(error); });
        return;
    }
    post([](EventServerLink& link) { emit link.files_changed(); });
}

void EventServerWorker::publish_status() {
    ServerStatus status;
    status.connected = online();
    std::set<QString> stations;
    auto rows = std::make_shared<std::vector<ServerRowInfo>>();
    rows->reserve(mirror_.meta().size());
    for (const RowMeta& meta : mirror_.meta()) {
        if (meta.state == RowMeta::State::server) {
            ++status.contacts;
            stations.insert(meta.station);
        } else if (meta.state == RowMeta::State::absent) {
            ++status.absent;
        }
        rows->push_back(ServerRowInfo{meta.state, meta.uuid, meta.station, meta.revision});
    }
    status.rows = std::move(rows);
    status.stations = static_cast<qsizetype>(stations.size());
    status.waiting = static_cast<qsizetype>(outbox_.size());
    status.error = mask_secrets(last_error_);
    status.fatal = last_fatal_;
    status.new_server = new_server_;
    status.refused = mirror_.refused();
    post([status](EventServerLink& link) { link.take_status(status); });
}

// --- the link, on the UI thread

EventServerLink::EventServerLink(QObject* parent) : QObject(parent) {}

EventServerLink::~EventServerLink() {
    finish();
}

void EventServerLink::open(const ServerEventConfig& config) {
    close();
    config_ = config;
    status_ = ServerStatus{};
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("event-server"));
    worker_ = new EventServerWorker(this, generation_, config);
    worker_->moveToThread(thread);
    const quint64 id = ++next_id_;
    connect(thread, &QThread::finished, this, [this, id] { ended(id); });
    running_.push_back(Running{id, thread, worker_, outbox_path(config.logs_dir, config.event)});
    // Queued before anything else: a thread not started yet keeps its events until it runs.
    EventServerWorker* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->start(); }, Qt::QueuedConnection);
    start_ready();
}

void EventServerLink::close() {
    if (worker_ == nullptr) {
        return;
    }
    EventServerWorker* worker = worker_;
    QThread* thread = running_.back().thread;
    // Behind the commands already queued: they still reach the server or the outbox.
    QMetaObject::invokeMethod(
        worker,
        [worker, thread] {
            worker->stop();
            thread->quit();
        },
        Qt::QueuedConnection);
    worker_ = nullptr;
    ++generation_;
}

void EventServerLink::finish() {
    close();
    while (!running_.empty()) {
        start_ready(); // the first one always starts: nothing runs before it
        running_.front().thread->wait();
        end(0);
    }
}

void EventServerLink::wait_for_event(const QString& logs_dir, const QString& event) {
    const QString files = outbox_path(logs_dir, event);
    bool waited = false;
    for (;;) {
        const auto found = std::find_if(running_.begin(), running_.end(), [&](const Running& running) {
            return running.files == files && running.worker != worker_;
        });
        if (found == running_.end()) {
            break;
        }
        const auto index = static_cast<size_t>(found - running_.begin());
        start_ready(); // the first of the event's workers always starts
        running_[index].thread->wait();
        end(index);
        waited = true;
    }
    start_ready();
    if (waited) {
        emit files_changed(); // what they held last is in the files now
    }
}

void EventServerLink::start_ready() {
    for (size_t i = 0; i < running_.size(); ++i) {
        Running& next = running_[i];
        if (next.started) {
            continue;
        }
        const auto first = running_.begin();
        const bool waits = std::any_of(first, first + static_cast<std::ptrdiff_t>(i),
                                       [&](const Running& earlier) { return earlier.files == next.files; });
        if (!waits) {
            next.started = true;
            next.thread->start();
        }
    }
}

void EventServerLink::ended(quint64 id) {
    const auto found =
        std::find_if(running_.begin(), running_.end(), [id](const Running& running) { return running.id == id; });
    if (found == running_.end()) {
        return; // ended by finish() already
    }
    // The current worker may have waited for this one: the files it ends with are then the event's
    // last, and the window has read them before.
    const bool waiting = worker_ != nullptr && !running_.back().started;
    end(static_cast<size_t>(found - running_.begin()));
    start_ready();
    if (waiting && running_.back().started) {
        emit files_changed();
    }
}

void EventServerLink::end(size_t index) {
    const Running running = running_[index];
    running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(index));
    // Returns at once: the thread has emitted its last signal, only its return is left.
    running.thread->wait();
    delete running.worker;
    delete running.thread;
}

template <typename Call> void EventServerLink::to_worker(Call call) {
    EventServerWorker* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker, call] { worker->run([worker, &call] { call(*worker); }); }, Qt::QueuedConnection);
}

void EventServerLink::save(const Json& record, quint64 request) {
    if (worker_ == nullptr) {
        ServerSaveReply reply;
        reply.request = request;
        reply.error = QCoreApplication::translate("logger::EventServer", "server event tidak aktif");
        emit save_finished(reply);
        return;
    }
    to_worker([record, request](EventServerWorker& worker) { worker.save_one(record, request); });
}

void EventServerLink::import_records(const std::vector<Json>& records, quint64 request) {
    if (worker_ == nullptr) {
        ServerImportReply reply;
        reply.request = request;
        for (qsizetype i = 0; i < qsizetype(records.size()); ++i) {
            reply.failed.emplace_back(
                i, QCoreApplication::translate("logger::EventServer", "server event tidak aktif"));
        }
        emit import_finished(reply);
        return;
    }
    to_worker([records, request](EventServerWorker& worker) { worker.import_many(records, request); });
}

void EventServerLink::remove(qsizetype position, const RowIdentity& shown, quint64 request) {
    if (worker_ == nullptr) {
        ServerRemoveReply reply;
        reply.request = request;
        reply.error = QCoreApplication::translate("logger::EventServer", "server event tidak aktif");
        emit remove_finished(reply);
        return;
    }
    to_worker([position, shown, request](EventServerWorker& worker) {
        worker.remove_one(position, shown, request);
    });
}

namespace {
// A revision or a restore asked of a link whose event is not on a server.
void answer_inactive(EventServerLink& link, const QString& uuid, quint64 request, bool restore) {
    ServerRevisionReply reply;
    reply.request = request;
    reply.uuid = uuid;
    reply.restore = restore;
    reply.error = QCoreApplication::translate("logger::EventServer", "server event tidak aktif");
    emit link.revision_finished(reply);
}
} // namespace

void EventServerLink::revise(const QString& uuid, const Json& record, qint64 base_revision, quint64 request,
                             const Json& expected) {
    if (worker_ == nullptr) {
        answer_inactive(*this, uuid, request, false);
        return;
    }
    to_worker([uuid, record, base_revision, request, expected](EventServerWorker& worker) {
        worker.revise_one(uuid, record, base_revision, request, expected);
    });
}

void EventServerLink::restore(const QString& uuid, quint64 request) {
    if (worker_ == nullptr) {
        answer_inactive(*this, uuid, request, true);
        return;
    }
    to_worker([uuid, request](EventServerWorker& worker) { worker.restore_one(uuid, request); });
}

void EventServerLink::list_removed(quint64 request) {
    if (worker_ == nullptr) {
        emit removed_listed(request, {},
                            QCoreApplication::translate("logger::EventServer", "server event tidak aktif"));
        return;
    }
    to_worker([request](EventServerWorker& worker) { worker.list_removed(request); });
}

void EventServerLink::take_status(const ServerStatus& status) {
    status_ = status;
    emit status_changed(status_);
}

Result<QString> probe_event_server(const QString& conninfo, const QString& event) {
    const auto options = event_server_options(conninfo);
    if (!options) {
        return Result<QString>::failure(mask_secrets(options.error()));
    }
    auto connected = PgConnection::connect(options.value(), Clock::now() + connect_time);
    if (!connected) {
        return Result<QString>::failure(mask_secrets(connected.error()));
    }
    PgConnection conn = std::move(connected.value());
    if (!conn.peer_is_local() && !conn.ssl_in_use()) {
        return Result<QString>::failure(
            QCoreApplication::translate("logger::EventServer", "koneksi ke %1 tanpa TLS ditolak")
                .arg(conn.host()));
    }
    QString mismatch;
    bool fatal = false;
    if (!check_schema(conn, mismatch, fatal)) {
        return Result<QString>::failure(mismatch);
    }
    PgResult result;
    PgError error;
    if (!conn.exec(
            "SELECT count(*), count(DISTINCT station) FROM contacts WHERE event = $1 AND removed_at IS NULL",
            {event}, Clock::now() + statement_time, result, error)) {
        return Result<QString>::failure(error.message);
    }
    return QCoreApplication::translate("logger::EventServer",
                                       "OK: PostgreSQL %1 di %2%3, skema %4; event %5: %6 QSO, %7 stasiun")
        .arg(conn.server_version(), conn.host(), conn.ssl_in_use() ? QStringLiteral(" (TLS)") : QString())
        .arg(event_schema_version)
        .arg(event, result.text(0, 0), result.text(0, 1));
}

} // namespace logger
