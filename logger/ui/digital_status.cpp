// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/digital_status.h"

#include "logger/ui/logger_app.h"

#include <QLabel>
#include <QTimer>

namespace logger {

DigitalStatus::DigitalStatus(QLabel* label, const common::SettingsMap& settings, QObject* parent)
    : QObject(parent), label_(label), settings_(settings), message_timer_(new QTimer(this)) {
    label_->setTextFormat(Qt::PlainText);
    message_timer_->setSingleShot(true);
    message_timer_->setInterval(message_ms);
    connect(message_timer_, &QTimer::timeout, this, &DigitalStatus::show_state);
    connect(&listener_, &WsjtxListener::qso_logged, this, &DigitalStatus::qso_logged);
}

void DigitalStatus::apply_settings() {
    const auto endpoint = wsjtx_endpoint(settings_);
    const std::optional<WsjtxEndpoint> wanted = endpoint ? endpoint.value() : std::nullopt;
    // Unchanged settings keep the socket, and a port that failed is tried again.
    if (endpoint && wanted == wanted_ && error_.isEmpty()) {
        return;
    }
    wanted_ = wanted;
    error_.clear();
    listener_.stop();
    if (!endpoint) {
        error_ = tr("UDP: ") + endpoint.error();
    } else if (wanted) {
        if (const common::Status listening = listener_.listen(*wanted); !listening) {
            error_ = tr("UDP %1:%2 tidak dapat dibuka: %3")
                         .arg(wanted->address.toString())
                         .arg(wanted->port)
                         .arg(listening.error());
        }
    }
    if (!message_timer_->isActive()) {
        show_state();
    }
}

void DigitalStatus::show_message(const QString& text, const QString& color) {
    label_->setText(text);
    set_label_color(label_, color);
    message_timer_->start();
}

void DigitalStatus::show_state() {
    label_->setText(error_);
    set_label_color(label_, QStringLiteral("red"));
}

} // namespace logger
