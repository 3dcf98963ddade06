#include "logger/server/event_server.h"

#include "common/adif_writer.h"
#include "common/atomic_file.h"
#include "common/event_lock.h"
#include "common/log_journal.h"
#include "common/paths.h"
#include "logger/log/contact_rows.h"
#include "logger/log/event_log.h"
#include "logger/server/pg_connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>

namespace logger {

using common::Json;
using common::Result;
using common::Status;

namespace {

constexpr int schema_version = 1;
constexpr const char* channel = "station_contacts";
constexpr auto statement_time = std::chrono::seconds(5);
constexpr auto connect_time = std::chrono::seconds(5);

// The thirteen record members, in the order of the log and of the table's columns after
// id, uuid and station.
constexpr std::array<const char*, 13> record_members = {"date",  "time",     "time_off", "call", "name",
                                                        "prov",  "operator", "mode",     "band", "freq",
                                                        "rst_s", "rst_r",    "grid"};

const char* const select_rows_sql =
    "SELECT id, uuid, station, date, time, time_off, call, name, prov, operator, mode, band, freq, "
    "rst_s, rst_r, grid FROM contacts WHERE event = $1 ORDER BY id";
const char* const select_ids_sql =
    "SELECT id, uuid, station, date, time, time_off, call, name, prov, operator, mode, band, freq, "
    "rst_s, rst_r, grid FROM contacts WHERE event = $1 AND id = ANY($2::bigint[]) ORDER BY id";
const char* const insert_sql =
    "INSERT INTO contacts (uuid, event, station, date, time, time_off, call, name, prov, operator, mode, "
    "band, freq, rst_s, rst_r, grid) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, "
    "$14, $15, $16) ON CONFLICT (uuid) DO NOTHING RETURNING id";
const char* const id_of_uuid_sql = "SELECT id FROM contacts WHERE uuid = $1";
const char* const first_of_key_sql =
    "SELECT station, time, operator FROM contacts WHERE event = $1 AND call = $2 AND date = $3 AND "
    "band = $4 AND freq = $5";
const char* const delete_sql = "DELETE FROM contacts WHERE uuid = $1 AND event = $2";

QString member(const Json& record, const char* key) {
    return common::text_member(record, key);
}

// What a row of the local log is on the server.
struct RowMeta {
    qint64 id = 0; // 0: not on the server (waiting in the outbox, or refused)
    QString uuid;
    QString station;
    bool refused = false;
};

struct OutboxEntry {
    bool insert = true; // else a removal
    QString uuid;
    QString station;
    Json record; // of an insert
};

Json meta_json(const RowMeta& meta) {
    Json item = Json::object();
    item["uuid"] = common::utf8(meta.uuid);
    item["station"] = common::utf8(meta.station);
    item["id"] = meta.id;
    if (meta.refused) {
        item["refused"] = true;
    }
    return item;
}

Json outbox_json(const std::vector<OutboxEntry>& outbox) {
    Json entries = Json::array();
    for (const OutboxEntry& entry : outbox) {
        Json item = Json::object();
        item["op"] = entry.insert ? "insert" : "delete";
        item["uuid"] = common::utf8(entry.uuid);
        if (entry.insert) {
            item["station"] = common::utf8(entry.station);
            item["record"] = entry.record;
        }
        entries.push_back(std::move(item));
    }
    return entries;
}

std::optional<Json> read_json_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    auto parsed = common::parse_json(file.readAll());
    if (!parsed) {
        return std::nullopt;
    }
    return std::move(parsed).value();
}

bool same_contact(const Json& a, const Json& b) {
    for (const char* key : {"call", "date", "time", "band", "freq"}) {
        if (member(a, key) != member(b, key)) {
            return false;
        }
    }
    return true;
}

QString duplicate_key(const Json& record) {
    return QStringList{member(record, "call"), member(record, "date"), member(record, "band"),
                       member(record, "freq")}
        .join(QChar(0));
}

// The server's schema is the one this logger speaks; else why not, and whether waiting can mend it.
bool check_schema(PgConnection& conn, QString& error, bool& fatal) {
    PgResult result;
    PgError failure;
    if (!conn.exec("SELECT version FROM schema_version", {}, Clock::now() + statement_time, result,
                   failure)) {
        error = failure.sql_state == QStringLiteral("42P01")
                    ? QStringLiteral("server tidak memiliki skema event (terapkan server/schema.sql)")
                    : failure.message;
        fatal = !failure.connection_lost;
        return false;
    }
    if (result.rows() != 1 || result.number(0, 0) != schema_version) {
        error = QStringLiteral("versi skema server %1, logger ini memerlukan versi %2 (server/schema.sql)")
                    .arg(result.rows() == 1 ? result.text(0, 0) : QStringLiteral("tidak diketahui"))
                    .arg(schema_version);
        fatal = true;
        return false;
    }
    return true;
}

} // namespace

QString server_rows_path(const QString& logs_dir, const QString& event) {
    return QDir(logs_dir).filePath(event + QStringLiteral(".server"));
}

