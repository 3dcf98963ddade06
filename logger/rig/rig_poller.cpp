// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/rig/rig_poller.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace logger {

// What the owner and its thread share; the thread keeps it alive after the owner has gone.
struct RigPoller::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;

    // Waits `ms`, or less when the owner stops; false once it has.
    bool wait(int ms) {
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    }
    bool stopped() {
        std::lock_guard lock(mutex);
        return stopping;
    }
};

RigPoller::RigPoller(RigSettings settings, RigPollTiming timing, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), shared_(std::make_shared<Shared>()) {
    auto run = [settings = settings_, timing, shared = shared_, channel = inbox_.channel(), this] {
        RigConnection rig;
        while (!shared->stopped()) {
            common::Result<RigReading> outcome = common::Result<RigReading>::failure(QString());
            if (const common::Status opened =
                    rig.is_open() ? common::Status::success() : rig.open(settings, timing.timeout_ms);
                !opened) {
                outcome = opened;
            } else {
                outcome = rig.read();
                if (!outcome) {
                    rig.close();
                }
            }
            // `this` is only reached on the owner's thread, and only while the channel is open.
            channel->post([this, outcome] { take(outcome); });
            if (!shared->wait(outcome ? timing.poll_ms : timing.retry_ms)) {
                break;
            }
        }
    };
    try {
        std::thread(std::move(run)).detach();
    } catch (const std::system_error& e) {
        take(common::Status::failure(QString::fromUtf8(e.what())));
    }
}

RigPoller::~RigPoller() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
    }
    shared_->wake.notify_all();
}

void RigPoller::take(const common::Result<RigReading>& outcome) {
    std::optional<RigReading> reading;
    if (outcome) {
        reading = outcome.value();
    }
    const QString error = outcome ? QString() : outcome.error();
    if (tried_ && reading == reading_ && error == error_) {
        return;
    }
    tried_ = true;
    reading_ = reading;
    error_ = error;
    emit changed();
}

} // namespace logger
