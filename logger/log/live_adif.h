// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/adif_writer.h"
#include "common/result.h"
#include "logger/log/contact_record.h"
#include "logger/log/contact_rows.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QFile;

namespace logger {

// What a live ADIF file holds, counted without reading its records in full.
struct AdifTally {
    qsizetype records = 0; // records ended by "<EOR>", fields read by their declared length
    // The header comes first and nothing but a line end follows the last "<EOR>": no half line; and
    // no field declares more characters than follow it, which a line appended would give it.
    bool clean = true;
    // Of the last record line; empty where the line has no such field.
    QString last_call;
    QString last_date;
    QString last_time;
};
AdifTally tally_adif_text(const QByteArray& text);
// The tally of the file from its current place on, the same as of its text, read in pieces so that
// a big live file is never held whole.
AdifTally tally_adif_file(QFile& file);

// The log is the master record; a kill between the log write and the ADIF line (or the reverse,
// in a removal) leaves the live file one record off. This tells whether the live file still holds
// exactly the log's records: one complete line per element of the log, the last line for the log's
// last record. The tally of a file is kept while its size and time stamp stay as this program
// left them, so that a save does not read the whole file again.
class LiveAdifCheck {
public:
    bool holds(const QString& adif, const ContactRows& log);
    // After this program appended `record` to the file that holds() approved.
    void appended(const QString& adif, const Json& record);

private:
    bool is_current(const QString& adif) const;
    void stamp(const QString& adif);
    bool tally_appended(QFile& file);

    static constexpr qint64 kept_end_bytes = 4096;

    QString path_;
    qint64 size_ = -1;
    QDateTime modified_;
    AdifTally tally_;
    QByteArray end_; // the file's last bytes at the stamp
};

// Rebuilds the live ADIF file from the log when it does not hold the log's records, under the
// event lock (at start-up and on a switch of event). A missing log holds no records; an unreadable
// one leaves the files alone until a save moves it aside. `rows_cache` and `check`, when given, keep what was
// read for later saves.
common::Status reconcile_live_adif(const QString& log_json, const QString& log_adif,
                                   const common::AdifStation& station_call,
                                   ContactRowsCache* rows_cache = nullptr, LiveAdifCheck* check = nullptr);

} // namespace logger
