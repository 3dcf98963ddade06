#include "common/atomic_file.h"

#include <QSaveFile>
#include <mutex>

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

Status write_file_atomically(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    // Without this QSaveFile would write in place where it cannot create a temporary file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        return Status::failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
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

} // namespace common
