// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "common/result.h"
#include "logger/log/contact_rows.h"
#include "logger/report/unicode_fonts.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace logger {

using common::Json;

struct LogbookRequest {
    QString log_json;      // the event log to print
    QString report_folder; // "laporan" of the working directory; made when missing
    Json settings;         // event_name, my_call
    // Asked only when a text is outside the core fonts' WinAnsi set.
    std::function<UnicodeFonts()> unicode_fonts = find_unicode_fonts;
    // Rows of log_json kept by the table, so that an unchanged log is not read again; none reads
    // the log afresh.
    ContactRowsCache* rows_cache = nullptr;
    // Told how many rows of how many are laid out, now and then; answering false stops the
    // logbook before anything is written.
    std::function<bool(qsizetype done, qsizetype total)> progress;
};

struct LogbookReport {
    // no_log and empty_log are refusals, cancelled a logbook stopped by its progress: nothing is
    // written.
    enum class Kind { written, no_log, empty_log, cancelled };
    Kind kind = Kind::written;
    QString path;      // of the written file
    QString file_name; // without the folder
};

// Prints the event log as the logbook "LOG_{event}_{date}.pdf" in the report folder, replacing
// an earlier one of the same name whole. A failure comes back with its own message.
common::Result<LogbookReport> write_logbook_report(const LogbookRequest& request);

class CellPdf;
// Lays out the logbook of the log read as `log` (a non-empty array, in file order) on `pdf`;
// false when `progress` stopped it.
bool lay_out_logbook(CellPdf& pdf, const ContactRows& log, const Json& settings,
                     const std::function<bool(qsizetype, qsizetype)>& progress = {});

// The first element's date, as YYYY-MM-DD when it has exactly eight characters, else as stored
// ("-" when there is none).
QString logbook_date(const ContactRows& log);

// The first `count` characters of `text`: code points, so a surrogate pair is never split.
QString first_characters(const QString& text, qsizetype count);

} // namespace logger