QString outbox_path(const QString& logs_dir, const QString& event) {
    return QDir(logs_dir).filePath(event + QStringLiteral(".outbox"));
}

// Lives on the link's thread; owns the connection, the event's rows and the outbox.
class EventServerWorker final : public QObject {
public:
    EventServerWorker(EventServerLink* link, ServerEventConfig config)
        : link_(link), config_(std::move(config)),
          log_json_(QDir(config_.logs_dir).filePath(config_.event + QStringLiteral(".json"))),
          log_adif_(QDir(config_.logs_dir).filePath(config_.event + QStringLiteral(".adi"))) {}

    void start();
    void stop();
    // Each command ends by taking the notifications that came with its answers: libpq has read
    // them off the socket, so the socket's notifier will not tell of them.
    void save(const Json& record, quint64 request) {
        save_one(record, request);
        drain_notifications();
    }
    void remove(qsizetype position, const RowIdentity& shown, quint64 request) {
        remove_one(position, shown, request);
        drain_notifications();
    }

private:
    void save_one(const Json& record, quint64 request);
    void remove_one(qsizetype position, const RowIdentity& shown, quint64 request);
    void drain_notifications() {
        if (conn_.is_open()) {
            read_notifications();
        }
    }
    // --- the connection
    void try_connect();
    void watch_connect(PgConnection::ConnectStep step);
    void stop_watching_connect();
    void advance_connect();
    void connect_timed_out();
    void connected();
    void connect_failed(const QString& error, bool fatal);
    void drop_notifier();
    bool sync_after_connect(QString& error, bool& fatal);
    void lost(const QString& error);
    void read_notifications();
    void apply_notifications(const std::vector<std::string>& payloads);
    void flush_outbox();

    // --- rows
    void load_local();
    bool fetch_rows(const char* sql, const QStringList& params, std::vector<std::pair<RowMeta, Json>>& rows,
                    PgError& error);
    qsizetype insert_server_row(RowMeta meta, Json record);
    qsizetype find_uuid(const QString& uuid) const;
    qsizetype server_row_count() const;
    void normalise_order();

    // --- files
    // The log, the live ADIF file and the rows file follow the rows in memory once the commands
    // waiting on this thread have run, so that a burst of saves or notifications costs one write.
    // `appended_last`: the change was one contact added at the end.
    void write_local(bool appended_last);
    // Writes what changed and tells the link how it went.
    void write_pending();
    common::Status write_local_files(bool appended_last);
    Status write_outbox();

    // --- replies
    void publish_status();
    void post(std::function<void(EventServerLink&)> call);

    EventServerLink* link_;
    ServerEventConfig config_;
    QString log_json_;
    QString log_adif_;
    PgConnection conn_;
    PgConnection pending_; // being connected
    QSocketNotifier* connect_notifier_ = nullptr;
    QTimer* connect_deadline_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* retry_ = nullptr;
    bool stopping_ = false;
    QString last_error_;
    bool last_fatal_ = false;

    Json records_ = Json::array(); // the local log, in order
    std::vector<RowMeta> meta_;    // beside records_
    QTimer* write_timer_ = nullptr;
    int appended_since_write_ = 0; // contacts added at the end since the last write
    bool whole_write_ = false;     // any other change since then
    QByteArray log_bytes_;         // the log file as the last write here left it; empty: unknown
    QByteArray rows_bytes_;        // likewise the rows file, one JSON object a line
    std::vector<OutboxEntry> outbox_;
};

void EventServerWorker::post(std::function<void(EventServerLink&)> call) {
    EventServerLink* link = link_;
    // The link outlives the thread: its destructor waits for it.
    QMetaObject::invokeMethod(
        link, [link, call = std::move(call)] { call(*link); }, Qt::QueuedConnection);
}

void EventServerWorker::start() {
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    QObject::connect(retry_, &QTimer::timeout, this, &EventServerWorker::try_connect);
    write_timer_ = new QTimer(this);
    write_timer_->setSingleShot(true);
    QObject::connect(write_timer_, &QTimer::timeout, this, &EventServerWorker::write_pending);
    connect_deadline_ = new QTimer(this);
    connect_deadline_->setSingleShot(true);
    QObject::connect(connect_deadline_, &QTimer::timeout, this, &EventServerWorker::connect_timed_out);
    load_local();
    if (!config_.refused.isEmpty()) {
        last_error_ = config_.refused;
        last_fatal_ = true;
        publish_status();
        return;
    }
    publish_status();
    try_connect();
}

void EventServerWorker::stop() {
    // Commands queued before the stop have run already: the queue is in order.
    stopping_ = true;
    write_pending();
    // Timers and notifiers go on this thread; the worker itself is deleted once the thread ended.
    delete notifier_;
    notifier_ = nullptr;
    delete retry_;
    retry_ = nullptr;
    delete connect_notifier_;
    connect_notifier_ = nullptr;
    delete connect_deadline_;
    connect_deadline_ = nullptr;
    delete write_timer_;
    write_timer_ = nullptr;
    pending_.close();
    conn_.close();
}

