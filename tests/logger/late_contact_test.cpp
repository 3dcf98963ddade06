// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/contact_edit.h"
#include "tests/logger/logger_window_fixture.h"

#include <QLabel>
#include <QTimeZone>

using common::Json;
using logger_test::LoggerWindowTest;
using logger_test::station_settings;

namespace {

// Covers entering a contact after the fact: a typed UTC time is parsed and then used both for the
// saved record and for the duplicate strip. The first test calls the parser directly with a fixed
// "now". The fixture tests drive the shown window with keys and clicks, then read the log back.
// Settings, and the log where one is needed, are written before the window starts. Saves in one
// test share one log, so the later checks count on the records that the earlier saves left.
class LateContactTest : public LoggerWindowTest {};

TEST(LateContactTime, TypedFormsGiveTheirUtcTimeAndOthersNone) {
    const QDateTime now(QDate(2026, 5, 5), QTime(10, 20, 30), QTimeZone::utc());
    const auto at = [](int y, int m, int d, int h, int min, int s) {
        return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc());
    };
    // A time without a date takes the date of `now`, so "081500" becomes 5 May 08:15:00, and a
    // form without seconds gets :00. With `now` at 10:20:30, "102130" is 60 seconds ahead and
    // accepted, while "102200" is 90 seconds ahead and gives none. 30 February, hour 24 with
    // minute 60, and a one-digit hour give none too.
    const std::vector<std::pair<QString, std::optional<QDateTime>>> cases = {
        {"20260504 235955", at(2026, 5, 4, 23, 59, 55)},
        {"20260504235955", at(2026, 5, 4, 23, 59, 55)},
        {"2026-05-04 23:59", at(2026, 5, 4, 23, 59, 0)},
        {"081500", at(2026, 5, 5, 8, 15, 0)},
        {"08:15", at(2026, 5, 5, 8, 15, 0)},
        {"102130", at(2026, 5, 5, 10, 21, 30)}, // within the minute the clocks may differ
        {"102200", std::nullopt},               // later than now
        {"20260230 120000", std::nullopt},
        {"246000", std::nullopt},
        {"8:15", std::nullopt},
        {"kemarin", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(logger::parse_contact_utc(text, now), expected);
    }
}

TEST_F(LateContactTest, ALateContactIsSavedWithItsDateAndTimeAndTheFieldEmptiesForTheNext) {
    write_settings(station_settings());
    start_shown();
    // Ctrl+T reaches the field from the callsign entry.
    entry("callsign_entry")->setFocus();
    QTest::keyClick(app.get(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(entry("late_time_entry")->hasFocus());
    QTest::keyClicks(entry("late_time_entry"), QStringLiteral("20260504 235955"));
    if (const QByteArray folder = qgetenv("STATION_GRAB_DIR"); !folder.isEmpty()) {
        app->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/late_contact.png"));
    }
    // The drawn 12 seconds are added to the start to give the end time: 23:59:55 + 12 s =
    // 00:00:07. This carries the end past midnight while the record's date stays that of the
    // start.
    rec.random.values = {12};
    type_contact(QStringLiteral("YB1LATE"));
    QTest::mouseClick(find<QPushButton>("save_button"), Qt::LeftButton);
    EXPECT_TRUE(rec.boxes.calls.empty()) << rec.boxes.calls.front();
    const Json log = read_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["date"], "20260504");
    EXPECT_EQ(log[0]["time"], "235955");
    EXPECT_EQ(log[0]["time_off"], "000007");
    EXPECT_TRUE(entry("late_time_entry")->text().isEmpty());

    // Empty: now, as the clock says.
    type_contact(QStringLiteral("YB2NOW"));
    QTest::mouseClick(find<QPushButton>("save_button"), Qt::LeftButton);
    EXPECT_EQ(read_log()[1]["date"], "20260505");
    EXPECT_EQ(read_log()[1]["time"], "102030");

    // A time that cannot be is refused before anything is written.
    entry("late_time_entry")->setText(QStringLiteral("20260504 256000"));
    type_contact(QStringLiteral("YB3BAD"));
    QTest::mouseClick(find<QPushButton>("save_button"), Qt::LeftButton);
    ASSERT_EQ(rec.boxes.calls.size(), 1u);
    EXPECT_EQ(rec.boxes.calls[0].kind, test_support::BoxCall::Kind::error);
    EXPECT_TRUE(rec.boxes.calls[0].text.startsWith(QStringLiteral("Waktu QSO tidak valid: 20260504 256000")));
    EXPECT_EQ(read_log().size(), 2u);
    EXPECT_EQ(entry("callsign_entry")->text(), QStringLiteral("YB3BAD"));
}

// The strip tells what a save would meet: for a late contact, the contacts of its own date.
TEST_F(LateContactTest, TheDupeStripLooksAtTheLateContactsDate) {
    write_settings(station_settings());
    // The earlier contact is on 4 May, a day before the date the clock gives, so the same callsign
    // is no duplicate until the late field names that day.
    write_log(QStringLiteral("TEST"), Json::array({logger_test::contact("YB1ABC", "20260504", "200000")}));
    start_shown();
    type_contact(QStringLiteral("YB1ABC"));
    QLabel* strip = find<QLabel>("dupe_label");
    EXPECT_NE(strip->text(), QStringLiteral("DUPE"));
    // 21:00 is an hour after the logged 20:00, so it is the shared date that makes the duplicate,
    // not an equal time.
    QTest::keyClicks(entry("late_time_entry"), QStringLiteral("20260504 2100"));
    EXPECT_EQ(strip->text(), QStringLiteral("DUPE"));
    // Until it is a valid time, the date is today's.
    entry("late_time_entry")->setText(QStringLiteral("20260504 2"));
    EXPECT_NE(strip->text(), QStringLiteral("DUPE"));
    entry("late_time_entry")->clear();
    EXPECT_NE(strip->text(), QStringLiteral("DUPE"));
}

} // namespace
