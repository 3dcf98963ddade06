// SPDX-License-Identifier: GPL-3.0-or-later
// Writes an event's web page without its card files, for the browser test of a long event: the
// page and its index are what it measures, and a hundred thousand cards would take minutes.
#include "common/settings_store.h"
#include "tandamo/cards/card_folders.h"
#include "tandamo/web/site_writer.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s STATION_FOLDER SITE_FOLDER\n", argv[0]);
        return 2;
    }
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    common::Result<common::LoadedSettings> loaded = common::load_settings(QStringLiteral("settings.json"));
    if (!loaded || !loaded->map) {
        std::fprintf(stderr, "no settings.json\n");
        return 1;
    }
    tandamo::PublishRequest request;
    request.work_dir = QDir::currentPath();
    request.settings = *loaded->map;
    request.site_folder = QString::fromLocal8Bit(argv[2]);
    request.cards = false;
    tandamo::CardRenderer renderer(tandamo::station_card_folders());
    const common::Result<tandamo::PublishResult> published = tandamo::publish_site(renderer, request);
    if (!published) {
        std::fprintf(stderr, "%s\n", qPrintable(published.error()));
        return 1;
    }
    return 0;
}
