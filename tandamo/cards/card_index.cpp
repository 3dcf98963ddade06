#include "tandamo/cards/card_index.h"

#include "common/atomic_file.h"
#include "common/file_lock.h"
#include "common/house_json.h"
#include "tandamo/cards/file_stamp.h"

#include <QDir>
#include <QFile>
#include <optional>
#include <simdjson.h>
#include <string_view>

namespace tandamo {

namespace {

// Long enough for another card maker's whole run to be recorded.
constexpr int lock_wait_ms = 10000;

QString index_path(const QString& output_folder) {
    return QDir(output_folder).filePath(CardIndex::file_name());
}

// One card as the index stores it.
struct StoredCard {
    QString file;
    std::optional<std::int64_t> size;
    std::optional<std::int64_t> modified;
    QStringList keys;
};

std::optional<std::int64_t> whole_number(simdjson::dom::element value) {
    std::int64_t number = 0;
    if (value.get_int64().get(number) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return number;
}

// The index as stored; none when it is missing or unreadable, so that a damaged index costs the
// marks, never a card. Read with simdjson: a folder of a whole season's cards holds a hundred
// thousand of them, more than an ordered object takes in a reasonable time.
std::vector<StoredCard> read_index(const QString& output_folder) {
    QFile file(index_path(output_folder));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (!common::text_after_value_problem(bytes).isEmpty()) {
        return {};
    }
    simdjson::dom::parser parser;
    simdjson::dom::object cards;
    if (parser.parse(bytes.constData(), size_t(bytes.size())).get(cards) != simdjson::SUCCESS) {
        return {};
    }
    std::vector<StoredCard> stored;
    stored.reserve(cards.size());
    for (const simdjson::dom::key_value_pair card : cards) {
        StoredCard entry;
        entry.file = QString::fromUtf8(card.key.data(), qsizetype(card.key.size()));
        simdjson::dom::object members;
        if (card.value.get(members) == simdjson::SUCCESS) {
            simdjson::dom::element value;
            if (members["size"].get(value) == simdjson::SUCCESS) {
                entry.size = whole_number(value);
            }
            if (members["modified"].get(value) == simdjson::SUCCESS) {
                entry.modified = whole_number(value);
            }
            simdjson::dom::array contacts;
            if (members["contacts"].get(contacts) == simdjson::SUCCESS) {
                for (const simdjson::dom::element key : contacts) {
                    std::string_view text;
                    if (key.get(text) == simdjson::SUCCESS) {
                        entry.keys << QString::fromUtf8(text.data(), qsizetype(text.size()));
                    }
                }
            }
        }
        stored.push_back(std::move(entry));
    }
    return stored;
}

// Whether the card's file is still the one the index recorded.
bool stamp_matches(const QString& output_folder, const StoredCard& card) {
    if (!card.size || !card.modified) {
        return false;
    }
    const std::optional<FileStamp> stamp = stamp_of(QDir(output_folder).filePath(card.file));
    return stamp && *card.size == stamp->size && *card.modified == stamp->modified;
}

nlohmann::json entry_json(std::int64_t size, std::int64_t modified, const QStringList& keys) {
    nlohmann::json contacts = nlohmann::json::array();
    for (const QString& key : keys) {
        contacts.push_back(common::utf8(key));
    }
    return {{"size", size}, {"modified", modified}, {"contacts", contacts}};
}

} // namespace

CardIndex CardIndex::load(const QString& output_folder) {
    CardIndex index;
    for (StoredCard& card : read_index(output_folder)) {
        if (!stamp_matches(output_folder, card)) {
            continue;
        }
        for (const QString& key : card.keys) {
            index.listed_.insert(key);
        }
        index.cards_.insert(card.file, std::move(card.keys));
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
    // Cards deleted or replaced since are forgotten, so that the index stays the size of the folder.
    // Kept by name in a sorted map: a whole event's cards are looked up in it by the thousand.
    nlohmann::json kept = nlohmann::json::object();
    for (const StoredCard& card : read_index(output_folder)) {
        if (stamp_matches(output_folder, card)) {
            kept[common::utf8(card.file)] = entry_json(*card.size, *card.modified, card.keys);
        }
    }
    for (const auto& [file, keys] : cards) {
        const std::optional<FileStamp> stamp = stamp_of(QDir(output_folder).filePath(file));
        if (!stamp) {
            continue;
        }
        kept[common::utf8(file)] = entry_json(stamp->size, stamp->modified, keys);
    }
    return common::write_file_atomically(
        index_path(output_folder),
        QByteArray::fromStdString(kept.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
}

} // namespace tandamo
