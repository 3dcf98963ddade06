#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <string>

namespace common {

// Maps and records keep their members in insertion order, as the files have them.
using Json = nlohmann::ordered_json;

// The house style of settings.json and the event logs: four-space indentation, one member per
// line, every non-ASCII character as a lower-case \uXXXX escape (surrogate pairs beyond the BMP).
std::string to_house_json(const Json& value);
QByteArray to_house_json_bytes(const Json& value);

// Text member of a JSON object as a QString; `fallback` when absent or not a string.
// Whole numbers are given as their decimal text.
QString text_member(const Json& object, const char* key, const QString& fallback = QString());
bool has_member(const Json& object, const char* key);

inline QString qstr(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
inline std::string utf8(const QString& text) {
    return text.toStdString();
}

} // namespace common
