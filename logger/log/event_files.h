// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"

#include <QString>
#include <QStringList>

namespace logger {

// The built-in event: the fallback whenever no event is set; it is never deleted.
inline constexpr const char* daily_log_event = "DAILY_LOG";

// Names of the events in `logs_dir` (its "*.json" entries without ".json"), without repeats, sorted
// by character code; just "DAILY_LOG" when there is none. The folder is created when missing.
QStringList list_events(const QString& logs_dir);

// Deletes "{event}.json" and "{event}.adi" of `logs_dir` where they exist. Only entries found in
// the folder are removed, so that no event name, however odd, reaches a file outside it.
common::Status delete_event_files(const QString& logs_dir, const QString& event);

// Removes what interrupted saves left in `logs_dir`: the temporary files of the atomic writes of an
// event's log or live ADIF file ("{event}.json." or "{event}.adi." and six random letters or
// digits), each as large as its file. Only names of that pattern whose start is what this program
// writes there are touched, and only while no save of that event is going on. Returns how many
// were removed.
int remove_leftover_temporary_files(const QString& logs_dir);

// The same for a folder of the logger's own output, the logbooks' "laporan" and the exports'
// "adif_exports": the temporary files of an interrupted logbook ("LOG_…pdf.tmp-" and eight
// hexadecimal digits, beginning as a PDF) or export ("LOG_….adi." and six random letters or digits,
// beginning as the logger's ADIF), only while no program is writing them. A missing folder is left
// missing. Returns how many were removed.
int remove_leftover_output_files(const QString& folder);

} // namespace logger
