// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/lookup/callsign_cache.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <SQLiteCpp/SQLiteCpp.h>

namespace logger {

namespace {

// Another logger may hold the file for a moment; wait rather than fail.
constexpr int busy_timeout_ms = 5000;
const QString separator = QStringLiteral("||");

std::string native_path(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

std::string column_text(const SQLite::Column& column) {
    return column.isNull() ? std::string() : column.getString();
}

} // namespace

QString _encode_text(const QString& text, const QString& salt) {
    if (text.isEmpty() || text == QStringLiteral("-")) {
        return text;
    }
    return QString::fromLatin1((salt + separator + text).toUtf8().toBase64());
}

QString _decode_text(const QString& stored, const QString& salt) {
    if (stored.isEmpty() || stored == QStringLiteral("-")) {
        return stored;
    }
    const QString unreadable = QStringLiteral("-");
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return unreadable;
    }
    QStringDecoder from_utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = from_utf8(*decoded);
    if (from_utf8.hasError()) {
        return unreadable;
    }
    const QString prefix = salt + separator;
    if (!text.startsWith(prefix)) {
        return unreadable;
    }
    return text.mid(prefix.size());
}

common::Result<std::optional<CachedCallsign>> find_in_local_db(const QString& db_file,
                                                               const QString& callsign) {
    if (!QFileInfo(db_file).isFile()) {
        return std::optional<CachedCallsign>();
    }
    try {
        // Without OPEN_CREATE, so a lookup never creates the file; not read-only, so that a write
        // cut short by a crash is rolled back here instead of failing every later lookup.
        SQLite::Database db(native_path(db_file), SQLite::OPEN_READWRITE, busy_timeout_ms);
        // An empty file, or one whose first write was cut short, is an empty cache: the registry's
        // first answer creates the table.
        if (!db.tableExists("data_callsign")) {
            return std::optional<CachedCallsign>();
        }
        SQLite::Statement query(db, "SELECT nama_pemilik, provinsi FROM data_callsign WHERE callsign = ?");
        query.bind(1, callsign.toStdString());
        if (!query.executeStep()) {
            return std::optional<CachedCallsign>();
        }
        return std::optional<CachedCallsign>(
            CachedCallsign{QString::fromStdString(column_text(query.getColumn(0))),
                           QString::fromStdString(column_text(query.getColumn(1)))});
    } catch (const std::exception& e) {
        return common::Result<std::optional<CachedCallsign>>::failure(QString::fromUtf8(e.what()));
    }
}

common::Result<QHash<QString, CachedCallsign>> read_local_db(const QString& db_file) {
    QHash<QString, CachedCallsign> rows;
    if (!QFileInfo(db_file).isFile()) {
        return rows;
    }
    try {
        SQLite::Database db(native_path(db_file), SQLite::OPEN_READWRITE, busy_timeout_ms);
        if (!db.tableExists("data_callsign")) {
            return rows;
        }
        SQLite::Statement query(db, "SELECT callsign, nama_pemilik, provinsi FROM data_callsign");
        while (query.executeStep()) {
            rows.insert(QString::fromStdString(column_text(query.getColumn(0))),
                        CachedCallsign{QString::fromStdString(column_text(query.getColumn(1))),
                                       QString::fromStdString(column_text(query.getColumn(2)))});
        }
        return rows;
    } catch (const std::exception& e) {
        return common::Result<QHash<QString, CachedCallsign>>::failure(QString::fromUtf8(e.what()));
    }
}

void save_to_local_db(const QString& db_file, const QString& callsign, const QString& name,
                      const QString& province, const QString& salt) noexcept {
    try {
        // The user's data folder of an installed logger is made by its first cached answer.
        QDir().mkpath(QFileInfo(db_file).absolutePath());
        SQLite::Database db(native_path(db_file), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                            busy_timeout_ms);
        // Immediate: a deferred transaction that reads first cannot wait for a concurrent writer.
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        db.exec("CREATE TABLE IF NOT EXISTS data_callsign "
                "(callsign TEXT PRIMARY KEY, nama_pemilik TEXT, provinsi TEXT)");
        SQLite::Statement insert(
            db, "REPLACE INTO data_callsign (callsign, nama_pemilik, provinsi) VALUES (?, ?, ?)");
        insert.bind(1, callsign.toStdString());
        insert.bind(2, _encode_text(name, salt).toStdString());
        insert.bind(3, _encode_text(province, salt).toStdString());
        insert.exec();
        transaction.commit();
    } catch (...) {
        // The lookup result is shown and used all the same; the next lookup asks the registry again.
    }
}

} // namespace logger
