// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into a program with LD_PRELOAD (see scripts/time-start): its event loop returns as soon as
// every shown window is exposed and has painted once, and the process ends there, so that the
// process's wall time is the time from start to window.
#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

int QApplication::exec() {
    for (;;) {
        QCoreApplication::processEvents();
        bool any = false, all = true;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible()) {
                any = true;
                all = all && widget->windowHandle() != nullptr && widget->windowHandle()->isExposed();
            }
        }
        if (any && all) {
            break;
        }
    }
    QCoreApplication::processEvents();
    std::fflush(stdout);
    _exit(0);
}
