#include "logger/log/live_adif.h"

#include "common/adif_writer.h"
#include "common/event_lock.h"

#include <QFile>
#include <QFileInfo>

namespace logger {

namespace {

const QByteArray end_of_record = QByteArrayLiteral("<EOR>");

// The value of the field `tag` (lower case) in one record line; lengths count code points.
struct LineFields {
    QString call, date, time;
};

LineFields fields_of_line(const QByteArray& line) {
    LineFields fields;
    const QList<uint> text = QString::fromUtf8(line).toUcs4();
    qsizetype at = 0;
    while (at < text.size()) {
        if (text[at] != '<') {
            ++at;
            continue;
        }
        qsizetype colon = at + 1;
        while (colon < text.size() && text[colon] != ':' && text[colon] != '>') {
            ++colon;
        }
        if (colon >= text.size() || text[colon] == '>') {
            at = colon + 1;
            continue;
        }
        QString tag;
        for (qsizetype i = at + 1; i < colon; ++i) {
            tag.append(QChar(char16_t(text[i] < 0x80 ? text[i] : '?')).toLower());
        }
        qsizetype length = 0;
        qsizetype close = colon + 1;
        bool digits = false;
        while (close < text.size() && text[close] >= '0' && text[close] <= '9' && length < 100000) {
            length = length * 10 + (text[close] - '0');
            digits = true;
            ++close;
        }
        while (close < text.size() && text[close] != '>') {
            ++close;
        }
        if (!digits || close >= text.size()) {
            at = close + 1;
            continue;
        }
        const qsizetype start = close + 1;
        const qsizetype end = std::min<qsizetype>(start + length, text.size());
        const QString value =
            QString::fromUcs4(reinterpret_cast<const char32_t*>(text.constData() + start), end - start);
        if (tag == QLatin1String("call")) {
            fields.call = value;
        } else if (tag == QLatin1String("qso_date")) {
            fields.date = value;
        } else if (tag == QLatin1String("time_on")) {
            fields.time = value;
        }
        at = end;
    }
    return fields;
}

// The row's value as the ADIF writer takes it: a string or a number, else nothing.
QString written_value(const ContactRow& row, RowField field) {
    return row.has_text(field) ? row.text(field) : QString();
}

} // namespace

AdifTally tally_adif_text(const QByteArray& text) {
    AdifTally tally;
    qsizetype last_end = -1;
    qsizetype previous_end = -1;
    for (qsizetype at = text.indexOf(end_of_record); at >= 0; at = text.indexOf(end_of_record, at + 1)) {
        ++tally.records;
        previous_end = last_end;
        last_end = at;
    }
    const qsizetype header = text.indexOf(QByteArrayLiteral("<EOH>"));
    if (tally.records == 0) {
        tally.clean = text.isEmpty() || text.trimmed().endsWith(QByteArrayLiteral("<EOH>"));
        return tally;
    }
    const QByteArray rest = text.mid(last_end + end_of_record.size());
    tally.clean = header >= 0 && header < last_end && (rest == "\n" || rest == "\r\n");
    qsizetype line_start = text.lastIndexOf('\n', last_end);
    line_start = std::max({line_start + 1, previous_end + end_of_record.size(), header + qsizetype(5)});
    const LineFields fields = fields_of_line(text.mid(line_start, last_end - line_start));
    tally.last_call = fields.call;
    tally.last_date = fields.date;
    tally.last_time = fields.time;
    return tally;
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
}

bool LiveAdifCheck::holds(const QString& adif, const ContactRows& log) {
    const qsizetype elements = log.state == EventLog::State::ok ? log.elements : 0;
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
        tally_ = tally_adif_text(file.readAll());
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
                                   const QString& station_call, ContactRowsCache* rows_cache,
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
    // A missing log has no records: its live file goes.
    Json records = Json::array();
    if (log.state == EventLog::State::ok) {
        auto parsed = common::parse_json(rows.bytes());
        if (!parsed) {
            return common::Status::failure(parsed.error());
        }
        records = std::move(parsed).value();
    }
    return common::rebuild_adif(records, log_adif, station_call);
}

} // namespace logger
