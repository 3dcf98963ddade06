// SPDX-License-Identifier: GPL-3.0-or-later
// A flood of valid "QSO Logged" datagrams, 50,000 a second, at a logger window on a 10,000-contact
// event, for STATION_FLOOD_SECONDS (2) seconds: the longest gap between the window's timer ticks,
// the most threads the process had, its memory growth, and what became of every datagram (saved,
// duplicate, dropped from the full queue or by the system, failed). The registry is a closed port,
// so that every lookup fails and waits.
//
// Two floods: every datagram a new contact (the log and the table grow by every contact saved, so
// the memory follows the contacts saved: see mib_per_1000_saved), and the same 1,000 contacts over
// and over (after the first thousand every datagram is a duplicate and the log stays as it is: the
// growth is the listener's, the queue's and the saver's own).
//
// Threads: every thread of the process but the flood's own sender (which stands for the other
// program), the most at any tick; among them the helpers of Qt's raster painting, limited as the
// logger's start-up limits them.
#include "bench/support/bench_data.h"
#include "common/house_json.h"
#include "common/step_runner.h"
#include "common/ui/services.h"
#include "logger/ui/digital_status.h"
#include "logger/ui/logger_app.h"
#include "logger/ui/paint_threads.h"
#include "tests/support/wsjtx_datagrams.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using common::Json;

constexpr int contact_count = 10000;
constexpr int datagrams_per_second = 50000;

int flood_seconds() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("STATION_FLOOD_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 2;
}

constexpr const char* sender_thread_name = "flood-sender";

struct Threads {
    int all = 0;        // the process's, the sender's apart
    int paint_pool = 0; // of them, Qt's painting helpers
};

Threads thread_count() {
    Threads threads;
    QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly)) {
            continue; // ended meanwhile
        }
        const QByteArray name = comm.readAll().trimmed();
        if (qEnvironmentVariableIsSet("FLOOD_THREAD_NAMES")) {
            fprintf(stderr, "thread %s\n", name.constData());
        }
        if (name == sender_thread_name) {
            continue;
        }
        ++threads.all;
        if (name == "Thread (pooled)") {
            ++threads.paint_pool;
        }
    }
    return threads;
}

// Sends `per_second` contacts a second to 127.0.0.1:`port` from a plain socket of its own, in slices
// of a millisecond, until told to stop: every one a new contact, or `distinct` contacts over and over.
class Flood {
public:
    Flood(quint16 port, int per_second, qint64 distinct)
        : port_(port), per_second_(per_second), distinct_(distinct) {
        thread_ = std::thread([this] { run(); });
    }
    ~Flood() { stop(); }
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    qint64 sent() const { return sent_; }

private:
    void run() {
        ::pthread_setname_np(::pthread_self(), sender_thread_name);
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port_);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int per_slice = per_second_ / 1000;
        auto next = std::chrono::steady_clock::now();
        qint64 n = 0;
        while (!stopping_) {
            for (int i = 0; i < per_slice; ++i, ++n) {
                logger::WsjtxQsoLogged qso =
                    test_support::sample_qso(QStringLiteral("YF%1X").arg(distinct_ > 0 ? n % distinct_ : n));
                const QByteArray datagram = test_support::qso_logged_datagram(qso);
                if (::sendto(fd, datagram.constData(), static_cast<size_t>(datagram.size()), 0,
                             reinterpret_cast<const sockaddr*>(&to), sizeof to) == datagram.size()) {
                    ++sent_;
                }
            }
            next += std::chrono::milliseconds(1);
            std::this_thread::sleep_until(next);
        }
        ::close(fd);
    }

    quint16 port_;
    int per_second_;
    qint64 distinct_;
    std::atomic<bool> stopping_ = false;
    std::atomic<qint64> sent_ = 0;
    std::thread thread_;
};

