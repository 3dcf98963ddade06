// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"
#include "logger/log/contact_record.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace logger {

class ContactRowsCache;
class LiveAdifCheck;

// "logs/{event}.json": one JSON array of contact records, oldest first.
struct EventLog {
    enum class State { missing, ok, unreadable };
    State state = State::missing;
    Json records = Json::array(); // empty unless ok
    QString error;                // why an unreadable file could not be used
};

EventLog read_event_log(const QString& path);
// The log of a file's bytes (never missing).
EventLog parse_event_log(const QByteArray& bytes);

// Writes the array whole in the house style, atomically.
common::Status write_event_log(const QString& path, const Json& records);

// Moves an unreadable log aside as "{path}.broken-{UTC yyyyMMddTHHmmssZ}", its bytes unchanged,
// and returns the new path.
common::Result<QString> move_aside_broken_log(const QString& path, const QDateTime& utc);

// First record, in file order, with the same call, date, band and frequency text.
std::optional<qsizetype> find_duplicate(const Json& records, const QString& call, const QString& date,
                                        const QString& band, const QString& freq);

// HHMMSS of `time` plus `seconds`, wrapping at midnight.
QString hhmmss(const QTime& time);
QString yyyymmdd(const QDate& date);

// One save of a contact, under the event's lock: read the log, duplicate rule, write the log,
// append the live ADIF line (or rebuild the live file from the log when it no longer holds the
// log's records).
struct SaveRequest {
    QString log_json;
    QString log_adif;
    QString call; // as typed; upper-cased and trimmed here
    QString name = QStringLiteral("-");
    QString prov = QStringLiteral("-");
    QString grid;
    QString rst_s;
    QString rst_r;
    QDateTime utc;                     // the one clock reading of this save (time on)
    std::function<int()> draw_seconds; // a whole number from 10 to 15
    // Values that replace the station's settings for this contact alone (the rig's, or those of a
    // contact logged by the digital-mode program); the duplicate rule uses them as well.
    std::optional<QString> freq;
    std::optional<QString> mode;      // upper-cased here
    std::optional<QString> submode;   // the rig's sideband ("USB", "LSB"), kept in the record
    std::optional<QString> band;      // upper-cased here
    std::optional<QString> operator_; // upper-cased here
    std::optional<QDateTime> utc_off; // the time off; none draws it 10 to 15 s after utc
    // Rows of log_json kept from the previous save, so that an unchanged or grown log is not parsed
    // again whole; none reads the log afresh.
    ContactRowsCache* rows_cache = nullptr;
    // What the live ADIF file held at the previous save; none counts it afresh.
    LiveAdifCheck* adif_check = nullptr;
};

struct SaveOutcome {
    enum class Kind { saved, empty_call, duplicate, failed };
    Kind kind = Kind::failed;
    QString call;
    QString duplicate_time; // the earlier record's time, or "waktu tidak diketahui"
    QString moved_aside_to; // where an unreadable log went before the save, if it was one
    QString error;          // for failed
    Json record;            // for saved
};

// The record a save of `request` adds: the clock reading stamped, the station values of
// `settings`, the seconds to time_off drawn once.
ContactRecord new_contact_record(const SaveRequest& request, const Json& settings);

SaveOutcome save_contact(const SaveRequest& request, const Json& settings);

} // namespace logger
