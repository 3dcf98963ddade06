// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/adif_import.h"

#include "common/adif_scan.h"
#include "common/adif_writer.h"
#include "common/atomic_file.h"
#include "common/band_plan.h"
#include "common/event_lock.h"
#include "common/frequency.h"
#include "common/log_journal.h"
#include "logger/log/contact_record.h"
#include "logger/log/contact_rows.h"
#include "logger/log/live_adif.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTime>
#include <libxml/parser.h>
#include <libxml/tree.h>

namespace logger {

using common::Json;
using common::utf8;

namespace {

// HHMMSS of an ADIF time of four or six digits; empty when it is no time.
QString six_digit_time(const QString& text) {
    const QString t = text.size() == 4 ? text + QStringLiteral("00") : text;
    return t.size() == 6 && QTime::fromString(t, QStringLiteral("HHmmss")).isValid() ? t : QString();
}

// The duplicate rule's key: call, date, band and frequency text.
QString duplicate_key(const QString& call, const QString& date, const QString& band, const QString& freq) {
    return call + QChar(0x1f) + date + QChar(0x1f) + band + QChar(0x1f) + freq;
}

QString text_of(const xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

QString upper_name(const xmlNode* node) {
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name)).toUpper();
}

struct ReadFile {
    std::vector<AdifRecord> records;
    QString error;
};

ReadFile read_import_file(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return {{}, QStringLiteral("%1: %2").arg(file, in.errorString())};
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        return {{}, QStringLiteral("%1: %2").arg(file, in.errorString())};
    }
    if (QFileInfo(file).suffix().compare(QLatin1String("adx"), Qt::CaseInsensitive) == 0) {
        auto records = read_adx_records(bytes);
        if (!records) {
            return {{}, records.error()};
        }
        return {std::move(records).value(), QString()};
    }
    return {read_adi_records(bytes), QString()};
}

// A refused or duplicate record for the list: its place in the file, its call, the reason.
QString report_line(size_t index, const AdifRecord& adif, const QString& reason) {
    const QString call = adif.value(QStringLiteral("CALL")).trimmed();
    return QStringLiteral("%1\t%2\t%3\n")
        .arg(index + 1)
        .arg(call.isEmpty() ? QStringLiteral("-") : call, reason);
}

} // namespace

std::vector<AdifRecord> read_adi_records(const QByteArray& text) {
    std::vector<AdifRecord> records;
    AdifRecord record;
    common::AdifScanner scanner(text);
    for (;;) {
        switch (scanner.next()) {
        case common::AdifScanner::Item::field: {
            const QString name = QString::fromLatin1(scanner.name()).toUpper();
            if (!record.contains(name)) {
                record.insert(name, common::adif_value_text(scanner.value()));
            }
            break;
        }
        case common::AdifScanner::Item::end_of_header:
            record.clear();
            break;
        case common::AdifScanner::Item::end_of_record:
            if (!record.isEmpty()) {
                records.push_back(std::move(record));
            }
            record = AdifRecord();
            break;
        case common::AdifScanner::Item::end:
            // A last record without its "<EOR>" is cut off: it is not taken.
            return records;
        }
    }
}

common::Result<std::vector<AdifRecord>> read_adx_records(const QByteArray& text) {
    using R = common::Result<std::vector<AdifRecord>>;
    // No network, no entity expansion: the file is outside input.
    xmlDoc* doc = xmlReadMemory(text.constData(), int(text.size()), "import.adx", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (doc == nullptr) {
        return R::failure(QCoreApplication::translate("logger::EventLog", "bukan dokumen XML"));
    }
    std::vector<AdifRecord> records;
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr || upper_name(root) != QLatin1String("ADX")) {
        xmlFreeDoc(doc);
        return R::failure(QCoreApplication::translate("logger::EventLog", "bukan dokumen ADX"));
    }
    for (const xmlNode* part = root->children; part != nullptr; part = part->next) {
        if (part->type != XML_ELEMENT_NODE || upper_name(part) != QLatin1String("RECORDS")) {
            continue;
        }
        for (const xmlNode* node = part->children; node != nullptr; node = node->next) {
            if (node->type != XML_ELEMENT_NODE || upper_name(node) != QLatin1String("RECORD")) {
                continue;
            }
            AdifRecord record;
            for (const xmlNode* field = node->children; field != nullptr; field = field->next) {
                if (field->type != XML_ELEMENT_NODE) {
                    continue;
                }
                const QString name = upper_name(field);
                if (name != QLatin1String("APP") && name != QLatin1String("USERDEF") &&
                    !record.contains(name)) {
                    record.insert(name, text_of(field));
                }
            }
            if (!record.isEmpty()) {
                records.push_back(std::move(record));
            }
        }
    }
    xmlFreeDoc(doc);
    return records;
}

