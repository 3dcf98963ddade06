// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/contact_removal.h"

#include "common/adif_writer.h"
#include "common/event_lock.h"
#include "logger/log/event_log.h"

namespace logger {

namespace {
bool shows(const Json& record, const RowIdentity& expected) {
    const QString missing = QStringLiteral("-");
    return common::text_member(record, "call", missing) == expected.call &&
           common::text_member(record, "date", missing) == expected.date &&
           common::text_member(record, "time", missing) == expected.time;
}
} // namespace

RemovalOutcome remove_contact(const QString& log_json, const QString& log_adif, qsizetype index,
                              const RowIdentity& expected, const common::AdifStation& station_call) {
    RemovalOutcome outcome;
    auto lock = common::take_event_lock(log_json);
    if (!lock) {
        outcome.error = lock.error();
        return outcome;
    }
    EventLog log = read_event_log(log_json);
    if (log.state == EventLog::State::missing) {
        outcome.kind = RemovalOutcome::Kind::missing_log;
        return outcome;
    }
    if (log.state == EventLog::State::unreadable) {
        outcome.error = log.error;
        return outcome;
    }
    if (index < 0 || index >= static_cast<qsizetype>(log.records.size()) ||
        !shows(log.records[static_cast<size_t>(index)], expected)) {
        outcome.kind = RemovalOutcome::Kind::stale;
        return outcome;
    }
    log.records.erase(log.records.begin() + index);
    if (const common::Status written = write_event_log(log_json, log.records); !written) {
        outcome.error = written.error();
        return outcome;
    }
    if (const common::Status rebuilt = common::rebuild_adif(log.records, log_adif, station_call); !rebuilt) {
        outcome.error = rebuilt.error();
        return outcome;
    }
    outcome.kind = RemovalOutcome::Kind::removed;
    return outcome;
}

} // namespace logger