void EventServerWorker::load_local() {
    const EventLog log = read_event_log(log_json_);
    if (log.state == EventLog::State::ok) {
        records_ = log.records;
    }
    meta_.assign(records_.size(), RowMeta{});
    // The rows file describes the log only when it has one line per record of it; a write of it
    // cut short is undone first.
    (void)common::roll_back_log_journal(server_rows_path(config_.logs_dir, config_.event));
    QFile rows_file(server_rows_path(config_.logs_dir, config_.event));
    const QList<QByteArray> lines =
        rows_file.open(QIODevice::ReadOnly) ? rows_file.readAll().split('\n') : QList<QByteArray>();
    if (lines.size() == static_cast<qsizetype>(records_.size()) + 1 && lines.back().isEmpty()) {
        for (size_t i = 0; i < records_.size(); ++i) {
            const QByteArray& line = lines[static_cast<qsizetype>(i)];
            const auto parsed = common::parse_json(line);
            const Json item = parsed ? parsed.value() : Json();
            if (!item.is_object()) {
                continue;
            }
            meta_[i].uuid = member(item, "uuid");
            meta_[i].station = member(item, "station");
            const Json id = item.value("id", Json(0));
            meta_[i].id = id.is_number_integer() ? id.get<qint64>() : 0;
            meta_[i].refused = item.value("refused", false);
        }
    }
    if (const auto entries = read_json_file(outbox_path(config_.logs_dir, config_.event));
        entries && entries->is_array()) {
        for (const Json& item : *entries) {
            if (!item.is_object()) {
                continue;
            }
            OutboxEntry entry;
            entry.insert = member(item, "op") != QStringLiteral("delete");
            entry.uuid = member(item, "uuid");
            entry.station = member(item, "station");
            entry.record = item.value("record", Json::object());
            if (!entry.uuid.isEmpty()) {
                outbox_.push_back(std::move(entry));
            }
        }
    }
}

// A connection is made step by step on this thread's event loop, so that a save made while the
// server is slow to answer goes to the outbox at once instead of waiting for the attempt.
void EventServerWorker::try_connect() {
    if (stopping_ || conn_.is_open() || pending_.is_open()) {
        return;
    }
    auto started = PgConnection::start_connect(config_.options);
    if (!started) {
        connect_failed(started.error(), false);
        return;
    }
    pending_ = std::move(started.value());
    connect_deadline_->start(static_cast<int>(std::chrono::milliseconds(connect_time).count()));
    watch_connect(PgConnection::ConnectStep::write);
}

void EventServerWorker::watch_connect(PgConnection::ConnectStep step) {
    stop_watching_connect();
    connect_notifier_ = new QSocketNotifier(
        pending_.socket(),
        step == PgConnection::ConnectStep::write ? QSocketNotifier::Write : QSocketNotifier::Read, this);
    QObject::connect(connect_notifier_, &QSocketNotifier::activated, this,
                     &EventServerWorker::advance_connect);
}

void EventServerWorker::stop_watching_connect() {
    if (connect_notifier_ != nullptr) {
        // It may be the sender of the call that got here.
        connect_notifier_->setEnabled(false);
        connect_notifier_->deleteLater();
        connect_notifier_ = nullptr;
    }
}

void EventServerWorker::advance_connect() {
    if (!pending_.is_open()) {
        return;
    }
    QString error;
    const PgConnection::ConnectStep step = pending_.connect_poll(error);
    if (step == PgConnection::ConnectStep::read || step == PgConnection::ConnectStep::write) {
        watch_connect(step); // libpq may have moved on to another socket
        return;
    }
    stop_watching_connect();
    connect_deadline_->stop();
    if (step == PgConnection::ConnectStep::failed) {
        pending_.close();
        connect_failed(error, false);
        return;
    }
    conn_ = std::move(pending_);
    connected();
}

void EventServerWorker::connect_timed_out() {
    stop_watching_connect();
    pending_.close();
    connect_failed(QStringLiteral("server tidak menjawab (batas waktu)"), false);
}

void EventServerWorker::connected() {
    QString error;
    bool fatal = false;
    if (!is_local_host(conn_.host()) && !conn_.ssl_in_use()) {
        error = QStringLiteral("koneksi ke %1 tanpa TLS ditolak").arg(conn_.host());
        fatal = true;
    } else if (sync_after_connect(error, fatal)) {
        last_error_.clear();
        last_fatal_ = false;
        notifier_ = new QSocketNotifier(conn_.socket(), QSocketNotifier::Read, this);
        QObject::connect(notifier_, &QSocketNotifier::activated, this,
                         &EventServerWorker::read_notifications);
        flush_outbox();
        if (conn_.is_open()) {
            publish_status();
            return;
        }
        error = last_error_;
    }
    connect_failed(error, fatal);
}

