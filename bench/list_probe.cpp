// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the card maker with LD_PRELOAD (see scripts/time-list): its event loop runs until the
// contact list is filled (every row there with its name and height), then prints the times from
// the start to the first paint and to the filled list, in milliseconds, and the peak memory in
// kilobytes, and the process ends.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Milliseconds since the process started.
double since_start() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    FILE* stat = std::fopen("/proc/self/stat", "r");
    unsigned long long start_ticks = 0;
    if (stat != nullptr) {
        // Field 22 is the start time in clock ticks since boot; the command may hold spaces, so
        // the fields are counted after its closing parenthesis.
        char line[4096] = {};
        const size_t read = std::fread(line, 1, sizeof line - 1, stat);
        std::fclose(stat);
        line[read] = 0;
        const char* p = std::strrchr(line, ')');
        for (int field = 2; p != nullptr && field < 22; ++field) {
            p = std::strchr(p + 1, ' ');
        }
        if (p != nullptr) {
            start_ticks = std::strtoull(p + 1, nullptr, 10);
        }
    }
    const double start_ms = double(start_ticks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - start_ms;
}

bool shown() {
    bool any = false, all = true;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            any = true;
            all = all && widget->windowHandle() != nullptr && widget->windowHandle()->isExposed();
        }
    }
    return any && all;
}

bool filled() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == QLatin1String("contact_list")) {
            return !widget->property("fitting_rows").toBool();
        }
    }
    return false;
}

} // namespace

int QApplication::exec() {
    double painted = -1;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (painted < 0 && shown()) {
            painted = since_start();
        }
        if (painted >= 0 && filled()) {
            loop.quit();
        }
    });
    poll.start(2);
    loop.exec();
    const double done = since_start();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.0f %.0f %ld\n", painted, done, usage.ru_maxrss);
    std::fflush(stdout);
    _exit(0);
}
