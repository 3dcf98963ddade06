// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/web/publish_command.h"

#include "common/paths.h"
#include "common/settings_store.h"
#include "tandamo/cards/card_folders.h"
#include "tandamo/cards/default_settings.h"
#include "tandamo/web/site_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace tandamo {

// Runs the same publish_site as the window does, but on the calling thread and without progress or
// cancel callbacks, so it goes through to the end or to an error.
int publish_command(const QString& site_folder, QTextStream& out, QTextStream& err) {
    const auto fail = [&](const QString& error) {
        err << QCoreApplication::translate("tandamo", "Gagal menerbitkan web: %1").arg(error) << Qt::endl;
        return 1;
    };
    common::Result<common::LoadedSettings> loaded = common::load_settings(QStringLiteral("settings.json"));
    if (!loaded) {
        return fail(loaded.error());
    }
    PublishRequest request;
    request.work_dir = QDir(common::working_dir()).absolutePath();
    // Without a stored settings map the defaults are used, so a missing map is not an error.
    request.settings = loaded->map ? *loaded->map : default_settings();
    // A relative folder is taken from the working directory, while an absolute one stays as given.
    request.site_folder = QDir(request.work_dir).absoluteFilePath(site_folder);
    CardRenderer renderer(station_card_folders());
    common::Result<PublishResult> published = publish_site(renderer, request);
    if (!published) {
        return fail(published.error());
    }
    out << publish_summary(published.value()) << Qt::endl;
    // Failed cards do not stop the page from being written, but they still make the exit code 1.
    return published->failures.isEmpty() ? 0 : 1;
}

} // namespace tandamo
