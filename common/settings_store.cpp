// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/settings_store.h"

#include "common/atomic_file.h"
#include "common/file_lock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace common {

Result<LoadedSettings> load_settings(const QString& path) {
    // A missing file is a success with an empty `map`, which save_owned_settings tells apart from
    // an unreadable file: the first is created, the second stops the save.
    if (!QFileInfo::exists(path)) {
        return LoadedSettings{};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Result<LoadedSettings>::failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    auto parsed = parse_settings(file.readAll());
    if (!parsed) {
        return Result<LoadedSettings>::failure(QStringLiteral("%1: %2").arg(path, parsed.error()));
    }
    return LoadedSettings{std::move(parsed).value()};
}

Result<SettingsMap> parse_settings(const QByteArray& bytes) {
    auto parsed = parse_json(bytes);
    if (!parsed) {
        // SettingsMap is Json itself, so the parser's result passes through unchanged;
        // load_settings puts the path before its message.
        return parsed;
    }
    if (!parsed->is_object()) {
        return Result<SettingsMap>::failure(
            QCoreApplication::translate("common::Core", "isi file bukan objek JSON"));
    }
    return parsed;
}

namespace {
// Long enough for a save of the other program to finish.
constexpr int settings_lock_wait_ms = 3000;
} // namespace

Result<SettingsMap> save_owned_settings(const QString& path, const SettingsMap& map,
                                        const SettingsKeys& owned) {
    // Taken before the file is read and kept in scope until it is written, so that no other holder
    // of the lock can save in between and have its change overwritten.
    const auto lock = FileLock::take(path + QStringLiteral(".lock"), settings_lock_wait_ms);
    if (!lock) {
        return Result<SettingsMap>::failure(QStringLiteral("settings ") + lock.error());
    }
    auto current = load_settings(path);
    if (!current) {
        return Result<SettingsMap>::failure(current.error());
    }
    SettingsMap merged = current->map ? std::move(*current.value().map) : map;
    if (!merged.is_object()) {
        merged = Json::object();
    }
    // With {a:1, b:2} in the file, {b:3, c:4} in `map` and b and c owned, the result is {a:1, b:3,
    // c:4}. A `map` that is not an object skips the loop, since it would otherwise erase the owned
    // keys.
    if (map.is_object()) {
        for (const std::string& key : owned) {
            if (const auto it = map.find(key); it != map.end()) {
                merged[key] = *it;
            } else {
                // An owned key that the window no longer holds was cleared there.
                merged.erase(key);
            }
        }
    }
    if (const Status written = save_settings(path, merged); !written) {
        return Result<SettingsMap>::failure(written.error());
    }
    return merged;
}

Status save_settings(const QString& path, const SettingsMap& map) {
    // Anything but an object is written as an empty object, because parse_settings would refuse
    // the file at the next load.
    return write_file_atomically(path, to_house_json_bytes(map.is_object() ? map : Json::object()));
}

} // namespace common
