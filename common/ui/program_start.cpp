// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/program_start.h"

#include "common/ui/translations.h"

#include <QIcon>
#include <QMessageBox>
#include <QStandardPaths>
#include <cstdio>

namespace common_ui {

void set_program_icon(const QString& command) {
    // A desktop without a platform theme (a bare window manager) still has the icons that
    // packages install into hicolor under the data folders.
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() +
                                   QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                             QStringLiteral("icons"),
                                                             QStandardPaths::LocateDirectory));
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    QApplication::setWindowIcon(
        QIcon::fromTheme(command, QIcon(QStringLiteral(":/station/%1.svg").arg(command))));
}

std::optional<int> start_program(int& argc, char** argv, const ProgramIdentity& identity,
                                 common::CommandLine& command_line, std::unique_ptr<QApplication>& app) {
    // Lets the desktop match the windows to the program's menu entry.
    QGuiApplication::setDesktopFileName(identity.command);
    QCoreApplication::setOrganizationName(QStringLiteral("7ZQK"));
    QCoreApplication::setApplicationName(identity.application_name);
    QCoreApplication::setApplicationVersion(QStringLiteral(STATION_VERSION));

    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    using Next = common::CommandLine::Next;
    const Next first = command_line.parse(arguments);
    if (first == Next::print_help || first == Next::print_version) {
        const QCoreApplication core(argc, argv);
        // The settings of the current folder are not read here: help touches no folder.
        install_translations(command_line.language().isEmpty() ? QStringLiteral("id")
                                                               : command_line.language());
        return command_line.print(first);
    }
    // Qt's own options (-platform, -style, ...) are known once the application has taken them out.
    app = std::make_unique<QApplication>(argc, argv);
    const Next next = first == Next::run ? first : command_line.parse(QCoreApplication::arguments());
    if (next != Next::run) {
        install_translations(QStringLiteral("id"));
        const int status = command_line.print(next);
        app.reset();
        return status;
    }
    if (const std::optional<QString> error = command_line.enter_station_folder()) {
        // Started from a menu entry there is no terminal to read it in.
        std::fprintf(stderr, "%s: %s\n", identity.command.toLocal8Bit().constData(),
                     error->toLocal8Bit().constData());
        QMessageBox::critical(nullptr, QStringLiteral("Error"), *error);
        app.reset();
        return 1;
    }
    install_translations(chosen_language(command_line.language(), QStringLiteral("settings.json")));
    set_program_icon(identity.command);
    return std::nullopt;
}

} // namespace common_ui
