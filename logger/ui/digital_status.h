// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings_store.h"
#include "logger/digital/wsjtx_listener.h"

#include <QObject>
#include <QString>

class QLabel;
class QTimer;

namespace logger {

// The digital-mode program's part of the main window: listens where the settings say and shows
// in the information strip what became of each contact, for a few seconds, and a port that could
// not be opened, for as long as it lasts. It never opens a box.
class DigitalStatus final : public QObject {
    Q_OBJECT
public:
    static constexpr int message_ms = 5000;

    DigitalStatus(QLabel* label, const common::SettingsMap& settings, QObject* parent = nullptr);

    // Starts, moves or stops listening after the settings changed.
    void apply_settings();
    // Shows `text` for a few seconds.
    void show_message(const QString& text, const QString& color);
    const WsjtxListener& listener() const { return listener_; }

signals:
    void qso_logged(const logger::WsjtxQsoLogged& qso);

private:
    void show_state();

    QLabel* label_;
    const common::SettingsMap& settings_;
    WsjtxListener listener_;
    QTimer* message_timer_;
    std::optional<WsjtxEndpoint> wanted_;
    QString error_; // why listening where the settings say failed
};

} // namespace logger
