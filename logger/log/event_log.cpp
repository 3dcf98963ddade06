// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/event_log.h"

#include "common/adif_writer.h"
#include "common/atomic_file.h"
#include "common/event_lock.h"
#include "common/log_journal.h"
#include "common/record_update.h"
#include "logger/log/contact_rows.h"
#include "logger/log/live_adif.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace logger {

using common::Result;
using common::Status;
using common::text_member;

EventLog read_event_log(const QString& path) {
    EventLog log;
    QFile file(path);
    if (!file.exists()) {
        return log;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        log.state = EventLog::State::unreadable;
        log.error = file.errorString();
        return log;
    }
    return parse_event_log(file.readAll());
}

EventLog parse_event_log(const QByteArray& bytes) {
    EventLog log;
    auto parsed = common::parse_json(bytes);
    if (!parsed) {
        log.state = EventLog::State::unreadable;
        log.error = parsed.error();
        return log;
    }
    if (!parsed->is_array()) {
        log.state = EventLog::State::unreadable;
        log.error = QCoreApplication::translate("logger::EventLog", "isi file bukan array JSON");
        return log;
    }
    log.state = EventLog::State::ok;
    log.records = std::move(parsed).value();
    return log;
}

Status write_event_log(const QString& path, const Json& records) {
    return common::write_file_atomically(path, common::to_house_json_bytes(records));
}

Result<QString> move_aside_broken_log(const QString& path, const QDateTime& utc) {
    const QString stamp = utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString target = QStringLiteral("%1.broken-%2").arg(path, stamp);
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = QStringLiteral("%1.broken-%2-%3").arg(path, stamp).arg(n);
    }
    if (!QFile::rename(path, target)) {
        return Result<QString>::failure(
            QCoreApplication::translate("logger::EventLog", "tidak dapat memindahkan %1 ke %2")
                .arg(path, target));
    }
    return target;
}

std::optional<qsizetype> find_duplicate(const Json& records, const QString& call, const QString& date,
                                        const QString& band, const QString& freq) {
    const std::string c = call.toStdString(), d = date.toStdString(), b = band.toStdString(),
                      f = freq.toStdString();
    const auto equals = [](const Json& record, const char* key, const std::string& value) {
        const auto it = record.find(key);
        return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == value;
    };
    for (qsizetype i = 0; i < static_cast<qsizetype>(records.size()); ++i) {
        const Json& record = records[static_cast<size_t>(i)];
        if (record.is_object() && equals(record, "call", c) && equals(record, "date", d) &&
            equals(record, "band", b) && equals(record, "freq", f)) {
            return i;
        }
    }
    return std::nullopt;
}

QString hhmmss(const QTime& time) {
    return time.toString(QStringLiteral("HHmmss"));
}
QString yyyymmdd(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd"));
}

namespace {
// The live file after a change it missed (a kill between the log write and the ADIF line).
Status rebuild_adif_from_text(const QByteArray& log_text, const QString& log_adif,
                              const common::AdifStation& station_call) {
    auto records = common::parse_json(log_text);
    if (!records) {
        return Status::failure(records.error());
    }
    return common::rebuild_pending_adif(records.value(), log_adif, station_call);
}

// The station values of `settings`, with those that the request brings (the rig's, or the
// digital-mode program's) in their place.
StationValues save_station_values(const SaveRequest& request, const Json& settings) {
    StationValues station = station_values(settings);
    if (request.freq) {
        station.freq = *request.freq;
    }
    if (request.mode) {
        station.mode = request.mode->toUpper();
    }
    if (request.band) {
        station.band = request.band->toUpper();
    }
    if (request.operator_) {
        station.operator_ = request.operator_->toUpper();
    }
    return station;
}
} // namespace

ContactRecord new_contact_record(const SaveRequest& request, const Json& settings) {
    const QDateTime utc = request.utc.toUTC();
    const StationValues station = save_station_values(request, settings);
    ContactRecord record;
    record.date = yyyymmdd(utc.date());
    record.time = hhmmss(utc.time());
    if (request.utc_off) {
        record.time_off = hhmmss(request.utc_off->toUTC().time());
    } else {
        const int extra = request.draw_seconds ? request.draw_seconds() : 10;
        // The date stays that of the save even when time_off passes midnight.
        record.time_off = hhmmss(utc.time().addSecs(extra));
    }
    record.call = request.call.trimmed().toUpper();
    record.name = request.name;
    record.prov = request.prov;
    record.operator_ = station.operator_;
    record.mode = station.mode;
    record.band = station.band;
    record.freq = station.freq;
    record.rst_s = request.rst_s;
    record.rst_r = request.rst_r;
    record.grid = request.grid;
    record.submode = request.submode.value_or(QString()).toUpper();
    return record;
}

