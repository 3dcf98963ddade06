// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logger/lookup/lookup_worker.h"
#include "logger/rig/rig_link.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace logger {

struct RigPollTiming {
    int timeout_ms = rig_timeout_ms; // for each answer of the rig
    int poll_ms = 1000;              // between readings while connected
    int retry_ms = 3000;             // after a failed attempt
};

// Follows one rig from a background thread of its own: connects, reads the frequency and mode
// about once a second, and after a failure (a dead rig or rigctld costs one timeout) tries again
// every few seconds. The state lives on the owner's thread and changes only there.
class RigPoller final : public QObject {
    Q_OBJECT
public:
    RigPoller(RigSettings settings, RigPollTiming timing = {}, QObject* parent = nullptr);
    // Stops the thread without waiting for it: a rig call still under way ends on its own.
    ~RigPoller() override;

    const RigSettings& settings() const { return settings_; }
    // The latest reading while connected; none while the link is down or not yet tried.
    const std::optional<RigReading>& reading() const { return reading_; }
    // Whether an attempt has ended yet, and why the last one failed.
    bool tried() const { return tried_; }
    const QString& error() const { return error_; }

signals:
    // After an attempt whose outcome differs from the one before.
    void changed();

private:
    struct Shared;
    void take(const common::Result<RigReading>& outcome);

    RigSettings settings_;
    std::optional<RigReading> reading_;
    bool tried_ = false;
    QString error_;
    std::shared_ptr<Shared> shared_;
    LookupInbox inbox_{this};
};

} // namespace logger
