// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"

#include <QHash>
#include <QString>
#include <optional>

namespace logger {

// Prefix of every encoded cache value. It marks a value as written by this cache format and
// lets a foreign or damaged value read back as "-"; it is not a secret and protects nothing.
inline constexpr const char* cache_value_salt = "EXCENT_7ZQK";

// The file name of the callsign cache, kept beside the logger's executable, or in the user's data
// folder when the logger is installed.
inline constexpr const char* cache_file_name = "excent.dat";

// "" and "-" are stored as they are; any other text as Base64 of salt + "||" + text.
QString _encode_text(const QString& text, const QString& salt);
// The inverse of _encode_text. A value that is not strict Base64, not UTF-8, or lacks the salt
// prefix reads back as "-".
QString _decode_text(const QString& stored, const QString& salt);

// One row of `data_callsign` as stored: both values still encoded.
struct CachedCallsign {
    QString nama_pemilik;
    QString provinsi;
};

// Looks `callsign` up in the cache file. A missing file is a miss and is never created; so is a
// file without the table (empty, or left by a first write that was cut short). A file that is not
// a database is a failure with the database's message.
common::Result<std::optional<CachedCallsign>> find_in_local_db(const QString& db_file,
                                                               const QString& callsign);

// Every row of the cache, by callsign, both values still encoded; a missing file or table is an
// empty cache, a file that is not a database a failure.
common::Result<QHash<QString, CachedCallsign>> read_local_db(const QString& db_file);

// Stores the encoded name and province of `callsign`, replacing an earlier row, creating the
// folder, the file and the table when missing. A cache that cannot be written only costs a later request,
// so every failure is swallowed.
void save_to_local_db(const QString& db_file, const QString& callsign, const QString& name,
                      const QString& province, const QString& salt) noexcept;

} // namespace logger
