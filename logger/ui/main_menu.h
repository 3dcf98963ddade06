// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMenuBar;

namespace logger {

class LoggerApp;

// The main window's menu bar: Berkas (the form's actions, the settings and Keluar) and Bantuan
// (the README and About). The actions reach the same methods as the buttons.
QMenuBar* make_main_menu(LoggerApp& app);

} // namespace logger