void BM_DigitalFlood(benchmark::State& state) {
    const int seconds = flood_seconds();
    logger::limit_paint_threads();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const quint16 port = test_support::free_udp_port();
        QFile settings(QStringLiteral("settings.json"));
        if (!settings.open(QIODevice::WriteOnly)) {
            state.SkipWithError("settings.json");
            return;
        }
        settings.write(common::to_house_json_bytes(Json{{"event_name", "BENCH"},
                                                        {"my_call", "YB0XYZ"},
                                                        {"operator", "YC1OP"},
                                                        {"freq", "7.135"},
                                                        {"mode", "SSB"},
                                                        {"band", "40m"},
                                                        {"wsjtx_port", port},
                                                        {"registry_url", "http://127.0.0.1:1"}}));
        settings.close();
        bench_support::write_event_files(QStringLiteral("logs"), QStringLiteral("BENCH"), contact_count);
        auto app = std::make_unique<logger::LoggerApp>(common_ui::Services::production());
        app->db_file = dir.filePath(QStringLiteral("excent.dat"));
        app->update_digital_context();
        app->show();
        // The window's own reading of the event at its start is done before anything is measured.
        while (app->steps()->busy()) {
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        QApplication::processEvents();
        logger::DigitalPipeline& pipeline = app->findChild<logger::DigitalStatus*>()->pipeline();
        const Threads threads_before = thread_count();
        // What an earlier run freed goes back to the system first, so that it is not counted here.
        ::malloc_trim(0);
        const double memory_before = bench_support::resident_mib();
        bench_support::reset_peak_memory();
        state.ResumeTiming();

        // The window's event loop, ticking every 5 ms while the flood lasts.
        QElapsedTimer since_tick;
        qint64 longest_gap = 0;
        Threads most_threads;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest_gap = std::max(longest_gap, since_tick.restart());
            const Threads now = thread_count();
            most_threads.all = std::max(most_threads.all, now.all);
            most_threads.paint_pool = std::max(most_threads.paint_pool, now.paint_pool);
        });
        Flood flood(port, datagrams_per_second, state.range(0));
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
        since_tick.start();
        tick.start();
        loop.exec();
        flood.stop();
        // The contacts read until now are all saved or counted before the figures are taken.
        QElapsedTimer draining;
        draining.start();
        while (pipeline.counts().waiting > 0 && draining.elapsed() < 60000) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            longest_gap = std::max(longest_gap, since_tick.restart());
        }
        tick.stop();
        state.PauseTiming();

        const logger::DigitalCounts counts = pipeline.counts();
        const double accounted = static_cast<double>(counts.saved + counts.duplicates + counts.invalid +
                                                     counts.failed + counts.queue_full + counts.waiting);
        state.counters["sent"] = static_cast<double>(flood.sent());
        state.counters["received"] = static_cast<double>(counts.received);
        state.counters["saved"] = static_cast<double>(counts.saved);
        state.counters["queue_full"] = static_cast<double>(counts.queue_full);
        state.counters["kernel_dropped"] = static_cast<double>(counts.kernel_dropped);
        state.counters["failed"] = static_cast<double>(counts.failed);
        state.counters["unaccounted"] = static_cast<double>(counts.received) - accounted;
        state.counters["longest_gap_ms"] = static_cast<double>(longest_gap);
        state.counters["threads"] = most_threads.all;
        state.counters["threads_before"] = threads_before.all;
        state.counters["paint_pool_threads"] = most_threads.paint_pool;
        const double growth = bench_support::peak_resident_mib() - memory_before;
        state.counters["memory_growth_mib"] = growth;
        state.counters["mib_per_1000_saved"] =
            counts.saved > 0 ? growth * 1000 / static_cast<double>(counts.saved) : 0;
        state.counters["buffer_kib"] = static_cast<double>(counts.receive_buffer / 1024);
        app.reset();
        QDir::setCurrent(previous);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DigitalFlood)
    ->ArgName("repeated_contacts")
    ->Arg(0)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
