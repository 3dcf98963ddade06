// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/digital/digital_contact.h"

#include "common/band_plan.h"
#include "common/house_json.h"
#include "common/record_update.h"

#include <algorithm>
#include <optional>

namespace logger {

// Turns contacts of the digital-mode program into save requests and later writes names and
// provinces into records already saved. digital_save_request builds a request from one message and
// the details at hand, and the caller adds the files and caches. fill_contact_details works on one
// log: it finds each fill's row in the cached reading, pairs the record found there with a changed
// copy, and hands all pairs to a single update. The update gets the expected record beside the new
// one, so a log changed in between comes back as stale and is read once more.
SaveRequest digital_save_request(const WsjtxQsoLogged& qso, const ContactDetails& details) {
    SaveRequest request;
    request.call = qso.dx_call;
    request.name = details.name;
    request.prov = details.prov;
    request.grid = qso.dx_grid;
    request.rst_s = qso.report_sent;
    request.rst_r = qso.report_received;
    request.utc = qso.time_on.toUTC();
    request.utc_off = qso.time_off.toUTC();
    // A frequency the sender did not know leaves the station's own.
    if (qso.tx_frequency_hz > 0) {
        request.freq = common::mhz_text(qso.tx_frequency_hz);
        request.band = common::band_of_frequency(qso.tx_frequency_hz);
    }
    // A blank mode, such as two spaces, leaves the request's own starting value instead of
    // overwriting it with empty text.
    if (!qso.mode.trimmed().isEmpty()) {
        request.mode = qso.mode.trimmed();
    }
    if (!qso.operator_call.trimmed().isEmpty()) {
        request.operator_ = qso.operator_call.trimmed();
    }
    return request;
}

common::Result<qsizetype> fill_contact_details(const std::vector<DetailsFill>& fills,
                                               ContactRowsCache& rows) {
    if (fills.empty()) {
        return qsizetype(0);
    }
    // The first fill names the files and station for the whole call, so fills of different logs
    // must not be mixed; fill in the pipeline groups them by log beforehand.
    const FilledContact& first = fills.front().contact;
    const QString missing = QStringLiteral("-");
    // A second reading when another program changed the log between the reading and the update.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ContactRows& log = rows.reload(first.log_json);
        if (log.state != EventLog::State::ok) {
            return qsizetype(0);
        }
        std::optional<EventLog> parsed; // only for a log in another style
        // A log in the house style yields its records straight from the cache. Any other is parsed
        // in full, at most once per attempt, and the bounds check covers a file that has become
        // shorter since the rows were read.
        const auto record_at = [&](qsizetype index) -> std::optional<common::Json> {
            if (rows.house_style()) {
                return rows.record(index);
            }
            if (!parsed) {
                parsed = read_event_log(first.log_json);
            }
            if (parsed->state != EventLog::State::ok ||
                index >= static_cast<qsizetype>(parsed->records.size())) {
                return std::nullopt;
            }
            return parsed->records[static_cast<size_t>(index)];
        };
        common::RecordUpdateRequest request;
        request.log_json = first.log_json;
        request.log_adif = first.log_adif;
        request.station_call = first.station_call;
        for (const DetailsFill& fill : fills) {
            const FilledContact& c = fill.contact;
            // The contact is among the latest records.
            const auto row = std::find_if(log.rows.rbegin(), log.rows.rend(), [&c](const ContactRow& r) {
                return r.text(RowField::call) == c.call && r.text(RowField::date) == c.date &&
                       r.text(RowField::time) == c.time;
            });
            // Both fields must still be "-": a record with a name but no province is left as it
            // is.
            if (row == log.rows.rend() || row->text(RowField::name) != missing ||
                row->text(RowField::prov) != missing) {
                continue;
            }
            const std::optional<common::Json> expected = record_at(row->position);
            if (!expected || !expected->is_object()) {
                continue;
            }
            common::Json record = *expected;
            record["name"] = fill.name.toStdString();
            record["prov"] = fill.prov.toStdString();
            request.changes.push_back({row->position, expected, std::move(record)});
        }
        if (request.changes.empty()) {
            return qsizetype(0);
        }
        // Two fills can hit the same row, and unique drops only neighbours, so sorting comes
        // first: positions 7, 3, 7 become 3, 7, 7 and then 3, 7.
        std::sort(
            request.changes.begin(), request.changes.end(),
            [](const common::RecordChange& a, const common::RecordChange& b) { return a.index < b.index; });
        const auto same_place = [](const common::RecordChange& a, const common::RecordChange& b) {
            return a.index == b.index;
        };
        request.changes.erase(std::unique(request.changes.begin(), request.changes.end(), same_place),
                              request.changes.end());
        const common::RecordUpdateOutcome outcome = common::update_records(request);
        // Whatever the outcome, the cached rows may no longer match the file, so the next reload
        // must not rely on them.
        rows.forget();
        switch (outcome.kind) {
        case common::RecordUpdateOutcome::Kind::updated:
            return static_cast<qsizetype>(request.changes.size());
        case common::RecordUpdateOutcome::Kind::stale:
            // Goes on with the for loop, not the switch; after a second stale answer the loop ends
            // and the result is 0.
            continue;
        case common::RecordUpdateOutcome::Kind::missing_log:
        case common::RecordUpdateOutcome::Kind::refused:
            return qsizetype(0);
        case common::RecordUpdateOutcome::Kind::failed:
            return common::Result<qsizetype>::failure(outcome.error);
        }
    }
    return qsizetype(0);
}

} // namespace logger