ImportedRecord contact_of_adif(const AdifRecord& adif, const QString& station_operator) {
    const auto field = [&](const char* name) { return adif.value(QLatin1String(name)).trimmed(); };
    ImportedRecord out;
    const QString call = field("CALL").toUpper();
    if (call.isEmpty()) {
        out.refusal = QStringLiteral("tanpa CALL");
        return out;
    }
    const QString date = field("QSO_DATE");
    if (date.size() != 8 || !QDate::fromString(date, QStringLiteral("yyyyMMdd")).isValid()) {
        out.refusal = QCoreApplication::translate("logger::EventLog", "tanggal tidak valid: %1")
                          .arg(date.isEmpty() ? QStringLiteral("-") : date);
        return out;
    }
    const QString time = six_digit_time(field("TIME_ON"));
    if (time.isEmpty()) {
        out.refusal =
            QCoreApplication::translate("logger::EventLog", "waktu tidak valid: %1").arg(field("TIME_ON"));
        return out;
    }
    QString time_off = six_digit_time(field("TIME_OFF"));
    if (time_off.isEmpty()) {
        time_off = time;
    }
    const QString freq = common::normalized_frequency(field("FREQ")).value_or(QString());
    QString band = field("BAND").toUpper();
    if (band.isEmpty() && !freq.isEmpty()) {
        const auto hz = static_cast<quint64>(freq.toDouble() * 1e6 + 0.5);
        band = common::band_of_frequency(hz).value_or(QString());
    }
    const QString submode = field("SUBMODE").toUpper();
    QString op = field("OPERATOR").toUpper();
    if (op.isEmpty()) {
        op = station_operator;
    }
    const QString name = field("NAME");
    const QString prov = field("QTH");

    ContactRecord record;
    record.date = date;
    record.time = time;
    record.time_off = time_off;
    record.call = call;
    record.name = name.isEmpty() ? QStringLiteral("-") : name;
    record.prov = prov.isEmpty() ? QStringLiteral("-") : prov;
    record.operator_ = op;
    record.mode = common::logged_mode(field("MODE"), submode);
    record.band = band;
    record.freq = freq;
    record.rst_s = field("RST_SENT");
    record.rst_r = field("RST_RCVD");
    record.grid = field("GRIDSQUARE").toUpper();
    if (record.mode == QLatin1String("SSB") &&
        (submode == QLatin1String("USB") || submode == QLatin1String("LSB"))) {
        record.submode = submode;
    }
    out.record = record.to_json();
    return out;
}

