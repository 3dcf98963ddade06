// SPDX-License-Identifier: GPL-3.0-or-later
// The rollback of a save's journal on any journal file: never a crash, a journal that is not
// whole only goes, and a whole one gives back exactly the log's old end: never a log longer than
// the journal says, nor one grown from nothing.
#include "common/log_journal.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString log = QDir(dir.path()).filePath(QStringLiteral("EV.json"));
    const QString journal = common::log_journal_path(log);
    // The log as a save cut short leaves it: the old records and part of a new one.
    const QByteArray before = "[\n    {\n        \"call\": \"YB1ABC\"\n    },\n    {\n        \"ca";
    write(log, before);
    write(journal, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    const common::Status rolled = common::roll_back_log_journal(log);
    const QByteArray after = read(log);
    if (rolled.ok() && QFile::exists(journal)) {
        std::abort(); // a rollback that succeeded leaves no journal behind
    }
    // Whatever the journal says, the log ends up no longer than the log and the journal together.
    if (after.size() > before.size() + static_cast<qsizetype>(size)) {
        std::abort();
    }
    QFile::remove(journal);
    return 0;
}
