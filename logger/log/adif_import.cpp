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
#include "logger/lookup/callsign_cache.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTime>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>

namespace logger {

using common::Json;
using common::utf8;

namespace {

// HHMMSS of an ADIF time of four or six digits; empty when it is no time.
QString six_digit_time(const QString& text) {
    // "0715" becomes "071500". "071" has the wrong length and "2460" becomes "246000", which is no
    // time of day: both give an empty text.
    const QString t = text.size() == 4 ? text + QStringLiteral("00") : text;
    return t.size() == 6 && QTime::fromString(t, QStringLiteral("HHmmss")).isValid() ? t : QString();
}

// The duplicate rule's key: call, date, band and frequency text.
QString duplicate_key(const QString& call, const QString& date, const QString& band, const QString& freq) {
    // Without the separator, "AB" + "C" and "A" + "BC" would make the same key. The time is no
    // part of it: the same call on the same day, band and frequency is a duplicate at whatever
    // hour.
    return call + QChar(0x1f) + date + QChar(0x1f) + band + QChar(0x1f) + freq;
}

QString text_of(const xmlNode* node) {
    // libxml2 hands over a copy that must be released with xmlFree; it joins the text of nested
    // elements too.
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

QString upper_name(const xmlNode* node) {
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name)).toUpper();
}

common::Result<QByteArray> read_file_bytes(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return common::Result<QByteArray>::failure(QStringLiteral("%1: %2").arg(file, in.errorString()));
    }
    QByteArray bytes = in.readAll();
    // readAll returns what it got before an error, so a file read only in part shows itself here
    // alone.
    if (in.error() != QFileDevice::NoError) {
        return common::Result<QByteArray>::failure(QStringLiteral("%1: %2").arg(file, in.errorString()));
    }
    return bytes;
}

bool is_adx(const QString& file) {
    return QFileInfo(file).suffix().compare(QLatin1String("adx"), Qt::CaseInsensitive) == 0;
}

// "\n" and the record's house text at one level of indentation, as it stands in the log's array.
QByteArray house_piece(const Json& record) {
    // The array's text is "[", the piece, then "\n]". Of 200 bytes, mid(1, 197) drops the first
    // one and the last two. The pieces can then be joined with commas and closed by one "\n]".
    const QByteArray text = common::to_house_json_bytes(Json::array({record}));
    return text.mid(1, text.size() - 3);
}

} // namespace

// Gathers fields until an end-of-record mark, then hands the record to `visit` with the scanner's
// position, which serves as progress. A record without fields is not visited, and `visit` ends the
// reading by returning false.
void read_adi_records(const QByteArray& text, const AdifRecordVisitor& visit) {
    AdifRecord record;
    common::AdifScanner scanner(text);
    for (;;) {
        switch (scanner.next()) {
        case common::AdifScanner::Item::field: {
            const QString name = QString::fromLatin1(scanner.name()).toUpper();
            // The first value of a repeated field wins, as in read_adx_records.
            if (!record.contains(name)) {
                record.insert(name, common::adif_value_text(scanner.value()));
            }
            break;
        }
        case common::AdifScanner::Item::end_of_header:
            // Header fields are gathered like those of a record; without this they would end up in
            // the first contact.
            record.clear();
            break;
        case common::AdifScanner::Item::end_of_record:
            if (!record.isEmpty() && !visit(record, scanner.position())) {
                return;
            }
            record.clear();
            break;
        case common::AdifScanner::Item::end:
            // A last record without its "<EOR>" is cut off: it is not taken.
            return;
        }
    }
}

