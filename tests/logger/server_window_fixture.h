// SPDX-License-Identifier: GPL-3.0-or-later
// The logger's main window on an event of the shared server, for the tests of its windows there.
#pragma once

#include "tests/logger/logger_window_fixture.h"
#include "tests/logger/server_fixture.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QTableView>

namespace server_test {

// The window's station (my_call of the settings) logs in with its own login.
inline QString window_conninfo() {
    return server().station_conninfo(QStringLiteral("YB0XYZ"));
}

// Grabs `widget` to a PNG in STATION_GRAB_DIR, when that is set, to be looked at.
inline void grab(QWidget* widget, const char* name) {
    const QString folder = qEnvironmentVariable("STATION_GRAB_DIR");
    const QPixmap picture = widget->grab();
    EXPECT_FALSE(picture.isNull());
    if (!folder.isEmpty()) {
        picture.save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }
}

class ServerWindowTest : public logger_test::LoggerWindowTest {
protected:
    void start_on(const QString& event, const QString& conninfo) {
        Json settings = logger_test::station_settings();
        settings["event_name"] = common::utf8(event);
        settings["event_server"] = common::utf8(conninfo);
        write_settings(settings);
        start_shown();
    }
    QLabel* strip() const { return find<QLabel>("server_label"); }
    bool strip_shows(const QString& text) const {
        return wait_until([&] { return strip()->text() == text; });
    }
    int table_rows() const { return app->contact_table->model()->rowCount(); }
    bool box_shown(size_t count) const {
        return wait_until([&] { return rec.boxes.calls.size() >= count; });
    }
};

} // namespace server_test
