// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/clock.h"
#include "common/ui/color_picker.h"
#include "common/ui/desktop_shell.h"
#include "common/ui/message_boxes.h"

namespace common_ui {

// Everything a window needs from the world outside it. Production wires the Qt implementations;
// tests pass recorders with scripted answers.
struct Services {
    MessageBoxes* boxes = nullptr;
    DesktopShell* shell = nullptr;
    ColorPicker* color_picker = nullptr;
    common::Clock* clock = nullptr;
    common::RandomSource* random = nullptr;

    static Services production();
};

} // namespace common_ui
