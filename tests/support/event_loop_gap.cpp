/*
 * Measures how long a thread's event loop stays away from a one-millisecond timer: each tick folds
 * the time since the last one into a maximum, and reading the result also counts the gap still
 * open.
 */
#include "tests/support/event_loop_gap.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <algorithm>

namespace test_support {

EventLoopGap::EventLoopGap() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, &EventLoopGap::tick);
    restart();
}

void EventLoopGap::restart() {
    longest_ = 0;
    ticks_ = 0;
    since_tick_.start();
    timer_.start();
}

void EventLoopGap::tick() {
    longest_ = std::max(longest_, since_tick_.restart());
    ++ticks_;
}

qint64 EventLoopGap::longest_ms() const {
    return std::max(longest_, since_tick_.elapsed());
}

qint64 longest_event_loop_gap_until(const std::function<bool()>& done, int timeout_ms) {
    EventLoopGap gap;
    const QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
        if (deadline.hasExpired()) {
            return -1;
        }
        // The wait for events cannot outlast the deadline on an idle loop, because the running
        // timer of gap keeps waking it.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return gap.longest_ms();
}

} // namespace test_support
