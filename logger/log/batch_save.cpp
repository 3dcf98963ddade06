// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/batch_save.h"

#include "common/adif_writer.h"
#include "common/event_lock.h"
#include "common/house_json.h"
#include "common/log_journal.h"
#include "logger/log/contact_rows.h"
#include "logger/log/live_adif.h"

#include <QCoreApplication>

namespace logger {

namespace {

// Saves a burst of requests into one event with a single lock, one reload of the rows and one
// write at the log's end. save_contacts judges each request against the log's rows and then
// against the records accepted before it, collects the accepted ones, writes them as one tail and
// after that appends their ADIF lines. Where the fast way does not apply, one_by_one hands every
// request to save_contact instead. The log is written before the live file, and a failed ADIF line
// takes the whole tail back out.
std::vector<SaveOutcome> one_by_one(const std::vector<SaveRequest>& requests, const Json& settings) {
    std::vector<SaveOutcome> outcomes;
    outcomes.reserve(requests.size());
    for (const SaveRequest& request : requests) {
        outcomes.push_back(save_contact(request, settings));
    }
    return outcomes;
}

// What the duplicate rule compares, of a record saved earlier in the same batch.
bool same_contact(const Json& a, const Json& b) {
    // Time and mode take no part, so the same call on the same date, band and frequency ten
    // minutes later still counts as a repeat. Both records must hold all four keys, as at() throws
    // on a missing one.
    for (const char* key : {"call", "date", "band", "freq"}) {
        if (a.at(key) != b.at(key)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<SaveOutcome> save_contacts(const std::vector<SaveRequest>& requests, const Json& settings) {
    // Only the first request is looked at here and for the paths below, so the others must name
    // the same files and cache.
    if (requests.size() < 2 || requests.front().rows_cache == nullptr ||
        requests.front().adif_check == nullptr) {
        return one_by_one(requests, settings);
    }
    const SaveRequest& first = requests.front();
    ContactRowsCache& cache = *first.rows_cache;
    // Sized at once, so that outcomes[i] answers requests[i] even where the loop leaves a request
    // early.
    std::vector<SaveOutcome> outcomes(requests.size());
    {
        // Held to the end of this block, so that the rows judged against are still the log's when
        // the tail is written.
        auto lock = common::take_event_lock(first.log_json);
        if (!lock) {
            for (SaveOutcome& outcome : outcomes) {
                outcome.kind = SaveOutcome::Kind::failed;
                outcome.error = lock.error();
            }
            return outcomes;
        }
        const ContactRows& log = cache.reload(first.log_json);
        // The tail replaces a fixed ending and begins with a comma, so the log must be in house
        // style and hold at least one record; after an empty array's bracket the comma would break
        // the JSON.
        const bool fast = log.state == EventLog::State::ok && cache.house_style() && !log.rows.empty() &&
                          first.adif_check->holds(first.log_adif, log);
        if (fast) {
            const common::AdifStation station_call = common::adif_station(settings);
            Json added = Json::array();
            std::vector<size_t> added_at; // the request of each added record
            for (size_t i = 0; i < requests.size(); ++i) {
                SaveOutcome& outcome = outcomes[i];
                outcome.call = requests[i].call.trimmed().toUpper();
                if (outcome.call.isEmpty()) {
                    outcome.kind = SaveOutcome::Kind::empty_call;
                    continue;
                }
                Json record = new_contact_record(requests[i], settings).to_json();
                const QString date = common::text_member(record, "date");
                // These rows do not change during the loop. Of two equal requests in one burst,
                // the second is therefore found not here but in the search through `added` below.
                if (const ContactRow* dup =
                        find_duplicate_row(log.rows, outcome.call, date, common::text_member(record, "band"),
                                           common::text_member(record, "freq"))) {
                    outcome.kind = SaveOutcome::Kind::duplicate;
                    outcome.duplicate_time =
                        dup->has_text(RowField::time)
                            ? dup->text(RowField::time)
                            : QCoreApplication::translate("logger::EventLog", "waktu tidak diketahui");
                    continue;
                }
                const auto earlier = std::find_if(added.begin(), added.end(), [&](const Json& other) {
                    return same_contact(other, record);
                });
                if (earlier != added.end()) {
                    outcome.kind = SaveOutcome::Kind::duplicate;
                    outcome.duplicate_time = common::text_member(*earlier, "time");
                    continue;
                }
                // Copied before the move empties `record`; the outcome's kind waits until both
                // files are written.
                outcome.record = record;
                added.push_back(std::move(record));
                added_at.push_back(i);
            }
            if (added.empty()) {
                return outcomes;
            }
            // The records go in over the closing bracket, as one save's does: ",\n" + their house
            // text at one level of indentation + "\n]".
            const std::string text = common::to_house_json(added);
            // The comma takes the place of the array's opening bracket, which is why the text is
            // copied from its second character.
            QByteArray tail(",");
            tail.append(text.data() + 1, static_cast<qsizetype>(text.size()) - 1);
            const qsizetype old_length = cache.size();
            // Touches just the accepted requests; those found empty or duplicate keep their
            // outcome.
            const auto fail_added = [&](const QString& error) {
                for (const size_t i : added_at) {
                    outcomes[i].kind = SaveOutcome::Kind::failed;
                    outcomes[i].error = error;
                    outcomes[i].record = Json();
                }
                return outcomes;
            };
            // The last two bytes are the line break and the closing bracket: in a log of 500 bytes
            // the tail starts at 498 and overwrites both.
            if (const common::Status written = common::write_log_tail(first.log_json, old_length - 2, tail);
                !written) {
                cache.forget();
                return fail_added(written.error());
            }
            // Given the same offset and bytes as the file, so that the cached rows follow the log
            // without another reading.
            cache.took_tail(old_length - 2, tail);
            for (const Json& record : added) {
                if (const common::Status appended =
                        common::export_to_adif(record, first.log_adif, station_call);
                    !appended) {
                    // As with one save: without their ADIF lines the contacts are not saved. Lines
                    // already appended leave the live file off the log, which the next save mends.
                    const common::Status restored =
                        common::write_log_tail(first.log_json, old_length - 2, QByteArrayLiteral("\n]"));
                    // The cache has already taken the tail that was just withdrawn, so its rows no
                    // longer match the file.
                    cache.forget();
                    return fail_added(restored ? appended.error()
                                               : QStringLiteral("%1; log tetap memuat QSO ini: %2")
                                                     .arg(appended.error(), restored.error()));
                }
                first.adif_check->appended(first.log_adif, record);
            }
            for (const size_t i : added_at) {
                outcomes[i].kind = SaveOutcome::Kind::saved;
            }
            return outcomes;
        }
    }
    // Reached with the lock above released and nothing written, so every request starts afresh.
    return one_by_one(requests, settings);
}

} // namespace logger
