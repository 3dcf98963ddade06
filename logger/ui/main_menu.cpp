// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/main_menu.h"

#include "common/ui/menu_parts.h"
#include "logger/report/library_versions.h"
#include "logger/ui/logger_app.h"

#include <QMenu>
#include <QMenuBar>

namespace logger {

// Builds the window's menu bar and connects its entries to the LoggerApp. Entries that only call a
// method are created and named here, while the statistics, edit, undo, removed and find actions
// are members of the app and are merely inserted, so the app must have created them before this
// runs.
QMenuBar* make_main_menu(LoggerApp& app) {
    using common_ui::named;
    // The app window is the parent and so owns the bar, which in turn owns the menus added to it.
    auto* bar = new QMenuBar(&app);
    bar->setObjectName(QStringLiteral("main_menu"));

    QMenu* file = bar->addMenu(LoggerApp::tr("&Berkas"));
    file->setObjectName(QStringLiteral("file_menu"));
    named(file->addAction(LoggerApp::tr("&Simpan QSO"), QKeySequence::Save, &app, &LoggerApp::simpan_log),
          "save_action");
    file->addSeparator();
    named(file->addAction(LoggerApp::tr("Buat kartu &QSL"), &app, &LoggerApp::buka_aplikasi_qsl),
          "qsl_action");
    named(file->addAction(LoggerApp::tr("Buat &PDF logbook"), &app, &LoggerApp::generate_pdf), "pdf_action");
    named(file->addAction(LoggerApp::tr("Buat &ADIF"), &app, &LoggerApp::manual_generate_adif),
          "adif_action");
    named(file->addAction(LoggerApp::tr("&Import ADIF…"), &app, &LoggerApp::import_adif), "import_action");
    // The same QAction object is inserted, not a copy, so a change of its text or enabled state
    // elsewhere shows in this menu too.
    file->addAction(app.statistics_action);
    file->addSeparator();
    named(file->addAction(LoggerApp::tr("P&engaturan…"), QKeySequence::Preferences, &app,
                          &LoggerApp::open_settings_window),
          "settings_action");
    common_ui::add_quit_action(file, &app);

    // The contact chosen in the table.
    QMenu* edit = bar->addMenu(LoggerApp::tr("&Sunting"));
    edit->setObjectName(QStringLiteral("edit_menu"));
    edit->addAction(app.edit_action);
    edit->addSeparator();
    edit->addAction(app.undo_action);
    edit->addAction(app.removed_action);
    edit->addSeparator();
    edit->addAction(app.find_action);

    common_ui::add_help_menu(bar, &app, app.services(), LoggerApp::tr("7ZQK Logger"),
                             LoggerApp::tr("Logger QSO untuk stasiun event: catat QSO, cari callsign, "
                                           "ekspor ADIF dan cetak logbook."),
                             library_versions());
    return bar;
}

} // namespace logger
