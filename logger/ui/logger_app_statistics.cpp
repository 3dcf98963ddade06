// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/logger_app.h"
#include "logger/ui/statistics_window.h"

namespace logger {

void LoggerApp::open_statistics_window() {
    // The window reads the log as a step behind any save or export already queued.
    auto* window = new StatisticsWindow(steps(), event_name(), log_json, this);
    window->show();
}

} // namespace logger
