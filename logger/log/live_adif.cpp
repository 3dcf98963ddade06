// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/live_adif.h"

#include "common/adif_scan.h"
#include "common/adif_writer.h"
#include "common/atomic_file.h"
#include "common/event_lock.h"
#include "common/record_update.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace logger {

namespace {

// The row's value as the ADIF writer takes it: a string or a number, else nothing.
QString written_value(const ContactRow& row, RowField field) {
    return row.has_text(field) ? row.text(field) : QString();
}

} // namespace

namespace {

struct TallyState {
    AdifTally tally;
    bool header = false;
    qsizetype last_end = -1; // in the text tallied last
    QString call, date, time;
    // A field whose length reaches past the end: a line appended after it would be read into it.
    bool cut = false;
};

// Tallies `text` into `state`, fields by their declared length: a value that holds "<EOR>" is no
// record end. Of a piece of the file that is not its `last`, only what comes before the last record
// end counts whose fields all ended within the piece: the rest is tallied again with the next piece.
// Gives where that record end is in `text` (0 when there is none).
qsizetype tally_into(QByteArrayView text, TallyState& state, bool last) {
    TallyState at_safe_end = state;
    qsizetype safe_end = 0;
    common::AdifScanner scanner(text);
    for (common::AdifScanner::Item item; (item = scanner.next()) != common::AdifScanner::Item::end;) {
        if (item == common::AdifScanner::Item::field) {
            if (scanner.value_cut() && !last) {
                break; // its length may be right: the rest of it is in the next piece
            }
            state.cut = state.cut || scanner.value_cut();
            const QByteArrayView name = scanner.name();
            QString* value = common::AdifScanner::name_is(name, "CALL")       ? &state.call
                             : common::AdifScanner::name_is(name, "QSO_DATE") ? &state.date
                             : common::AdifScanner::name_is(name, "TIME_ON")  ? &state.time
                                                                              : nullptr;
            if (value != nullptr) {
                *value = common::adif_value_text(scanner.value());
            }
        } else if (item == common::AdifScanner::Item::end_of_header) {
            state.header = state.header || state.tally.records == 0;
        } else {
            ++state.tally.records;
            state.last_end = scanner.position();
            state.tally.last_call = std::exchange(state.call, QString());
            state.tally.last_date = std::exchange(state.date, QString());
            state.tally.last_time = std::exchange(state.time, QString());
            if (!last) {
                at_safe_end = state;
                safe_end = scanner.position();
            }
        }
    }
    if (!last) {
        state = std::move(at_safe_end);
    }
    return safe_end;
}

// The tally once `text`, the file from just after the last record end tallied before (or all of
// it), has been tallied as the last piece.
AdifTally finished(TallyState& state, QByteArrayView text) {
    AdifTally& tally = state.tally;
    if (tally.records == 0) {
        tally.clean = !state.cut && (text.isEmpty() || text.trimmed().endsWith(QByteArrayView("<EOH>")));
        return tally;
    }
    const QByteArrayView rest = text.sliced(std::max<qsizetype>(0, state.last_end));
    tally.clean = state.header && !state.cut && (rest == "\n" || rest == "\r\n");
    return tally;
}

} // namespace

AdifTally tally_adif_file(QFile& file) {
    constexpr qsizetype piece_bytes = qsizetype{4} << 20;
    TallyState state;
    QByteArray buffer; // from just after the last record end tallied on
    while (true) {
        // A piece without a record end is read again with the next: those grow with it.
        const QByteArray more = file.read(std::max(piece_bytes, buffer.size()));
        if (more.isEmpty()) {
            break;
        }
        buffer.append(more);
        const qsizetype safe_end = tally_into(buffer, state, false);
        buffer.remove(0, safe_end);
    }
    state.last_end = 0;
    tally_into(buffer, state, true);
    return finished(state, buffer);
}

AdifTally tally_adif_text(const QByteArray& text) {
    TallyState state;
    tally_into(text, state, true);
    return finished(state, text);
}

bool LiveAdifCheck::is_current(const QString& adif) const {
    const QFileInfo info(adif);
    return adif == path_ && info.exists() && info.size() == size_ && info.lastModified() == modified_;
}

void LiveAdifCheck::stamp(const QString& adif) {
    const QFileInfo info(adif);
    path_ = adif;
    size_ = info.exists() ? info.size() : -1;
    modified_ = info.lastModified();
    end_.clear();
    QFile file(adif);
    if (size_ > 0 && file.open(QIODevice::ReadOnly) &&
        file.seek(std::max<qint64>(0, size_ - kept_end_bytes))) {
        end_ = file.read(kept_end_bytes);
    }
}

