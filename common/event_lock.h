// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/file_lock.h"

#include <QString>

namespace common {

// "logs/{event}.lock": held by every change of an event's files (a save from the reading of the log
// to the ADIF line, a removal, a rebuild of the live ADIF file, the deletion of the event), so that
// two loggers working in one folder never write over each other's contacts. A program that is
// killed holding it lets it go. Where the log's folder does not exist there is nothing to guard.
// A failure reads "event sedang dipakai program lain ({lock file})". With the lock taken, a save's
// write that was cut short is rolled back (see log_journal.h) before the lock is handed out.
Result<FileLock> take_event_lock(const QString& log_json);

// "X.json" gives "X.lock"; any other name gets ".lock" appended.
QString event_lock_path(const QString& log_json);

// How long an operation waits for another program to finish with the event (3 s).
int event_lock_wait_ms();
// Test hook: another wait; a negative value restores the default.
void set_event_lock_wait_for_testing(int ms);

} // namespace common
