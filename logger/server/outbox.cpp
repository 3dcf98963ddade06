// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/server/outbox.h"

#include "common/atomic_file.h"
#include "common/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <array>

namespace logger {

using common::Json;

namespace {

// Turns a station's pending actions into a JSON array on disk and back, keeping their order. One
// table maps operations to their written names in both directions, so a new operation needs its
// row there or its entries are lost on the next read. Reading is lenient and drops single bad
// entries, while writing stores only the members that the operation uses.
constexpr std::array<std::pair<OutboxEntry::Op, const char*>, 4> op_names = {{
    {OutboxEntry::Op::insert, "insert"},
    {OutboxEntry::Op::remove, "delete"}, // the name version 1 of the logger wrote
    {OutboxEntry::Op::revise, "revise"},
    {OutboxEntry::Op::restore, "restore"},
}};

} // namespace

std::vector<OutboxEntry> parse_outbox(const QByteArray& bytes) {
    std::vector<OutboxEntry> entries;
    const auto parsed = common::parse_json(bytes);
    if (!parsed || !parsed->is_array()) {
        return entries;
    }
    for (const Json& item : parsed.value()) {
        if (!item.is_object()) {
            continue;
        }
        OutboxEntry entry;
        const QString op = common::text_member(item, "op");
        const auto known = std::find_if(op_names.begin(), op_names.end(),
                                        [&](const auto& name) { return op == QLatin1String(name.second); });
        const QUuid uuid(common::text_member(item, "uuid"));
        // One bad entry is skipped and the others still load, in the order of the array.
        if (known == op_names.end() || uuid.isNull()) {
            continue;
        }
        entry.op = known->first;
        entry.uuid = uuid.toString(QUuid::WithoutBraces);
        entry.station = common::text_member(item, "station");
        if (const auto record = item.find("record"); record != item.end() && record->is_object()) {
            // An insert or a revision is useless without its record and is dropped; a removal or a
            // restore needs only the UUID.
            entry.record = *record;
        } else if (entry.op == OutboxEntry::Op::insert || entry.op == OutboxEntry::Op::revise) {
            continue;
        }
        // Without an integer here the base revision stays 0.
        if (const auto base = item.find("base_revision"); base != item.end() && base->is_number_integer()) {
            entry.base_revision = base->get<qint64>();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The caller's request number is not written, so an entry read back has 0 there. A removal comes
// out as just "op": "delete" and its "uuid".
QByteArray outbox_bytes(const std::vector<OutboxEntry>& entries) {
    Json items = Json::array();
    for (const OutboxEntry& entry : entries) {
        Json item = Json::object();
        for (const auto& [op, name] : op_names) {
            if (op == entry.op) {
                item["op"] = name;
            }
        }
        item["uuid"] = common::utf8(entry.uuid);
        if (entry.op == OutboxEntry::Op::insert) {
            item["station"] = common::utf8(entry.station);
        }
        if (entry.op == OutboxEntry::Op::insert || entry.op == OutboxEntry::Op::revise) {
            item["record"] = entry.record;
        }
        if (entry.op == OutboxEntry::Op::revise) {
            item["base_revision"] = entry.base_revision;
        }
        items.push_back(std::move(item));
    }
    return common::to_house_json_bytes(items);
}

QString outbox_path(const QString& logs_dir, const QString& event) {
    return QDir(logs_dir).filePath(event + QStringLiteral(".outbox"));
}

// A file that cannot be opened gives an empty outbox, the same as no file, which is how
// write_outbox leaves an empty one.
std::vector<OutboxEntry> read_outbox(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? parse_outbox(file.readAll()) : std::vector<OutboxEntry>();
}

common::Status write_outbox(const QString& path, const std::vector<OutboxEntry>& entries) {
    if (entries.empty()) {
        // A file that is already gone counts as success; only a failed removal is reported, since
        // the old entries would then be read again.
        if (QFile::exists(path) && !QFile::remove(path)) {
            return common::Status::failure(
                QCoreApplication::translate("logger::EventServer", "tidak dapat menghapus %1").arg(path));
        }
        return common::Status::success();
    }
    common::ensure_folder(QFileInfo(path).absolutePath());
    return common::write_file_atomically(path, outbox_bytes(entries));
}

} // namespace logger
