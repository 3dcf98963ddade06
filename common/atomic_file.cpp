// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/atomic_file.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace common {

namespace {
std::mutex fault_mutex;
AtomicWriteFault fault_hook;

QString injected_fault(const QString& path) {
    std::lock_guard lock(fault_mutex);
    return fault_hook ? fault_hook(path) : QString();
}
} // namespace

void set_atomic_write_fault_for_testing(AtomicWriteFault fault) {
    std::lock_guard lock(fault_mutex);
    fault_hook = std::move(fault);
}

namespace {

// Locks the temporary file open at `fd` until it is closed; see temporary_file_in_use.
void hold_temporary(int fd) {
    if (fd >= 0) {
        ::flock(fd, LOCK_EX | LOCK_NB);
    }
}

} // namespace

bool temporary_file_in_use(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

Status write_file_atomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    // Without this QSaveFile would write in place where it cannot create a temporary file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        return Status::failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    hold_temporary(file.handle());
    if (file.write(data) != data.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Status::failure(QStringLiteral("%1: %2").arg(path, error));
    }
    if (!file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Status::failure(QStringLiteral("%1: %2").arg(path, error));
    }
    if (const QString fault = injected_fault(path); !fault.isEmpty()) {
        file.cancelWriting();
        return Status::failure(fault);
    }
    // commit() syncs the temporary file to disk and renames it over the target.
    if (!file.commit()) {
        return Status::failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    return Status::success();
}

Status write_file_atomically_with(const QString& path,
                                  const std::function<Status(const QString& temporary)>& write) {
    // A new name beside the target, made with the default permissions as QSaveFile makes it.
    // Kept open, and so locked, until the rename.
    QFile held;
    QString temporary;
    for (int attempt = 0; temporary.isEmpty(); ++attempt) {
        const QString name = QStringLiteral("%1.tmp-%2")
                                 .arg(path)
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
        held.setFileName(name);
        if (held.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
            hold_temporary(held.handle());
            temporary = name;
        } else if (attempt == 8) {
            return Status::failure(QStringLiteral("%1: %2").arg(path, held.errorString()));
        }
    }
    const auto fail = [&temporary](Status status) {
        QFile::remove(temporary);
        return status;
    };
    if (Status written = write(temporary); !written) {
        return fail(written);
    }
    if (::fdatasync(held.handle()) != 0) {
        return fail(Status::failure(QStringLiteral("%1: %2").arg(path, qt_error_string(errno))));
    }
    if (const QString fault = injected_fault(path); !fault.isEmpty()) {
        return fail(Status::failure(fault));
    }
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        return fail(Status::failure(QStringLiteral("%1: %2").arg(path, qt_error_string(errno))));
    }
    return Status::success();
}

Status replace_file_unsynced(const QString& path, const QByteArray& data) {
    // The temporary file sits beside the target, so that the rename stays within one file system;
    // its name is new to this process and the file is created only if it does not exist yet.
    static std::atomic_uint serial = 0;
    QFile file(QStringLiteral("%1.%2-%3.tmp").arg(path).arg(::getpid()).arg(serial++));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return Status::failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    auto fail = [&](const QString& error) {
        file.close();
        file.remove();
        return Status::failure(error);
    };
    if (file.write(data) != data.size() || !file.flush()) {
        return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    if (const QString fault = injected_fault(path); !fault.isEmpty()) {
        return fail(fault);
    }
    file.close();
    // rename() replaces an existing target in one step; QFile::rename would refuse it.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) !=
        0) {
        return fail(QStringLiteral("%1: %2").arg(path, qt_error_string(errno)));
    }
    return Status::success();
}

Status sync_folder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return Status::failure(QStringLiteral("%1: %2").arg(folder, qt_error_string(errno)));
    }
    // One flush of the file system, rather than one per file written.
    const int synced = ::syncfs(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0) {
        return Status::failure(QStringLiteral("%1: %2").arg(folder, qt_error_string(error)));
    }
    return Status::success();
}

} // namespace common
