// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/event_files.h"

#include "common/event_lock.h"
#include "common/file_lock.h"
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace logger {

namespace {
const QString json_suffix = QStringLiteral(".json");
} // namespace

QStringList list_events(const QString& logs_dir) {
    common::ensure_folder(logs_dir);
    QStringList events;
    const QFileInfoList entries = QDir(logs_dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.endsWith(json_suffix) && name.size() > json_suffix.size()) {
            events.append(name.chopped(json_suffix.size()));
        }
    }
    // Character-code order, whatever the folder listing's order is.
    std::sort(events.begin(), events.end(), [](const QString& a, const QString& b) { return a < b; });
    events.erase(std::unique(events.begin(), events.end()), events.end());
    if (events.isEmpty()) {
        events.append(QString::fromLatin1(daily_log_event));
    }
    return events;
}

common::Status delete_event_files(const QString& logs_dir, const QString& event) {
    auto lock = common::take_event_lock(QDir(logs_dir).filePath(event + json_suffix));
    if (!lock) {
        return common::Status::failure(lock.error());
    }
    const QStringList wanted = {event + json_suffix, event + QStringLiteral(".adi")};
    const QFileInfoList entries = QDir(logs_dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (!wanted.contains(entry.fileName())) {
            continue;
        }
        QFile file(entry.filePath());
        if (!file.remove()) {
            return common::Status::failure(
                QStringLiteral("%1: %2").arg(entry.filePath(), file.errorString()));
        }
    }
    return common::Status::success();
}

int remove_leftover_temporary_files(const QString& logs_dir) {
    // The temporary name of an atomic write: the file's name, "." and six random letters and digits.
    static const QRegularExpression temporary(QStringLiteral("^(.+)\\.(json|adi)\\.([A-Za-z0-9]{6})$"));
    int removed = 0;
    const QFileInfoList entries = QDir(logs_dir).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const auto match = temporary.match(entry.fileName());
        // A name of six lower-case letters ("backup") is more likely a person's copy than random.
        if (!match.hasMatch() || match.captured(3) == match.captured(3).toLower()) {
            continue;
        }
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray start = file.read(32);
        file.close();
        const bool ours = start.isEmpty() || (match.captured(2) == QLatin1String("json")
                                                  ? start.startsWith('[')
                                                  : start.startsWith("ADIF Export 7ZQK Logger"));
        if (!ours) {
            continue;
        }
        // A save of that event in another logger may still be writing it.
        const auto lock =
            common::FileLock::take(QDir(logs_dir).filePath(match.captured(1) + QStringLiteral(".lock")), 0);
        if (lock && QFile::remove(entry.filePath())) {
            ++removed;
        }
    }
    return removed;
}

} // namespace logger
