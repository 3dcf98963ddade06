#include "common/ui/services.h"
#include "common/ui/theme.h"
#include "tandamo/ui/logger_app.h"
#include "tandamo/web/publish_command.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QCommandLineParser parser;
    const QCommandLineOption publish(QStringLiteral("publish"),
                                     QStringLiteral("Tulis halaman web event ke DIR, tanpa jendela."),
                                     QStringLiteral("DIR"));
    parser.addOption(publish);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(publish)) {
        // From a timer or cron there is no display: the cards are drawn off screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        QGuiApplication app(argc, argv);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return tandamo::publish_command(parser.value(publish), out, err);
    }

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
