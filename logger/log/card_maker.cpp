// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/card_maker.h"

#include <QDir>
#include <QFileInfo>

namespace logger {

// Looks for the card maker's executable under its platform's name, folder by folder; a directory
// of that name is passed over, and a relative folder still yields an absolute path.
QString card_maker_file_name() {
#ifdef Q_OS_WIN
    return QStringLiteral("tandamo.exe");
#else
    return QStringLiteral("tandamo");
#endif
}

QString find_card_maker(const QStringList& folders) {
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder).filePath(card_maker_file_name()));
        if (candidate.isFile()) {
            return candidate.absoluteFilePath();
        }
    }
    return {};
}

} // namespace logger
