// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

class QWidget;

namespace common_ui {

// `usual`, narrowed and shortened to the free area of the screen that `window` is on (a 1,024 x 600
// netbook's), so that no edge of the window starts outside it.
QSize size_within_screen(const QWidget* window, QSize usual);

} // namespace common_ui
