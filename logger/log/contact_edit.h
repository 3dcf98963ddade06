// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/adif_writer.h"
#include "common/result.h"
#include "logger/log/contact_record.h"
#include "logger/log/contact_rows.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace logger {

// The thirteen members of a record as text, in the record's order: what the edit window shows.
ContactRecord contact_values(const Json& record);

// Checks and tidies an edited record's values as the settings window and the save do: call and
// operator upper case and trimmed, date YYYYMMDD, times HHMMSS, band one of `bands` (upper case),
// frequency a positive decimal (a decimal comma becomes a dot), mode upper case. The message of
// the first value refused, or none.
std::optional<QString> check_contact_values(ContactRecord& values, const QStringList& bands);

// `before` with the thirteen members set to `values`, in their order, and any further members
// (the card maker's sent marks) after them as they were.
Json edited_record(const Json& before, const ContactRecord& values);

// The record at the 0-based `position` of the log, as the file holds it now; none when there is no
// such record. Read through `rows_cache` when given.
std::optional<Json> read_contact_record(const QString& log_json, qsizetype position,
                                        ContactRowsCache* rows_cache = nullptr);

// The UTC time of a contact logged late, as typed beside the form: "YYYYMMDD HHMMSS", or "HHMMSS"
// for today (UTC); the seconds may be left out, blanks, ":" and "-" are ignored. None for any
// other text, or for a time more than a minute after `now_utc`.
std::optional<QDateTime> parse_contact_utc(const QString& text, const QDateTime& now_utc);

struct ContactEdit {
    QString log_json;
    QString log_adif;
    common::AdifStation station_call;
    qsizetype position = 0; // of the record in the file's array
    Json before;            // the record as it was read there
    ContactRecord values;   // as typed in the edit window
    QStringList bands;      // allowed, upper case
    // Rows kept from an earlier reading: the log is read through them, and they are left as they
    // were; the outcome's splice brings them up to date. A cache lent (lend_text) holds only the
    // rows read since its lending: the duplicate rule then holds against those, and the lender
    // holds it against the rows it kept before handing the correction on.
    ContactRowsCache* rows_cache = nullptr;
};

struct EditOutcome {
    enum class Kind { saved, invalid, duplicate, stale, missing_log, failed };
    Kind kind = Kind::failed;
    QString error;          // for invalid (the message) and failed
    QString call;           // for duplicate
    QString duplicate_time; // the other record's time, or "waktu tidak diketahui"
    Json record;            // for saved: as written
    LogSplice splice;       // for saved
    // For saved: the live ADIF file could not follow; the next start or save makes it again.
    QString adif_error;
};

// Writes the corrected record in its place under the event's lock (common::update_records). The
// duplicate rule holds against the other records; nothing is written when the record there is no
// longer `before`.
EditOutcome edit_contact(const ContactEdit& edit);

} // namespace logger
