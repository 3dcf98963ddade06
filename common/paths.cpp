#include "common/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace common {

namespace {
bool is_unsafe_char(QChar c) {
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    return c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c);
}
} // namespace

QString working_dir() {
    return QDir::currentPath();
}

QString program_dir() {
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    return QDir::currentPath();
}

QString resources_dir() {
    const QString exe_dir = program_dir();
    const QStringList candidates = {
        exe_dir + QStringLiteral("/resources"),
        exe_dir + QStringLiteral("/../resources"),
        exe_dir + QStringLiteral("/../share/station-tools/resources"),
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isDir()) {
            return QDir(candidate).absolutePath();
        }
    }
    return QDir(working_dir()).absolutePath();
}

bool ensure_folder(const QString& folder) {
    QDir dir(folder);
    return dir.exists() || QDir().mkpath(folder);
}

bool is_safe_file_name_part(const QString& name) {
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

QString to_safe_file_name_part(const QString& name) {
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        result.append(is_unsafe_char(c) ? QChar(u'-') : c);
    }
    result.replace(QStringLiteral(".."), QStringLiteral("--"));
    return result;
}

} // namespace common
