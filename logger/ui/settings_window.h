#pragma once

#include <QWidget>

namespace logger {

class SettingsOwner;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(SettingsOwner* owner, QWidget* parent = nullptr);
};

} // namespace logger
