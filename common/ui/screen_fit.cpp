// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace common_ui {

QSize size_within_screen(const QWidget* window, QSize usual) {
    // With no screen at all the usual size is returned unchanged.
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return usual;
    }
    // Each side is limited separately: 800 x 700 on a free 1024 x 560 becomes 800 x 560.
    return usual.boundedTo(screen->availableGeometry().size());
}

} // namespace common_ui
