#include "logger/log/current_event.h"

#include "common/paths.h"
#include "logger/log/event_files.h"

namespace logger {

CurrentEvent current_event(const common::Json& settings) {
    CurrentEvent event;
    event.name = common::text_member(settings, "event_name");
    if (!event.name.isEmpty() && !common::is_safe_file_name_part(event.name)) {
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
