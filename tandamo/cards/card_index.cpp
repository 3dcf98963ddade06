#include "tandamo/cards/card_index.h"

#include "common/atomic_file.h"
#include "common/file_lock.h"
#include "common/house_json.h"
#include "tandamo/cards/file_stamp.h"

#include <QDir>
#include <QFile>

namespace tandamo {

namespace {

using common::Json;

// Long enough for another card maker's whole run to be recorded.
constexpr int lock_wait_ms = 10000;

QString index_path(const QString& output_folder) {
    return QDir(output_folder).filePath(CardIndex::file_name());
}

// The index as stored; an empty object when it is missing or unreadable, so that a damaged index
// costs the marks, never a card.
Json read_index(const QString& output_folder) {
    QFile file(index_path(output_folder));
    if (!file.open(QIODevice::ReadOnly)) {
        return Json::object();
    }
    common::Result<Json> parsed = common::parse_json(file.readAll());
    return parsed && parsed.value().is_object() ? std::move(parsed).value() : Json::object();
}

bool stamp_matches(const QString& output_folder, const std::string& file, const Json& entry) {
    if (!entry.is_object()) {
        return false;
    }
    const std::optional<FileStamp> stamp = stamp_of(QDir(output_folder).filePath(common::qstr(file)));
    const auto size = entry.find("size");
    const auto modified = entry.find("modified");
    return stamp && size != entry.end() && modified != entry.end() && size->is_number_integer() &&
           modified->is_number_integer() && size->get<std::int64_t>() == stamp->size &&
           modified->get<std::int64_t>() == stamp->modified;
}

QStringList keys_of(const Json& entry) {
    QStringList keys;
    const auto contacts = entry.find("contacts");
    if (contacts != entry.end() && contacts->is_array()) {
        for (const Json& key : *contacts) {
            if (key.is_string()) {
                keys << common::qstr(key.get<std::string>());
            }
        }
    }
    return keys;
}

} // namespace

CardIndex CardIndex::load(const QString& output_folder) {
    CardIndex index;
    const Json stored = read_index(output_folder);
    for (const auto& [file, entry] : stored.items()) {
        if (!stamp_matches(output_folder, file, entry)) {
            continue;
        }
        QStringList keys = keys_of(entry);
        for (const QString& key : keys) {
            index.listed_.insert(key);
        }
        index.cards_.insert(common::qstr(file), std::move(keys));
    }
    return index;
}

bool CardIndex::holds(const QString& file_name, const QStringList& contact_keys) const {
    const auto card = cards_.constFind(file_name);
    return card != cards_.constEnd() && *card == contact_keys;
}

common::Status CardIndex::record(const QString& output_folder, const Written& cards) {
    if (cards.empty()) {
        return common::Status::success();
    }
    common::Result<common::FileLock> lock =
        common::FileLock::take(index_path(output_folder) + QStringLiteral(".lock"), lock_wait_ms);
    if (!lock) {
        return common::Status::failure(lock.error());
    }
    const Json index = read_index(output_folder);
    // Cards deleted or replaced since are forgotten, so that the index stays the size of the folder.
    // Kept by name in a sorted map: a whole event's cards are looked up in it by the thousand.
    nlohmann::json kept = nlohmann::json::object();
    for (const auto& [file, entry] : index.items()) {
        if (stamp_matches(output_folder, file, entry)) {
            kept[file] = nlohmann::json::parse(entry.dump());
        }
    }
    for (const auto& [file, keys] : cards) {
        const std::optional<FileStamp> stamp = stamp_of(QDir(output_folder).filePath(file));
        if (!stamp) {
            continue;
        }
        nlohmann::json contacts = nlohmann::json::array();
        for (const QString& key : keys) {
            contacts.push_back(common::utf8(key));
        }
        kept[common::utf8(file)] = {
            {"size", stamp->size}, {"modified", stamp->modified}, {"contacts", contacts}};
    }
    return common::write_file_atomically(
        index_path(output_folder),
        QByteArray::fromStdString(kept.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

} // namespace tandamo
