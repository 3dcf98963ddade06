// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/current_event.h"

#include "common/paths.h"
#include "logger/log/event_files.h"

namespace logger {

namespace {
// Picks the event name from the settings, falling back to the daily log, and builds file paths
// from it. Lengths count code points, so a surrogate pair is one character. The path functions
// insert a name unchecked; current_event checks the settings' name first.
qsizetype characters(const QString& text) {
    // Counting a huge text's code points is not needed to know that it is too long.
    return text.size() > 2 * max_event_name_length ? text.size() : QStringView(text).toUcs4().size();
}
} // namespace

bool is_valid_event_name(const QString& name) {
    return characters(name) <= max_event_name_length && common::is_safe_file_name_part(name);
}

QString shown_event_name(const QString& name) {
    if (characters(name) <= max_event_name_length) {
        return name;
    }
    QString shown = name.left(max_event_name_length);
    // left() counts UTF-16 units: after 63 letters, an emoji's first half is unit 64 and must go,
    // leaving 63.
    if (shown.back().isHighSurrogate()) {
        shown.chop(1);
    }
    return shown + QStringLiteral("...");
}

CurrentEvent current_event(const common::Json& settings) {
    CurrentEvent event;
    event.name = common::text_member(settings, "event_name");
    // An empty name takes the fallback without being reported as refused.
    if (!event.name.isEmpty() && !is_valid_event_name(event.name)) {
        event.refused = event.name;
        event.name.clear();
    }
    if (event.name.isEmpty()) {
        event.name = QString::fromLatin1(daily_log_event);
    }
    return event;
}

QString event_log_path(const QString& event) {
    return QStringLiteral("logs/%1.json").arg(event);
}
QString event_adif_path(const QString& event) {
    return QStringLiteral("logs/%1.adi").arg(event);
}

} // namespace logger
