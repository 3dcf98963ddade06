#include "logger/log/event_files.h"

#include "common/paths.h"
#include "logger/log/event_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    auto lock = take_event_lock(QDir(logs_dir).filePath(event + json_suffix));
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

} // namespace logger