void EventServerWorker::drop_notifier() {
    if (notifier_ != nullptr) {
        // Its own signal may be what brought us here.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
}

void EventServerWorker::connect_failed(const QString& error, bool fatal) {
    drop_notifier();
    conn_.close();
    last_error_ = error;
    last_fatal_ = fatal;
    publish_status();
    // A wrong schema or a plain-text connection is not mended by waiting; still, the server may be
    // fixed while the logger runs.
    if (!stopping_ && retry_ != nullptr) {
        retry_->start(fatal ? std::max(config_.retry_ms, 30'000) : config_.retry_ms);
    }
}

void EventServerWorker::lost(const QString& error) {
    drop_notifier();
    conn_.close();
    last_error_ = error;
    last_fatal_ = false;
    if (!stopping_ && retry_ != nullptr && !retry_->isActive()) {
        retry_->start(config_.retry_ms);
    }
}

bool EventServerWorker::fetch_rows(const char* sql, const QStringList& params,
                                   std::vector<std::pair<RowMeta, Json>>& rows, PgError& error) {
    PgResult result;
    if (!conn_.exec(sql, params, Clock::now() + statement_time, result, error)) {
        return false;
    }
    for (int r = 0; r < result.rows(); ++r) {
        RowMeta meta;
        meta.id = result.number(r, 0);
        meta.uuid = result.text(r, 1);
        meta.station = result.text(r, 2);
        Json record = Json::object();
        for (size_t m = 0; m < record_members.size(); ++m) {
            record[record_members[m]] = common::utf8(result.text(r, static_cast<int>(m) + 3));
        }
        rows.emplace_back(std::move(meta), std::move(record));
    }
    return true;
}

bool EventServerWorker::sync_after_connect(QString& error, bool& fatal) {
    PgResult result;
    PgError failure;
    const auto deadline = [] { return Clock::now() + statement_time; };
    // Listening first: a contact saved between the listen and the read below is then read twice,
    // never missed.
    if (!conn_.exec("LISTEN station_contacts", {}, deadline(), result, failure)) {
        error = failure.message;
        return false;
    }
    if (!check_schema(conn_, error, fatal)) {
        return false;
    }
    std::vector<std::pair<RowMeta, Json>> server;
    if (!fetch_rows(select_rows_sql, {config_.event}, server, failure)) {
        error = failure.message;
        return false;
    }

    // The event as the server holds it, then what only this station has: contacts waiting in the
    // outbox, contacts the server refused, and contacts logged before the event had a server.
    std::set<QString> server_uuids;
    std::unordered_map<std::string, qsizetype> server_keys;
    for (qsizetype i = 0; i < static_cast<qsizetype>(server.size()); ++i) {
        server_uuids.insert(server[static_cast<size_t>(i)].first.uuid);
        server_keys.emplace(duplicate_key(server[static_cast<size_t>(i)].second).toStdString(), i);
    }
    std::set<QString> waiting_inserts;
    std::set<QString> waiting_removals;
    for (const OutboxEntry& entry : outbox_) {
        (entry.insert ? waiting_inserts : waiting_removals).insert(entry.uuid);
    }

    Json records = Json::array();
    std::vector<RowMeta> meta;
    std::set<QString> adopted; // UUIDs of the local rows kept below
    for (auto& [row, record] : server) {
        if (waiting_removals.count(row.uuid) == 0) {
            meta.push_back(row);
            records.push_back(std::move(record));
        }
    }
    for (size_t i = 0; i < meta_.size(); ++i) {
        RowMeta row = meta_[i];
        const Json& record = records_[i];
        if (!row.uuid.isEmpty() && server_uuids.count(row.uuid) != 0) {
            continue; // on the server, already placed
        }
        if (row.refused || waiting_inserts.count(row.uuid) != 0) {
            row.id = 0;
        } else if (row.id != 0) {
            continue; // removed on the server by another station
        } else {
            // A contact of the local log that the server has never seen.
            const auto key = server_keys.find(duplicate_key(record).toStdString());
            if (key != server_keys.end() &&
                same_contact(server[static_cast<size_t>(key->second)].second, record)) {
                continue;
            }
            // Waiting in the outbox already (the rows file was lost): it keeps its UUID.
            const auto waiting = std::find_if(outbox_.begin(), outbox_.end(), [&](const OutboxEntry& e) {
                return e.insert && same_contact(e.record, record) && adopted.count(e.uuid) == 0;
            });
            if (waiting != outbox_.end()) {
                row.uuid = waiting->uuid;
                row.station = waiting->station;
            } else {
                row.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
                row.station = config_.station;
                outbox_.push_back(OutboxEntry{true, row.uuid, row.station, record});
            }
            row.id = 0;
        }
        adopted.insert(row.uuid);
        meta.push_back(row);
        records.push_back(record);
    }
    const bool changed =
        records != records_ || meta.size() != meta_.size() ||
        !std::equal(meta.begin(), meta.end(), meta_.begin(), [](const RowMeta& a, const RowMeta& b) {
            return a.id == b.id && a.uuid == b.uuid && a.station == b.station && a.refused == b.refused;
        });
    records_ = std::move(records);
    meta_ = std::move(meta);
    if (changed) {
        write_outbox();
        write_local(false);
    }
    return true;
}

qsizetype EventServerWorker::server_row_count() const {
    return std::count_if(meta_.begin(), meta_.end(), [](const RowMeta& m) { return m.id != 0; });
}

qsizetype EventServerWorker::find_uuid(const QString& uuid) const {
    const auto it =
        std::find_if(meta_.begin(), meta_.end(), [&](const RowMeta& m) { return m.uuid == uuid; });
    return it == meta_.end() ? -1 : it - meta_.begin();
}

// Server rows come first, by id; rows that only this station has follow them.
qsizetype EventServerWorker::insert_server_row(RowMeta meta, Json record) {
    const auto server_end =
        std::find_if(meta_.begin(), meta_.end(), [](const RowMeta& m) { return m.id == 0; });
    const auto at = std::upper_bound(meta_.begin(), server_end, meta.id,
                                     [](qint64 id, const RowMeta& m) { return id < m.id; });
    const auto index = at - meta_.begin();
    meta_.insert(at, std::move(meta));
    records_.insert(records_.begin() + index, std::move(record));
    return index;
}

void EventServerWorker::normalise_order() {
    std::vector<size_t> order(meta_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const bool sa = meta_[a].id != 0, sb = meta_[b].id != 0;
        if (sa != sb) {
            return sa;
        }
        return sa && meta_[a].id < meta_[b].id;
    });
    Json records = Json::array();
    std::vector<RowMeta> meta;
    for (size_t i : order) {
        records.push_back(std::move(records_[i]));
        meta.push_back(std::move(meta_[i]));
    }
    records_ = std::move(records);
    meta_ = std::move(meta);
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
    const Status written = write_local_files(one_appended);
    if (!written) {
        // The next write starts from the files as they are.
        log_bytes_.clear();
        rows_bytes_.clear();
        post([error = written.error()](EventServerLink& link) { emit link.files_failed(error); });
        return;
    }
    post([](EventServerLink& link) { emit link.files_changed(); });
}

Status EventServerWorker::write_local_files(bool appended_last) {
    common::ensure_folder(config_.logs_dir);
    // The event's files change only under the event's lock, as in every other save and removal.
    const auto lock = common::take_event_lock(log_json_);
    if (!lock) {
        return Status::failure(lock.error());
    }
    // The lock rolls back a log write cut short; a rows file write cut short is rolled back here.
    const QString rows_path = server_rows_path(config_.logs_dir, config_.event);
    if (Status s = common::roll_back_log_journal(rows_path); !s) {
        return s;
    }
    // A contact added at the end costs its own text: it is spliced into the log as the last write
    // left it, and its line appended to the ADIF file and to the rows file.
    // Another program may have written the log meanwhile: then it is written whole.
    if (appended_last && !records_.empty() && !log_bytes_.isEmpty() && !rows_bytes_.isEmpty() &&
        QFile::exists(log_adif_) && QFileInfo(log_json_).size() == log_bytes_.size()) {
        // Over the closing bracket in place, behind the log's journal, as a file save does.
        if (const auto tail = house_record_tail(log_bytes_, records_.back())) {
            if (Status s = common::write_log_tail(log_json_, log_bytes_.size() - 2, *tail); !s) {
                return s;
            }
            log_bytes_.chop(2);
            log_bytes_.append(*tail);
        } else {
            auto text = append_house_record(log_bytes_, records_.back(), true);
            if (!text) {
                return Status::failure(text.error());
            }
            if (Status s = common::write_file_atomically(log_json_, text.value()); !s) {
                return s;
            }
            log_bytes_ = std::move(text.value());
        }
        if (Status s = common::export_to_adif(records_.back(), log_adif_, config_.adif_station_call); !s) {
            return s;
        }
        // The rows file gets its line the same way, behind a journal of its own.
        const QByteArray line = QByteArray::fromStdString(meta_json(meta_.back()).dump()) + '\n';
        if (Status s = common::write_log_tail(rows_path, rows_bytes_.size(), line); !s) {
            return s;
        }
        rows_bytes_ += line;
        return Status::success();
    }

    if (records_.empty() && !QFile::exists(log_json_)) {
        log_bytes_.clear();
    } else {
        if (Status s = write_event_log(log_json_, records_); !s) {
            return s;
        }
        QFile log(log_json_);
        log_bytes_ = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
    if (Status s = common::rebuild_adif(records_, log_adif_, config_.adif_station_call); !s) {
        return s;
    }
    QByteArray rows;
    for (const RowMeta& meta : meta_) {
        rows += QByteArray::fromStdString(meta_json(meta).dump()) + '\n';
    }
    if (Status s = common::write_file_atomically(rows_path, rows); !s) {
        return s;
    }
    rows_bytes_ = std::move(rows);
    return Status::success();
}

Status EventServerWorker::write_outbox() {
    const QString path = outbox_path(config_.logs_dir, config_.event);
    if (outbox_.empty()) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            return Status::failure(QStringLiteral("tidak dapat menghapus %1").arg(path));
        }
        return Status::success();
    }
    common::ensure_folder(config_.logs_dir);
    return common::write_file_atomically(path, common::to_house_json_bytes(outbox_json(outbox_)));
}

void EventServerWorker::publish_status() {
    ServerStatus status;
    status.connected = conn_.is_open();
    std::set<QString> stations;
    for (size_t i = 0; i < meta_.size(); ++i) {
        if (meta_[i].id != 0) {
            ++status.contacts;
            stations.insert(meta_[i].station);
        }
        if (meta_[i].refused) {
            status.refused_positions.push_back(static_cast<qsizetype>(i));
        }
    }
    status.stations = static_cast<qsizetype>(stations.size());
    status.waiting = static_cast<qsizetype>(outbox_.size());
    status.error = last_error_;
    status.fatal = last_fatal_;
    post([status](EventServerLink& link) { link.take_status(status); });
}

void EventServerWorker::read_notifications() {
    // Fetching the rows of one batch can bring in the next one, which the socket's notifier will
    // not tell of: read until nothing is left.
    while (conn_.is_open()) {
        std::vector<std::string> payloads;
        if (!conn_.take_notifications(channel, payloads)) {
            lost(QStringLiteral("koneksi ke server terputus"));
            publish_status();
            return;
        }
        if (payloads.empty()) {
            return;
        }
        apply_notifications(payloads);
    }
}

void EventServerWorker::apply_notifications(const std::vector<std::string>& payloads) {
    QStringList new_ids;
    bool removed = false;
    const std::string event = config_.event.toStdString();
    for (const std::string& payload : payloads) {
        const auto parsed = common::parse_json(QByteArray::fromStdString(payload));
        const Json note = parsed ? parsed.value() : Json();
        if (!note.is_object() || note.value("event", std::string()) != event) {
            continue;
        }
        const QString uuid = member(note, "uuid");
        if (note.value("op", std::string()) == "delete") {
            if (const qsizetype at = find_uuid(uuid); at >= 0 && meta_[static_cast<size_t>(at)].id != 0) {
                meta_.erase(meta_.begin() + at);
                records_.erase(records_.begin() + at);
                removed = true;
            }
        } else if (find_uuid(uuid) < 0) {
            new_ids.append(QString::number(note.value("id", 0LL)));
        }
    }
    bool appended_last = !removed;
    bool added = false;
    if (!new_ids.isEmpty()) {
        std::vector<std::pair<RowMeta, Json>> rows;
        PgError error;
        if (!fetch_rows(select_ids_sql,
                        {config_.event, QStringLiteral("{%1}").arg(new_ids.join(QLatin1Char(',')))}, rows,
                        error)) {
            if (error.connection_lost) {
                lost(error.message);
            }
        }
        appended_last = appended_last && rows.size() == 1;
        for (auto& [meta, record] : rows) {
            if (find_uuid(meta.uuid) < 0) {
                const qsizetype at = insert_server_row(std::move(meta), std::move(record));
                appended_last = appended_last && at + 1 == static_cast<qsizetype>(meta_.size());
                added = true;
            }
        }
    }
    if (added || removed) {
        write_local(appended_last && added);
    }
    if (added || removed || !conn_.is_open()) {
        publish_status();
    }
}

void EventServerWorker::flush_outbox() {
    QStringList refused;
    bool changed = false;
    while (!outbox_.empty() && conn_.is_open()) {
        const OutboxEntry& entry = outbox_.front();
        PgResult result;
        PgError error;
        const auto deadline = Clock::now() + statement_time;
        if (!entry.insert) {
            if (!conn_.exec(delete_sql, {entry.uuid, config_.event}, deadline, result, error) &&
                error.connection_lost) {
                break;
            }
            outbox_.erase(outbox_.begin());
            changed = true;
            continue;
        }
        QStringList params{entry.uuid, config_.event, entry.station};
        for (const char* key : record_members) {
            params.append(member(entry.record, key));
        }
        const qsizetype at = find_uuid(entry.uuid);
        if (conn_.exec(insert_sql, params, deadline, result, error)) {
            // Nothing returned: the row went in before, and its answer was lost with the connection.
            if (result.rows() == 0) {
                conn_.exec(id_of_uuid_sql, {entry.uuid}, deadline, result, error);
            }
            if (at >= 0 && result.rows() == 1) {
                meta_[static_cast<size_t>(at)].id = result.number(0, 0);
            }
        } else if (error.connection_lost) {
            break;
        } else if (error.sql_state == QStringLiteral("23505")) {
            PgResult first;
            conn_.exec(first_of_key_sql,
                       {config_.event, member(entry.record, "call"), member(entry.record, "date"),
                        member(entry.record, "band"), member(entry.record, "freq")},
                       deadline, first, error);
            const QString station = first.rows() == 1 ? first.text(0, 0) : QStringLiteral("?");
            refused.append(QStringLiteral("%1 %2 %3 %4 %5 (sudah dicatat oleh %6)")
                               .arg(member(entry.record, "call"), member(entry.record, "date"),
                                    member(entry.record, "time"), member(entry.record, "band"),
                                    member(entry.record, "freq"), station));
            if (at >= 0) {
                meta_[static_cast<size_t>(at)].refused = true;
            }
        } else {
            // Refused for another reason (rights, a value the server does not take): kept locally
            // and marked like a duplicate, so that nothing is dropped and nothing is retried forever.
            refused.append(QStringLiteral("%1 %2 %3 (%4)")
                               .arg(member(entry.record, "call"), member(entry.record, "date"),
                                    member(entry.record, "time"), error.message));
            if (at >= 0) {
                meta_[static_cast<size_t>(at)].refused = true;
            }
        }
        outbox_.erase(outbox_.begin());
        changed = true;
    }
    if (!conn_.is_open()) {
        lost(QStringLiteral("koneksi ke server terputus"));
    }
    if (changed) {
        write_outbox();
        normalise_order();
        write_local(false);
    }
    if (!refused.isEmpty()) {
        post([refused](EventServerLink& link) { emit link.outbox_refused(refused); });
    }
    // Contacts of other stations that arrived while sending.
    drain_notifications();
}

void EventServerWorker::save_one(const Json& record, quint64 request) {
    ServerSaveReply reply;
    reply.request = request;
    reply.record = record;
    const auto answer = [&] { post([reply](EventServerLink& link) { emit link.save_finished(reply); }); };

    // The whole event as this station knows it, the other stations' contacts included. Server
    // rows come first, so a contact kept after a refusal never hides the station that was first.
    if (const auto first = find_duplicate(records_, member(record, "call"), member(record, "date"),
                                          member(record, "band"), member(record, "freq"))) {
        const size_t i = static_cast<size_t>(*first);
        reply.kind = ServerSaveReply::Kind::duplicate;
        reply.duplicate_time =
            common::text_member(records_[i], "time", QStringLiteral("waktu tidak diketahui"));
        reply.duplicate_station = meta_[i].station;
        reply.duplicate_operator = member(records_[i], "operator");
        answer();
        return;
    }

    RowMeta meta;
    meta.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    meta.station = config_.station;
    if (conn_.is_open()) {
        QStringList params{meta.uuid, config_.event, meta.station};
        for (const char* name : record_members) {
            params.append(member(record, name));
        }
        PgResult result;
        PgError error;
        const auto deadline = Clock::now() + statement_time;
        if (conn_.exec(insert_sql, params, deadline, result, error) && result.rows() == 1) {
            meta.id = result.number(0, 0);
            const qsizetype at = insert_server_row(meta, record);
            // Saved once the server has it; the local files follow at once.
            reply.kind = ServerSaveReply::Kind::saved;
            answer();
            write_local(at + 1 == static_cast<qsizetype>(meta_.size()));
            publish_status();
            return;
        }
        if (!error.connection_lost) {
            if (error.sql_state == QStringLiteral("23505")) {
                PgResult first;
                conn_.exec(first_of_key_sql,
                           {config_.event, member(record, "call"), member(record, "date"),
                            member(record, "band"), member(record, "freq")},
                           Clock::now() + statement_time, first, error);
                reply.kind = ServerSaveReply::Kind::duplicate;
                reply.duplicate_station = first.rows() == 1 ? first.text(0, 0) : QStringLiteral("?");
                reply.duplicate_time =
                    first.rows() == 1 ? first.text(0, 1) : QStringLiteral("waktu tidak diketahui");
                reply.duplicate_operator = first.rows() == 1 ? first.text(0, 2) : QString();
            } else {
                reply.kind = ServerSaveReply::Kind::failed;
                reply.error =
                    error.message.isEmpty() ? QStringLiteral("server tidak mengembalikan id") : error.message;
            }
            answer();
            return;
        }
        lost(error.message);
    }

    // Offline: the outbox first, so that a contact in the log is always either on the server or
    // waiting for it.
    outbox_.push_back(OutboxEntry{true, meta.uuid, meta.station, record});
    if (const Status queued = write_outbox(); !queued) {
        outbox_.pop_back();
        reply.kind = ServerSaveReply::Kind::failed;
        reply.error = queued.error();
        answer();
        return;
    }
    meta_.push_back(meta);
    records_.push_back(record);
    reply.kind = ServerSaveReply::Kind::queued;
    answer();
    write_local(true);
    publish_status();
}

void EventServerWorker::remove_one(qsizetype position, const RowIdentity& shown, quint64 request) {
    ServerRemoveReply reply;
    reply.request = request;
    const auto answer = [&] { post([reply](EventServerLink& link) { emit link.remove_finished(reply); }); };
    const auto missing = QStringLiteral("-");
    if (position < 0 || position >= static_cast<qsizetype>(meta_.size()) ||
        common::text_member(records_[static_cast<size_t>(position)], "call", missing) != shown.call ||
        common::text_member(records_[static_cast<size_t>(position)], "date", missing) != shown.date ||
        common::text_member(records_[static_cast<size_t>(position)], "time", missing) != shown.time) {
        reply.kind = ServerRemoveReply::Kind::stale;
        answer();
        return;
    }
    const RowMeta meta = meta_[static_cast<size_t>(position)];
    const auto waiting = std::find_if(outbox_.begin(), outbox_.end(),
                                      [&](const OutboxEntry& e) { return e.insert && e.uuid == meta.uuid; });
    reply.kind = ServerRemoveReply::Kind::removed;
    if (waiting != outbox_.end()) {
        outbox_.erase(waiting); // never sent: nothing to remove on the server
    } else if (meta.id != 0) {
        bool queue = !conn_.is_open();
        PgResult result;
        PgError error;
        if (!queue && !conn_.exec(delete_sql, {meta.uuid, config_.event}, Clock::now() + statement_time,
                                  result, error)) {
            if (!error.connection_lost) {
                reply.kind = ServerRemoveReply::Kind::failed;
                reply.error = error.message;
                answer();
                return;
            }
            lost(error.message);
            queue = true;
        }
        if (queue) {
            outbox_.push_back(OutboxEntry{false, meta.uuid, {}, {}});
            reply.kind = ServerRemoveReply::Kind::queued;
        }
    }
    if (const Status queued = write_outbox(); !queued) {
        reply.kind = ServerRemoveReply::Kind::failed;
        reply.error = queued.error();
        answer();
        return;
    }
    meta_.erase(meta_.begin() + position);
    records_.erase(records_.begin() + position);
    answer();
    write_local(false);
    publish_status();
}

// --- the link, on the UI thread

EventServerLink::EventServerLink(QObject* parent) : QObject(parent) {}

EventServerLink::~EventServerLink() {
    close();
}

void EventServerLink::open(const ServerEventConfig& config) {
    close();
    config_ = config;
    status_ = ServerStatus{};
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("event-server"));
    worker_ = new EventServerWorker(this, config);
    worker_->moveToThread(thread_);
    EventServerWorker* worker = worker_;
    thread_->start();
    QMetaObject::invokeMethod(
        worker, [worker] { worker->start(); }, Qt::QueuedConnection);
}

