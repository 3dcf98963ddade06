// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/rig_status.h"

#include "logger/ui/logger_app.h"

#include <QLabel>

namespace logger {

// Keeps one poller in step with the rig of the settings and shows its state on a label.
// apply_settings replaces the poller only when the wanted rig differs from the running one; the
// constructor starts none, so it has to be called once at the start too. The label and the
// settings map are only referred to and must outlive this object.
RigStatus::RigStatus(QLabel* label, const common::SettingsMap& settings, QObject* parent)
    : QObject(parent), label_(label), settings_(settings) {
    label_->setTextFormat(Qt::PlainText);
    show_state();
}

RigStatus::~RigStatus() = default;

void RigStatus::apply_settings() {
    const auto rig = rig_settings(settings_);
    const QString error = rig ? QString() : rig.error();
    const std::optional<RigSettings> wanted = rig ? rig.value() : std::nullopt;
    // With no rig wanted, "same" means that no poller is running.
    const bool same = wanted ? poller_ && poller_->settings() == *wanted : !poller_;
    if (same && error == settings_error_) {
        return;
    }
    settings_error_ = error;
    // The old poller is gone before the next is made, so two never run at once.
    poller_.reset();
    if (wanted) {
        poller_ = std::make_unique<RigPoller>(*wanted);
        connect(poller_.get(), &RigPoller::changed, this, &RigStatus::show_state);
        // Connected second, so the label is already up to date when changed() reaches its
        // listeners.
        connect(poller_.get(), &RigPoller::changed, this, &RigStatus::changed);
    }
    show_state();
    emit changed();
}

std::optional<RigValues> RigStatus::values() const {
    if (!poller_ || !poller_->reading()) {
        return std::nullopt;
    }
    return rig_values(*poller_->reading(), station_values(settings_));
}

void RigStatus::show_state() {
    label_->setToolTip(QString());
    if (!settings_error_.isEmpty()) {
        label_->setText(tr("RIG: ") + settings_error_);
        set_label_color(label_, QStringLiteral("red"));
    } else if (!poller_ || !poller_->tried()) {
        label_->clear();
    } else if (const auto v = values()) {
        QString text = tr("RIG %1 %2 %3").arg(v->freq, poller_->reading()->mode, v->band);
        if (v->saved_as_configured) {
            // A data mode of the rig is no mode of a log: say what the contact gets instead.
            text += QLatin1Char(' ') + tr("(disimpan sebagai %1)").arg(v->mode);
        }
        label_->setText(text);
        set_label_color(label_, QStringLiteral("#2ecc71"));
    } else {
        label_->setText(tr("RIG: tidak terhubung"));
        label_->setToolTip(poller_->error());
        set_label_color(label_, QStringLiteral("red"));
    }
}

} // namespace logger
