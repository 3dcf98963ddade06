// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"

#include <QString>

namespace common_ui {

// The desktop shell: show a folder in the file browser, start a program detached.
class DesktopShell {
public:
    virtual ~DesktopShell() = default;
    virtual common::Status open_folder(const QString& absolute_path) = 0;
    // Starts `program` without arguments in `working_dir`, without waiting for it.
    virtual common::Status start_program(const QString& program, const QString& working_dir) = 0;
};

class QtDesktopShell final : public DesktopShell {
public:
    common::Status open_folder(const QString& absolute_path) override;
    common::Status start_program(const QString& program, const QString& working_dir) override;
};

} // namespace common_ui
