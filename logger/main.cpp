#include "common/ui/services.h"
#include "common/ui/theme.h"
#include "logger/ui/logger_app.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Lets the desktop match the windows to the program's menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("7zqk-logger"));
    // Names the user's data folder of an installed logger, which holds its callsign cache:
    // ~/.local/share/7ZQK/logger.
    QCoreApplication::setOrganizationName(QStringLiteral("7ZQK"));
    QCoreApplication::setApplicationName(QStringLiteral("logger"));
    common_ui::apply_theme(app);
    logger::LoggerApp window(common_ui::Services::production());
    // The error box has been shown; a settings file that cannot be read ends the program.
    if (!window.startup_ok()) {
        return 1;
    }
    window.show();
    return app.exec();
}
