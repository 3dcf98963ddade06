/*
 * Turns confirmed contacts into sent marks on the matching records of an event log. The contacts
 * go into a hash keyed by callsign, date and time; each pass then reads the log afresh, looks
 * every record up in that hash, and gathers the changes into one request for `update_records`.
 * Only a stale outcome leads to another pass; the other outcomes return the counts or an error.
 * The hash is built once, since it depends only on the list, while the counters and the request
 * belong to a single pass.
 */
#include "tandamo/cards/sent_marks.h"

#include "common/adif_writer.h"
#include "common/record_update.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

namespace tandamo {

namespace {

using common::Json;

// A log that changed between its reading and the update is read again this many times.
constexpr int attempts = 3;

QString upper_member(const Json& record, const char* key) {
    return common::text_member(record, key).trimmed().toUpper();
}

// What a contact and its record agree on: the callsign, the date and the time.
QString contact_moment(const QString& call, const QString& date, const QString& time) {
    // The "|" keeps the parts apart, so text moving from one field to its neighbour gives another
    // key. Both sides must be normalised alike before they come here: callsign trimmed and
    // upper-cased, date and time trimmed.
    return call + QLatin1Char('|') + date + QLatin1Char('|') + time;
}

// An empty value on either side is no evidence against a match. Listed "20M" agrees with a logged
// "20M" or "", but not with "40M".
bool agrees(const QString& listed, const QString& logged) {
    return listed.isEmpty() || logged.isEmpty() || listed == logged;
}

struct Wanted {
    QString band;
    QString freq;
};

// Both members are needed: a record with "Y" but no date is not yet sent, and gets a full set of
// marks.
bool is_sent(const Json& record) {
    return upper_member(record, "qsl_sent") == u"Y" && !common::text_member(record, "qsl_sdate").isEmpty();
}

} // namespace

EventLogFiles event_log_files(const QString& work_dir, const Json& settings) {
    // With the fallback name the files are logs/DAILY.json and logs/DAILY.adi under `work_dir`.
    const QString event = common::text_member(settings, "event_name", QStringLiteral("DAILY"));
    const QDir work(work_dir);
    return {work.filePath(QStringLiteral("logs/%1.json").arg(event)),
            work.filePath(QStringLiteral("logs/%1.adi").arg(event)), common::adif_station(settings)};
}

common::Result<SentMarks> mark_sent(const EventLogFiles& files, const AdifContacts& contacts,
                                    const std::vector<size_t>& confirmed, const QDate& sent) {
    using Failure = common::Result<SentMarks>;
    // A multi-hash, because several confirmed contacts can share callsign, date and time and
    // differ in band or frequency; a plain hash would keep just the last of them.
    QMultiHash<QString, Wanted> wanted;
    for (const size_t i : confirmed) {
        wanted.insert(
            contact_moment(contacts.value(i, "CALL").trimmed().toUpper(),
                           contacts.value(i, "QSO_DATE").trimmed(), contacts.value(i, "TIME_ON").trimmed()),
            {contacts.value(i, "BAND").trimmed().toUpper(), contacts.value(i, "FREQ").trimmed().toUpper()});
    }
    const std::string sent_date = sent.toString(QStringLiteral("yyyyMMdd")).toStdString();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Fresh counters for each pass, so that figures from a stale pass are not added to the
        // next.
        SentMarks marks;
        QFile file(files.log_json);
        if (!file.exists()) {
            marks.not_in_log = int(confirmed.size());
            return marks;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            return Failure::failure(QStringLiteral("%1: %2").arg(files.log_json, file.errorString()));
        }
        common::Result<Json> log = common::parse_json(file.readAll());
        file.close();
        // Two failures meet here: text that did not parse reports the parser's error, while valid
        // JSON that is no array gets its own message.
        if (!log || !log.value().is_array()) {
            return Failure::failure(
                log ? QCoreApplication::translate("tandamo::Cards", "%1: bukan daftar kontak")
                          .arg(files.log_json)
                    : log.error());
        }
        common::RecordUpdateRequest request;
        request.log_json = files.log_json;
        request.log_adif = files.log_adif;
        request.station_call = files.station_call;
        QSet<QString> found;
        const Json& records = log.value();
        for (qsizetype index = 0; index < qsizetype(records.size()); ++index) {
            const Json& record = records[size_t(index)];
            if (!record.is_object()) {
                continue;
            }
            const QString moment =
                contact_moment(upper_member(record, "call"), common::text_member(record, "date").trimmed(),
                               common::text_member(record, "time").trimmed());
            bool confirms = false;
            // Entries with equal keys are adjacent in a QMultiHash, so the walk ends at the first
            // other key. Band and frequency must agree within the same entry, not across two of
            // them.
            for (auto it = wanted.constFind(moment); it != wanted.constEnd() && it.key() == moment; ++it) {
                if (agrees(it->band, upper_member(record, "band")) &&
                    agrees(it->freq, upper_member(record, "freq"))) {
                    confirms = true;
                }
            }
            if (!confirms) {
                continue;
            }
            // Noted before the sent check, so that a contact whose record is already marked does
            // not count as missing from the log.
            found.insert(moment);
            if (is_sent(record)) {
                ++marks.already;
                continue;
            }
            Json marked = record;
            marked["qsl_sent"] = "Y";
            marked["qsl_sdate"] = sent_date;
            marked["qsl_sent_via"] = "E";
            // `index` is the position in the whole array, including the non-object entries skipped
            // above. The record as read travels with its replacement.
            request.changes.push_back({index, record, std::move(marked)});
            ++marks.marked;
        }
        // Counts list entries, not distinct keys: two confirmed contacts with the same absent
        // moment add 2.
        for (const size_t i : confirmed) {
            const QString moment = contact_moment(contacts.value(i, "CALL").trimmed().toUpper(),
                                                  contacts.value(i, "QSO_DATE").trimmed(),
                                                  contacts.value(i, "TIME_ON").trimmed());
            marks.not_in_log += found.contains(moment) ? 0 : 1;
        }
        // When every match is already marked, the log is left untouched and no update is
        // requested.
        if (request.changes.empty()) {
            return marks;
        }
        const common::RecordUpdateOutcome outcome = common::update_records(request);
        switch (outcome.kind) {
        case common::RecordUpdateOutcome::Kind::updated:
            return marks;
        case common::RecordUpdateOutcome::Kind::missing_log:
            // The log vanished after it was read. The counts gathered from it no longer hold, so
            // the answer is the same as for a log that never existed.
            marks = SentMarks{};
            marks.not_in_log = int(confirmed.size());
            return marks;
        case common::RecordUpdateOutcome::Kind::stale:
            continue; // another program changed the log meanwhile: read it again
        case common::RecordUpdateOutcome::Kind::refused:
        case common::RecordUpdateOutcome::Kind::failed:
            return Failure::failure(outcome.error);
        }
    }
    return Failure::failure(QStringLiteral("%1 berubah terus selama ditandai terkirim").arg(files.log_json));
}

} // namespace tandamo
