// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/command_line.h"

#include <QApplication>
#include <memory>
#include <optional>

namespace common_ui {

// How a program names itself to the desktop and in its texts.
struct ProgramIdentity {
    QString command;          // the terminal command and the menu entry's name, e.g. "7zqk-logger"
    QString application_name; // names the user's data folder, e.g. "logger"
};

// Every window's icon: the installed icon theme's `command` (e.g. "7zqk-logger"), else the
// same picture built into the program.
void set_program_icon(const QString& command);

// Reads the command line and makes the application object. Returns the exit status when the
// program ends here (help or version printed, a wrong argument, a station folder that cannot be
// made); otherwise nullopt, with `app` made and the station folder, when given, the current folder.
// Help and version need no display and touch no folder.
std::optional<int> start_program(int& argc, char** argv, const ProgramIdentity& identity,
                                 common::CommandLine& command_line, std::unique_ptr<QApplication>& app);

} // namespace common_ui
