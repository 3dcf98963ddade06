// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/event_files.h"

#include "common/atomic_file.h"
#include "common/event_lock.h"
#include "common/file_lock.h"
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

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

namespace {

// One kind of temporary file that an interrupted write leaves.
struct Leftover {
    QRegularExpression name; // captures the target's name first and the random part last
    // Whether the file's first bytes are what this program writes into such a file.
    std::function<bool(const QRegularExpressionMatch&, const QByteArray&)> ours;
    // The lock that a write of this target holds besides the file's own, if any.
    std::function<QString(const QRegularExpressionMatch&)> lock_file;
    // The random part has letters of both cases, as a temporary file's six characters mostly do.
    bool mixed_case = true;
};

const QByteArray adif_start = "ADIF Export 7ZQK Logger";

int remove_leftovers(const QString& folder, const std::vector<Leftover>& kinds) {
    int removed = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        for (const Leftover& kind : kinds) {
            const auto match = kind.name.match(entry.fileName());
            if (!match.hasMatch()) {
                continue;
            }
            // Six characters without a capital ("backup") are more likely a person's copy than random.
            const QString random = match.captured(match.lastCapturedIndex());
            if (kind.mixed_case && random == random.toLower()) {
                break;
            }
            QFile file(entry.filePath());
            if (!file.open(QIODevice::ReadOnly)) {
                break;
            }
            const QByteArray start = file.read(32);
            file.close();
            if (!start.isEmpty() && !kind.ours(match, start)) {
                break;
            }
            // A write in another logger may still be going on.
            if (common::temporary_file_in_use(entry.filePath())) {
                break;
            }
            std::optional<common::Result<common::FileLock>> lock;
            if (kind.lock_file) {
                lock.emplace(common::FileLock::take(kind.lock_file(match), 0));
                if (!*lock) {
                    break;
                }
            }
            if (QFile::remove(entry.filePath())) {
                ++removed;
            }
            break;
        }
    }
    return removed;
}

} // namespace

int remove_leftover_temporary_files(const QString& logs_dir) {
    // The temporary name of an atomic write: the file's name, "." and six random letters and digits.
    Leftover saves{QRegularExpression(QStringLiteral("^(.+)\\.(json|adi)\\.([A-Za-z0-9]{6})$")),
                   [](const QRegularExpressionMatch& match, const QByteArray& start) {
                       return match.captured(2) == QLatin1String("json") ? start.startsWith('[')
                                                                         : start.startsWith(adif_start);
                   },
                   // A save of that event holds its lock.
                   [logs_dir](const QRegularExpressionMatch& match) {
                       return QDir(logs_dir).filePath(match.captured(1) + QStringLiteral(".lock"));
                   }};
    return remove_leftovers(logs_dir, {saves});
}

int remove_leftover_output_files(const QString& folder) {
    if (!QFileInfo(folder).isDir()) {
        return 0;
    }
    const Leftover logbook{
        QRegularExpression(QStringLiteral("^(LOG_.+\\.pdf)\\.tmp-([0-9a-f]{8})$")),
        [](const QRegularExpressionMatch&, const QByteArray& start) { return start.startsWith("%PDF-"); },
        {},
        false};
    const Leftover export_{
        QRegularExpression(QStringLiteral("^(LOG_.+\\.adi)\\.([A-Za-z0-9]{6})$")),
        [](const QRegularExpressionMatch&, const QByteArray& start) { return start.startsWith(adif_start); },
        {}};
    return remove_leftovers(folder, {logbook, export_});
}

} // namespace logger
