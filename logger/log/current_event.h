// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"

#include <QString>

namespace logger {

inline constexpr int max_event_name_length = 64;

// An event name names the event's files: it must be safe in a file name and at most 64 characters
// long (a longer one would only stall every save on a path the system refuses).
bool is_valid_event_name(const QString& name);
// A refused name as a box shows it: its first 64 characters, then "..." when it is longer.
QString shown_event_name(const QString& name);

struct CurrentEvent {
    QString name;    // names the event's files
    QString refused; // an event name from the settings that is not valid (see above), else empty
};

// The settings' event_name, or "DAILY_LOG" when it is absent, empty or not valid.
CurrentEvent current_event(const common::Json& settings);

QString event_log_path(const QString& event);  // "logs/{event}.json"
QString event_adif_path(const QString& event); // "logs/{event}.adi"

} // namespace logger
