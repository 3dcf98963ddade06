// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "common/result.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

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
// The map of a settings file's bytes; a failure gives the reason without the file's name.
Result<SettingsMap> parse_settings(const QByteArray& bytes);

// Writes the whole map in the house JSON style, atomically.
Status save_settings(const QString& path, const SettingsMap& map);

// The keys that one settings window sets; the other program owns the rest of the file.
using SettingsKeys = std::vector<std::string>;

// Saves the `owned` keys of `map` into the file as it is now, so that two programs sharing the
// file never undo each other's changes: under a lock between them ("{path}.lock") the file is read
// again, the owned keys that `map` holds are set in the order of `owned` (a changed key keeps its
// place, a new key goes to the end) and those it does not hold are removed, and the result is written atomically. Every other key keeps
// the file's value. Without a file, `map` whole is written with them. A file that has become
// unreadable is left alone and the save fails. Returns the map as written.
Result<SettingsMap> save_owned_settings(const QString& path, const SettingsMap& map, const SettingsKeys& owned);

// Sets `key` to `value`: a changed key keeps its place, a new key goes to the end.
template <typename V> void set_setting(SettingsMap& map, const char* key, V&& value) {
    map[key] = std::forward<V>(value);
}

} // namespace common
