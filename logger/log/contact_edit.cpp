// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/contact_edit.h"

#include "common/frequency.h"
#include "common/record_update.h"
#include "logger/log/contact_rows.h"
#include "logger/log/event_log.h"

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>
#include <array>

namespace logger {

namespace {

// The thirteen members in their order, with where each lives in a ContactRecord.
struct Member {
    const char* key;
    // A pointer to member, so that one table serves both reading a record into a ContactRecord and
    // writing it back.
    QString ContactRecord::*value;
};
// A member left out of this table would not reach the edit values, and edited_record would carry
// its old value over as a further member.
constexpr std::array<Member, 13> members = {{
    {"date", &ContactRecord::date},
    {"time", &ContactRecord::time},
    {"time_off", &ContactRecord::time_off},
    {"call", &ContactRecord::call},
    {"name", &ContactRecord::name},
    {"prov", &ContactRecord::prov},
    {"operator", &ContactRecord::operator_},
    {"mode", &ContactRecord::mode},
    {"band", &ContactRecord::band},
    {"freq", &ContactRecord::freq},
    {"rst_s", &ContactRecord::rst_s},
    {"rst_r", &ContactRecord::rst_r},
    {"grid", &ContactRecord::grid},
}};

bool is_member(const std::string& key) {
    for (const Member& member : members) {
        if (key == member.key) {
            return true;
        }
    }
    return false;
}

bool is_hhmmss(const QString& text) {
    // Six digits are not enough: 235959 passes, 240000 does not.
    return text.size() == 6 && QTime::fromString(text, QStringLiteral("HHmmss")).isValid();
}

} // namespace

ContactRecord contact_values(const Json& record) {
    ContactRecord values;
    for (const Member& member : members) {
        values.*member.value = common::text_member(record, member.key);
    }
    return values;
}

std::optional<QString> check_contact_values(ContactRecord& values, const QStringList& bands) {
    // Tidied in place before any check, so " 40m " becomes "40M" and can match `bands`. The
    // caller's values stay tidied even when one is refused.
    values.call = values.call.trimmed().toUpper();
    values.operator_ = values.operator_.trimmed().toUpper();
    values.mode = values.mode.trimmed().toUpper();
    values.band = values.band.trimmed().toUpper();
    values.grid = values.grid.trimmed().toUpper();
    values.date = values.date.trimmed();
    values.time = values.time.trimmed();
    values.time_off = values.time_off.trimmed();
    if (values.call.isEmpty()) {
        return QCoreApplication::translate("logger::EventLog", "Callsign tidak boleh kosong!");
    }
    // The calendar decides, not just the length: 20230229 is refused because 2023 has no 29
    // February.
    if (values.date.size() != 8 || !QDate::fromString(values.date, QStringLiteral("yyyyMMdd")).isValid()) {
        return QCoreApplication::translate("logger::EventLog", "Tanggal tidak valid: %1 (YYYYMMDD)")
            .arg(values.date);
    }
    if (!is_hhmmss(values.time)) {
        return QCoreApplication::translate("logger::EventLog", "Waktu tidak valid: %1 (HHMMSS)")
            .arg(values.time);
    }
    if (!is_hhmmss(values.time_off)) {
        return QCoreApplication::translate("logger::EventLog", "Waktu selesai tidak valid: %1 (HHMMSS)")
            .arg(values.time_off);
    }
    if (!bands.contains(values.band)) {
        return QCoreApplication::translate("logger::EventLog", "Band tidak valid: %1").arg(values.band);
    }
    const std::optional<QString> freq = common::normalized_frequency(values.freq);
    if (!freq) {
        return QCoreApplication::translate("logger::EventLog", "Frekuensi tidak valid: %1").arg(values.freq);
    }
    // The normalized text is what gets written and what the duplicate rule compares.
    values.freq = *freq;
    if (values.mode.isEmpty()) {
        return QCoreApplication::translate("logger::EventLog", "Mode tidak boleh kosong!");
    }
    return std::nullopt;
}

Json edited_record(const Json& before, const ContactRecord& values) {
    Json record = Json::object();
    for (const Member& member : members) {
        record[member.key] = common::utf8(values.*member.value);
    }
    // A `before` that is no object, such as null, adds nothing, and the record has just the
    // table's members.
    if (before.is_object()) {
        for (const auto& [key, value] : before.items()) {
            // Without this test the old values would overwrite the edited ones set above.
            if (!is_member(key)) {
                record[key] = value;
            }
        }
    }
    return record;
}

std::optional<Json> read_contact_record(const QString& log_json, qsizetype position,
                                        ContactRowsCache* rows_cache) {
    if (rows_cache != nullptr) {
        const ContactRows& rows = rows_cache->reload(log_json);
        // A log the cache could not read as ok ends the search here; the file is not tried a
        // second time.
        if (rows.state != EventLog::State::ok) {
            return std::nullopt;
        }
        // The cache gives out single records for a log in house style; for another style the whole
        // file is read below.
        if (rows_cache->house_style()) {
            return rows_cache->record(position);
        }
    }
    const EventLog log = read_event_log(log_json);
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (log.state != EventLog::State::ok || position < 0 ||
        position >= static_cast<qsizetype>(log.records.size())) {
        return std::nullopt;
    }
    return log.records[static_cast<size_t>(position)];
}

std::optional<QDateTime> parse_contact_utc(const QString& text, const QDateTime& now_utc) {
    QString digits = text;
    // "2024-05-01 12:30" becomes 202405011230: twelve digits, split into the date 20240501 and the
    // time 1230, which is then filled up to 123000.
    digits.remove(QRegularExpression(QStringLiteral("[\\s:\\-]")));
    const QDate today = now_utc.toUTC().date();
    // Stays in force when just a time is typed; the day is the UTC one, which can differ from the
    // local date.
    QString date_text = today.toString(QStringLiteral("yyyyMMdd"));
    QString time_text;
    if (digits.size() == 14 || digits.size() == 12) {
        date_text = digits.left(8);
        time_text = digits.mid(8);
    } else if (digits.size() == 6 || digits.size() == 4) {
        time_text = digits;
    } else {
        return std::nullopt;
    }
    if (time_text.size() == 4) {
        time_text.append(QStringLiteral("00"));
    }
    // The lengths above counted characters of any kind, so a text like "12ab" gets this far.
    for (const QChar c : date_text + time_text) {
        if (!c.isDigit()) {
            return std::nullopt;
        }
    }
    const QDate date = QDate::fromString(date_text, QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(time_text, QStringLiteral("HHmmss"));
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    // A time without a date belongs to today: "2350" typed at 00:05 UTC lies almost a day ahead
    // and is refused, so yesterday's contact needs its date.
    const QDateTime when(date, time, QTimeZone::utc());
    // A contact cannot be logged before it happened.
    if (when > now_utc.toUTC().addSecs(60)) {
        return std::nullopt;
    }
    return when;
}

EditOutcome edit_contact(const ContactEdit& edit) {
    EditOutcome outcome;
    // A copy, since the check rewrites the values and `edit` is const.
    ContactRecord values = edit.values;
    if (const std::optional<QString> refused = check_contact_values(values, edit.bands)) {
        outcome.kind = EditOutcome::Kind::invalid;
        outcome.error = *refused;
        return outcome;
    }
    outcome.record = edited_record(edit.before, values);

    // Stands in when no cache is lent. The two callbacks below refer to it and to other locals, so
    // `request` must not be used after this function returns.
    ContactRowsCache fresh;
    ContactRowsCache& cache = edit.rows_cache != nullptr ? *edit.rows_cache : fresh;
    common::RecordUpdateRequest request;
    request.log_json = edit.log_json;
    request.log_adif = edit.log_adif;
    request.station_call = edit.station_call;
    // Carries the record as it was read beside the new one, so that a change made in between is
    // noticed and reported as stale.
    request.changes = {common::RecordChange{edit.position, edit.before, outcome.record}};
    const ContactRows* rows = nullptr;
    // Also sets `rows` for `accept`, which therefore depends on this having run first.
    request.known_text = [&](qsizetype first) -> std::optional<common::KnownLogText> {
        rows = &cache.reload(edit.log_json);
        return cache.known_text(first);
    };
    request.accept = [&] {
        // With no rows to compare, the duplicate rule has nothing to say and the change is let
        // through; the update's own result then decides.
        if (rows == nullptr || rows->state != EventLog::State::ok) {
            return true;
        }
        // The record's own position is left out of the search. Otherwise correcting just the name
        // would find the old record with the same call, date, band and frequency and be refused as
        // its duplicate.
        if (const ContactRow* dup = find_duplicate_row(rows->rows, values.call, values.date, values.band,
                                                       values.freq, edit.position)) {
            outcome.duplicate_time =
                dup->has_text(RowField::time)
                    ? dup->text(RowField::time)
                    : QCoreApplication::translate("logger::EventLog", "waktu tidak diketahui");
            return false;
        }
        return true;
    };
    const common::RecordUpdateOutcome updated = common::update_records(request);
    switch (updated.kind) {
    case common::RecordUpdateOutcome::Kind::updated:
        // The lent cache still holds the old rows; the caller brings them up to date with this
        // splice.
        outcome.splice = LogSplice{updated.first_index, updated.offset, updated.tail, updated.unchanged};
        outcome.kind = EditOutcome::Kind::saved;
        // Can be set although the contact is saved, so callers must look at it apart from the
        // kind.
        outcome.adif_error = updated.error;
        return outcome;
    case common::RecordUpdateOutcome::Kind::refused:
        outcome.kind = EditOutcome::Kind::duplicate;
        // The tidied call, not the typed one; duplicate_time was filled in by `accept`.
        outcome.call = values.call;
        return outcome;
    case common::RecordUpdateOutcome::Kind::stale:
        outcome.kind = EditOutcome::Kind::stale;
        return outcome;
    case common::RecordUpdateOutcome::Kind::missing_log:
        outcome.kind = EditOutcome::Kind::missing_log;
        return outcome;
    case common::RecordUpdateOutcome::Kind::failed:
        break;
    }
    outcome.kind = EditOutcome::Kind::failed;
    outcome.error = updated.error;
    return outcome;
}

} // namespace logger
