// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings_store.h"
#include "logger/rig/rig_poller.h"

#include <QObject>
#include <memory>
#include <optional>

class QLabel;

namespace logger {

// The rig's part of the main window: follows the rig of the settings and shows its state at the
// right of the information strip.
class RigStatus final : public QObject {
    Q_OBJECT
public:
    // `settings` is the main window's map, read again at every change.
    RigStatus(QLabel* label, const common::SettingsMap& settings, QObject* parent = nullptr);
    ~RigStatus() override;

    // Starts, restarts or stops following the rig after the settings changed.
    void apply_settings();
    // The rig's frequency, mode and band for a save made now; none without a connected rig.
    std::optional<RigValues> values() const;

signals:
    // The values a save would take have changed.
    void changed();

private:
    void show_state();

    QLabel* label_;
    const common::SettingsMap& settings_;
    std::unique_ptr<RigPoller> poller_;
    QString settings_error_;
};

} // namespace logger