SaveOutcome save_contact(const SaveRequest& request, const Json& settings) {
    SaveOutcome outcome;
    outcome.call = request.call.trimmed().toUpper();
    if (outcome.call.isEmpty()) {
        outcome.kind = SaveOutcome::Kind::empty_call;
        return outcome;
    }

    // From the reading of the log to the ADIF line no other program changes the event's files.
    auto lock = common::take_event_lock(request.log_json);
    if (!lock) {
        outcome.kind = SaveOutcome::Kind::failed;
        outcome.error = lock.error();
        return outcome;
    }

    // One pass over the log without building the document, and none when it is as the last save
    // left it: a big event's save stays fast.
    ContactRowsCache fresh;
    ContactRowsCache& cache = request.rows_cache != nullptr ? *request.rows_cache : fresh;
    const ContactRows& log = cache.reload(request.log_json);
    const QDateTime utc = request.utc.toUTC();
    const QString date = yyyymmdd(utc.date());
    const StationValues station = save_station_values(request, settings);

    if (const ContactRow* dup =
            find_duplicate_row(log.rows, outcome.call, date, station.band, station.freq)) {
        outcome.kind = SaveOutcome::Kind::duplicate;
        outcome.duplicate_time =
            dup->has_text(RowField::time)
                ? dup->text(RowField::time)
                : QCoreApplication::translate("logger::EventLog", "waktu tidak diketahui");
        return outcome;
    }

    outcome.record = new_contact_record(request, settings).to_json();

    // An unreadable log is never overwritten: its bytes go aside before the new array is written.
    if (log.state == EventLog::State::unreadable) {
        auto moved = move_aside_broken_log(request.log_json, utc);
        if (!moved) {
            outcome.kind = SaveOutcome::Kind::failed;
            outcome.error = moved.error();
            return outcome;
        }
        outcome.moved_aside_to = moved.value();
    }

    LiveAdifCheck fresh_check;
    LiveAdifCheck& adif_check = request.adif_check != nullptr ? *request.adif_check : fresh_check;
    const bool adif_holds_log = adif_check.holds(request.log_adif, log);

    const bool ok = log.state == EventLog::State::ok;
    const qsizetype old_length = cache.size();
    const common::AdifStation station_call = common::adif_station(settings);
    // Whether the log ends with a record of its own text, so that the record goes in over the
    // closing bracket; else the whole array is written again.
    const std::optional<QByteArray> tail = ok ? cache.house_record_tail(outcome.record) : std::nullopt;
    std::optional<QByteArray> written_whole;
    QByteArray bytes; // the log's old text, read only when it is written whole
    if (tail) {
        if (const Status written = common::write_log_tail(request.log_json, old_length - 2, *tail);
            !written) {
            cache.forget();
            outcome.kind = SaveOutcome::Kind::failed;
            outcome.error = written.error();
            return outcome;
        }
        cache.took_tail(old_length - 2, *tail);
    } else {
        if (ok) {
            auto old = cache.read_text();
            if (!old) {
                outcome.kind = SaveOutcome::Kind::failed;
                outcome.error = old.error();
                return outcome;
            }
            bytes = std::move(old).value();
        }
        auto text = append_house_record(bytes, outcome.record, ok && cache.house_style());
        if (!text) {
            outcome.kind = SaveOutcome::Kind::failed;
            outcome.error = text.error();
            return outcome;
        }
        if (const Status written = common::write_file_atomically(request.log_json, text.value()); !written) {
            outcome.kind = SaveOutcome::Kind::failed;
            outcome.error = written.error();
            return outcome;
        }
        written_whole = std::move(text).value();
    }
    // The log's new text is read only when the live file no longer holds the log's records.
    const auto rebuilt = [&]() -> Status {
        if (written_whole) {
            return rebuild_adif_from_text(*written_whole, request.log_adif, station_call);
        }
        const auto text = cache.read_text();
        return text ? rebuild_adif_from_text(text.value(), request.log_adif, station_call)
                    : Status::failure(text.error());
    };
    const Status appended = adif_holds_log
                                ? common::export_to_adif(outcome.record, request.log_adif, station_call)
                                : rebuilt();
    if (!appended) {
        // Without its ADIF line the contact is not saved: the log goes back to what it was, so that
        // the form, still as typed, can be saved again instead of being refused as a duplicate.
        Status restored = Status::success();
        if (tail) {
            restored = common::write_log_tail(request.log_json, old_length - 2, QByteArrayLiteral("\n]"));
            cache.forget();
        } else if (log.state == EventLog::State::ok) {
            restored = common::write_file_atomically(request.log_json, bytes);
        } else if (!QFile::remove(request.log_json)) {
            restored =
                Status::failure(QCoreApplication::translate("logger::EventLog", "tidak dapat menghapus %1")
                                    .arg(request.log_json));
        } else if (!outcome.moved_aside_to.isEmpty() &&
                   QFile::rename(outcome.moved_aside_to, request.log_json)) {
            outcome.moved_aside_to.clear();
        }
        outcome.kind = SaveOutcome::Kind::failed;
        outcome.error =
            restored
                ? appended.error()
                : QStringLiteral("%1; log tetap memuat QSO ini: %2").arg(appended.error(), restored.error());
        return outcome;
    }
    if (adif_holds_log) {
        adif_check.appended(request.log_adif, outcome.record);
    }
    outcome.kind = SaveOutcome::Kind::saved;
    return outcome;
}

} // namespace logger