// Another program's save (a second logger, the shared event's mirror) appends its line: the
// tally then takes the new lines alone, when the bytes before them are the end kept at the stamp.
// A file rebuilt or cut moves or changes those bytes.
bool LiveAdifCheck::tally_appended(QFile& file) {
    const qint64 size = file.size();
    if (path_ != file.fileName() || size_ <= 0 || size <= size_ || end_.isEmpty() ||
        !file.seek(size_ - end_.size())) {
        return false;
    }
    const QByteArray grown = file.readAll();
    if (!grown.startsWith(end_) || !end_.endsWith('\n') || !tally_.clean) {
        return false;
    }
    const AdifTally added = tally_adif_text(QByteArrayLiteral("<EOH>\n") + grown.sliced(end_.size()));
    tally_.records += added.records;
    tally_.clean = added.clean;
    if (added.records > 0) {
        tally_.last_call = added.last_call;
        tally_.last_date = added.last_date;
        tally_.last_time = added.last_time;
    }
    return true;
}

bool LiveAdifCheck::holds(const QString& adif, const ContactRows& log) {
    const qsizetype elements = log.state == EventLog::State::ok ? log.elements : 0;
    // A change of the log that was cut short before it reached the live file.
    if (common::adif_pending(adif)) {
        path_.clear();
        return false;
    }
    if (!QFileInfo::exists(adif)) {
        path_.clear();
        return elements == 0;
    }
    if (!is_current(adif)) {
        QFile file(adif);
        if (!file.open(QIODevice::ReadOnly)) {
            path_.clear();
            return false;
        }
        if (!tally_appended(file)) {
            file.seek(0);
            tally_ = tally_adif_file(file);
        }
        stamp(adif);
    }
    if (!tally_.clean || tally_.records != elements) {
        return false;
    }
    if (elements == 0 || log.rows.empty() || log.rows.back().position != elements - 1) {
        return true;
    }
    const ContactRow& last = log.rows.back();
    return tally_.last_call == written_value(last, RowField::call) &&
           tally_.last_date == written_value(last, RowField::date) &&
           tally_.last_time == written_value(last, RowField::time);
}

void LiveAdifCheck::appended(const QString& adif, const Json& record) {
    if (adif != path_) {
        return;
    }
    ++tally_.records;
    tally_.last_call = common::text_member(record, "call");
    tally_.last_date = common::text_member(record, "date");
    tally_.last_time = common::text_member(record, "time");
    stamp(adif);
}

common::Status reconcile_live_adif(const QString& log_json, const QString& log_adif,
                                   const common::AdifStation& station_call, ContactRowsCache* rows_cache,
                                   LiveAdifCheck* check) {
    auto lock = common::take_event_lock(log_json);
    if (!lock) {
        return common::Status::failure(lock.error());
    }
    ContactRowsCache fresh_rows;
    LiveAdifCheck fresh_check;
    ContactRowsCache& rows = rows_cache != nullptr ? *rows_cache : fresh_rows;
    LiveAdifCheck& adif = check != nullptr ? *check : fresh_check;
    const ContactRows& log = rows.reload(log_json);
    if (log.state == EventLog::State::unreadable || adif.holds(log_adif, log)) {
        return common::Status::success();
    }
    if (log.state == EventLog::State::ok && log.elements > 0 && rows.house_style()) {
        // A big log's records are never all held: the live file is written a piece of them at a time.
        std::optional<common::Status> pieces;
        const common::Status written =
            common::write_file_atomically_with(log_adif, [&](const QString& temporary) -> common::Status {
                QFile out(temporary);
                if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    return common::Status::failure(QStringLiteral("%1: %2").arg(temporary, out.errorString()));
                }
                const std::string header = common::adif_header();
                if (out.write(header.data(), qint64(header.size())) != qint64(header.size())) {
                    return common::Status::failure(QStringLiteral("%1: %2").arg(temporary, out.errorString()));
                }
                pieces = rows.for_each_records([&](const Json& records) {
                    std::string lines;
                    for (const Json& record : records) {
                        lines += common::adif_record_line(record, station_call);
                    }
                    if (out.write(lines.data(), qint64(lines.size())) != qint64(lines.size())) {
                        return common::Status::failure(QStringLiteral("%1: %2").arg(temporary, out.errorString()));
                    }
                    return common::Status::success();
                });
                if (!pieces) {
                    return common::Status::failure(QStringLiteral("-"));
                }
                if (!*pieces || !out.flush()) {
                    return *pieces ? common::Status::failure(QStringLiteral("%1: %2").arg(temporary, out.errorString()))
                                   : *pieces;
                }
                return common::Status::success();
            });
        if (pieces) {
            if (!written) {
                return written;
            }
            if (QFile mark(common::adif_pending_path(log_adif)); mark.exists() && !mark.remove()) {
                return common::Status::failure(QStringLiteral("%1: %2").arg(mark.fileName(), mark.errorString()));
            }
            return common::Status::success();
        }
    }
    // A missing log has no records: its live file goes.
    Json records = Json::array();
    if (log.state == EventLog::State::ok) {
        auto text = rows.read_text();
        if (!text) {
            return common::Status::failure(text.error());
        }
        auto parsed = common::parse_json(text.value());
        if (!parsed) {
            return common::Status::failure(parsed.error());
        }
        records = std::move(parsed).value();
    }
    return common::rebuild_pending_adif(records, log_adif, station_call);
}

} // namespace logger
