// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/event_contacts.h"

#include "common/event_lock.h"
#include "common/house_json.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <functional>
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
        if (const auto found = texts_.find(text); found != texts_.end()) {
            return found->second;
        }
        QString made = QString::fromUtf8(text.data(), qsizetype(text.size()));
        // A member of many values after all is not kept.
        if (texts_.size() < most_kept) {
            texts_.emplace(std::string(text), made);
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
};

struct Member {
    std::string_view key;
    QString EventContact::*member;
    bool few_values;
};

constexpr size_t member_count = 11;

const Member members[member_count] = {
    {"date", &EventContact::date, true},   {"time", &EventContact::time, false},
    {"call", &EventContact::call, false},  {"name", &EventContact::name, false},
    {"prov", &EventContact::prov, true},   {"operator", &EventContact::operator_, true},
    {"mode", &EventContact::mode, true},   {"band", &EventContact::band, true},
    {"freq", &EventContact::freq, true},   {"rst_s", &EventContact::rst_s, true},
    {"rst_r", &EventContact::rst_r, true},
};

EventContact contact_of(const dom::object& record, std::array<SharedTexts, member_count>& shared) {
    EventContact contact;
    unsigned seen = 0;
    for (const auto field : record) {
        for (unsigned i = 0; i < member_count; ++i) {
            // The first of repeated keys counts, as the logger's own reading takes it.
            if (field.key == members[i].key && !(seen & (1u << i))) {
                seen |= 1u << i;
                contact.*members[i].member =
                    members[i].few_values ? shared[i].text_of(field.value) : element_text(field.value);
                break;
            }
        }
    }
    return contact;
}

} // namespace

Result<std::vector<EventContact>> parse_event_contacts(const QByteArray& bytes) {
    using Failure = Result<std::vector<EventContact>>;
    dom::parser parser;
    if (parser.allocate(size_t(bytes.size()) + 1, size_t(max_json_depth)) != simdjson::SUCCESS) {
        return Failure::failure(QCoreApplication::translate("common::Core", "log terlalu besar"));
    }
    const simdjson::padded_string text(bytes.constData(), size_t(bytes.size()));
    dom::element root;
    if (const auto error = parser.parse(text).get(root); error != simdjson::SUCCESS) {
        return Failure::failure(QCoreApplication::translate("common::Core", "JSON tidak sah (%1)")
                                    .arg(QLatin1String(simdjson::error_message(error))));
    }
    dom::array records;
    if (root.get_array().get(records) != simdjson::SUCCESS) {
        return Failure::failure(QCoreApplication::translate("common::Core", "bukan daftar kontak"));
    }
    std::vector<EventContact> contacts;
    contacts.reserve(records.size());
    std::array<SharedTexts, member_count> shared;
    for (const dom::element element : records) {
        dom::object record;
        if (element.get_object().get(record) == simdjson::SUCCESS) {
            contacts.push_back(contact_of(record, shared));
        }
    }
    return contacts;
}

Result<std::vector<EventContact>> read_event_contacts(const QString& log_json) {
    using Failure = Result<std::vector<EventContact>>;
    if (!QFileInfo::exists(log_json)) {
        return std::vector<EventContact>();
    }
    QByteArray bytes;
    {
        auto lock = take_event_lock(log_json);
        if (!lock) {
            return Failure::failure(lock.error());
        }
        QFile file(log_json);
        if (!file.open(QIODevice::ReadOnly)) {
            return Failure::failure(QStringLiteral("%1: %2").arg(log_json, file.errorString()));
        }
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            return Failure::failure(QStringLiteral("%1: %2").arg(log_json, file.errorString()));
        }
    }
    // The bytes are ours: the lock is let go before the parse, so a logger never waits for it.
    Result<std::vector<EventContact>> contacts = parse_event_contacts(bytes);
    if (!contacts) {
        return Failure::failure(QStringLiteral("%1: %2").arg(log_json, contacts.error()));
    }
    return contacts;
}

} // namespace common
