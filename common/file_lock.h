// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace common {

// An exclusive lock between programs (and between threads) on the file `path`, held until the
// object goes. The file is created for the lock and removed when it is let go; a waiter that got
// hold of a file already removed tries again on the new one. The system drops the lock when its
// holder ends, however it ends, so that a killed program never leaves it taken (only its file).
class FileLock {
public:
    // Waits up to `wait_ms` for the lock; a failure names the file.
    static Result<FileLock> take(const QString& path, int wait_ms);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // A lock that guards nothing.
    static FileLock none() { return FileLock(-1, {}); }

private:
    FileLock(int fd, QByteArray path) : fd_(fd), path_(std::move(path)) {}
    void release();
    int fd_ = -1;
    QByteArray path_;
};

} // namespace common
