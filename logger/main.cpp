// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/program_start.h"
#include "common/ui/services.h"
#include "common/ui/theme.h"
#include "logger/log/import_command.h"
#include "logger/ui/logger_app.h"
#include "logger/ui/paint_threads.h"

#include <QDir>
#include <QTextStream>

int main(int argc, char** argv) {
    const QString import_option = QStringLiteral("import-adif");
    common::CommandLine command_line(
        QStringLiteral("7zqk-logger"),
        QT_TRANSLATE_NOOP("CommandLine", "Logger QSO untuk stasiun event 7ZQK: catat QSO, cari callsign, "
                                         "ekspor ADIF dan cetak logbook."),
        [&](QCommandLineParser& parser) {
            parser.addOption(QCommandLineOption(
                import_option,
                QCoreApplication::translate("CommandLine",
                                            "Impor file ADIF FILE ke event saat ini, tanpa jendela."),
                QStringLiteral("FILE")));
        });
    const QString import_file = command_line.windowless_job_path(argc, argv, import_option);
    std::unique_ptr<QApplication> app;
    // The application name names the user's data folder of an installed logger, which holds its
    // callsign cache: ~/.local/share/7ZQK/logger.
    if (const std::optional<int> status = common_ui::start_program(
            argc, argv, {QStringLiteral("7zqk-logger"), QStringLiteral("logger")}, command_line, app)) {
        return *status;
    }
    if (!import_file.isEmpty()) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return logger::import_command(import_file, QDateTime::currentDateTimeUtc(), out, err);
    }
    common_ui::apply_theme(*app);
    logger::limit_paint_threads();
    logger::LoggerApp window(common_ui::Services::production());
    // The error box has been shown; a settings file that cannot be read ends the program.
    if (!window.startup_ok()) {
        return 1;
    }
    window.show();
    return app->exec();
}
