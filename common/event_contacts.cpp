// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/event_contacts.h"

#include "common/event_lock.h"
#include "common/house_json.h"
#include "common/log_pieces.h"
#include "common/record_members.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace common {

namespace {

namespace dom = simdjson::dom;

QString element_text(const dom::element& value) {
    switch (value.type()) {
    case dom::element_type::STRING: {
        const std::string_view text = value.get_string().value_unsafe();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    case dom::element_type::INT64:
        return QString::number(value.get_int64().value_unsafe());
    case dom::element_type::UINT64:
        return QString::number(value.get_uint64().value_unsafe());
    case dom::element_type::DOUBLE:
        return QString::number(value.get_double().value_unsafe(), 'g', 15);
    default:
        return QString();
    }
}

// The texts of a member that takes few values (a date, a mode, a band) are made once and shared by
// the contacts that have them, so that a long log costs no text per contact for them.
class SharedTexts {
public:
    QString text_of(const dom::element& value) {
        if (value.type() != dom::element_type::STRING) {
            return element_text(value);
        }
        const std::string_view text = value.get_string().value_unsafe();
        // Records one after another mostly repeat these values.
        if (last_ != nullptr && last_->first == text) {
            return last_->second;
        }
        if (const auto found = texts_.find(text); found != texts_.end()) {
            last_ = &*found;
            return found->second;
        }
        QString made = QString::fromUtf8(text.data(), qsizetype(text.size()));
        // A member of many values after all is not kept.
        if (texts_.size() < most_kept) {
            last_ = &*texts_.emplace(std::string(text), made).first;
        }
        return made;
    }

private:
    static constexpr size_t most_kept = 4096;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> texts_;
    const std::pair<const std::string, QString>* last_ = nullptr; // stays put while the map grows
};

constexpr size_t member_count = record_member_count;

// In the order of the record's members (common::record_member), and whether each takes few values.
constexpr std::array<QString EventContact::*, member_count> members = {
    &EventContact::call, &EventContact::name, &EventContact::prov, &EventContact::operator_,
    &EventContact::date, &EventContact::band, &EventContact::mode, &EventContact::freq,
    &EventContact::rst_s, &EventContact::rst_r, &EventContact::time};
constexpr std::array<bool, member_count> few_values = {false, false, true, true, true, true,
                                                       true,  true,  true, true, false};

// What one thread keeps from one piece of the log to the next.
struct ContactParser {
    dom::parser parser;
    std::array<SharedTexts, member_count> shared;
};

EventContact contact_of(const dom::object& record, std::array<SharedTexts, member_count>& shared) {
    EventContact contact;
    unsigned seen = 0;
    for (const auto field : record) {
        const int i = record_member(field.key);
        // The first of repeated keys counts, as the logger's own reading takes it.
        if (i < 0 || (seen & (1u << i)) != 0) {
            continue;
        }
        seen |= 1u << i;
        contact.*members[size_t(i)] = few_values[size_t(i)] ? shared[size_t(i)].text_of(field.value)
                                                            : element_text(field.value);
    }
    return contact;
}

using Contacts = Result<std::vector<EventContact>>;

// The contacts of a text that simdjson's padding follows; `elements` counts the array's elements.
Contacts parse_contacts(ContactParser& reader, std::string_view text, size_t& elements) {
    dom::parser& parser = reader.parser;
    if (parser.allocate(std::max(parser.capacity(), text.size() + 1), size_t(max_json_depth)) !=
        simdjson::SUCCESS) {
        return Contacts::failure(QCoreApplication::translate("common::Core", "log terlalu besar"));
    }
    dom::element root;
    if (const auto error = parser.parse(text.data(), text.size(), false).get(root); error != simdjson::SUCCESS) {
        return Contacts::failure(QCoreApplication::translate("common::Core", "JSON tidak sah (%1)")
                                     .arg(QLatin1String(simdjson::error_message(error))));
    }
    dom::array records;
    if (root.get_array().get(records) != simdjson::SUCCESS) {
        return Contacts::failure(QCoreApplication::translate("common::Core", "bukan daftar kontak"));
    }
    std::vector<EventContact> contacts;
    contacts.reserve(records.size());
    elements = 0;
    for (const dom::element element : records) {
        ++elements;
        dom::object record;
        if (element.get_object().get(record) == simdjson::SUCCESS) {
            contacts.push_back(contact_of(record, reader.shared));
        }
    }
    return contacts;
}

// The contacts of a long text read piece by piece on several threads; none when a piece does not
// read (or holds no element: the array then ends in a ","), the whole text's reading telling why.
std::optional<std::vector<EventContact>> parse_in_pieces(const std::vector<std::string_view>& pieces) {
    std::vector<std::optional<std::vector<EventContact>>> read(pieces.size());
    const size_t workers = piece_workers(pieces.size());
    std::vector<ContactParser> parsers(workers);
    std::vector<std::string> texts(workers);
    parse_pieces(pieces.size(), [&](size_t worker, size_t i) {
        const size_t size = piece_array_text(texts[worker], pieces[i], i == 0, i + 1 == pieces.size());
        size_t elements = 0;
        Contacts contacts = parse_contacts(parsers[worker], std::string_view(texts[worker].data(), size), elements);
        if (!contacts || elements == 0) {
            return false;
        }
        read[i] = std::move(contacts).value();
        return true;
    });
    size_t count = 0;
    for (const auto& piece : read) {
        if (!piece) {
            return std::nullopt;
        }
        count += piece->size();
    }
    std::vector<EventContact> contacts;
    contacts.reserve(count);
    for (auto& piece : read) {
        std::move(piece->begin(), piece->end(), std::back_inserter(contacts));
        piece.reset();
    }
    return contacts;
}

// The contacts of the log's text `text`, which simdjson's padding follows.
Contacts parse_log(std::string_view text) {
    const std::vector<std::string_view> pieces = log_pieces(text);
    if (pieces.size() > 1) {
        if (std::optional<std::vector<EventContact>> contacts = parse_in_pieces(pieces)) {
            return std::move(*contacts);
        }
    }
    ContactParser parser;
    size_t elements = 0;
    return parse_contacts(parser, text, elements);
}

} // namespace

Result<std::vector<EventContact>> parse_event_contacts(const QByteArray& bytes) {
    const simdjson::padded_string text(bytes.constData(), size_t(bytes.size()));
    return parse_log(std::string_view(text.data(), text.size()));
}

Result<std::vector<EventContact>> read_event_contacts(const QString& log_json) {
    using Failure = Result<std::vector<EventContact>>;
    if (!QFileInfo::exists(log_json)) {
        return std::vector<EventContact>();
    }
    simdjson::padded_string bytes;
    {
        auto lock = take_event_lock(log_json);
        if (!lock) {
            return Failure::failure(lock.error());
        }
        QFile file(log_json);
        if (!file.open(QIODevice::ReadOnly)) {
            return Failure::failure(QStringLiteral("%1: %2").arg(log_json, file.errorString()));
        }
        // One read into a buffer with the parser's padding behind the text.
        const qint64 expected = file.size();
        bytes = simdjson::padded_string(size_t(std::max<qint64>(expected, 0)));
        if (bytes.data() == nullptr) {
            return Failure::failure(QStringLiteral("%1: %2").arg(
                log_json, QCoreApplication::translate("common::Core", "log terlalu besar")));
        }
        const qint64 got = file.read(bytes.data(), expected);
        if (got >= 0 && (got != expected || !file.atEnd())) {
            // The file changed size while being read.
            const QByteArray rest = file.readAll();
            simdjson::padded_string whole(size_t(got) + size_t(rest.size()));
            std::memcpy(whole.data(), bytes.data(), size_t(got));
            std::memcpy(whole.data() + got, rest.constData(), size_t(rest.size()));
            bytes = std::move(whole);
        }
        if (file.error() != QFileDevice::NoError) {
            return Failure::failure(QStringLiteral("%1: %2").arg(log_json, file.errorString()));
        }
    }
    // The bytes are ours: the lock is let go before the parse, so a logger never waits for it.
    Result<std::vector<EventContact>> contacts = parse_log(std::string_view(bytes.data(), bytes.size()));
    if (!contacts) {
        return Failure::failure(QStringLiteral("%1: %2").arg(log_json, contacts.error()));
    }
    return contacts;
}

} // namespace common