void EventServerLink::close() {
    if (thread_ == nullptr) {
        return;
    }
    EventServerWorker* worker = worker_;
    QThread* thread = thread_;
    QMetaObject::invokeMethod(
        worker,
        [worker, thread] {
            worker->stop();
            thread->quit();
        },
        Qt::QueuedConnection);
    thread->wait();
    delete worker;
    delete thread;
    thread_ = nullptr;
    worker_ = nullptr;
}

void EventServerLink::save(const Json& record, quint64 request) {
    if (worker_ == nullptr) {
        ServerSaveReply reply;
        reply.request = request;
        reply.error = QStringLiteral("server event tidak aktif");
        emit save_finished(reply);
        return;
    }
    EventServerWorker* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker, record, request] { worker->save(record, request); }, Qt::QueuedConnection);
}

void EventServerLink::remove(qsizetype position, const RowIdentity& shown, quint64 request) {
    if (worker_ == nullptr) {
        ServerRemoveReply reply;
        reply.request = request;
        reply.error = QStringLiteral("server event tidak aktif");
        emit remove_finished(reply);
        return;
    }
    EventServerWorker* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker, position, shown, request] { worker->remove(position, shown, request); },
        Qt::QueuedConnection);
}

void EventServerLink::take_status(const ServerStatus& status) {
    status_ = status;
    emit status_changed(status_);
}

