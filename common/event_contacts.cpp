// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/event_contacts.h"

#include "common/event_lock.h"
#include "common/house_json.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <iterator>
#include <simdjson.h>
#include <string_view>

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

EventContact contact_of(const dom::object& record) {
    EventContact contact;
    const struct {
        std::string_view key;
        QString EventContact::*member;
    } members[] = {
        {"date", &EventContact::date},   {"time", &EventContact::time},
        {"call", &EventContact::call},   {"name", &EventContact::name},
        {"prov", &EventContact::prov},   {"operator", &EventContact::operator_},
        {"mode", &EventContact::mode},   {"band", &EventContact::band},
        {"freq", &EventContact::freq},   {"rst_s", &EventContact::rst_s},
        {"rst_r", &EventContact::rst_r},
    };
    unsigned seen = 0;
    for (const auto field : record) {
        for (unsigned i = 0; i < std::size(members); ++i) {
            // The first of repeated keys counts, as the logger's own reading takes it.
            if (field.key == members[i].key && !(seen & (1u << i))) {
                seen |= 1u << i;
                contact.*members[i].member = element_text(field.value);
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
    for (const dom::element element : records) {
        dom::object record;
        if (element.get_object().get(record) == simdjson::SUCCESS) {
            contacts.push_back(contact_of(record));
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
