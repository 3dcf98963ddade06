// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/program_start.h"
#include "common/ui/services.h"
#include "common/ui/theme.h"
#include "logger/ui/logger_app.h"

int main(int argc, char** argv) {
    common::CommandLine command_line(
        QStringLiteral("7zqk-logger"),
        QT_TRANSLATE_NOOP("CommandLine", "Logger QSO untuk stasiun event 7ZQK: catat QSO, cari callsign, "
                                         "ekspor ADIF dan cetak logbook."));
    std::unique_ptr<QApplication> app;
    // The application name names the user's data folder of an installed logger, which holds its
    // callsign cache: ~/.local/share/7ZQK/logger.
    if (const std::optional<int> status = common_ui::start_program(
            argc, argv, {QStringLiteral("7zqk-logger"), QStringLiteral("logger")}, command_line, app)) {
        return *status;
    }
    common_ui::apply_theme(*app);
    logger::LoggerApp window(common_ui::Services::production());
    // The error box has been shown; a settings file that cannot be read ends the program.
    if (!window.startup_ok()) {
        return 1;
    }
    window.show();
    return app->exec();
}
