// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace common {

namespace {
// Control characters are those below 0x20 and 0x7f; other non-ASCII characters pass.
bool is_unsafe_char(QChar c) {
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    return c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c);
}
} // namespace

QString working_dir() {
    return QDir::currentPath();
}

QString program_dir() {
    // applicationDirPath() needs the application object; before one exists the current directory
    // stands in.
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    return QDir::currentPath();
}

QString installed_data_dir(const QString& program_dir) {
    // The programs live in their own folder under libexec, so both the folder's name and the data
    // folder beside it must match before a folder counts as installed.
    const QString program_folder = QStringLiteral(STATION_INSTALLED_PROGRAM_FOLDER);
    if (QFileInfo(program_dir).fileName() != program_folder) {
        return {};
    }
    // The path is relative to the programs' folder, so the package can be moved as a whole.
    const QString data = QDir(program_dir).filePath(QStringLiteral(STATION_INSTALLED_DATA_FROM_PROGRAMS));
    return QFileInfo(data).isDir() ? QDir(data).absolutePath() : QString();
}

// The first folder that exists wins, so resources beside the executable go before the installed
// ones.
QString resources_dir() {
    const QString exe_dir = program_dir();
    QStringList candidates = {
        exe_dir + QStringLiteral("/resources"),
        exe_dir + QStringLiteral("/../resources"),
    };
    if (const QString installed = installed_data_dir(exe_dir); !installed.isEmpty()) {
        candidates.append(installed + QStringLiteral("/resources"));
    }
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isDir()) {
            return QDir(candidate).absolutePath();
        }
    }
    return QDir(working_dir()).absolutePath();
}

QString program_data_dir(const QString& program_dir) {
    // An installed folder is passed over even when it is writable, as it is for root.
    if (installed_data_dir(program_dir).isEmpty() && QFileInfo(program_dir).isWritable()) {
        return program_dir;
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool ensure_folder(const QString& folder) {
    QDir dir(folder);
    // mkpath also succeeds when the folder has appeared since the check.
    return dir.exists() || QDir().mkpath(folder);
}

bool is_safe_file_name_part(const QString& name) {
    // Two dots are refused anywhere, so "a..b" fails while "a.b" passes.
    if (name.isEmpty() || name.contains(QStringLiteral(".."))) {
        return false;
    }
    for (const QChar c : name) {
        if (is_unsafe_char(c)) {
            return false;
        }
    }
    return true;
}

// Different names can give the same result: "a/b" and "a:b" both become "a-b".
QString to_safe_file_name_part(const QString& name) {
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        result.append(is_unsafe_char(c) ? QChar(u'-') : c);
    }
    // Pairs are replaced from the left, so "..." becomes "--." and no ".." remains.
    result.replace(QStringLiteral(".."), QStringLiteral("--"));
    return result;
}

} // namespace common
