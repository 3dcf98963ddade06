// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace common {

// A save writes its record over the end of the log in place, behind a rollback journal
// "logs/{event}.json.journal" that holds the log's old length and the old bytes the write covers.
// The journal is on disk before the log is touched and goes only after the log is; so a journal
// found later means a write that may have been cut short, and rolling it back gives the log
// exactly as it was before that write. Every user runs under the event's lock.
QString log_journal_path(const QString& log_json);

// Replaces the bytes of the log from `offset` to its end with `tail`, behind the journal.
// On a failure the log is left as it was.
Status write_log_tail(const QString& log_json, qint64 offset, const QByteArray& tail);

// Rolls back the write of a journal found beside the log, if there is one. A journal that was not
// written whole was never followed by a write: it only goes.
Status roll_back_log_journal(const QString& log_json);

// Test hook: called in the middle of the log's write, with the journal on disk and part of the new
// tail written. A non-empty message makes the write fail there. Pass an empty function to remove it.
using LogTailFault = std::function<QString(const QString& log_json)>;
void set_log_tail_fault_for_testing(LogTailFault fault);

} // namespace common
