// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/lookup/lookup_pool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <set>
#include <thread>

namespace logger {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Asks the registry for callsigns on background threads and hands each answer to a callback.
// submit() queues a job, run_worker() takes it and ask_registry() sends it with the mutex
// released. When the registry is not reached, the job returns to the front of the queue and one
// worker at a time probes after a growing wait. The threads share ownership of this state, so it
// outlives the pool while any of them runs. The mutex guards its fields.
struct LookupPool::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<LookupJob> queue;
    std::set<QString> pending; // queued or being asked
    Done done;
    int workers = 0;
    int threads = 0;
    bool closed = false;
    // The registry did not answer the last query; until `retry_at` nobody asks, then one probe.
    bool away = false;
    bool probing = false;
    Clock::time_point retry_at;
    milliseconds first_wait{1000};
    milliseconds longest_wait{30000};
    milliseconds wait{1000};
};

namespace {

using State = LookupPool::State;

// Not answered means the job must be asked again; answered without details means there is no
// record.
struct Answer {
    bool answered = false;
    std::optional<RegistryDetails> found;
};

Answer ask_registry(const LookupJob& job) {
    Answer result;
    try {
        const common::Result<HttpAnswer> answer = query_registry(job.registry, job.callsign);
        if (registry_unreachable(answer)) {
            return result;
        }
        result.answered = true;
        take_registry_answer(job, *answer, [&result](const LookupStep& step) {
            if (step.kind == LookupStep::Kind::registry_found) {
                result.found = RegistryDetails{step.name, step.province};
            }
        });
    } catch (const std::exception&) {
        // An answer that could not be taken is one without a record.
        result.answered = true;
    }
    return result;
}

void run_worker(const std::shared_ptr<State>& s) {
    // Named, so that the system's tools tell the program's threads apart.
    ::pthread_setname_np(::pthread_self(), "lookup");
    std::unique_lock lock(s->mutex);
    while (!s->closed) {
        // While one worker probes, the others wait even if jobs are queued. Each wake-up checks
        // all conditions again from the top.
        if (s->queue.empty() || (s->away && s->probing)) {
            s->wake.wait(lock);
            continue;
        }
        if (s->away && Clock::now() < s->retry_at) {
            s->wake.wait_until(lock, s->retry_at);
            continue;
        }
        LookupJob job = std::move(s->queue.front());
        s->queue.pop_front();
        // Remembered locally, since another worker may change the state while the lock is
        // released.
        const bool probe = s->away;
        s->probing = s->probing || probe;
        lock.unlock();
        const Answer answer = ask_registry(job);
        lock.lock();
        if (probe) {
            s->probing = false;
        }
        // An answer that arrives after closing is dropped without a callback.
        if (s->closed) {
            break;
        }
        if (!answer.answered) {
            // Only the first failure and failed probes set the wait. Queries already under way
            // that fail later leave it alone, so several workers failing together do not double it
            // repeatedly. By default it runs 1000, 2000, 4000 up to 16000 ms, then stays at 30000.
            if (!s->away) {
                s->wait = s->first_wait;
            } else if (probe) {
                s->wait = std::min(s->wait * 2, s->longest_wait);
            }
            s->away = true;
            s->retry_at = Clock::now() + s->wait;
            // First in line once the registry is back, as it came first.
            s->queue.push_front(std::move(job));
            s->wake.notify_all();
            continue;
        }
        s->away = false;
        // Erased before the callback, so the callback can submit the same callsign again; with the
        // lock released, that does not deadlock.
        s->pending.erase(job.callsign);
        s->wake.notify_all();
        const LookupPool::Done done = s->done;
        lock.unlock();
        done(job.callsign, answer.found);
        lock.lock();
    }
    --s->threads;
}

} // namespace

LookupPool::LookupPool(Done done, int workers) : state_(std::make_shared<State>()) {
    state_->done = std::move(done);
    state_->workers = std::max(1, workers);
}

// Does not wait for the threads: idle ones wake up and end, a busy one ends after its query.
LookupPool::~LookupPool() {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    state_->queue.clear();
    state_->wake.notify_all();
}

bool LookupPool::submit(LookupJob job) {
    std::lock_guard lock(state_->mutex);
    // A callsign already queued or being asked counts as accepted; its one answer serves both
    // requests.
    if (state_->pending.contains(job.callsign)) {
        return true;
    }
    if (static_cast<qsizetype>(state_->pending.size()) >= capacity) {
        return false;
    }
    // Threads come as work does, up to the limit, and stay; detached, so that a query waiting on
    // the registry never delays the program's end.
    if (state_->threads < state_->workers && state_->threads < static_cast<int>(state_->pending.size()) + 1) {
        try {
            // The new thread blocks on the mutex until this call returns, so it finds the job
            // queued.
            std::thread([s = state_] { run_worker(s); }).detach();
            ++state_->threads;
        } catch (const std::system_error&) {
            // With at least one worker running, the job can still be served, only with less in
            // parallel.
            if (state_->threads == 0) {
                return false;
            }
        }
    }
    state_->pending.insert(job.callsign);
    state_->queue.push_back(std::move(job));
    state_->wake.notify_one();
    return true;
}

qsizetype LookupPool::pending() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<qsizetype>(state_->pending.size());
}

void LookupPool::set_retry_waits(milliseconds first, milliseconds longest) {
    std::lock_guard lock(state_->mutex);
    state_->first_wait = first;
    state_->longest_wait = longest;
    state_->wait = first;
}

} // namespace logger
