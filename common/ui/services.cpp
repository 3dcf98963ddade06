// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/services.h"

namespace common_ui {

Services Services::production() {
    // Function-local statics live until the program ends, so copies of Services may keep plain
    // pointers to them.
    static QtMessageBoxes boxes;
    static QtDesktopShell shell;
    static QtColorPicker picker;
    return Services{&boxes, &shell, &picker, &common::system_clock(), &common::system_random()};
}

} // namespace common_ui
