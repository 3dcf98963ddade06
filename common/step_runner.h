#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>

namespace common {

// What a running step sees of the window: whether it is asked to stop, and where it tells how far
// it got. Both are safe to use from the worker while the window reads them.
class StepControl {
public:
    // A step that can stop halfway and leave every file as it was checks this now and then; one
    // that cannot (a write already begun) runs to its end.
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    void report_progress(qint64 done, qint64 total) {
        done_.store(done, std::memory_order_relaxed);
        total_.store(total, std::memory_order_relaxed);
    }
    // Whether the window may offer to stop the step now (a step may say so while it can, and take
    // it back before a write that must finish).
    void set_stoppable(bool stoppable) { stoppable_.store(stoppable, std::memory_order_relaxed); }
    bool stoppable() const { return stoppable_.load(std::memory_order_relaxed); }
    qint64 done() const { return done_.load(std::memory_order_relaxed); }
    qint64 total() const { return total_.load(std::memory_order_relaxed); }
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> stoppable_{false};
    std::atomic<qint64> done_{0};
    std::atomic<qint64> total_{0};
};

// Runs a window's whole-file steps (reading or writing a whole file, rendering, waiting on the
// event's lock) on a worker thread of its own, so that the window's thread only paints. Steps run
// one at a time in the order given, never interleaved; each step's result comes back to `done` on
// the thread that owns the runner, in the same order. A step must not touch the window: it works
// on copies and returns what the window needs.
//
// Going away, the runner asks the running and the waiting steps to stop and waits for them: a step
// that can stop leaves its files as they were, one that cannot finishes. Results are then dropped.
class StepRunner final : public QObject {
    Q_OBJECT
public:
    // How long a step runs before the window shows that it is working.
    static constexpr int slow_after_ms = 500;

    explicit StepRunner(QObject* parent = nullptr);
    ~StepRunner() override;
    StepRunner(const StepRunner&) = delete;
    StepRunner& operator=(const StepRunner&) = delete;

    // Queues `work(StepControl&)` behind every earlier step; its result goes to `done` on this
    // runner's thread. `label` names the step for the progress indication.
    template <typename Work, typename Done> void run(const QString& label, Work work, Done done) {
        using R = std::invoke_result_t<Work&, StepControl&>;
        auto result = std::make_shared<std::optional<R>>();
        enqueue(
            label,
            [work = std::move(work), result](StepControl& control) mutable {
                result->emplace(work(control));
            },
            [done = std::move(done), result]() mutable { done(std::move(**result)); });
    }

    // A step runs, waits, or its result is not delivered yet.
    bool busy() const { return pending_ > 0; }
    // Asks the running step to stop; the waiting ones still run.
    void cancel_running();
    // Runs this thread's events until no step is left, or `timeout_ms` passed; whether none is.
    bool wait_idle(int timeout_ms = 30000);

    // The label of the step that runs now, empty when none does.
    QString running_label() const;

signals:
    // busy() changed.
    void busy_changed(bool busy);
    // The running step has taken longer than slow_after_ms: time to show it. Then every 100 ms,
    // how far it got (total 0 while it does not know) and whether it can be stopped now.
    void step_slow(const QString& label);
    void step_progress(const QString& label, qint64 done, qint64 total, bool stoppable);
    // A step threw instead of returning: its `done` is not called.
    void step_failed(const QString& label, const QString& error);

private:
    struct Step {
        QString label;
        std::function<void(StepControl&)> work;
        std::function<void()> done;
        std::shared_ptr<StepControl> control = std::make_shared<StepControl>();
        quint64 number = 0;
    };

    void enqueue(const QString& label, std::function<void(StepControl&)> work, std::function<void()> done);
    void worker_loop();
    void tick();
    // On this runner's thread, after the worker finished `step`.
    void finished(const std::shared_ptr<Step>& step, const QString& error);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Step>> queue_;
    std::shared_ptr<Step> running_;
    bool closing_ = false;
    std::thread worker_;

    // Owned by this runner's thread.
    int pending_ = 0;
    QTimer ticker_;
    quint64 numbered_ = 0;
    quint64 timed_ = 0; // the step whose time running_since_ counts
    QElapsedTimer running_since_;
    bool shown_slow_ = false;
};

} // namespace common
