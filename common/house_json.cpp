#include "common/house_json.h"

namespace common {

std::string to_house_json(const Json& value) {
    return value.dump(4, ' ', true, Json::error_handler_t::replace);
}

QByteArray to_house_json_bytes(const Json& value) {
    const std::string text = to_house_json(value);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

bool has_member(const Json& object, const char* key) {
    return object.is_object() && object.contains(key);
}

QString text_member(const Json& object, const char* key, const QString& fallback) {
    if (!object.is_object()) {
        return fallback;
    }
    const auto it = object.find(key);
    if (it == object.end()) {
        return fallback;
    }
    if (it->is_string()) {
        return QString::fromStdString(it->get_ref<const std::string&>());
    }
    if (it->is_number_integer()) {
        return QString::number(it->get<long long>());
    }
    if (it->is_number()) {
        return QString::fromStdString(it->dump());
    }
    return fallback;
}

} // namespace common
