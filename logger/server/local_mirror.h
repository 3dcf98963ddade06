// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/adif_writer.h"
#include "common/house_json.h"
#include "common/result.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace logger {

// What a record of the local log is on the server.
struct RowMeta {
    enum class State {
        server,  // a row of the server, as the feed gave it
        waiting, // this station's contact, in the outbox until the server has it
        absent,  // another station's contact that the server lacks ("not on the server"): kept
                 // until the server says it was removed
        unknown, // the rows file did not say: found again on the server by UUID or by its record
    };
    State state = State::unknown;
    QString uuid;
    QString station;
    qint64 id = 0; // the server's order, of a server row
    qint64 revision = 0;
};

// A contact that the server refused (another station's duplicate, or no right to log it). It left
// the log and the ADIF file, which hold the event as the server has it, and is kept here.
struct RefusedContact {
    common::Json record;
    QString uuid;
    QString reason;
    QString first_station; // of a duplicate: the station that logged the contact first
};

// "logs/{event}.server", a cache of which server row each record of the log is: a first line
// {"server": identity, "change": N} (the event server, and the feed's number applied when the file
// was written whole), then a JSON object a line for each record of the log, in order, with a short
// digest of the record it describes. A file that does not fit the log (lost, cut short, left stale
// by a kill) gives nothing: every record is then found again on the server.
struct RowsFile {
    QString identity;
    qint64 change = 0;
    std::vector<RowMeta> meta;
};
std::optional<RowsFile> parse_rows_file(const QByteArray& bytes, const common::Json& records);
QByteArray rows_file_header(const QString& identity, qint64 change);
QByteArray rows_file_line(const RowMeta& meta, const common::Json& record);

// "logs/{event}.refused.json": the refused contacts, house JSON, an object each with the thirteen
// members and then "uuid", "reason" and "first_station".
std::vector<RefusedContact> parse_refused(const QByteArray& bytes);
QByteArray refused_bytes(const std::vector<RefusedContact>& refused);

QString server_rows_path(const QString& logs_dir, const QString& event); // "{event}.server"
QString refused_path(const QString& logs_dir, const QString& event);     // "{event}.refused.json"

// The event's local files as one station holds them: the log and the live ADIF file (the event as
// the server has it, in the server's order, then what only this station holds), the rows file, and
// the refused contacts. Not thread-safe: owned by the event's worker.
class LocalMirror {
public:
    LocalMirror(QString logs_dir, QString event, common::AdifStation adif_station_call);

    // Reads the log, the rows file (rolled back first if a write of it was cut short) and the
    // refused contacts.
    void load();

    const common::Json& records() const { return records_; }
    const std::vector<RowMeta>& meta() const { return meta_; }
    RowMeta& meta_at(qsizetype at) { return meta_[static_cast<size_t>(at)]; }
    common::Json& record_at(qsizetype at) { return records_[static_cast<size_t>(at)]; }
    qsizetype size() const { return static_cast<qsizetype>(meta_.size()); }
    qsizetype find_uuid(const QString& uuid) const;
    void set_uuid(qsizetype at, const QString& uuid);

    // Where the server's feed stands for these files.
    QString identity;
    qint64 change = 0;

    // A row added: server rows sit in the server's order, the others after them. Returns where.
    qsizetype add(RowMeta meta, common::Json record);
    void erase(qsizetype at);
    // Puts every row back in place after ids changed (a new server).
    void normalise_order();

    std::vector<RefusedContact>& refused() { return refused_; }

    // The log, the ADIF file and the rows file, after the rows changed. `appended_last`: the change
    // was one row added at the end, which costs its own text.
    common::Status write(bool appended_last);
    common::Status write_refused();

private:
    QString logs_dir_;
    QString event_;
    common::AdifStation adif_station_call_;
    QString log_json_;
    QString log_adif_;
    common::Json records_ = common::Json::array();
    std::vector<RowMeta> meta_; // beside records_
    std::vector<RefusedContact> refused_;
    QByteArray log_bytes_;  // the log file as the last write here left it; empty: unknown
    QByteArray rows_bytes_; // likewise the rows file
    // UUID to position, rebuilt when rows move.
    mutable QHash<QString, qsizetype> index_;
    mutable bool index_valid_ = false;
};

} // namespace logger
