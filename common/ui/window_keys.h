// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace common_ui {

// Escape and the platform's Close key (Ctrl+W) close `window` as its close button does: what was
// not saved is dropped.
void close_on_escape(QWidget* window);

} // namespace common_ui
