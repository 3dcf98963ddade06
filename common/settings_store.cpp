#include "common/settings_store.h"

#include "common/atomic_file.h"

#include <QFile>
#include <QFileInfo>

namespace common {

Result<LoadedSettings> load_settings(const QString& path) {
    if (!QFileInfo::exists(path)) {
        return LoadedSettings{};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return Result<LoadedSettings>::failure(QStringLiteral("%1: %2").arg(path, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    try {
        Json parsed = Json::parse(bytes.begin(), bytes.end());
        if (!parsed.is_object()) {
            return Result<LoadedSettings>::failure(QStringLiteral("%1: isi file bukan objek JSON").arg(path));
        }
        return LoadedSettings{std::move(parsed)};
    } catch (const Json::exception& e) {
        return Result<LoadedSettings>::failure(
            QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what())));
    }
}

Status save_settings(const QString& path, const SettingsMap& map) {
    return write_file_atomically(path, to_house_json_bytes(map.is_object() ? map : Json::object()));
}

} // namespace common
