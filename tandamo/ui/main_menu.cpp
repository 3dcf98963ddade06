// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/ui/main_menu.h"

#include "common/ui/menu_parts.h"
#include "tandamo/cards/card_pdf.h"
#include "tandamo/ui/logger_app.h"

#include <QMenu>
#include <QMenuBar>

namespace tandamo {

// The bar is a child of the main window, which therefore owns it. Texts go through LoggerApp::tr
// because this is a free function with no translation context of its own, and the entries call the
// window's slots directly.
QMenuBar* make_main_menu(LoggerApp& app) {
    using common_ui::named;
    auto* bar = new QMenuBar(&app);
    bar->setObjectName(QStringLiteral("main_menu"));

    QMenu* file = bar->addMenu(LoggerApp::tr("&Berkas"));
    file->setObjectName(QStringLiteral("file_menu"));
    named(file->addAction(LoggerApp::tr("Buat &semua kartu QSL"), &app, &LoggerApp::download_qsl_semua),
          "batch_action");
    named(file->addAction(LoggerApp::tr("Buka &folder kartu"), &app, &LoggerApp::open_output_folder),
          "output_folder_action");
    // This is a shared action rather than a new one, so the entry is greyed out together with the
    // button during a publish. It has to exist before the menu is built.
    file->addAction(app.publish_action());
    file->addSeparator();
    named(file->addAction(LoggerApp::tr("&Tata letak kartu…"), QKeySequence::Preferences, &app,
                          &LoggerApp::open_settings_window),
          "settings_action");
    common_ui::add_quit_action(file, &app);

    common_ui::add_help_menu(bar, &app, app.services(), LoggerApp::tr("7ZQK QSL Cards"),
                             LoggerApp::tr("Pembuat kartu QSL stasiun event: daftar QSO event dan kartu "
                                           "QSL sebagai PDF."),
                             {{QStringLiteral("libharu"), libharu_version()}});
    return bar;
}

} // namespace tandamo
