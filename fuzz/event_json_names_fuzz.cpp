// SPDX-License-Identifier: GPL-3.0-or-later
// The card maker's names of an event log on any bytes: they never crash, the log is readable
// exactly when the document parser reads a list, its names are the first record's of each call as
// that parser reads them, and a log read in pieces of records (as a long one is) reads as it does
// whole.
#include "common/house_json.h"
#include "tandamo/cards/name_lookup.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace {

// Calls -> names ("-" for none) as the document parser reads them; nothing for no list.
std::optional<std::map<QString, QString>> plain_names(const QByteArray& bytes) {
    const auto parsed = common::parse_json(bytes);
    if (!parsed || !parsed->is_array()) {
        return std::nullopt;
    }
    std::map<QString, QString> names;
    for (const common::Json& record : parsed.value()) {
        if (record.is_object()) {
            names.try_emplace(common::text_member(record, "call").toUpper(),
                              common::has_member(record, "name") ? common::text_member(record, "name")
                                                                 : QStringLiteral("-"));
        }
    }
    return names;
}

void expect_names(const common::Result<tandamo::NameIndex>& read,
                  const std::optional<std::map<QString, QString>>& expected) {
    if (read.ok() != expected.has_value()) {
        std::abort();
    }
    if (!expected) {
        return;
    }
    if (read->size() != qsizetype(expected->size())) {
        std::abort();
    }
    for (const auto& [call, name] : *expected) {
        if (read->name_for(call) != name) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("EVENT.json"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            std::abort();
        }
    }
    const auto expected = plain_names(bytes);
    expect_names(tandamo::NameIndex::read(path), expected);
    // Pieces of a few bytes: nearly every record's end that may end a piece does.
    tandamo::NameIndex::set_piece_size_for_testing(16);
    expect_names(tandamo::NameIndex::read(path), expected);
    tandamo::NameIndex::set_piece_size_for_testing(0);
    return 0;
}
