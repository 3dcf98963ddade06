#pragma once

#include "common/house_json.h"

#include <QString>

namespace logger {

struct CurrentEvent {
    QString name;    // names the event's files
    QString refused; // an event name from the settings that is not safe in a file name, else empty
};

// The settings' event_name, or "DAILY_LOG" when it is absent, empty or not safe as a file name.
CurrentEvent current_event(const common::Json& settings);

QString event_log_path(const QString& event);  // "logs/{event}.json"
QString event_adif_path(const QString& event); // "logs/{event}.adi"

} // namespace logger
