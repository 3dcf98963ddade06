// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/logger/logger_window_fixture.h"

#include <QLabel>

using common::Json;
using logger_test::contact;
using logger_test::LoggerWindowTest;
using logger_test::station_settings;

namespace {

// Types callsigns into the logger window key by key and checks what the dupe label says after each
// piece. A test writes the settings and event logs first and then starts the window, so the label
// is judged against stored contacts. The typing helper adds to whatever the entry holds, so the
// entry must be empty before a different call is typed.
class DupeStripTest : public LoggerWindowTest {
protected:
    QLabel* dupe_label() const { return find<QLabel>("dupe_label"); }
    QString typed(const QString& keys) const {
        QTest::keyClicks(entry("callsign_entry"), keys);
        return dupe_label()->text();
    }
};

TEST_F(DupeStripTest, ShowsDupeAndWorkedBeforeAsTheCallIsTyped) {
    write_settings(station_settings());
    Json yesterday = contact("YC2DEF", "20260504", "101010");
    yesterday["band"] = "20M";
    yesterday["mode"] = "FT8";
    write_log(QStringLiteral("TEST"), Json::array({yesterday, contact("YB1ABC", "20260505", "090000")}));
    start();

    // The three pieces add up to YB1ABC in one entry; the label must stay empty until the whole
    // call matches.
    EXPECT_EQ(typed(QStringLiteral("yb")), QString());
    EXPECT_EQ(typed(QStringLiteral("1")), QString());
    EXPECT_EQ(typed(QStringLiteral("abc")), QStringLiteral("DUPE"));
    EXPECT_TRUE(dupe_label()->styleSheet().contains(QStringLiteral("color: red")));
    // Enter, Enter would be refused as the strip said.
    entry("rst_r_entry")->setFocus();
    QTest::keyClick(entry("rst_r_entry"), Qt::Key_Return);
    EXPECT_EQ(rec.boxes.calls.size(), 1u);
    EXPECT_EQ(rec.boxes.calls[0].title, QStringLiteral("Data Duplikat"));

    entry("callsign_entry")->clear();
    EXPECT_EQ(dupe_label()->text(), QString());
    // The stored contact is of 20260504 on 20M FT8, so it counts as worked before, not as a dupe.
    EXPECT_EQ(typed(QStringLiteral("yc2def")), QStringLiteral("Sudah QSO 1×: 20M FT8"));
    EXPECT_FALSE(dupe_label()->styleSheet().contains(QStringLiteral("color: red")));

    // Saving it makes it a dupe of today, and the form's reset clears the strip.
    click("save_button");
    EXPECT_EQ(dupe_label()->text(), QString());
    EXPECT_EQ(typed(QStringLiteral("YC2DEF")), QStringLiteral("DUPE"));
}

TEST_F(DupeStripTest, AnotherFrequencyOrAnotherEventIsNoDupe) {
    write_settings(station_settings());
    write_log(QStringLiteral("TEST"), Json::array({contact("YB1ABC", "20260505", "090000")}));
    write_log(QStringLiteral("OTHER"), Json::array());
    start();
    EXPECT_EQ(typed(QStringLiteral("YB1ABC")), QStringLiteral("DUPE"));

    // Nothing is retyped from here on: refresh_app_state itself must judge the call still in the
    // entry again.
    app->app_settings["freq"] = "7.140";
    app->refresh_app_state();
    EXPECT_EQ(dupe_label()->text(), QStringLiteral("Sudah QSO 1×: 40M SSB"));

    app->app_settings["event_name"] = "OTHER";
    app->refresh_app_state();
    // OTHER has an empty log, so the same call is new there.
    EXPECT_EQ(dupe_label()->text(), QString());
}

} // namespace
