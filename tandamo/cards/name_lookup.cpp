#include "tandamo/cards/name_lookup.h"

#include "common/house_json.h"
#include "tandamo/cards/console.h"

#include <QFile>
#include <QFileInfo>

namespace tandamo {

namespace {

struct ReadLog {
    common::Json records;
    QString error; // set when the file exists but cannot be used
};

ReadLog read_records(const QString& path) {
    if (!QFileInfo::exists(path)) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {{}, file.errorString()};
    }
    auto records = common::parse_json(file.readAll());
    if (!records) {
        return {{}, records.error()};
    }
    if (!records->is_array()) {
        return {{}, QStringLiteral("%1: bukan daftar kontak").arg(path)};
    }
    return {std::move(records).value(), {}};
}

} // namespace

NameIndex NameIndex::load(const QString& event_log_path) {
    NameIndex index;
    const ReadLog log = read_records(event_log_path);
    if (!log.error.isEmpty()) {
        console_line(QStringLiteral("Debug: Gagal membaca file event json: %1").arg(log.error));
        return index;
    }
    if (!log.records.is_array()) {
        return index;
    }
    for (const common::Json& record : log.records) {
        if (!record.is_object()) {
            continue;
        }
        // The first record of a callsign wins.
        const QString call = common::text_member(record, "call").toUpper();
        if (!index.names_.contains(call)) {
            index.names_.insert(call, common::has_member(record, "name")
                                          ? std::optional<QString>(common::text_member(record, "name"))
                                          : std::nullopt);
        }
    }
    return index;
}

QString NameIndex::name_for(const QString& call) const {
    const auto it = names_.constFind(call.toUpper());
    return it == names_.constEnd() || !it->has_value() ? QStringLiteral("-") : **it;
}

std::optional<QString> NameIndex::guest_name(const QString& call) const {
    const std::optional<QString> name = names_.value(call.toUpper());
    if (!name || name->isEmpty()) {
        return std::nullopt;
    }
    return name->toUpper();
}

std::optional<QString> get_guest_name_from_event(const QString& call, const QString& event_log_path) {
    return NameIndex::load(event_log_path).guest_name(call);
}

} // namespace tandamo
