// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/file_lock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace common {

namespace {
QString system_error(const QString& path) {
    return QStringLiteral("%1: %2").arg(path, qt_error_string(errno));
}

// Whether the locked file is still the one that has the name.
bool still_named(int fd, const QByteArray& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}
} // namespace

Result<FileLock> FileLock::take(const QString& path, int wait_ms) {
    const QByteArray native = QFile::encodeName(path);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) {
            return Result<FileLock>::failure(system_error(path));
        }
        FileLock lock(fd, {});
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EWOULDBLOCK) {
                return Result<FileLock>::failure(system_error(path));
            }
            if (waited.elapsed() >= wait_ms) {
                return Result<FileLock>::failure(
                    QCoreApplication::translate("common::Core", "sedang dipakai program lain (%1)")
                        .arg(path));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (still_named(fd, native)) {
            lock.path_ = native;
            return lock;
        }
        // The holder before removed the file on letting go: the lock is on the new one.
    }
}

void FileLock::release() {
    if (fd_ >= 0) {
        // Removed while still held, so that nobody locks a file that is about to go.
        if (!path_.isEmpty()) {
            ::unlink(path_.constData());
        }
        ::close(fd_);
    }
    fd_ = -1;
    path_.clear();
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
    other.path_.clear();
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
        other.path_.clear();
    }
    return *this;
}

FileLock::~FileLock() {
    release();
}

} // namespace common
