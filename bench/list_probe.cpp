// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the card maker with LD_PRELOAD (see scripts/time-list), or into the logger (see
// scripts/time-start): its event loop runs until the contact list is filled (every row there with
// its name and height), or the logger's table (a big log's rows read), then prints the times from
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

// The peak resident memory of this program alone. getrusage's maximum is kept over exec, so that
// it would give the starting script's own peak when that was bigger.
long peak_resident_kb() {
    FILE* status = std::fopen("/proc/self/status", "r");
    long peak = -1;
    char line[256];
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            peak = std::strtol(line + 6, nullptr, 10);
        }
    }
    if (status != nullptr) {
        std::fclose(status);
    }
    return peak;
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
        // The logger's table, whose rows a big log gives after the first paint.
        if (widget->objectName() == QLatin1String("contact_table")) {
            return !widget->property("filling_rows").toBool();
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
    std::printf("%.0f %.0f %ld\n", painted, done, peak_resident_kb());
    std::fflush(stdout);
    _exit(0);
}
