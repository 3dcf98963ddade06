// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/contact_removal.h"

#include "common/atomic_file.h"
#include "common/event_lock.h"
#include "common/record_update.h"
#include "logger/log/contact_edit.h"
#include "logger/log/event_log.h"

#include <QCoreApplication>
#include <QFile>

namespace logger {

namespace {

// Moves contacts between an event log and its list of removed contacts, in either direction.
// Removal and restore each build a request with a single change and hand it to
// common::update_records, which calls back twice: known_text reloads the rows, and accept has the
// last word before the log changes. Removal adds to the list inside accept, while restore takes
// its entry off after the log is updated, so an interruption leaves a contact in both places
// rather than in neither. Places in the list are shifted along with each change.
bool shows(const Json& record, const RowIdentity& expected) {
    const QString missing = QStringLiteral("-");
    return common::text_member(record, "call", missing) == expected.call &&
           common::text_member(record, "date", missing) == expected.date &&
           common::text_member(record, "time", missing) == expected.time;
}

// A missing file reads as an empty list, since an event without removals has none. A file that is
// there but cannot be read, parsed or taken as an array is a failure: the callers write the whole
// list back, and treating it as empty would overwrite the contacts it holds.
common::Result<Json> read_removed_json(const QString& log_json) {
    const QString path = removed_log_path(log_json);
    QFile file(path);
    if (!file.exists()) {
        return Json::array();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return common::Result<Json>::failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    auto parsed = common::parse_json(file.readAll());
    if (!parsed) {
        return common::Result<Json>::failure(QStringLiteral("%1: %2").arg(path, parsed.error()));
    }
    if (!parsed->is_array()) {
        return common::Result<Json>::failure(
            QCoreApplication::translate("logger::EventLog", "%1: isi file bukan array JSON").arg(path));
    }
    return std::move(parsed).value();
}

// Tolerates incomplete entries instead of rejecting them: a position that is absent or no integer
// becomes 0, and an absent record becomes an empty object. One odd entry therefore does not hide
// the rest of the list.
RemovedContact removed_of(const Json& entry) {
    RemovedContact removed;
    removed.removed_utc = common::text_member(entry, "removed_utc");
    removed.removed_by = common::text_member(entry, "removed_by");
    const auto position = entry.find("position");
    removed.position =
        position != entry.end() && position->is_number_integer() ? position->get<qsizetype>() : 0;
    const auto record = entry.find("record");
    removed.record = record != entry.end() ? *record : Json::object();
    return removed;
}

// Reads the kept rows under the event's lock, for the record update.
std::function<std::optional<common::KnownLogText>(qsizetype)>
known_text_of(ContactRowsCache& cache, const QString& log_json, const ContactRows*& rows) {
    // The cache and the caller's row pointer are captured by reference, so both must outlive the
    // request. The pointer is set even when known_text then gives nothing, which lets accept look
    // at the rows as just reloaded.
    return [&cache, &rows, log_json](qsizetype first) -> std::optional<common::KnownLogText> {
        rows = &cache.reload(log_json);
        return cache.known_text(first);
    };
}

// Each removed contact's place is kept true to the log as it is now, so that contacts brought back
// in any order land where they were. After a removal at `at`, those that were after it move up.
void shift_after_removal(Json& list, qsizetype at) {
    for (Json& entry : list) {
        const auto position = entry.find("position");
        // After a removal at 3, an entry kept at 5 moves to 4. One kept at 3 stays, because it
        // still belongs before the record that has now moved into place 3.
        if (position != entry.end() && position->is_number_integer() && position->get<qsizetype>() > at) {
            *position = position->get<qsizetype>() - 1;
        }
    }
}

// After the entry `restored` of the list went back in at `at`: those after that place move down,
// and of two that were at the same place, one removed later than the restored contact was after it.
void shift_after_restore(Json& list, size_t restored, qsizetype at) {
    for (size_t i = 0; i < list.size(); ++i) {
        const auto position = list[i].find("position");
        if (i == restored || position == list[i].end() || !position->is_number_integer()) {
            continue;
        }
        const qsizetype place = position->get<qsizetype>();
        // Take C and then D removed from A B C D, both kept at place 2. Restoring C moves D to 3,
        // behind it; restoring D first leaves C at 2, in front of it.
        if (place > at || (place == at && i > restored)) {
            *position = place + 1;
        }
    }
}

} // namespace

QString removed_log_path(const QString& log_json) {
    const QString suffix = QStringLiteral(".json");
    // Both "a.json" and "a" give "a.removed.json".
    return (log_json.endsWith(suffix) ? log_json.chopped(suffix.size()) : log_json) +
           QStringLiteral(".removed.json");
}

// Keeps one result per entry in file order, so an index into the result is what restore_contact
// expects as `removed`.
common::Result<std::vector<RemovedContact>> read_removed_contacts(const QString& log_json) {
    auto entries = read_removed_json(log_json);
    if (!entries) {
        return common::Status::failure(entries.error());
    }
    std::vector<RemovedContact> removed;
    for (const Json& entry : entries.value()) {
        removed.push_back(removed_of(entry));
    }
    return removed;
}

// Compares the record with the table row first, then asks for the update. The outcome starts as
// failed, so the refused and failed cases below fill in just the error.
RemovalOutcome remove_contact(const QString& log_json, const QString& log_adif, qsizetype index,
                              const RowIdentity& expected, const common::AdifStation& station_call,
                              const QDateTime& utc, ContactRowsCache* rows_cache) {
    RemovalOutcome outcome;
    if (!QFile::exists(log_json)) {
        outcome.kind = RemovalOutcome::Kind::missing_log;
        return outcome;
    }
    ContactRowsCache fresh;
    ContactRowsCache& cache = rows_cache != nullptr ? *rows_cache : fresh;
    const std::optional<Json> record = read_contact_record(log_json, index, &cache);
    if (!record || !shows(*record, expected)) {
        // The log is read again to tell a file that cannot be read from one whose record has
        // merely moved or changed.
        outcome.kind = read_event_log(log_json).state == EventLog::State::unreadable
                           ? RemovalOutcome::Kind::failed
                           : RemovalOutcome::Kind::stale;
        outcome.error = read_event_log(log_json).error;
        return outcome;
    }
    common::RecordUpdateRequest request;
    request.log_json = log_json;
    request.log_adif = log_adif;
    request.station_call = station_call;
    // An old record without a new one stands for a removal; restore_contact passes the reverse.
    request.changes = {common::RecordChange{index, *record, std::nullopt}};
    const ContactRows* rows = nullptr;
    request.known_text = known_text_of(cache, log_json, rows);
    // The removed list holds the record before the log lets it go: a kill in between leaves it in
    // both, never in neither.
    QString kept_error;
    request.accept = [&] {
        auto entries = read_removed_json(log_json);
        if (!entries) {
            kept_error = entries.error();
            return false;
        }
        Json entry = Json::object();
        entry["removed_utc"] = common::utf8(utc.toUTC().toString(QStringLiteral("yyyyMMdd HHmmss")));
        entry["removed_by"] = common::utf8(station_call.call);
        // The index counts places in the log as it is before this removal.
        entry["position"] = index;
        entry["record"] = *record;
        shift_after_removal(entries.value(), index);
        entries.value().push_back(std::move(entry));
        // If the list cannot be written, accept refuses, and the log keeps the contact that could
        // not be put aside.
        if (const common::Status written = common::write_file_atomically(
                removed_log_path(log_json), common::to_house_json_bytes(entries.value()));
            !written) {
            kept_error = written.error();
            return false;
        }
        return true;
    };
    const common::RecordUpdateOutcome updated = common::update_records(request);
    switch (updated.kind) {
    case common::RecordUpdateOutcome::Kind::updated:
        outcome.kind = RemovalOutcome::Kind::removed;
        outcome.error = updated.error;
        outcome.splice = LogSplice{updated.first_index, updated.offset, updated.tail, updated.unchanged};
        return outcome;
    case common::RecordUpdateOutcome::Kind::missing_log:
        outcome.kind = RemovalOutcome::Kind::missing_log;
        return outcome;
    case common::RecordUpdateOutcome::Kind::stale:
        outcome.kind = RemovalOutcome::Kind::stale;
        return outcome;
    case common::RecordUpdateOutcome::Kind::refused:
        outcome.error = kept_error;
        return outcome;
    case common::RecordUpdateOutcome::Kind::failed:
        outcome.error = updated.error;
        return outcome;
    }
    return outcome;
}

// Works in three steps: find the entry and its place, insert the record through update_records,
// then take the entry off the list.
RestoreOutcome restore_contact(const QString& log_json, const QString& log_adif,
                               const common::AdifStation& station_call, qsizetype removed,
                               ContactRowsCache* rows_cache) {
    RestoreOutcome outcome;
    auto entries = read_removed_json(log_json);
    if (!entries) {
        outcome.error = entries.error();
        return outcome;
    }
    // The negative case must be ruled out before the cast to size_t below, where -1 would become a
    // huge index.
    if (removed < 0 || removed >= static_cast<qsizetype>(entries->size())) {
        outcome.kind = RestoreOutcome::Kind::missing;
        return outcome;
    }
    // This copy is what later identifies the entry, both in accept and when it is taken off the
    // list.
    const Json entry = entries.value()[static_cast<size_t>(removed)];
    const RemovedContact contact = removed_of(entry);
    ContactRowsCache fresh;
    ContactRowsCache& cache = rows_cache != nullptr ? *rows_cache : fresh;
    const ContactRows& now = cache.reload(log_json);
    if (now.state == EventLog::State::unreadable) {
        outcome.error = now.error;
        return outcome;
    }
    // In a log of 5 elements a kept place of 7 becomes 5, which appends; a kept place of 2 is used
    // as it is.
    outcome.position = std::clamp<qsizetype>(contact.position, 0, now.elements);

    common::RecordUpdateRequest request;
    request.log_json = log_json;
    request.log_adif = log_adif;
    request.station_call = station_call;
    request.changes = {common::RecordChange{outcome.position, std::nullopt, contact.record}};
    const ContactRows* rows = nullptr;
    request.known_text = known_text_of(cache, log_json, rows);
    request.accept = [&] {
        const QString call = common::text_member(contact.record, "call");
        if (rows != nullptr && rows->state == EventLog::State::ok) {
            // Call, date, band and frequency must all match. Time and mode are not compared, so a
            // second contact with the same station that day on another frequency is no duplicate.
            if (const ContactRow* dup =
                    find_duplicate_row(rows->rows, call, common::text_member(contact.record, "date"),
                                       common::text_member(contact.record, "band"),
                                       common::text_member(contact.record, "freq"))) {
                outcome.kind = RestoreOutcome::Kind::duplicate;
                outcome.call = call;
                outcome.duplicate_time =
                    dup->has_text(RowField::time)
                        ? dup->text(RowField::time)
                        : QCoreApplication::translate("logger::EventLog", "waktu tidak diketahui");
                return false;
            }
        }
        // Another logger may have restored it meanwhile.
        auto again = read_removed_json(log_json);
        // The comparison includes the position member. A removal or restore that shifted this
        // entry in the meantime therefore also ends as missing, rather than inserting at a place
        // worked out from the old list.
        if (!again || removed >= static_cast<qsizetype>(again->size()) ||
            again.value()[static_cast<size_t>(removed)] != entry) {
            outcome.kind = RestoreOutcome::Kind::missing;
            return false;
        }
        return true;
    };
    const common::RecordUpdateOutcome updated = common::update_records(request);
    switch (updated.kind) {
    case common::RecordUpdateOutcome::Kind::updated:
        break;
    case common::RecordUpdateOutcome::Kind::refused:
        // accept has already set the kind, duplicate or missing, along with its details.
        return outcome;
    case common::RecordUpdateOutcome::Kind::missing_log:
    case common::RecordUpdateOutcome::Kind::stale:
        // RestoreOutcome has no kind for a log that is gone or has changed, so both are reported
        // as failed with a fixed text.
        outcome.kind = RestoreOutcome::Kind::failed;
        outcome.error = QStringLiteral("file log telah berubah");
        return outcome;
    case common::RecordUpdateOutcome::Kind::failed:
        outcome.error = updated.error;
        return outcome;
    }
    // From here on the contact is back in the log, so trouble with the list below sets an error
    // but leaves the kind as restored.
    outcome.kind = RestoreOutcome::Kind::restored;
    outcome.splice = LogSplice{updated.first_index, updated.offset, updated.tail, updated.unchanged};
    // Off the list; a kill before this leaves it listed, and a second restore is refused as a
    // duplicate of itself.
    auto lock = common::take_event_lock(log_json);
    // Read afresh after taking the lock, since the earlier copies may be out of date. Without the
    // lock or a readable list, the file is left as it is.
    auto after = read_removed_json(log_json);
    if (lock && after) {
        Json& list = after.value();
        for (size_t i = 0; i < list.size(); ++i) {
            // Found by content rather than by `removed`, because entries before it may have gone
            // and moved it forward.
            if (list[i] == entry) {
                // Must come before the erase: the shift skips entry i and compares the others with
                // it, and after the erase i would name the next entry.
                shift_after_restore(list, i, outcome.position);
                list.erase(i);
                break;
            }
        }
        if (const common::Status written =
                common::write_file_atomically(removed_log_path(log_json), common::to_house_json_bytes(list));
            !written) {
            outcome.error = written.error();
        }
    }
    return outcome;
}

} // namespace logger
