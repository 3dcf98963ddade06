#include "common/ui/services.h"
#include "common/ui/theme.h"
#include "tandamo/ui/logger_app.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Lets the desktop match the windows to the program's menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("7zqk-tandamo"));
    // The event's files are read while the look is set up and the window is built.
    std::shared_ptr<tandamo::LoggerApp::Beginning> beginning = tandamo::LoggerApp::begin();
    common_ui::apply_theme(app);
    tandamo::LoggerApp window(common_ui::Services::production(), std::move(beginning));
    if (window.startup_failed()) {
        return 1;
    }
    window.show();
    return app.exec();
}