Result<QString> probe_event_server(const QString& conninfo, const QString& event) {
    const auto options = event_server_options(conninfo);
    if (!options) {
        return Result<QString>::failure(options.error());
    }
    auto connected = PgConnection::connect(options.value(), Clock::now() + connect_time);
    if (!connected) {
        return Result<QString>::failure(connected.error());
    }
    PgConnection conn = std::move(connected.value());
    if (!is_local_host(conn.host()) && !conn.ssl_in_use()) {
        return Result<QString>::failure(QStringLiteral("koneksi ke %1 tanpa TLS ditolak").arg(conn.host()));
    }
    QString mismatch;
    bool fatal = false;
    if (!check_schema(conn, mismatch, fatal)) {
        return Result<QString>::failure(mismatch);
    }
    PgResult result;
    PgError error;
    if (!conn.exec("SELECT count(*), count(DISTINCT station) FROM contacts WHERE event = $1", {event},
                   Clock::now() + statement_time, result, error)) {
        return Result<QString>::failure(error.message);
    }
    return QStringLiteral("OK: PostgreSQL %1 di %2%3, skema %4; event %5: %6 QSO, %7 stasiun")
        .arg(conn.server_version(), conn.host(), conn.ssl_in_use() ? QStringLiteral(" (TLS)") : QString())
        .arg(schema_version)
        .arg(event, result.text(0, 0), result.text(0, 1));
}

} // namespace logger
