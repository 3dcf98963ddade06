// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace common {

// Replaces the file at `path` whole: the bytes go to a temporary file in the same folder, are
// flushed to disk and renamed over the target, so that a crash, a kill or a full disk never
// leaves a truncated file. On any failure the old file stays as it was.
Status write_file_atomically(const QString& path, const QByteArray& data);

// The same for a file that another library writes by name: `write` fills the temporary file at
// the path it is given; that file is then flushed to disk and renamed over the target.
Status write_file_atomically_with(const QString& path,
                                  const std::function<Status(const QString& temporary)>& write);

// Every temporary file of these writes is locked by its writer from its creation until it is
// renamed or removed, so that a clean-up in another program can tell a file being written from one
// that a killed program left. Whether a program holds the file at `path` that way.
bool temporary_file_in_use(const QString& path);

// Test hook: called after the data is written and before the rename. A non-empty message makes
// the write fail at that point. Pass an empty function to remove it.
using AtomicWriteFault = std::function<QString(const QString& path)>;
void set_atomic_write_fault_for_testing(AtomicWriteFault fault);

// Replaces the file at `path` whole like write_file_atomically, but without waiting for the disk:
// a crash may lose the new file (the old one, or none, is then found), never leave half of one.
// For files that can be made again; a run of many such writes ends with one sync_folder.
Status replace_file_unsynced(const QString& path, const QByteArray& data);

// Waits until everything written into `folder`'s file system is on the disk.
Status sync_folder(const QString& folder);

} // namespace common