common::Status read_adx_records(const QByteArray& text, const AdifRecordVisitor& visit) {
    // No network, no entity expansion: the file is outside input.
    xmlDoc* doc = xmlReadMemory(text.constData(), int(text.size()), "import.adx", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (doc == nullptr) {
        return common::Status::failure(QCoreApplication::translate("logger::EventLog", "bukan dokumen XML"));
    }
    // Frees the tree on each return below. The nodes belong to it, so the visitor gets texts
    // copied out of them, not the nodes.
    const std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> owned(doc, xmlFreeDoc);
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (root == nullptr || upper_name(root) != QLatin1String("ADX")) {
        return common::Status::failure(QCoreApplication::translate("logger::EventLog", "bukan dokumen ADX"));
    }
    // Walks the RECORD elements of each RECORDS part in document order. When `each` returns false
    // the whole walk ends, not just the current part. It runs twice: once to count, once to read.
    const auto records_of = [](const xmlNode* root, const auto& each) {
        for (const xmlNode* part = root->children; part != nullptr; part = part->next) {
            if (part->type != XML_ELEMENT_NODE || upper_name(part) != QLatin1String("RECORDS")) {
                continue;
            }
            for (const xmlNode* node = part->children; node != nullptr; node = node->next) {
                if (node->type == XML_ELEMENT_NODE && upper_name(node) == QLatin1String("RECORD") &&
                    !each(node)) {
                    return;
                }
            }
        }
    };
    // The document is parsed whole before the first record: how far the reading got is told by
    // the share of the records seen.
    qint64 count = 0;
    // The condition holds at each step, so this walk goes to the end and counts all records.
    records_of(root, [&](const xmlNode*) { return ++count > 0; });
    qint64 seen = 0;
    AdifRecord record;
    records_of(root, [&](const xmlNode* node) {
        record.clear();
        for (const xmlNode* field = node->children; field != nullptr; field = field->next) {
            if (field->type != XML_ELEMENT_NODE) {
                continue;
            }
            const QString name = upper_name(field);
            // In ADX the field's name of an APP or USERDEF element stands in an attribute, so the
            // element's name would not tell one such field from another.
            if (name != QLatin1String("APP") && name != QLatin1String("USERDEF") && !record.contains(name)) {
                record.insert(name, text_of(field));
            }
        }
        // Empty records count here too, as they did in the first walk, so that the share comes out
        // right: record 250 of 1000 in a text of 1,000,000 bytes reports 250,000. `count` cannot
        // be 0 here, since this runs only for a record that the first walk has counted.
        ++seen;
        return record.isEmpty() || visit(record, text.size() * seen / count);
    });
    // Success also when the visitor ended the walk early: whoever stopped it must remember that
    // itself, as read_records does with `cancelled`.
    return common::Status::success();
}

// Maps one ADIF record to the log's members. Call, date and start time are required, and the first
// of them that fails sets `refusal` and leaves `record` unset; so test `refusal` before using
// `record`. Other fields that are absent or unusable fall back to a substitute or stay empty.
ImportedRecord contact_of_adif(const AdifRecord& adif, const QString& station_operator) {
    const auto field = [&](const char* name) { return adif.value(QLatin1String(name)).trimmed(); };
    ImportedRecord out;
    const QString call = field("CALL").toUpper();
    if (call.isEmpty()) {
        out.refusal = QCoreApplication::translate("logger::EventLog", "tanpa CALL");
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
    // A missing or malformed end time does not refuse the contact: it is taken to end when it
    // began.
    if (time_off.isEmpty()) {
        time_off = time;
    }
    const QString freq = common::normalized_frequency(field("FREQ")).value_or(QString());
    QString band = field("BAND").toUpper();
    // A band given in the file stands, even beside a frequency; only a missing one is worked out
    // from the frequency.
    if (band.isEmpty() && !freq.isEmpty()) {
        // MHz to whole Hz. The product may fall just under the true value, such as 14073999.999
        // for 14.074, and the cast cuts off the fraction; adding 0.5 first gives 14074000.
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
    // "-" marks an unknown name or province; fill_known_name looks for just this text.
    record.name = name.isEmpty() ? QStringLiteral("-") : name;
    record.prov = prov.isEmpty() ? QStringLiteral("-") : prov;
    record.operator_ = op;
    record.mode = common::logged_mode(field("MODE"), submode);
    record.band = band;
    record.freq = freq;
    record.rst_s = field("RST_SENT");
    record.rst_r = field("RST_RCVD");
    record.grid = field("GRIDSQUARE").toUpper();
    // The sideband is kept as a submode only for SSB. Any other submode has its say through
    // logged_mode alone.
    if (record.mode == QLatin1String("SSB") &&
        (submode == QLatin1String("USB") || submode == QLatin1String("LSB"))) {
        record.submode = submode;
    }
    out.record = record.to_json();
    return out;
}

KnownNames cached_names(const QString& db_file, const QString& salt) {
    KnownNames names;
    // A cache that cannot be read gives no names and no error: the import goes on and leaves "-"
    // where the file has no name.
    const auto rows = read_local_db(db_file);
    if (!rows) {
        return names;
    }
    names.reserve(rows->size());
    for (auto row = rows->cbegin(); row != rows->cend(); ++row) {
        // Keys are in upper case because contact_of_adif writes calls so, and the lookup compares
        // them exactly.
        names.insert(row.key().toUpper(),
                     KnownName{_decode_text(row->nama_pemilik, salt), _decode_text(row->provinsi, salt)});
    }
    return names;
}

QByteArray import_list_line(qsizetype place, const QString& call, const QString& reason) {
    // Places count from 0 in the code and from 1 in the list: place 0 is printed as 1. Call and
    // reason go into one arg() call, which replaces both at once, so that a "%3" within the call's
    // text is not taken for a placeholder.
    return QStringLiteral("%1\t%2\t%3\n")
        .arg(place + 1)
        .arg(call.trimmed().isEmpty() ? QStringLiteral("-") : call.trimmed(), reason)
        .toUtf8();
}

common::Result<QString> write_import_list(const QString& log_json, const QString& file, const QDateTime& utc,
                                          qsizetype imported, qsizetype duplicates, qsizetype refused,
                                          const QByteArray& lines) {
    // Nothing refused and no duplicates: no file is written, and the empty name is a success that
    // says so.
    if (lines.isEmpty()) {
        return QString();
    }
    // The list lies beside the log and takes its name: "EVENT.json" gives "EVENT.import-", the UTC
    // time and ".txt". The time goes down to seconds, so two imports of one log with the same
    // second share a name.
    const QFileInfo info(log_json);
    const QString list = info.dir().filePath(
        QStringLiteral("%1.import-%2.txt")
            .arg(info.completeBaseName(), utc.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))));
    const QByteArray head = QStringLiteral("Impor %1: %2 diimpor, %3 duplikat, %4 ditolak\n")
                                .arg(file)
                                .arg(imported)
                                .arg(duplicates)
                                .arg(refused)
                                .toUtf8();
    if (const common::Status written = common::write_file_atomically(list, head + lines); !written) {
        return common::Result<QString>::failure(written.error());
    }
    return list;
}

namespace {

// How the records of a file were taken: what was counted and listed on the way.
struct Reading {
    qsizetype taken = 0;
    qsizetype duplicates = 0;
    qsizetype refused = 0;
    QByteArray list; // a line for each record refused or a duplicate
    // When set, the counts and the list cover only the records read up to then.
    bool cancelled = false;
    QString error;
};

// The name and province that the cache knows for the record's call, where the record has "-".
void fill_known_name(Json& record, const KnownNames& names) {
    if (names.isEmpty()) {
        return;
    }
    const auto known = names.constFind(common::text_member(record, "call"));
    if (known == names.cend()) {
        return;
    }
    const auto fill = [&](const char* member, const QString& value) {
        // Only a "-" is replaced, so a name or province from the file is kept; an empty or "-"
        // value in the cache brings nothing.
        if (common::text_member(record, member) == QLatin1String("-") && !value.isEmpty() &&
            value != QLatin1String("-")) {
            record[member] = value.toStdString();
        }
    };
    fill("name", known->name);
    fill("prov", known->prov);
}

// Reads `file` (.adx by its name, else .adi) and maps each record to the log's members; `take`
// gets each one that is neither refused nor a duplicate of `taken` (the keys of the contacts
// already in the event and of those taken from the file before it), with its place in the file.
// Stops when `control` asks, and tells it how far the reading got.
Reading read_records(const QString& file, const QString& station_operator, const KnownNames& names,
                     QSet<QString>& taken, common::StepControl* control,
                     const std::function<void(const Json&, qsizetype)>& take) {
    Reading reading;
    const auto bytes_read = read_file_bytes(file);
    if (!bytes_read) {
        reading.error = bytes_read.error();
        return reading;
    }
    const QByteArray& text = bytes_read.value();
    const qint64 total = text.size();
    // A record takes a hundred bytes or more.
    taken.reserve(taken.size() + qsizetype(total / 100));
    qsizetype index = 0;
    const AdifRecordVisitor visit = [&](const AdifRecord& adif, qint64 read) {
        // Counts refused records and duplicates as well, so that a place in the list is the
        // record's place among those visited in the file.
        const qsizetype i = index++;
        // Progress and cancelling are looked at for records 0, 1024, 2048 and so on. Records
        // before that point have already gone to `take`, so after a cancel the caller must discard
        // what it gathered.
        if (i % 1024 == 0 && control != nullptr) {
            control->report_progress(read, total);
            if (control->cancelled()) {
                reading.cancelled = true;
                return false;
            }
        }
        ImportedRecord mapped = contact_of_adif(adif, station_operator);
        // The list shows the call as the file has it, not the upper-case form of the mapped
        // record.
        const QString call = adif.value(QStringLiteral("CALL"));
        if (!mapped.refusal.isEmpty()) {
            ++reading.refused;
            reading.list += import_list_line(i, call, QStringLiteral("ditolak: ") + mapped.refusal);
            return true;
        }
        Json& r = mapped.record;
        fill_known_name(r, names);
        // Built from the mapped members, not from the ADIF text, so that the key has the same form
        // as those import_adif_file makes from the log's rows.
        const QString key = duplicate_key(common::text_member(r, "call"), common::text_member(r, "date"),
                                          common::text_member(r, "band"), common::text_member(r, "freq"));
        if (taken.contains(key)) {
            ++reading.duplicates;
            reading.list += import_list_line(i, call, QStringLiteral("duplikat"));
            return true;
        }
        // From here on a second copy of this contact later in the same file is a duplicate as
        // well.
        taken.insert(key);
        ++reading.taken;
        take(r, i);
        return true;
    };
    if (control != nullptr) {
        control->report_progress(0, total);
    }
    if (is_adx(file)) {
        // A document that is not ADX is reported before any record is visited, so an error here
        // comes with counts of zero.
        if (const common::Status read = read_adx_records(text, visit); !read) {
            reading.error = read.error();
        }
    } else {
        // This reader reports no failure: a text without a finished record simply gives zero
        // records.
        read_adi_records(text, visit);
    }
    return reading;
}

} // namespace

// Reads a file's contacts into memory without looking at the log or taking its lock. `taken`
// starts empty, so only repeats within the file count as duplicates here, not contacts that the
// event already has.
ImportRecords read_import_records(const QString& file, const Json& settings, common::StepControl* control,
                                  const KnownNames& names) {
    if (control != nullptr) {
        control->set_stoppable(true);
    }
    ImportRecords out;
    QSet<QString> taken;
    Reading reading = read_records(file, station_values(settings).operator_, names, taken, control,
                                   [&](const Json& record, qsizetype place) {
                                       // `records` and `places` grow together: the same index in
                                       // both means the same contact.
                                       out.records.push_back(record);
                                       out.places.push_back(place);
                                   });
    out.duplicates = reading.duplicates;
    out.refused = reading.refused;
    out.list = std::move(reading.list);
    out.cancelled = reading.cancelled;
    out.error = reading.error;
    // A reading that was stopped or failed gives no contacts at all, rather than the first part of
    // the file; counts and list stay as they were.
    if (out.cancelled || !out.error.isEmpty()) {
        out.records.clear();
        out.places.clear();
    }
    return out;
}

// Adds a file's contacts to the event's log and its live ADIF file. The file is first read into
// finished text, then the list of refusals, the log and the live file are written in that order. A
// cancel or a reading error returns before the first of these writes. The log goes before the live
// file because the live file can be rebuilt from it, but not the other way round.
ImportOutcome import_adif_file(const QString& file, const QString& log_json, const QString& log_adif,
                               const Json& settings, const QDateTime& utc, common::StepControl* control,
                               bool keep_rows, const KnownNames& names) {
    ImportOutcome outcome;
    if (control != nullptr) {
        control->set_stoppable(true);
    }
    // An event without contacts yet may have no folder of logs either.
    if (const QString folder = QFileInfo(log_json).absolutePath(); !QDir().mkpath(folder)) {
        outcome.error =
            QCoreApplication::translate("logger::EventLog", "%1: folder tidak dapat dibuat").arg(folder);
        return outcome;
    }
    // Held until the function returns: the duplicate keys and the offset for the log's tail are
    // valid only while no other program changes the log.
    auto lock = common::take_event_lock(log_json);
    if (!lock) {
        outcome.error = lock.error();
        return outcome;
    }
    // Must come before the log is loaded, so that rows, keys and file size are not taken from a
    // write that was left unfinished.
    if (const common::Status rolled = common::roll_back_log_journal(log_json); !rolled) {
        outcome.error = rolled.error();
        return outcome;
    }
    ContactRowsCache rows_cache;
    // `log` refers to what the cache returned; its last use comes before the cache is given the
    // new tail, reloaded or moved away.
    const ContactRows& log = rows_cache.reload(log_json);
    if (log.state == EventLog::State::unreadable) {
        outcome.error = log.error;
        return outcome;
    }
    QSet<QString> taken;
    taken.reserve(qsizetype(log.rows.size()));
    for (const ContactRow& row : log.rows) {
        taken.insert(duplicate_key(row.text(RowField::call), row.text(RowField::date),
                                   row.text(RowField::band), row.text(RowField::freq)));
    }

    // Each record taken becomes its piece of the log's text and its ADIF line at once, so that
    // the file's records are never all held as values.
    const common::AdifStation station = common::adif_station(settings);
    // Asked once, before anything is written: the same answer picks the line end for the records
    // now and decides on a header later.
    const bool adif_is_new = !QFileInfo::exists(log_adif);
    const std::string line_end = adif_is_new ? std::string() : common::adif_line_end(log_adif);
    QByteArray pieces; // "," and each record's house text
    std::string adif_lines;
    const Reading reading = read_records(file, station_values(settings).operator_, names, taken, control,
                                         [&](const Json& r, qsizetype) {
                                             // Each piece has its comma in front, so the text can
                                             // go straight on behind the log's last record. Where
                                             // it has to be an array of its own, this first comma
                                             // is turned into "[".
                                             pieces += ',';
                                             pieces += house_piece(r);
                                             adif_lines += common::adif_record_line(r, station, line_end);
                                         });
    if (!reading.error.isEmpty()) {
        outcome.error = reading.error;
        return outcome;
    }
    if (reading.cancelled) {
        outcome.cancelled = true;
        return outcome;
    }
    outcome.imported = reading.taken;
    outcome.duplicates = reading.duplicates;
    outcome.refused = reading.refused;
    // From here on the files are written: that runs to its end.
    if (control != nullptr) {
        control->set_stoppable(false);
        control->report_progress(0, 0);
    }
    // The keys have done their work; their memory is freed before the writing.
    taken = QSet<QString>();

    // Written ahead of the log: if the list cannot be saved, the import ends with the log and the
    // live file unchanged.
    const common::Result<QString> list = write_import_list(log_json, file, utc, outcome.imported,
                                                           outcome.duplicates, outcome.refused, reading.list);
    if (!list) {
        outcome.error = list.error();
        return outcome;
    }
    outcome.report_file = list.value();
    // With no contact taken `pieces` is empty, while the code below counts on its leading comma.
    // This return also leaves `rows` unset, even with `keep_rows`.
    if (outcome.imported == 0) {
        return outcome;
    }

    // One write of the log: the new records over its closing bracket behind the journal; a log
    // without contacts gets them as its whole text, and one in another style is written whole
    // anew, in the house style, atomically.
    LiveAdifCheck adif_check;
    // Asked while `log` still holds the rows from before the import. The answer decides further
    // down whether the live file is appended to or rebuilt.
    const bool adif_holds_log = adif_check.holds(log_adif, log);
    pieces += "\n]";
    common::Status written = common::Status::success();
    Json whole;
    // A house-style log of records ends with "\n]".
    const bool tail_only = log.state == EventLog::State::ok && rows_cache.house_style() && !log.rows.empty();
    // Where the closing "\n]" begins: 998 in a log of 1000 bytes. `pieces` is written from there,
    // starting with its comma and ending with a "\n]" of its own, so the array is closed again.
    // Used only when `tail_only` is set.
    const qsizetype tail_offset = rows_cache.size() - 2;
    if (tail_only) {
        written = common::write_log_tail(log_json, tail_offset, pieces);
    } else if (log.state == EventLog::State::missing || log.elements == 0) {
        // The leading comma becomes the opening bracket, which makes `pieces` a complete array.
        pieces[0] = '[';
        written = common::write_file_atomically(log_json, pieces);
    } else {
        const auto bytes = rows_cache.read_text();
        // A failed read is carried on as a failed parse, so that one test below covers both.
        auto parsed = bytes ? common::parse_json(bytes.value()) : common::Result<Json>::failure(bytes.error());
        if (!parsed || !parsed.value().is_array()) {
            outcome.error = parsed
                                ? QCoreApplication::translate("logger::EventLog", "isi file bukan array JSON")
                                : parsed.error();
            return outcome;
        }
        // Kept beyond this branch: if the live file has to be rebuilt, it is made from this value
        // without reading the log again.
        whole = std::move(parsed).value();
        pieces[0] = '[';
        auto added = common::parse_json(pieces);
        if (!added) {
            outcome.error = added.error();
            return outcome;
        }
        for (Json& r : added.value()) {
            whole.push_back(std::move(r));
        }
        written = common::write_file_atomically(log_json, common::to_house_json_bytes(whole));
    }
    // The live file has not been touched yet, so it does not get contacts that the log lacks.
    if (!written) {
        outcome.error = written.error();
        return outcome;
    }

    // The live file: the new lines appended in one write when it held the log, else rebuilt.
    common::Status adif = common::Status::success();
    if (adif_holds_log) {
        if (adif_is_new) {
            // Only a file that did not exist needs the header; it goes in front of the lines so
            // that both are added in one write.
            adif_lines.insert(0, common::adif_header(utc));
        }
        QFile out(log_adif);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Append)) {
            adif = common::Status::failure(QStringLiteral("%1: %2").arg(log_adif, out.errorString()));
        } else {
            // The length to return to: after a failed write or flush the file is cut back to it,
            // so that no half record stays at the end. The error text is taken first, because
            // resize may replace it.
            const qint64 old_size = out.size();
            if (out.write(adif_lines.data(), qint64(adif_lines.size())) != qint64(adif_lines.size()) ||
                !out.flush()) {
                adif = common::Status::failure(QStringLiteral("%1: %2").arg(log_adif, out.errorString()));
                out.resize(old_size);
            }
        }
    } else {
        // Null unless the log was rewritten from parsed values above; the log as just written is
        // then read back, old and new contacts together.
        if (whole.is_null()) {
            const auto text = read_log_bytes(log_json);
            auto all = text ? common::parse_json(text.value()) : common::Result<Json>::failure(text.error());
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
    if (keep_rows) {
        adif_lines = std::string();
        // After a tail write the cache is given the same offset and bytes that went to the file;
        // after a full write it loads the log anew.
        if (tail_only) {
            rows_cache.took_tail(tail_offset, pieces);
        } else {
            rows_cache.reload(log_json);
        }
        // The cache moves into the outcome, so the caller can go on with the rows without loading
        // the log again.
        outcome.rows = std::make_shared<ContactRowsCache>(std::move(rows_cache));
    }
    return outcome;
}

} // namespace logger
