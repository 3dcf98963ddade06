#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace test_support {

// Watches the event loop of the thread it is made on: a timer that asks to run every millisecond
// notes the longest time between two of its runs, which is the longest stop of that loop (a step
// done on the window's thread, a paint, a wait on a lock). Started when made.
class EventLoopGap final : public QObject {
public:
    EventLoopGap();
    // Starts the watch again from now.
    void restart();
    // The longest gap in milliseconds since the watch (re)started, the time since the last tick
    // included.
    qint64 longest_ms() const;
    // How many times the timer ran.
    qint64 ticks() const { return ticks_; }

private:
    void tick();

    QTimer timer_;
    QElapsedTimer since_tick_;
    qint64 longest_ = 0;
    qint64 ticks_ = 0;
};

// Runs the event loop of this thread until `done()` holds or `timeout_ms` passed, watching it;
// the longest gap in milliseconds, or -1 when `done()` never held.
qint64 longest_event_loop_gap_until(const std::function<bool()>& done, int timeout_ms = 60000);

} // namespace test_support
