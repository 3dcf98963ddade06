// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/adif_writer.h"
#include "common/result.h"
#include "logger/log/contact_rows.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace logger {

// What a table row shows of the record it stands for; "-" for a missing member.
struct RowIdentity {
    QString call;
    QString date;
    QString time;
};

// "logs/{event}.removed.json" beside "logs/{event}.json": the event's removed contacts, in the
// order of their removal, each as {"removed_utc": "YYYYMMDD HHMMSS", "removed_by": station,
// "position": its place in the log, "record": the record as it was}, in the house style. The
// places follow later removals and restores, so that contacts restored in any order go back
// between the records they were between.
QString removed_log_path(const QString& log_json);

struct RemovedContact {
    QString removed_utc;
    QString removed_by;
    qsizetype position = 0;
    Json record;
};
// The removed contacts of the event, oldest removal first; none when there is no such file.
common::Result<std::vector<RemovedContact>> read_removed_contacts(const QString& log_json);

struct RemovalOutcome {
    enum class Kind { removed, missing_log, stale, failed };
    Kind kind = Kind::failed;
    QString error;    // for failed
    LogSplice splice; // for removed
};

// Removes the record at the 0-based `index` of the event log, after keeping it in the removed
// list with the time `utc` and `station`. Nothing is removed when the record there is no longer
// the one the row showed (the file changed under the table). The log is written from the removed
// record on, behind its journal, and the live ADIF file follows. `rows_cache`, when given, is
// read through and left as it was: the outcome's splice brings it up to date.
RemovalOutcome remove_contact(const QString& log_json, const QString& log_adif, qsizetype index,
                              const RowIdentity& expected, const common::AdifStation& station_call,
                              const QDateTime& utc = QDateTime::currentDateTimeUtc(),
                              ContactRowsCache* rows_cache = nullptr);

struct RestoreOutcome {
    enum class Kind { restored, duplicate, missing, failed };
    Kind kind = Kind::failed;
    QString error;          // for failed
    QString call;           // for duplicate
    QString duplicate_time; // the record that is in the way: its time, or "waktu tidak diketahui"
    qsizetype position = 0; // for restored: where the record went back
    LogSplice splice;       // for restored
};

// Puts the removed contact `removed` (its place in the removed list, as read) back into the log
// at its place (at the end when the log is shorter now), under the duplicate rule, and takes it
// off the list. "missing" when the list no longer holds it there. Through a lent `rows_cache` the
// duplicate rule holds against the rows read since the lending only, as for edit_contact.
RestoreOutcome restore_contact(const QString& log_json, const QString& log_adif,
                               const common::AdifStation& station_call, qsizetype removed,
                               ContactRowsCache* rows_cache = nullptr);

} // namespace logger
