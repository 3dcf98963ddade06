// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "common/result.h"
#include "common/step_runner.h"
#include "logger/log/contact_rows.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace logger {

// One record of an ADIF file: upper-case field name -> value text, the first of each name.
using AdifRecord = QHash<QString, QString>;

// Called with each record of a file in order and the bytes read so far; false stops the reading.
using AdifRecordVisitor = std::function<bool(const AdifRecord& record, qint64 read)>;

// The records of an .adi text (fields by their declared length; the header is no record) or of an
// .adx document (ADIF's XML form), one at a time, so that a big file is never held twice; a
// document that is no ADIF XML is a failure.
void read_adi_records(const QByteArray& text, const AdifRecordVisitor& visit);
common::Status read_adx_records(const QByteArray& text, const AdifRecordVisitor& visit);

// The log's record for an ADIF record, or why it is refused (no CALL, a date or time that is no
// date or time). MODE and SUBMODE give the logged mode, FREQ stays in MHz, a missing BAND comes
// from the band table, QTH is the province; what the file lacks comes from `station` (operator)
// or is "-" (name, province).
struct ImportedRecord {
    common::Json record;
    QString refusal; // empty when the record is taken
};
ImportedRecord contact_of_adif(const AdifRecord& adif, const QString& station_operator);

struct ImportOutcome {
    qsizetype imported = 0;
    qsizetype duplicates = 0;
    qsizetype refused = 0;
    bool cancelled = false;  // stopped before anything was written
    QString report_file;     // the list of refused and duplicate records; empty when there are none
    QString error;           // the import failed and the log is as it was
    QString live_file_error; // the log holds the contacts, the live file failed (rebuilt at the next start)
    QString list_error;      // the contacts are in, the list of those not taken could not be written
    // With keep_rows: the log's rows as the import left it, read on the way, so that a table shows
    // them without reading the file again; none when nothing was written.
    std::shared_ptr<ContactRowsCache> rows;
};

// One line of the list of records not taken: the record's place in the file (from 0), its call,
// the reason.
QByteArray import_list_line(qsizetype place, const QString& call, const QString& reason);

// The list "{event}.import-{time}.txt" beside the log of `log_json`: a line with the counts, then
// `lines`. None is written when `lines` is empty. Its path, empty when none was written.
common::Result<QString> write_import_list(const QString& log_json, const QString& file, const QDateTime& utc,
                                          qsizetype imported, qsizetype duplicates, qsizetype refused,
                                          const QByteArray& lines);

// For a shared event, whose server applies the duplicate rule against the whole event: the records
// of `file` mapped to the log's members, with those refused and the repeats inside the file left
// out and listed. Stops when `control` asks.
struct ImportRecords {
    std::vector<common::Json> records;
    std::vector<qsizetype> places; // of each record in the file, from 0
    qsizetype duplicates = 0;
    qsizetype refused = 0;
    QByteArray list; // lines of import_list_line
    bool cancelled = false;
    QString error;
};
ImportRecords read_import_records(const QString& file, const common::Json& settings,
                                  common::StepControl* control = nullptr);

// Reads `file` (.adx by its name, else .adi) into the event of `log_json` and `log_adif`: each
// record mapped to the log's members, the duplicate rule applied against the log and the records
// before it in the file, all under the event's lock with one journalled write of the log (cut
// short, the log is as before or complete), then the live ADIF file brought in step. The refused
// and duplicate records are listed with their reasons in "{event}.import-{time}.txt" beside the
// log. With a `control`, the import tells how far it read, and stops when asked to as long as
// nothing is written yet; from the first write on it runs to its end and says so.
ImportOutcome import_adif_file(const QString& file, const QString& log_json, const QString& log_adif,
                               const common::Json& settings, const QDateTime& utc,
                               common::StepControl* control = nullptr, bool keep_rows = false);

} // namespace logger
