#include "logger/ui/settings_window.h"

namespace logger {

SettingsWindow::SettingsWindow(SettingsOwner*, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("settings_window"));
}

} // namespace logger