ImportOutcome import_adif_file(const QString& file, const QString& log_json, const QString& log_adif,
                               const Json& settings, const QDateTime& utc,
                               const std::function<void(qint64, qint64)>& progress) {
    ImportOutcome outcome;
    ReadFile read = read_import_file(file);
    if (!read.error.isEmpty()) {
        outcome.error = read.error;
        return outcome;
    }
    const qint64 total = qint64(read.records.size());
    const auto tell = [&](qint64 done) {
        if (progress) {
            progress(done, total);
        }
    };
    tell(0);

    // An event without contacts yet may have no folder of logs either.
    if (const QString folder = QFileInfo(log_json).absolutePath(); !QDir().mkpath(folder)) {
        outcome.error =
            QCoreApplication::translate("logger::EventLog", "%1: folder tidak dapat dibuat").arg(folder);
        return outcome;
    }
    auto lock = common::take_event_lock(log_json);
    if (!lock) {
        outcome.error = lock.error();
        return outcome;
    }
    if (const common::Status rolled = common::roll_back_log_journal(log_json); !rolled) {
        outcome.error = rolled.error();
        return outcome;
    }
    ContactRowsCache rows_cache;
    const ContactRows& log = rows_cache.reload(log_json);
    if (log.state == EventLog::State::unreadable) {
        outcome.error = log.error;
        return outcome;
    }
    QSet<QString> taken;
    taken.reserve(qsizetype(log.rows.size() + read.records.size()));
    for (const ContactRow& row : log.rows) {
        taken.insert(duplicate_key(row.text(RowField::call), row.text(RowField::date),
                                   row.text(RowField::band), row.text(RowField::freq)));
    }

    const QString station_operator = station_values(settings).operator_;
    QByteArray report;
    for (size_t i = 0; i < read.records.size(); ++i) {
        const ImportedRecord mapped = contact_of_adif(read.records[i], station_operator);
        if (!mapped.refusal.isEmpty()) {
            ++outcome.refused;
            report += report_line(i, read.records[i], QStringLiteral("ditolak: ") + mapped.refusal).toUtf8();
            continue;
        }
        const Json& r = mapped.record;
        const QString key = duplicate_key(common::text_member(r, "call"), common::text_member(r, "date"),
                                          common::text_member(r, "band"), common::text_member(r, "freq"));
        if (taken.contains(key)) {
            ++outcome.duplicates;
            report += report_line(i, read.records[i], QStringLiteral("duplikat")).toUtf8();
            continue;
        }
        taken.insert(key);
        outcome.records.push_back(r);
        if (i % 4096 == 0) {
            tell(qint64(i));
        }
    }
    outcome.imported = qsizetype(outcome.records.size());

    if (!report.isEmpty()) {
        const QFileInfo info(log_json);
        outcome.report_file = info.dir().filePath(
            QStringLiteral("%1.import-%2.txt")
                .arg(info.completeBaseName(), utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))));
        const QByteArray head = QStringLiteral("Impor %1: %2 diimpor, %3 duplikat, %4 ditolak\n")
                                    .arg(file)
                                    .arg(outcome.imported)
                                    .arg(outcome.duplicates)
                                    .arg(outcome.refused)
                                    .toUtf8();
        if (const common::Status written = common::write_file_atomically(outcome.report_file, head + report);
            !written) {
            outcome.error = written.error();
            return outcome;
        }
    }
    if (outcome.records.empty()) {
        tell(total);
        return outcome;
    }

    // One write of the log: the new records over its closing bracket behind the journal, or, for a
    // new log or one in another style, the whole array written anew atomically.
    LiveAdifCheck adif_check;
    const bool adif_holds_log = adif_check.holds(log_adif, log);
    const QByteArray& bytes = rows_cache.bytes();
    const std::string all_new = common::to_house_json(outcome.records);
    common::Status written = common::Status::success();
    Json whole;
    if (log.state == EventLog::State::ok && rows_cache.house_style() && !log.rows.empty() &&
        bytes.endsWith(QByteArrayLiteral("\n]"))) {
        QByteArray tail(",");
        tail.append(all_new.data() + 1, qsizetype(all_new.size()) - 1);
        written = common::write_log_tail(log_json, bytes.size() - 2, tail);
    } else {
        whole = Json::array();
        if (log.state == EventLog::State::ok && !bytes.trimmed().isEmpty()) {
            auto parsed = common::parse_json(bytes);
            if (!parsed || !parsed.value().is_array()) {
                outcome.error =
                    parsed ? QCoreApplication::translate("logger::EventLog", "isi file bukan array JSON")
                           : parsed.error();
                return outcome;
            }
            whole = std::move(parsed).value();
        }
        for (const Json& r : outcome.records) {
            whole.push_back(r);
        }
        written = common::write_file_atomically(log_json, common::to_house_json_bytes(whole));
    }
    if (!written) {
        outcome.error = written.error();
        return outcome;
    }

    // The live file: the new lines appended in one write when it held the log, else rebuilt.
    const common::AdifStation station = common::adif_station(settings);
    common::Status adif = common::Status::success();
    if (adif_holds_log) {
        const bool is_new = !QFileInfo::exists(log_adif);
        std::string lines = is_new ? common::adif_header(utc) : std::string();
        const std::string line_end = is_new ? std::string() : common::adif_line_end(log_adif);
        for (const Json& r : outcome.records) {
            lines += common::adif_record_line(r, station, line_end);
        }
        QFile out(log_adif);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) {
            adif = common::Status::failure(QStringLiteral("%1: %2").arg(log_adif, out.errorString()));
        } else {
            const qint64 old_size = out.size();
            if (out.write(lines.data(), qint64(lines.size())) != qint64(lines.size()) || !out.flush()) {
                adif = common::Status::failure(QStringLiteral("%1: %2").arg(log_adif, out.errorString()));
                out.resize(old_size);
            }
        }
    } else {
        if (whole.is_null()) {
            ContactRowsCache fresh;
            fresh.reload(log_json);
            auto all = common::parse_json(fresh.bytes());
            adif = all ? common::Status::success() : common::Status::failure(all.error());
            if (all) {
                whole = std::move(all).value();
            }
        }
        if (adif) {
            adif = common::rebuild_adif(whole, log_adif, station);
        }
    }
    if (!adif) {
        // The log holds the contacts; the live file is rebuilt from it at the next start.
        outcome.live_file_error = adif.error();
    }
    tell(total);
    return outcome;
}

} // namespace logger
