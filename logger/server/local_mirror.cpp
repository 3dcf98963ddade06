// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/server/local_mirror.h"

#include "common/adif_writer.h"
#include "common/atomic_file.h"
#include "common/event_lock.h"
#include "common/log_journal.h"
#include "common/paths.h"
#include "logger/log/contact_rows.h"
#include "logger/log/event_log.h"
#include "logger/server/change_feed.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>

namespace logger {

using common::Json;
using common::Status;

namespace {

// Keeps an event's log, its ADIF file and a rows file in step with one list of records held in
// memory. Beside each record stands a RowMeta at the same index, so the two lists are always
// inserted into, erased from and reordered together. Loading matches the rows file to the log line
// by line, and gives up the whole rows file if one line does not fit. Saving takes a cheap path
// for a row added at the end, valid only while the files are as long as the last write left them,
// and otherwise writes everything whole. Callers load first, change rows, then write.
constexpr std::array<std::pair<RowMeta::State, const char*>, 3> state_names = {{
    {RowMeta::State::waiting, "waiting"},
    {RowMeta::State::absent, "absent"},
    {RowMeta::State::unknown, "unknown"},
}};

// Takes only a JSON integer: a missing key, the text "3" or the number 3.0 all give nothing, and
// the caller picks the default.
std::optional<qint64> integer_member(const Json& item, const char* key) {
    const auto found = item.find(key);
    if (found == item.end() || !found->is_number_integer()) {
        return std::nullopt;
    }
    return found->get<qint64>();
}

// Eight hex digits of the record's text: enough to tell a line that describes another record.
std::string record_digest(const Json& record) {
    const QByteArray text = QByteArray::fromStdString(record.dump());
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().left(8).toStdString();
}

// A file that cannot be opened gives the same empty bytes as an empty one. Both parsers here take
// that as no data, so a missing file needs no check of its own.
QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QString server_rows_path(const QString& logs_dir, const QString& event) {
    return QDir(logs_dir).filePath(event + QStringLiteral(".server"));
}

QString refused_path(const QString& logs_dir, const QString& event) {
    return QDir(logs_dir).filePath(event + QStringLiteral(".refused.json"));
}

// The dump has no indent and JSON escapes line breaks inside text, so the header is exactly one
// line. parse_rows_file counts lines and depends on that; the same holds for rows_file_line.
QByteArray rows_file_header(const QString& identity, qint64 change) {
    Json header = Json::object();
    header["server"] = common::utf8(identity);
    header["change"] = change;
    return QByteArray::fromStdString(header.dump()) + '\n';
}

QByteArray rows_file_line(const RowMeta& meta, const Json& record) {
    Json item = Json::object();
    item["digest"] = record_digest(record);
    item["uuid"] = common::utf8(meta.uuid);
    item["station"] = common::utf8(meta.station);
    item["id"] = meta.id;
    item["revision"] = meta.revision;
    // The server state has no name in the table, so a server row is written without "state".
    // Parsing takes the missing member back as server.
    for (const auto& [state, name] : state_names) {
        if (state == meta.state) {
            item["state"] = name;
        }
    }
    return QByteArray::fromStdString(item.dump()) + '\n';
}

std::optional<RowsFile> parse_rows_file(const QByteArray& bytes, const Json& log) {
    const size_t records = log.is_array() ? log.size() : 0;
    const QList<QByteArray> lines = bytes.split('\n');
    // The header, a line for each record, and the empty text after the last line break.
    if (static_cast<size_t>(lines.size()) != records + 2 || !lines.back().isEmpty()) {
        return std::nullopt;
    }
    RowsFile file;
    const auto header = common::parse_json(lines.front());
    if (!header || !header->is_object() || !header->contains("server")) {
        return std::nullopt;
    }
    file.identity = common::text_member(header.value(), "server");
    // A missing, non-integer or negative number becomes 0, the same value load() starts from.
    file.change = std::max<qint64>(0, integer_member(header.value(), "change").value_or(0));
    file.meta.reserve(records);
    for (size_t i = 0; i < records; ++i) {
        const auto parsed = common::parse_json(lines[static_cast<qsizetype>(i) + 1]);
        if (!parsed || !parsed->is_object()) {
            return std::nullopt;
        }
        const Json& item = parsed.value();
        // Line i must describe record i. One mismatch drops the whole file, because after a shift
        // no later line could be relied on to belong to its record.
        if (common::text_member(item, "digest").toStdString() != record_digest(log[i])) {
            return std::nullopt;
        }
        RowMeta meta;
        const QUuid uuid(common::text_member(item, "uuid"));
        // Going through QUuid gives one spelling, lower case without braces, so that find_uuid can
        // compare plain text.
        meta.uuid = uuid.isNull() ? QString() : uuid.toString(QUuid::WithoutBraces);
        meta.station = common::text_member(item, "station");
        meta.id = integer_member(item, "id").value_or(0);
        meta.revision = integer_member(item, "revision").value_or(0);
        const QString state = common::text_member(item, "state");
        // Server is the starting value, so a state text outside the table also reads as server and
        // must then pass the id check below.
        meta.state = RowMeta::State::server;
        for (const auto& [known, name] : state_names) {
            if (state == QLatin1String(name)) {
                meta.state = known;
            }
        }
        // A row without a valid UUID, or a server row without a positive id, falls back to the
        // unknown state with empty fields. The entry is still pushed, since dropping it would
        // shift every later row against its record.
        if (meta.uuid.isEmpty() || (meta.state == RowMeta::State::server && meta.id <= 0)) {
            meta = RowMeta{};
        }
        file.meta.push_back(std::move(meta));
    }
    return file;
}

std::vector<RefusedContact> parse_refused(const QByteArray& bytes) {
    std::vector<RefusedContact> refused;
    const auto parsed = common::parse_json(bytes);
    if (!parsed || !parsed->is_array()) {
        return refused;
    }
    for (const Json& item : parsed.value()) {
        if (!item.is_object()) {
            continue;
        }
        RefusedContact contact;
        contact.record = Json::object();
        // The record is rebuilt from the fixed member list, so other members of the item do not
        // get into it.
        for (const char* key : record_members) {
            contact.record[key] = common::utf8(common::text_member(item, key));
        }
        contact.uuid = common::text_member(item, "uuid");
        contact.reason = common::text_member(item, "reason");
        contact.first_station = common::text_member(item, "first_station");
        refused.push_back(std::move(contact));
    }
    return refused;
}

// Record members and the three extra ones share one flat object, which is the shape parse_refused
// reads back.
QByteArray refused_bytes(const std::vector<RefusedContact>& refused) {
    Json items = Json::array();
    for (const RefusedContact& contact : refused) {
        Json item = Json::object();
        for (const char* key : record_members) {
            item[key] = common::utf8(common::text_member(contact.record, key));
        }
        item["uuid"] = common::utf8(contact.uuid);
        item["reason"] = common::utf8(contact.reason);
        item["first_station"] = common::utf8(contact.first_station);
        items.push_back(std::move(item));
    }
    return common::to_house_json_bytes(items);
}

LocalMirror::LocalMirror(QString logs_dir, QString event, common::AdifStation adif_station_call)
    : logs_dir_(std::move(logs_dir)), event_(std::move(event)),
      adif_station_call_(std::move(adif_station_call)),
      log_json_(QDir(logs_dir_).filePath(event_ + QStringLiteral(".json"))),
      log_adif_(QDir(logs_dir_).filePath(event_ + QStringLiteral(".adi"))) {}

// Replaces everything held in memory, so changes not yet written are lost. A log that did not read
// as ok counts as empty.
void LocalMirror::load() {
    // Taking the event's lock rolls back a write of the log that a kill cut short.
    const auto lock = common::take_event_lock(log_json_);
    const EventLog log = read_event_log(log_json_);
    records_ = log.state == EventLog::State::ok ? log.records : Json::array();
    // Each record starts as unknown, and stays so unless the rows file fits the log as a whole.
    meta_.assign(records_.size(), RowMeta{});
    identity.clear();
    change = 0;
    const QString rows_path = server_rows_path(logs_dir_, event_);
    (void)common::roll_back_log_journal(rows_path);
    if (auto rows = parse_rows_file(read_file(rows_path), records_)) {
        identity = rows->identity;
        change = rows->change;
        meta_ = std::move(rows->meta);
    }
    refused_ = parse_refused(read_file(refused_path(logs_dir_, event_)));
    index_valid_ = false;
    // With no remembered bytes the first write after a load cannot take the append path and writes
    // the files whole.
    log_bytes_.clear();
    rows_bytes_.clear();
}

// Gives the position, or -1. The index is built on the first search after rows moved, so a run of
// erasures costs one rebuild and not one each. Rows without a UUID are left out, and if two rows
// share one, the later position wins.
qsizetype LocalMirror::find_uuid(const QString& uuid) const {
    if (!index_valid_) {
        index_.clear();
        for (size_t i = 0; i < meta_.size(); ++i) {
            if (!meta_[i].uuid.isEmpty()) {
                index_.insert(meta_[i].uuid, static_cast<qsizetype>(i));
            }
        }
        index_valid_ = true;
    }
    const auto found = index_.find(uuid);
    return found == index_.end() ? -1 : found.value();
}

void LocalMirror::set_uuid(qsizetype at, const QString& uuid) {
    meta_[static_cast<size_t>(at)].uuid = uuid;
    if (index_valid_) {
        index_[uuid] = at;
    }
}

qsizetype LocalMirror::add(RowMeta meta, Json record) {
    qsizetype at = size();
    if (meta.state == RowMeta::State::server) {
        // After the last server row with a smaller id; rows not on the server stay behind.
        const auto server_end = std::find_if(
            meta_.begin(), meta_.end(), [](const RowMeta& m) { return m.state != RowMeta::State::server; });
        // Server rows form a sorted run at the front, which the binary search needs. With server
        // ids 10, 20, 30 and then one waiting row, id 25 goes to position 2, and a second 20 also
        // goes to 2, after its equal.
        const auto place = std::upper_bound(meta_.begin(), server_end, meta.id,
                                            [](qint64 id, const RowMeta& m) { return id < m.id; });
        at = place - meta_.begin();
    }
    // An append moves no other row, so the index can be extended. An insertion in the middle
    // shifts the positions behind it and makes the index stale.
    if (at == size()) {
        if (index_valid_ && !meta.uuid.isEmpty()) {
            index_.insert(meta.uuid, at);
        }
    } else {
        index_valid_ = false;
    }
    meta_.insert(meta_.begin() + at, std::move(meta));
    records_.insert(records_.begin() + at, std::move(record));
    return at;
}

void LocalMirror::erase(qsizetype at) {
    meta_.erase(meta_.begin() + at);
    records_.erase(records_.begin() + at);
    index_valid_ = false;
}

void LocalMirror::normalise_order() {
    std::vector<size_t> order(meta_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Server rows come first by id; two other rows compare as equal, and the stable sort leaves
    // them in their present order. For example waiting A, server 7, unknown B, server 3 becomes 3,
    // 7, A, B.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const bool sa = meta_[a].state == RowMeta::State::server;
        const bool sb = meta_[b].state == RowMeta::State::server;
        if (sa != sb) {
            return sa;
        }
        return sa && meta_[a].id < meta_[b].id;
    });
    Json records = Json::array();
    std::vector<RowMeta> meta;
    meta.reserve(order.size());
    // Both lists are rebuilt from the same order, so each record keeps its own RowMeta.
    for (size_t i : order) {
        records.push_back(std::move(records_[i]));
        meta.push_back(std::move(meta_[i]));
    }
    records_ = std::move(records);
    meta_ = std::move(meta);
    index_valid_ = false;
}

Status LocalMirror::write(bool appended_last) {
    common::ensure_folder(logs_dir_);
    // The event's files change only under the event's lock, as in every other save and removal.
    const auto lock = common::take_event_lock(log_json_);
    if (!lock) {
        return Status::failure(lock.error());
    }
    // The lock rolls back a log write cut short; a rows file write cut short is rolled back here.
    const QString rows_path = server_rows_path(logs_dir_, event_);
    // This comes before the size checks below, because rolling back can change the length of the
    // rows file.
    if (Status s = common::roll_back_log_journal(rows_path); !s) {
        return s;
    }
    // A row added at the end costs its own text: it is spliced into the log as the last write left
    // it, and its line appended to the ADIF file and to the rows file. Another program may have
    // written the log meanwhile: then it is written whole.
    if (appended_last && !records_.empty() && !log_bytes_.isEmpty() && !rows_bytes_.isEmpty() &&
        QFile::exists(log_adif_) && QFileInfo(log_json_).size() == log_bytes_.size() &&
        QFileInfo(rows_path).size() == rows_bytes_.size()) {
        // Over the closing bracket in place, behind the log's journal, as a file save does.
        if (const auto tail = house_record_tail(log_bytes_, records_.back())) {
            // The tail replaces the last two bytes of the log: in a log of 500 bytes it is written
            // from offset 498. The copy in memory gets the same cut and addition afterwards, so
            // its size matches the file at the next append.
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
        if (Status s = common::export_to_adif(records_.back(), log_adif_, adif_station_call_); !s) {
            return s;
        }
        // The rows file gets its line the same way, behind a journal of its own.
        const QByteArray line = rows_file_line(meta_.back(), records_.back());
        // Nothing is overwritten here: the line starts at the old end of the file. The header
        // keeps its old change number, so a load after appends gives the number of the last whole
        // write.
        if (Status s = common::write_log_tail(rows_path, rows_bytes_.size(), line); !s) {
            return s;
        }
        rows_bytes_ += line;
        return Status::success();
    }

    // An event without records gets no log file if it had none, but an existing log is still
    // rewritten when its last record goes.
    if (records_.empty() && !QFile::exists(log_json_)) {
        log_bytes_.clear();
    } else {
        if (Status s = write_event_log(log_json_, records_); !s) {
            log_bytes_.clear();
            return s;
        }
        // The file is read back because the next append needs its exact bytes. If that read fails
        // the bytes are empty, and the next write is a whole one.
        log_bytes_ = read_file(log_json_);
    }
    if (Status s = common::rebuild_adif(records_, log_adif_, adif_station_call_); !s) {
        return s;
    }
    // The rows file comes last. If a kill stops the work after the log changed its records, the
    // old rows file no longer fits in count or digest, and load() ignores it.
    QByteArray rows = rows_file_header(identity, change);
    for (size_t i = 0; i < meta_.size(); ++i) {
        rows += rows_file_line(meta_[i], records_[i]);
    }
    if (Status s = common::write_file_atomically(rows_path, rows); !s) {
        rows_bytes_.clear();
        return s;
    }
    rows_bytes_ = std::move(rows);
    return Status::success();
}

Status LocalMirror::write_refused() {
    const QString path = refused_path(logs_dir_, event_);
    // No file is made just to say that nothing was refused. Once one exists, an emptied list is
    // written as an empty array, which clears the old entries.
    if (refused_.empty() && !QFile::exists(path)) {
        return Status::success();
    }
    common::ensure_folder(logs_dir_);
    return common::write_file_atomically(path, refused_bytes(refused_));
}

} // namespace logger
