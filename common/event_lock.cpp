// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/event_lock.h"

#include "common/log_journal.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>

namespace common {

namespace {
constexpr int default_wait_ms = 3000;
std::atomic<int> wait_ms{default_wait_ms};
} // namespace

QString event_lock_path(const QString& log_json) {
    const QString suffix = QStringLiteral(".json");
    return (log_json.endsWith(suffix) ? log_json.chopped(suffix.size()) : log_json) + QStringLiteral(".lock");
}

int event_lock_wait_ms() {
    return wait_ms.load();
}

void set_event_lock_wait_for_testing(int ms) {
    wait_ms.store(ms < 0 ? default_wait_ms : ms);
}

Result<FileLock> take_event_lock(const QString& log_json) {
    const QString path = event_lock_path(log_json);
    if (!QFileInfo(path).absoluteDir().exists()) {
        return FileLock::none();
    }
    auto lock = FileLock::take(path, event_lock_wait_ms());
    if (!lock) {
        return Result<FileLock>::failure(QStringLiteral("event ") + lock.error());
    }
    // A save that a kill or a crash cut short in the middle of its write is undone first, so
    // that whoever holds the lock finds the log whole.
    if (const Status rolled_back = roll_back_log_journal(log_json); !rolled_back) {
        return Result<FileLock>::failure(rolled_back.error());
    }
    return lock;
}

} // namespace common
