// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "common/result.h"
#include "common/step_runner.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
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
};

// Reads `file` (.adx by its name, else .adi) into the event of `log_json` and `log_adif`: each
// record mapped to the log's members, the duplicate rule applied against the log and the records
// before it in the file, all under the event's lock with one journalled write of the log (cut
// short, the log is as before or complete), then the live ADIF file brought in step. The refused
// and duplicate records are listed with their reasons in "{event}.import-{time}.txt" beside the
// log. With a `control`, the import tells how far it read, and stops when asked to as long as
// nothing is written yet; from the first write on it runs to its end and says so.
ImportOutcome import_adif_file(const QString& file, const QString& log_json, const QString& log_adif,
                               const common::Json& settings, const QDateTime& utc,
                               common::StepControl* control = nullptr);

} // namespace logger
