// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/program_start.h"
#include "common/ui/services.h"
#include "common/ui/theme.h"
#include "tandamo/ui/logger_app.h"
#include "tandamo/web/publish_command.h"

#include <QDir>
#include <QTextStream>

// Runs either the windowless publishing job or the logger window, and returns the exit code of
// whichever ran.
int main(int argc, char** argv) {
    const QString publish_option = QStringLiteral("publish");
    common::CommandLine command_line(
        QStringLiteral("7zqk-tandamo"),
        QT_TRANSLATE_NOOP("CommandLine", "Pembuat kartu QSL stasiun event 7ZQK: daftar QSO event dan "
                                         "kartu QSL sebagai PDF."),
        [&](QCommandLineParser& parser) {
            parser.addOption(QCommandLineOption(
                publish_option,
                QCoreApplication::translate("CommandLine",
                                            "Tulis halaman web event ke folder DIR, tanpa jendela."),
                QStringLiteral("DIR")));
        });
    // Read straight from the arguments, before `start_program` gets to fill `app`.
    const QString publish_folder = command_line.windowless_job_path(argc, argv, publish_option);
    // Declared ahead of the window, so that it is destroyed after it; widgets must not outlive
    // their QApplication.
    std::unique_ptr<QApplication> app;
    // A status here means the program is to end now with that code, before anything is published
    // or shown.
    if (const std::optional<int> status = common_ui::start_program(
            argc, argv, {QStringLiteral("7zqk-tandamo"), QStringLiteral("tandamo")}, command_line, app)) {
        return *status;
    }
    // Returns before the event's files are read for the window or a theme is applied.
    if (!publish_folder.isEmpty()) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return tandamo::publish_command(publish_folder, out, err);
    }
    // The event's files are read while the look is set up and the window is built.
    std::shared_ptr<tandamo::LoggerApp::Beginning> beginning = tandamo::LoggerApp::begin();
    common_ui::apply_theme(*app);
    tandamo::LoggerApp window(common_ui::Services::production(), std::move(beginning));
    // Leaves without entering the event loop, and the window is never shown.
    if (window.startup_failed()) {
        return 1;
    }
    window.show();
    return app->exec();
}
