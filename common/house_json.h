// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"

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

// The house files (settings, event logs) and the registry's answers are never nested more than a
// few levels; a document deeper than this is unreadable, like invalid JSON, so that no outside
// file can make a reader or writer that follows the depth run out of memory or stack.
inline constexpr int max_json_depth = 64;

// Parses a whole document. Invalid JSON, nesting deeper than max_json_depth, or anything but
// whitespace after the value (a NUL byte included) is a failure with the reason.
Result<Json> parse_json(const QByteArray& bytes);

// What parse_json refuses beyond the parser's own errors, for readers that follow the text with
// their own handler: a NUL byte ends the parser's input early, so that the text after it would be
// ignored. Empty when there is no NUL byte.
QString text_after_value_problem(const QByteArray& bytes);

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
