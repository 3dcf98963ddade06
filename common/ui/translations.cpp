// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/translations.h"

#include "common/settings_store.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace common_ui {

// Chooses the windows' language and loads the matching translators into the application. The
// command line's value is returned unchecked, and install_translations treats anything other than
// "en" as Indonesian.
QString chosen_language(const QString& from_command_line, const QString& settings_file) {
    if (!from_command_line.isEmpty()) {
        return from_command_line;
    }
    const auto loaded = common::load_settings(settings_file);
    // Settings that fail to load or hold no map fall through to "id", as does any language but
    // "en".
    if (loaded && loaded.value().map) {
        if (common::text_member(*loaded.value().map, "language") == QStringLiteral("en")) {
            return QStringLiteral("en");
        }
    }
    return QStringLiteral("id");
}

namespace {

void install(const QString& file, const QString& folder) {
    // Parented to the application, which must therefore exist already and keeps the translator
    // alive once installed.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(file, folder)) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

} // namespace

void install_translations(const QString& language) {
    const bool english = language == QStringLiteral("en");
    if (english) {
        install(QStringLiteral("qtbase_en"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        // Translators installed last are searched first, so station_en takes precedence over Qt's
        // own texts.
        install(QStringLiteral("station_en"), QStringLiteral(":/i18n"));
    } else {
        install(QStringLiteral("qt_id"), QStringLiteral(":/i18n"));
    }
}

} // namespace common_ui
