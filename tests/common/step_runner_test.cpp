/*
 * Checks that queued steps run one after another on another thread, while their results are handed
 * over on the thread that queued them. A test gives the runner a label, a work function that
 * receives a StepControl, and a function that takes the result, then waits in a way that keeps
 * events moving. State touched by the work functions is atomic; plain variables are changed in the
 * result functions, on the test's own thread. Signal spies record what the runner announces about
 * being busy, slow steps, progress and failures.
 */
#include "common/step_runner.h"
#include "tests/support/event_loop_gap.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using common::StepControl;
using common::StepRunner;

namespace {

// A step that waits until it is let go (or cancelled), so that a test decides when it ends.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<bool> entered{false};
    void wait(const StepControl& control) {
        // Set before the waiting starts, so a test can hold back its cancel until the step is
        // really running.
        entered = true;
        // The flags are polled about once a millisecond, so the step ends soon after a cancel
        // without keeping a processor busy.
        while (!open && !control.cancelled()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST(StepRunnerTest, RunsStepsOffThisThreadOneAtATimeAndDeliversTheirResultsInOrder) {
    StepRunner runner;
    QSignalSpy busy(&runner, &StepRunner::busy_changed);
    const auto ui_thread = std::this_thread::get_id();
    std::atomic<int> running{0};
    std::atomic<int> most_at_once{0};
    std::vector<int> results;
    for (int i = 0; i < 5; ++i) {
        // The index is captured by value, since the loop has moved on by the time the step runs;
        // the rest is captured by reference and outlives the wait below.
        runner.run(
            QStringLiteral("step"),
            [&, i](StepControl&) {
                EXPECT_NE(std::this_thread::get_id(), ui_thread);
                // The counter goes up on entry and down before the return, so two overlapping
                // steps would raise the maximum to 2. The short sleep gives an overlap time to
                // show.
                most_at_once = std::max(most_at_once.load(), ++running);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                --running;
                return i * 10;
            },
            [&](int value) {
                EXPECT_EQ(std::this_thread::get_id(), ui_thread);
                results.push_back(value);
            });
    }
    EXPECT_TRUE(runner.busy());
    ASSERT_TRUE(runner.wait_idle());
    // Step i returns i * 10, so this order of values is the order in which the steps were queued.
    EXPECT_EQ(results, (std::vector<int>{0, 10, 20, 30, 40}));
    EXPECT_EQ(most_at_once.load(), 1);
    // Busy once for the whole queue, then idle.
    ASSERT_EQ(busy.size(), 2);
    EXPECT_EQ(busy[0][0].toBool(), true);
    EXPECT_EQ(busy[1][0].toBool(), false);
}

TEST(StepRunnerTest, KeepsTheEventLoopTickingAndShowsASlowStepWithItsProgress) {
    StepRunner runner;
    QSignalSpy slow(&runner, &StepRunner::step_slow);
    QSignalSpy progress(&runner, &StepRunner::step_progress);
    bool done = false;
    runner.run(
        QStringLiteral("Membuat PDF"),
        [](StepControl& control) {
            // Busy for longer than the indication's threshold, reporting as it goes.
            for (int i = 1; i <= 80; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                control.report_progress(i, 80);
            }
            return true;
        },
        [&](bool) { done = true; });
    const qint64 gap = test_support::longest_event_loop_gap_until([&] { return done; });
    // A negative gap is ruled out first, because it would pass the upper limit below without
    // saying anything about the event loop.
    ASSERT_GE(gap, 0);
    // Run on this thread, the step would have blocked the loop for its full 800 ms or more, far
    // above this limit.
    EXPECT_LT(gap, 200);
    ASSERT_EQ(slow.size(), 1);
    EXPECT_EQ(slow[0][0].toString(), QStringLiteral("Membuat PDF"));
    ASSERT_FALSE(progress.isEmpty());
    // Asks for some progress and the right total, not for the final count of 80.
    EXPECT_GT(progress.last()[1].toLongLong(), 0);
    EXPECT_EQ(progress.last()[2].toLongLong(), 80);
}

TEST(StepRunnerTest, AQuickStepShowsNothing) {
    StepRunner runner;
    QSignalSpy slow(&runner, &StepRunner::step_slow);
    runner.run(
        QStringLiteral("cepat"), [](StepControl&) { return 1; }, [](int) {});
    ASSERT_TRUE(runner.wait_idle());
    // Waits past the threshold after the step has ended; an indication still scheduled for it
    // would appear within this time and be caught by the spy.
    QTest::qWait(StepRunner::slow_after_ms + 150);
    EXPECT_TRUE(slow.isEmpty());
}

TEST(StepRunnerTest, CancelStopsTheRunningStepAndTheNextOneStillRuns) {
    StepRunner runner;
    Gate gate;
    std::vector<QString> finished;
    runner.run(
        QStringLiteral("first"),
        [&](StepControl& control) {
            gate.wait(control);
            // A cancelled step still returns normally and its result is delivered, so the step
            // itself has to say whether it was stopped.
            return control.cancelled();
        },
        [&](bool cancelled) {
            finished.push_back(cancelled ? QStringLiteral("first cancelled") : QStringLiteral("first"));
        });
    runner.run(
        QStringLiteral("second"), [](StepControl& control) { return control.cancelled(); },
        [&](bool cancelled) {
            finished.push_back(cancelled ? QStringLiteral("second cancelled") : QStringLiteral("second"));
        });
    // Cancelling before the first step has begun would not test stopping a running step.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.entered.load(); }));
    EXPECT_EQ(runner.running_label(), QStringLiteral("first"));
    runner.cancel_running();
    ASSERT_TRUE(runner.wait_idle());
    // The second step sees its own control as not cancelled, so a cancel does not carry over to
    // what is still queued.
    EXPECT_EQ(finished, (std::vector<QString>{QStringLiteral("first cancelled"), QStringLiteral("second")}));
}

TEST(StepRunnerTest, AThrowingStepIsReportedAndTheRunnerGoesOn) {
    StepRunner runner;
    QSignalSpy failed(&runner, &StepRunner::step_failed);
    bool called = false;
    int after = 0;
    // The return type is written out because a lambda that just throws would be deduced as void,
    // while the result function takes an int.
    runner.run(
        QStringLiteral("rusak"), [](StepControl&) -> int { throw std::runtime_error("disk penuh"); },
        [&](int) { called = true; });
    runner.run(
        QStringLiteral("berikut"), [](StepControl&) { return 7; }, [&](int v) { after = v; });
    ASSERT_TRUE(runner.wait_idle());
    // A step that threw has no result to hand over; its label and the exception's text go out
    // through the signal instead.
    EXPECT_FALSE(called);
    EXPECT_EQ(after, 7);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), QStringLiteral("rusak"));
    EXPECT_EQ(failed[0][1].toString(), QStringLiteral("disk penuh"));
}

TEST(StepRunnerTest, GoingAwayCancelsWhatCanStopFinishesTheRestAndDeliversNothing) {
    // The gate and the flags are declared outside the block because the steps still use them while
    // the runner is being destroyed at its end.
    Gate gate;
    std::atomic<bool> first_cancelled{false};
    std::atomic<bool> second_ran{false};
    bool delivered = false;
    {
        StepRunner runner;
        runner.run(
            QStringLiteral("logbook"),
            [&](StepControl& control) {
                gate.wait(control);
                first_cancelled = control.cancelled();
                return 0;
            },
            [&](int) { delivered = true; });
        // A step that cannot stop halfway runs to its end all the same.
        runner.run(
            QStringLiteral("write"),
            [&](StepControl&) {
                second_ran = true;
                return 0;
            },
            [&](int) { delivered = true; });
        // Makes sure that the first step is running and the second still queued when the runner
        // goes away.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.entered.load(); }));
    }
    EXPECT_TRUE(first_cancelled);
    EXPECT_TRUE(second_ran);
    // Gives any result left in the event queue the chance to arrive, so that the check after it
    // means something.
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

} // namespace
