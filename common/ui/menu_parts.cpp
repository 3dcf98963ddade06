// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/menu_parts.h"

#include "common/paths.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace common_ui {

QString about_text(const QString& program, const QString& purpose,
                   const std::vector<LibraryVersion>& libraries) {
    // qVersion() gives the Qt loaded at run time, which can differ from the one compiled against.
    QStringList used{QStringLiteral("Qt %1").arg(QLatin1String(qVersion()))};
    for (const auto& [name, version] : libraries) {
        used.append(name + QLatin1Char(' ') + version);
    }
    // All four values go in through one arg() call, which replaces the markers in a single pass,
    // so a "%1" inside a purpose or a library name stays plain text.
    return QCoreApplication::translate("MainMenu", "%1 %2\n\n%3\n\n"
                                                   "Perangkat lunak bebas di bawah GNU General Public "
                                                   "License versi 3 atau (sesuai pilihan Anda) versi "
                                                   "yang lebih baru, tanpa jaminan apa pun.\n\n"
                                                   "Berjalan dengan %4.")
        .arg(program, QStringLiteral(STATION_VERSION), purpose, used.join(QStringLiteral(", ")));
}

QString readme_file() {
    const QString programs = common::program_dir();
    QStringList candidates;
    if (const QString data = common::installed_data_dir(programs); !data.isEmpty()) {
        // share/7zqk-station-tools -> share/doc/7zqk-station-tools
        const QFileInfo info(data);
        // For data "/usr/share/7zqk-station-tools", absolutePath() is "/usr/share" and fileName()
        // the last part, giving "/usr/share/doc/7zqk-station-tools/README.md". The folder must
        // come without a trailing slash, as fileName() would then be empty.
        candidates.append(info.absolutePath() + QStringLiteral("/doc/") + info.fileName() +
                          QStringLiteral("/README.md"));
    }
    // build/bin of a source tree.
    candidates.append(programs + QStringLiteral("/../../README.md"));
    // The first candidate that is a regular file wins, so the installed README goes before the
    // source tree's. canonicalFilePath() resolves the ".." parts and symbolic links.
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile()) {
            return QFileInfo(candidate).canonicalFilePath();
        }
    }
    return {};
}

QList<QKeySequence> standard_keys(QKeySequence::StandardKey key, const QKeySequence& fallback) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    // The fallback goes last, so the platform's first binding stays the primary shortcut, the one
    // a menu shows; the test keeps it from being listed twice.
    if (!keys.contains(fallback)) {
        keys.append(fallback);
    }
    return keys;
}

QAction* named(QAction* action, const char* name) {
    action->setObjectName(QLatin1String(name));
    return action;
}

void add_quit_action(QMenu* file, QWidget* window) {
    file->addSeparator();
    // Goes through QWidget::close, so the window's closeEvent can still refuse to quit.
    QAction* quit =
        named(file->addAction(QCoreApplication::translate("MainMenu", "&Keluar"), window, &QWidget::close),
              "quit_action");
    quit->setShortcuts(standard_keys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
}

void add_help_menu(QMenuBar* bar, QWidget* window, const Services& services, const QString& program,
                   const QString& purpose, const std::vector<LibraryVersion>& libraries) {
    // Built once, in the language installed at this moment, and copied into the About action
    // below.
    const QString about = about_text(program, purpose, libraries);
    QMenu* help = bar->addMenu(QCoreApplication::translate("MainMenu", "&Bantuan"));
    help->setObjectName(QStringLiteral("help_menu"));
    // The lambda copies `services`, which is only a set of pointers, so the objects behind them
    // must live as long as the action can be triggered. `window` is the context object: its
    // destruction ends the connection.
    named(help->addAction(QCoreApplication::translate("MainMenu", "&Panduan"), QKeySequence::HelpContents,
                          window,
                          [window, services] {
                              const QString readme = readme_file();
                              // The README is looked up anew at each click. An empty path becomes
                              // a failure without calling the shell, so both kinds of failure end
                              // in the same error box.
                              const common::Status opened =
                                  readme.isEmpty() ? common::Status::failure(QCoreApplication::translate(
                                                         "MainMenu", "README tidak ditemukan"))
                                                   : services.shell->open_folder(readme);
                              if (!opened) {
                                  services.boxes->error(
                                      window, QStringLiteral("Error"),
                                      QCoreApplication::translate("MainMenu", "Gagal membuka panduan: %1")
                                          .arg(opened.error()));
                              }
                          }),
          "help_action");
    named(help->addAction(QCoreApplication::translate("MainMenu", "&Tentang %1").arg(program), window,
                          [window, services, program, about] {
                              services.boxes->about(
                                  window, QCoreApplication::translate("MainMenu", "Tentang %1").arg(program),
                                  about);
                          }),
          "about_action");
}

} // namespace common_ui
