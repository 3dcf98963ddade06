/*
 * Runs queued steps one at a time on a single worker thread and reports back on the thread the
 * runner lives in. enqueue wakes worker_loop, which does the work and posts finished; there the
 * step's done callback runs or step_failed is emitted. Meanwhile a timer polls the running step
 * for slowness and progress. The mutex guards the queue, the running step and the closing flag,
 * but not the pending count or the timer, so enqueue belongs on the runner's own thread.
 */
#include "common/step_runner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <exception>

namespace common {

namespace {
constexpr int tick_ms = 100;
} // namespace

StepRunner::StepRunner(QObject* parent) : QObject(parent) {
    ticker_.setInterval(tick_ms);
    connect(&ticker_, &QTimer::timeout, this, &StepRunner::tick);
}

// Queued steps are cancelled, not discarded: the worker still calls each one's work with its
// control cancelled, and the join waits for them all.
StepRunner::~StepRunner() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        if (running_) {
            running_->control->cancel();
        }
        for (const auto& step : queue_) {
            step->control->cancel();
        }
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void StepRunner::enqueue(const QString& label, std::function<void(StepControl&)> work,
                         std::function<void()> done) {
    auto step = std::make_shared<Step>();
    step->label = label;
    step->work = std::move(work);
    step->done = std::move(done);
    step->number = ++numbered_;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(step));
        // Started with the first step: a window that never runs one has no thread for it.
        if (!worker_.joinable()) {
            worker_ = std::thread([this] { worker_loop(); });
        }
    }
    wake_.notify_one();
    if (pending_++ == 0) {
        ticker_.start();
        emit busy_changed(true);
    }
}

void StepRunner::worker_loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return closing_ || !queue_.empty(); });
        // The wait ends for a step or for closing, so an empty queue here means closing with
        // nothing left to run.
        if (queue_.empty()) {
            return;
        }
        std::shared_ptr<Step> step = std::move(queue_.front());
        queue_.pop_front();
        running_ = step;
        if (closing_) {
            step->control->cancel();
        }
        // The work runs unlocked, so that enqueue, tick and cancel_running need not wait for it to
        // end.
        lock.unlock();
        QString error;
        try {
            step->work(*step->control);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QCoreApplication::translate("common::Core", "kesalahan tak dikenal");
        }
        lock.lock();
        running_.reset();
        if (!closing_) {
            // Dropped with the runner when it goes before the call arrives.
            QMetaObject::invokeMethod(
                this, [this, step, error] { finished(step, error); }, Qt::QueuedConnection);
        }
    }
}

void StepRunner::finished(const std::shared_ptr<Step>& step, const QString& error) {
    if (error.isEmpty()) {
        step->done();
    } else {
        emit step_failed(step->label, error);
    }
    // Counted down after the done callback, so a step enqueued from there takes the count from 1
    // to 2 and back to 1, and the runner stays busy throughout.
    if (--pending_ == 0) {
        ticker_.stop();
        emit busy_changed(false);
    }
}

void StepRunner::tick() {
    // The copy keeps the step alive while the signals go out unlocked; a slot may then call
    // cancel_running, which takes the same mutex.
    std::shared_ptr<Step> running;
    {
        std::lock_guard lock(mutex_);
        running = running_;
    }
    if (!running) {
        return;
    }
    if (running->number != timed_) {
        // A step seen running for the first time: its clock starts (to the nearest tick).
        timed_ = running->number;
        shown_slow_ = false;
        running_since_.start();
        return;
    }
    if (!shown_slow_) {
        if (running_since_.elapsed() < slow_after_ms) {
            return;
        }
        shown_slow_ = true;
        emit step_slow(running->label);
    }
    emit step_progress(running->label, running->control->done(), running->control->total(),
                       running->control->stoppable());
}

void StepRunner::cancel_running() {
    std::lock_guard lock(mutex_);
    if (running_) {
        running_->control->cancel();
    }
}

bool StepRunner::wait_idle(int timeout_ms) {
    const QDeadlineTimer deadline(timeout_ms);
    while (busy() && !deadline.hasExpired()) {
        // Blocks until an event comes; the ticker supplies one about every 100 ms while steps are
        // pending, so the deadline is noticed.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return !busy();
}

QString StepRunner::running_label() const {
    std::lock_guard lock(mutex_);
    return running_ ? running_->label : QString();
}

} // namespace common
