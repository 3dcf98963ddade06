// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace logger {

// What a station did while the server could not be reached, in order, each by the contact's UUID.
struct OutboxEntry {
    enum class Op { insert, remove, revise, restore };
    Op op = Op::insert;
    QString uuid;
    QString station;          // of an insert
    common::Json record;      // of an insert or a revision
    qint64 base_revision = 0; // of a revision: the server's revision it started from
    quint64 request = 0;      // of a revision or a restore: the caller's number, for its answer
};

// "logs/{event}.outbox": a house-style JSON array, an entry an object
// {"op", "uuid", "station", "record", "base_revision"}; entries without a UUID, or of an unknown
// op, are skipped; anything else than an array gives none.
std::vector<OutboxEntry> parse_outbox(const QByteArray& bytes);
QByteArray outbox_bytes(const std::vector<OutboxEntry>& entries);

QString outbox_path(const QString& logs_dir, const QString& event); // "{event}.outbox"
std::vector<OutboxEntry> read_outbox(const QString& path);
// Written atomically; an empty outbox removes the file.
common::Status write_outbox(const QString& path, const std::vector<OutboxEntry>& entries);

} // namespace logger
