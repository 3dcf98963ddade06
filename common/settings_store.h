#pragma once

#include "common/house_json.h"
#include "common/result.h"

#include <QString>
#include <optional>

namespace common {

// The flat settings map of either program ("settings.json"), members in insertion order.
using SettingsMap = Json;

struct LoadedSettings {
    // Empty when the file does not exist.
    std::optional<SettingsMap> map;
};

// Reads "settings.json". A missing file gives an empty `map`; a file that is not valid JSON, or
// whose top level is not an object, is a failure naming the file and the parser's message.
Result<LoadedSettings> load_settings(const QString& path);

// Writes the whole map in the house JSON style, atomically.
Status save_settings(const QString& path, const SettingsMap& map);

// Sets `key` to `value`: a changed key keeps its place, a new key goes to the end.
template <typename V> void set_setting(SettingsMap& map, const char* key, V&& value) {
    map[key] = std::forward<V>(value);
}

} // namespace common
