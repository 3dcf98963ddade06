// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/event_lock.h"
#include "logger/ui/settings_window.h"
#include "tests/logger/logger_window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTableView>

using common::Json;
using logger_test::contact;
using logger_test::LoggerWindowTest;
using logger_test::parse_adif;
using logger_test::station_settings;
using test_support::BoxCall;
using test_support::error;
using test_support::information;
using test_support::warning;

namespace {

// Drives the logger's main window the way an operator would, through its fields, buttons and Enter
// key, and checks what remains: the log, ADIF and settings files, the recorded message boxes and
// shell calls, and the state of the form. Settings and logs are normally written before the window
// is started, because it reads them while starting; changes made later go straight into
// `app_settings`. The recorders supply the clock, random numbers, boxes and shell, which makes
// times and messages exact. Tests that use the fixture share its folder and `rec` between repeated
// starts, so loops over cases clear the boxes first; other tests build a separate folder,
// recorders and window for each case.
class LoggerAppTest : public LoggerWindowTest {
protected:
    // A configured station, the form filled with `call`, saved with the button.
    void save(const QString& call) {
        type_contact(call);
        click("save_button");
    }
    // Counts by object name over every widget in the application, hidden ones and ones without a
    // parent included. Windows from elsewhere may be counted too, so callers should compare with
    // an earlier count instead of expecting an absolute number.
    int settings_windows() const {
        int n = 0;
        for (QWidget* widget : QApplication::allWidgets()) {
            n += widget->objectName() == QStringLiteral("settings_window") ? 1 : 0;
        }
        return n;
    }
};

// The expected rectangles follow from a width of at most 1350 and a height of 85 % of the screen,
// cut to a whole number and capped at 850, with the window centred. For 1366x768 the height is
// int(652.8) = 652, the left edge (1366 - 1350) / 2 = 8 and the top (768 - 652) / 2 = 58.
TEST(LoggerWindowGeometry, FollowsTheScreen) {
    struct Case {
        QSize screen;
        QRect expected;
    };
    // The first case also pins the rounding of the top edge: 900 - 765 leaves 135, and half of
    // that, 67.5, is expected as 68, where integer division would give 67.
    const std::vector<Case> cases = {
        {{1440, 900}, {45, 68, 1350, 765}},    // int(900 * 0.85) = 765
        {{1920, 1080}, {285, 115, 1350, 850}}, // 85 % above 850 gives 850
        {{1280, 1000}, {0, 75, 1280, 850}},    // narrower than the window: as wide as the screen
        {{1366, 768}, {8, 58, 1350, 652}},     {{1024, 600}, {0, 45, 1024, 510}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        EXPECT_EQ(logger::logger_window_geometry(c.screen), c.expected);
    }
}

TEST_F(LoggerAppTest, StartsWithoutSettingsOnTheDailyLog) {
    // The log has to exist before the start, since the row count below comes from what the window
    // loads by itself.
    write_log(QStringLiteral("DAILY_LOG"), Json::array({contact("YB1ABC", "20260505", "101010")}));
    auto& window = start();
    ASSERT_TRUE(window.startup_ok());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Logger - Station | EVENT: DAILY_LOG"));
    EXPECT_TRUE(window.app_settings.empty());
    EXPECT_EQ(window.log_json, QStringLiteral("logs/DAILY_LOG.json"));
    EXPECT_EQ(window.log_adif, QStringLiteral("logs/DAILY_LOG.adi"));
    EXPECT_EQ(find<QTableView>("contact_table")->model()->rowCount(), 1);
    EXPECT_EQ(window.geometry(), logger::logger_window_geometry(QGuiApplication::primaryScreen()->size()));
    // These are the values of an empty lookup: a dash for name and province, but an empty string
    // for the grid. ResetFormClearsThePendingLookup expects the same three after a save.
    EXPECT_EQ(std::tie(window.tmp_name, window.tmp_prov, window.tmp_grid),
              std::make_tuple(QStringLiteral("-"), QStringLiteral("-"), QString()));
    EXPECT_TRUE(rec.boxes.calls.empty());
    EXPECT_FALSE(workdir.exists(QStringLiteral("settings.json")));
    // The folder that held the log is still the sole entry, so starting without settings leaves no
    // new file or folder at the top level.
    EXPECT_EQ(workdir.list(), QStringList{QStringLiteral("logs")});
}

TEST_F(LoggerAppTest, TitleNamesStationAndEvent) {
    write_settings(station_settings());
    EXPECT_EQ(start().windowTitle(), QStringLiteral("Logger - YB0XYZ | EVENT: TEST"));
    EXPECT_EQ(app->log_json, QStringLiteral("logs/TEST.json"));
}

TEST_F(LoggerAppTest, KeyboardFlowSavesAndReturnsToTheCallsign) {
    write_settings(station_settings());
    // Keyboard focus needs a window that is really shown, so this test doesn't use plain start().
    start_shown();
    QLineEdit* call = entry("callsign_entry");
    // Focus arrives through the event loop some time after showing, hence the retrying comparison.
    // The later focus checks follow synchronous calls and can compare at once.
    QTRY_COMPARE(QApplication::focusWidget(), call);

    QTest::keyClicks(call, QStringLiteral("yb1abc"));
    EXPECT_EQ(call->text(), QStringLiteral("YB1ABC"));
    // Called directly, so this test covers the move to the report field but not what triggers it
    // in the running program.
    app->focus_report_sent();
    QLineEdit* sent = entry("rst_s_entry");
    EXPECT_EQ(QApplication::focusWidget(), sent);
    sent->setText(QStringLiteral("57"));
    QTest::keyClick(sent, Qt::Key_Return);
    QLineEdit* rcvd = entry("rst_r_entry");
    EXPECT_EQ(QApplication::focusWidget(), rcvd);
    rcvd->setText(QStringLiteral("58"));
    // Enter means something different in the two report fields: in the sent report it just moves
    // on, in the received report it saves the contact.
    QTest::keyClick(rcvd, Qt::Key_Return);

    const Json log = read_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["call"], "YB1ABC");
    EXPECT_EQ(log[0]["rst_s"], "57");
    EXPECT_EQ(log[0]["rst_r"], "58");
    // After the save the form is ready for the next contact: focus is back on the callsign, the
    // callsign is empty, and the typed 57 and 58 have given way to 59.
    EXPECT_EQ(QApplication::focusWidget(), call);
    EXPECT_EQ(call->text(), QString());
    EXPECT_EQ(sent->text(), QStringLiteral("59"));
    EXPECT_EQ(rcvd->text(), QStringLiteral("59"));
    EXPECT_EQ(find<QTableView>("contact_table")->model()->rowCount(), 1);
}

// The same contact saved by Enter in one working folder and by the button in another leaves the
// same files and the same form.
TEST_F(LoggerAppTest, EnterInReportReceivedSavesLikeTheButton) {
    // Holds copies of the results, because the folder, recorders and window of a run are gone once
    // the lambda returns.
    struct Outcome {
        QByteArray log, adif;
        std::vector<BoxCall> boxes;
        QString call, name;
    };
    // The window is given no path, so it depends on the temporary folder being the current one. It
    // is declared last and therefore destroyed first, while the folder and recorders still exist;
    // keep that order.
    const auto save_once = [&](bool by_enter) {
        test_support::TempWorkdir folder;
        test_support::Recorders recorders;
        folder.write(QStringLiteral("settings.json"), common::to_house_json_bytes(station_settings()));
        logger::LoggerApp window(recorders.services());
        window.tmp_name = QStringLiteral("BUDI");
        window.findChild<QLineEdit*>(QStringLiteral("callsign_entry"))->setText(QStringLiteral("yb1abc"));
        auto* rcvd = window.findChild<QLineEdit*>(QStringLiteral("rst_r_entry"));
        rcvd->setText(QStringLiteral("55"));
        if (by_enter) {
            QTest::keyClick(rcvd, Qt::Key_Return);
        } else {
            QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("save_button")), Qt::LeftButton);
        }
        return Outcome{folder.read(QStringLiteral("logs/TEST.json")),
                       folder.read(QStringLiteral("logs/TEST.adi")), recorders.boxes.calls,
                       window.callsign_entry->text(), window.name_label->text()};
    };
    const Outcome enter = save_once(true);
    const Outcome button = save_once(false);
    // Comparing the two runs alone would also pass if both had written nothing. Looking for the
    // name in one of them rules that out and shows that the pending lookup reached the record.
    EXPECT_TRUE(enter.log.contains("\"name\": \"BUDI\""));
    EXPECT_EQ(enter.log, button.log);
    EXPECT_EQ(enter.adif, button.adif);
    EXPECT_EQ(enter.boxes, button.boxes);
    EXPECT_EQ(enter.call, button.call);
    EXPECT_EQ(enter.name, QStringLiteral("Nama: -"));
}

// Each case saves YB1ABC, changes one thing and saves it again. A change of mode doesn't make a
// new contact, whereas another frequency, band or UTC day does.
TEST_F(LoggerAppTest, DuplicateRuleLooksAtCallDayBandAndFrequency) {
    struct Case {
        const char* change;
        std::function<void(logger::LoggerApp&, test_support::Recorders&)> apply;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"nothing", [](auto&, auto&) {}, false},
        {"mode changed", [](auto& a, auto&) { a.app_settings["mode"] = "FM"; }, false},
        {"7.140", [](auto& a, auto&) { a.app_settings["freq"] = "7.140"; }, true},
        {"7.1350", [](auto& a, auto&) { a.app_settings["freq"] = "7.1350"; }, true},
        {"band changed", [](auto& a, auto&) { a.app_settings["band"] = "20m"; }, true},
        {"next UTC day", [](auto&, auto& r) { r.clock.advance(14 * 3600); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        test_support::TempWorkdir folder;
        test_support::Recorders recorders;
        folder.write(QStringLiteral("settings.json"), common::to_house_json_bytes(station_settings()));
        logger::LoggerApp window(recorders.services());
        window.callsign_entry->setText(QStringLiteral("YB1ABC"));
        window.simpan_log();
        // Puts the second attempt at 10:21:30. The warning must still name 102030, which proves
        // that it quotes the stored record's time and not the current one.
        recorders.clock.advance(60);
        c.apply(window, recorders);
        // The first save emptied the field, so the callsign has to be entered again.
        window.callsign_entry->setText(QStringLiteral("YB1ABC"));
        // A report other than the usual 59 shows two things: reports play no part in the duplicate
        // rule, and a refused save leaves the typed value in place.
        window.rst_s_entry->setText(QStringLiteral("44"));
        window.simpan_log();

        const QByteArray bytes = folder.read(QStringLiteral("logs/TEST.json"));
        const Json log = Json::parse(bytes.begin(), bytes.end());
        EXPECT_EQ(log.size(), c.saved ? 2u : 1u);
        if (c.saved) {
            EXPECT_TRUE(recorders.boxes.calls.empty());
        } else {
            EXPECT_EQ(recorders.boxes.calls,
                      std::vector<BoxCall>{
                          warning(QStringLiteral("Data Duplikat"),
                                  QStringLiteral("Data dengan YB1ABC sudah tersimpan pada 102030"))});
            EXPECT_EQ(window.callsign_entry->text(), QStringLiteral("YB1ABC"));
            EXPECT_EQ(window.rst_s_entry->text(), QStringLiteral("44"));
        }
    }
}

// Time off is the start time plus a random number of seconds, and may pass midnight while the
// record's date remains that of the start. From 23:59:55, 10 seconds give 000005 and 15 give
// 000010, both under 20260505.
TEST_F(LoggerAppTest, TimeOffIsTenToFifteenSecondsAfterAndKeepsTheDateAtMidnight) {
    write_settings(station_settings());
    start();
    rec.clock.utc = QDateTime(QDate(2026, 5, 5), QTime(23, 59, 55), QTimeZone::utc());
    // The recorder hands these out in order, one per save, so the times off can be computed in
    // advance. The clock stands still between the first two saves.
    rec.random.values = {10, 15};
    save(QStringLiteral("YB1ABC"));
    save(QStringLiteral("YB2ABC"));
    rec.clock.utc = QDateTime(QDate(2026, 5, 6), QTime(8, 0, 0), QTimeZone::utc());
    rec.random.values = {13};
    save(QStringLiteral("YB3ABC"));

    const Json log = read_log();
    ASSERT_EQ(log.size(), 3u);
    const std::vector<std::array<std::string, 3>> expected = {
        {"20260505", "235955", "000005"}, {"20260505", "235955", "000010"}, {"20260506", "080000", "080013"}};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i]["date"], expected[i][0]);
        EXPECT_EQ(log[i]["time"], expected[i][1]);
        EXPECT_EQ(log[i]["time_off"], expected[i][2]);
    }
    // The fixed values would hide a wrong range, so the requested bounds are checked separately:
    // three saves, three draws, each from 10 to 15.
    EXPECT_EQ(rec.random.ranges, (std::vector<std::pair<int, int>>(3, {10, 15})));
}

// The operator is taken from `operator`, then from `my_call`, and finally is the fixed word
// STATION. The lower-case settings also show that the stored value is converted to upper case.
TEST_F(LoggerAppTest, OperatorFallsBackToStationCallThenStation) {
    struct Case {
        Json settings;
        const char* operator_;
    };
    // The last case still carries a mode, because a save with empty settings is refused with a
    // request to configure the station. None of the cases names an event, so the records land in
    // DAILY_LOG.
    const std::vector<Case> cases = {
        {Json{{"operator", "yc1op"}, {"my_call", "yb0xyz"}}, "YC1OP"},
        {Json{{"my_call", "yb0xyz"}}, "YB0XYZ"},
        {Json{{"mode", "CW"}}, "STATION"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operator_);
        test_support::TempWorkdir folder;
        test_support::Recorders recorders;
        folder.write(QStringLiteral("settings.json"), common::to_house_json_bytes(c.settings));
        logger::LoggerApp window(recorders.services());
        window.callsign_entry->setText(QStringLiteral("YB1ABC"));
        window.simpan_log();
        const QByteArray bytes = folder.read(QStringLiteral("logs/DAILY_LOG.json"));
        EXPECT_EQ(Json::parse(bytes.begin(), bytes.end())[0]["operator"], c.operator_);
    }
}

TEST_F(LoggerAppTest, SaveWithoutSettingsAsksForThemAndOpensTheSettingsWindow) {
    start();
    // Taken after the start, so that the differences below count just the windows opened by the
    // two clicks.
    const int before = settings_windows();
    save(QStringLiteral("YB1ABC"));
    EXPECT_EQ(rec.boxes.calls,
              std::vector<BoxCall>{warning(QStringLiteral("Konfigurasi Diperlukan"),
                                           QStringLiteral("Lakukan setting terlebih dahulu!"))});
    EXPECT_EQ(settings_windows(), before + 1);
    click("settings_button");
    // The button opens a further window even though the refused save has already opened one; the
    // count rises by two in total.
    EXPECT_EQ(settings_windows(), before + 2);
    EXPECT_EQ(workdir.list(QStringLiteral("logs")), QStringList{});
    EXPECT_EQ(entry("callsign_entry")->text(), QStringLiteral("YB1ABC"));
}

TEST_F(LoggerAppTest, EmptyCallsignSavesNothingSilently) {
    write_settings(station_settings());
    start();
    // Blanks count as an empty callsign. Unlike a duplicate or a missing configuration, this
    // brings up no box.
    save(QStringLiteral("   "));
    EXPECT_TRUE(rec.boxes.calls.empty());
    EXPECT_FALSE(workdir.exists(QStringLiteral("logs/TEST.json")));
}

TEST_F(LoggerAppTest, ResetFormClearsThePendingLookup) {
    write_settings(station_settings());
    start();
    // Sets by hand what a finished lookup would leave. The record takes its name and province from
    // these members; the labels below are display and have to be reset separately.
    app->tmp_name = QStringLiteral("BUDI");
    app->tmp_prov = QStringLiteral("JAWA BARAT");
    find<QLabel>("name_label")->setText(QStringLiteral("Nama: BUDI"));
    // Starts from a colour other than the one expected after the save, so the style check can't
    // pass on a label that was never repainted.
    logger::set_label_color(find<QLabel>("name_label"), QStringLiteral("#e74c3c"));
    find<QLabel>("prov_label")->setText(QStringLiteral("Provinsi: JAWA BARAT"));
    save(QStringLiteral("YB1ABC"));

    // The record must hold the values from before the reset, so the form may be cleared only after
    // the contact has been built.
    const Json log = read_log();
    EXPECT_EQ(log[0]["name"], "BUDI");
    EXPECT_EQ(log[0]["prov"], "JAWA BARAT");
    EXPECT_EQ(std::tie(app->tmp_name, app->tmp_prov, app->tmp_grid),
              std::make_tuple(QStringLiteral("-"), QStringLiteral("-"), QString()));
    EXPECT_EQ(find<QLabel>("name_label")->text(), QStringLiteral("Nama: -"));
    EXPECT_TRUE(find<QLabel>("name_label")->styleSheet().contains(QStringLiteral("#3498db")));
    EXPECT_EQ(find<QLabel>("prov_label")->text(), QStringLiteral("Provinsi: -"));
}

// Goes through three outcomes in turn: the program file is missing, it is started, and the start
// fails. In the first case the shell must not be called at all.
TEST_F(LoggerAppTest, GenerateQslStartsTheCardMakerBesideTheLog) {
    start();
    click("qsl_button");
    EXPECT_EQ(rec.boxes.calls, std::vector<BoxCall>{warning(
                                   QStringLiteral("File Tidak Ditemukan"),
                                   QStringLiteral("File 'tandamo' tidak ditemukan di folder aplikasi."))});
    EXPECT_TRUE(rec.shell.calls.empty());

    rec.boxes.calls.clear();
    workdir.write(QStringLiteral("tandamo"), "#!/bin/sh\n");
    click("qsl_button");
    EXPECT_TRUE(rec.boxes.calls.empty());
    ASSERT_EQ(rec.shell.calls.size(), 1u);
    EXPECT_EQ(rec.shell.calls[0].kind, test_support::ShellCall::Kind::start_program);
    EXPECT_EQ(rec.shell.calls[0].path, QDir(workdir.path()).absoluteFilePath(QStringLiteral("tandamo")));
    // Both sides are resolved to canonical paths, since a temporary folder can be reached through
    // a symbolic link and then has two spellings.
    EXPECT_EQ(QDir(rec.shell.calls[0].working_dir).canonicalPath(), QDir(workdir.path()).canonicalPath());

    // The file is present now, so the error comes from the start itself, and the shell's reason is
    // appended to the message.
    rec.shell.fail_with = QStringLiteral("izin ditolak");
    click("qsl_button");
    EXPECT_EQ(rec.boxes.calls,
              std::vector<BoxCall>{error(QStringLiteral("Error"),
                                         QStringLiteral("Gagal membuka aplikasi QSL: izin ditolak"))});
}

// Two programs share settings.json. A save by the logger must write just the station keys it is
// given and keep the rest as found in the file at that moment, not as loaded at the start.
TEST_F(LoggerAppTest, CardMakerKeysSurviveTheLoggersSettingsSave) {
    Json settings = station_settings();
    settings["call_x"] = 40;
    settings["name_color"] = "#ffffff";
    write_settings(settings);
    start();
    save(QStringLiteral("YB1ABC"));
    // The card maker saves its layout while the logger runs.
    settings["call_x"] = 120;
    write_settings(settings);
    app->app_settings["my_call"] = "YB9NEW";
    // This key is not among the station keys, so it must not reach the file.
    app->app_settings["not_owned"] = "x";
    ASSERT_TRUE(app->save_to_file(nullptr, logger::station_settings_keys()));

    settings["my_call"] = "YB9NEW";
    EXPECT_EQ(workdir.read(QStringLiteral("settings.json")), common::to_house_json_bytes(settings));
    // The save also refreshes the settings in memory from the merged result: `call_x` becomes 120
    // and `not_owned` disappears.
    EXPECT_EQ(app->app_settings, settings);
}

TEST_F(LoggerAppTest, UnreadableLogIsMovedAsideBeforeTheSave) {
    write_settings(station_settings());
    const QByteArray broken = "[{\"call\": \"YB7OLD\",";
    workdir.write(QStringLiteral("logs/TEST.json"), broken);
    start();
    // Loading a damaged log shows an empty table without a box. The warning and the move wait
    // until a save would replace the file.
    EXPECT_EQ(find<QTableView>("contact_table")->model()->rowCount(), 0);
    EXPECT_TRUE(rec.boxes.calls.empty());
    save(QStringLiteral("YB1ABC"));

    // The suffix is the recorder's UTC time, 10:20:30 on 5 May 2026. The old bytes are kept there
    // unchanged, while the new log starts with one contact.
    const QString aside = QStringLiteral("logs/TEST.json.broken-20260505T102030Z");
    EXPECT_EQ(workdir.read(aside), broken);
    ASSERT_EQ(rec.boxes.calls.size(), 1u);
    EXPECT_EQ(rec.boxes.calls[0].kind, BoxCall::Kind::warning);
    EXPECT_TRUE(rec.boxes.calls[0].text.contains(aside)) << rec.boxes.calls[0];
    EXPECT_EQ(read_log().size(), 1u);
    EXPECT_EQ(find<QTableView>("contact_table")->model()->rowCount(), 1);
}

TEST_F(LoggerAppTest, FailedLogWriteKeepsTheFormAsTyped) {
    write_settings(station_settings());
    start();
    app->tmp_name = QStringLiteral("BUDI");
    // Installed after the start, so that it is the save that meets the failure. The returned text
    // stands for the system's reason and must appear at the end of the box.
    common::set_atomic_write_fault_for_testing([](const QString&) { return QStringLiteral("disk penuh"); });
    type_contact(QStringLiteral("YB1ABC"), QStringLiteral("57"), QStringLiteral("58"));
    click("save_button");

    EXPECT_EQ(rec.boxes.calls,
              std::vector<BoxCall>{
                  error(QStringLiteral("Error"), QStringLiteral("Gagal menyimpan QSO: disk penuh"))});
    EXPECT_EQ(entry("callsign_entry")->text(), QStringLiteral("YB1ABC"));
    EXPECT_EQ(entry("rst_s_entry")->text(), QStringLiteral("57"));
    EXPECT_EQ(entry("rst_r_entry")->text(), QStringLiteral("58"));
    // The pending lookup must survive along with the typed fields, otherwise a second attempt
    // would save the contact without its name.
    EXPECT_EQ(app->tmp_name, QStringLiteral("BUDI"));
    EXPECT_EQ(workdir.list(QStringLiteral("logs")), QStringList{});
}

TEST_F(LoggerAppTest, EventHeldByAnotherLoggerFailsTheSaveAndKeepsTheFormAsTyped) {
    write_settings(station_settings());
    start();
    // `held` keeps the lock until the test ends, well past the click. That it is taken in the same
    // process makes no difference: the window's save is still refused.
    auto held = common::take_event_lock(QStringLiteral("logs/TEST.json"));
    ASSERT_TRUE(held.ok());
    // A short wait lets the save give up quickly. The setting is global, so it is changed back
    // right after the click and before the checks.
    common::set_event_lock_wait_for_testing(50);
    type_contact(QStringLiteral("YB1ABC"), QStringLiteral("57"), QStringLiteral("58"));
    click("save_button");
    common::set_event_lock_wait_for_testing(-1);

    EXPECT_EQ(rec.boxes.calls,
              std::vector<BoxCall>{error(QStringLiteral("Error"),
                                         QStringLiteral("Gagal menyimpan QSO: event sedang dipakai program "
                                                        "lain (logs/TEST.lock)"))});
    EXPECT_EQ(entry("callsign_entry")->text(), QStringLiteral("YB1ABC"));
    EXPECT_EQ(entry("rst_s_entry")->text(), QStringLiteral("57"));
    EXPECT_EQ(entry("rst_r_entry")->text(), QStringLiteral("58"));
    // The lock file is the only entry, so neither the log nor the live ADIF file was begun before
    // the lock was obtained.
    EXPECT_EQ(workdir.list(QStringLiteral("logs")), QStringList{QStringLiteral("TEST.lock")});
}

TEST_F(LoggerAppTest, StartRemovesTemporaryFilesOfInterruptedWritesAndMakesTheLiveFileAgree) {
    write_settings(station_settings());
    write_log(QStringLiteral("TEST"), Json::array({contact("YB1ABC", "20260505", "090000")}));
    workdir.write(QStringLiteral("logs/TEST.json.Xa3kQ9"), "[\n    {");
    // Belongs to an event other than the configured one, yet it is cleaned up as well: the removal
    // isn't limited to the current event.
    workdir.write(QStringLiteral("logs/OTHER.adi.p0Q1r2"), "ADIF Export 7ZQK Logger\n<EOH>\n<call:4>");
    // Those of a logbook and an export cut short.
    workdir.write(QStringLiteral("laporan/LOG_TEST_20260505.pdf.tmp-4f3e2d1c"), "%PDF-1.3\n");
    // A finished logbook without a temporary suffix; it must survive the clean-up of its
    // neighbour.
    workdir.write(QStringLiteral("laporan/LOG_TEST_20260504.pdf"), "%PDF-1.3\n");
    workdir.write(QStringLiteral("adif_exports/LOG_TEST.adi.Gh7Jk2"), "ADIF Export 7ZQK Logger\n<EOH>\n");
    start();
    // TEST.adi was not there before. The start has built it from TEST.json, which already held the
    // contact.
    EXPECT_EQ(workdir.list(QStringLiteral("logs")), (QStringList{"TEST.adi", "TEST.json"}));
    EXPECT_EQ(workdir.list(QStringLiteral("laporan")), QStringList{"LOG_TEST_20260504.pdf"});
    EXPECT_EQ(workdir.list(QStringLiteral("adif_exports")), QStringList());
    EXPECT_TRUE(workdir.read(QStringLiteral("logs/TEST.adi")).contains("<call:6>YB1ABC"));
}

TEST_F(LoggerAppTest, FailedSettingsWriteKeepsTheNewValues) {
    write_settings(station_settings());
    const QByteArray before = workdir.read(QStringLiteral("settings.json"));
    start();
    common::set_atomic_write_fault_for_testing([](const QString&) { return QStringLiteral("disk penuh"); });
    app->app_settings["my_call"] = "YB9NEW";
    EXPECT_FALSE(app->save_to_file(nullptr, logger::station_settings_keys()));
    EXPECT_EQ(rec.boxes.calls,
              std::vector<BoxCall>{
                  error(QStringLiteral("Error"), QStringLiteral("Gagal menyimpan settings: disk penuh"))});
    // The new value stays in memory although the file keeps its old bytes, so a later save can
    // still write it.
    EXPECT_EQ(app->app_settings["my_call"], "YB9NEW");
    EXPECT_EQ(workdir.read(QStringLiteral("settings.json")), before);
    // Any widget will do here: the box must belong to the widget passed in, so that it appears
    // over the window that asked for the save.
    QWidget settings_window;
    EXPECT_FALSE(app->save_to_file(&settings_window, logger::station_settings_keys()));
    ASSERT_EQ(rec.boxes.calls.size(), 2u);
    EXPECT_EQ(rec.boxes.calls[1].parent, &settings_window);
}

// Covers a truncated object, valid JSON that isn't an object, an empty file and two stored
// samples. Start-up must fail with one error box naming the file, and the bytes must stay as they
// were.
TEST_F(LoggerAppTest, UnreadableSettingsFileStopsStartUpAndStaysUntouched) {
    const std::vector<QByteArray> files = {
        "{\"event_name\": \"A\",", "[1, 2]", "",
        test_support::test_data(QStringLiteral("settings_nested_deeper_than_64.json")),
        test_support::test_data(QStringLiteral("settings_nul_then_text.json"))};
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(bytes.toStdString());
        rec.boxes.calls.clear();
        workdir.write(QStringLiteral("settings.json"), bytes);
        EXPECT_FALSE(start().startup_ok());
        ASSERT_EQ(rec.boxes.calls.size(), 1u);
        EXPECT_EQ(rec.boxes.calls[0].kind, BoxCall::Kind::error);
        EXPECT_EQ(rec.boxes.calls[0].title, QStringLiteral("Error"));
        EXPECT_TRUE(rec.boxes.calls[0].text.contains(QStringLiteral("settings.json"))) << rec.boxes.calls[0];
        EXPECT_EQ(workdir.read(QStringLiteral("settings.json")), bytes);
    }
    workdir.write(QStringLiteral("settings.json"), "{\"event_name\": \"A\",");
    rec.boxes.calls.clear();
    // One more start with the truncated file, to check that the box carries the parser's own
    // detail. Either wording is accepted.
    start();
    EXPECT_TRUE(rec.boxes.calls[0].text.contains(QStringLiteral("parse_error")) ||
                rec.boxes.calls[0].text.contains(QStringLiteral("syntax error")))
        << rec.boxes.calls[0];
}

TEST_F(LoggerAppTest, UnsafeOrOverlongEventNameFallsBackToTheDailyLog) {
    struct Case {
        const char* what;
        std::string name;
        QString shown;
    };
    // `shown` is the part of the name expected in the warning. The long name is cut to 64
    // characters and three dots, which keeps the whole text below 200 characters.
    const std::vector<Case> cases = {
        {"unsafe", "../../etc/EVIL", QStringLiteral("../../etc/EVIL")},
        {"10 MB long", std::string(10 * 1024 * 1024, 'E'), QString(64, 'E') + QStringLiteral("...\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.boxes.calls.clear();
        // The cases share one folder. Files left by the first would satisfy the listing checks of
        // the second, so both output folders are removed.
        QDir(workdir.file(QStringLiteral("logs"))).removeRecursively();
        QDir(workdir.file(QStringLiteral("adif_exports"))).removeRecursively();
        Json settings = station_settings();
        settings["event_name"] = c.name;
        write_settings(settings);
        start();
        ASSERT_EQ(rec.boxes.calls.size(), 1u);
        EXPECT_EQ(rec.boxes.calls[0].kind, BoxCall::Kind::warning);
        EXPECT_TRUE(rec.boxes.calls[0].text.contains(c.shown));
        EXPECT_LT(rec.boxes.calls[0].text.size(), 200);
        EXPECT_TRUE(rec.boxes.calls[0].text.contains(QStringLiteral("DAILY_LOG")));
        EXPECT_EQ(app->log_json, QStringLiteral("logs/DAILY_LOG.json"));
        EXPECT_EQ(app->windowTitle(), QStringLiteral("Logger - YB0XYZ | EVENT: DAILY_LOG"));

        save(QStringLiteral("YB1ABC"));
        click("adif_button");
        EXPECT_EQ(workdir.list(QStringLiteral("logs")), (QStringList{"DAILY_LOG.adi", "DAILY_LOG.json"}));
        EXPECT_EQ(workdir.list(QStringLiteral("adif_exports")), QStringList{"LOG_DAILY_LOG.adi"});
        // The fallback applies to the running window; the rejected name stays in settings.json as
        // the user wrote it.
        EXPECT_EQ(workdir.read(QStringLiteral("settings.json")), common::to_house_json_bytes(settings));
    }
}

// The shared helper receives the output folder and the expected boxes. A log that is missing and
// one without records have separate warnings, and other failures start with the given error text.
TEST_F(LoggerAppTest, CreateAdifNeedsRecords) {
    expect_log_refusals(
        "adif_button", QStringLiteral("adif_exports"),
        warning(QStringLiteral("Peringatan"), QStringLiteral("Data log JSON tidak ditemukan.")),
        warning(QStringLiteral("Peringatan"), QStringLiteral("Data JSON masih kosong.")),
        QStringLiteral("Gagal generate ADIF: "));
}

TEST_F(LoggerAppTest, CreateAdifWritesTheWholeLogAndOpensItsFolder) {
    write_settings(station_settings());
    Json long_call = contact("YB1ABCDEFGHI", "20260505", "101010"); // 12 characters
    // Without a stored time off the export must fall back to the start time, which is why 101010
    // is expected for this record further down.
    long_call.erase("time_off");
    write_log(QStringLiteral("TEST"), Json::array({contact("YB1ABC", "20260505", "090000"), long_call}));
    start();
    // The start has made the live file agree with the log; the export leaves it as it is.
    const QByteArray live = workdir.read(QStringLiteral("logs/TEST.adi"));
    ASSERT_FALSE(live.isEmpty());
    // Changed after the start and not saved to disk. The export must use the value in memory at
    // the click, while the live file keeps what the start wrote.
    app->app_settings["my_call"] = "YB9NEW";
    click("adif_button");

    EXPECT_EQ(rec.boxes.calls, std::vector<BoxCall>{information(
                                   QStringLiteral("Success"),
                                   QStringLiteral("File ADIF berhasil diperbarui!\nLokasi: adif_exports"))});
    // The box shows the relative folder, but the shell must get an absolute path.
    EXPECT_EQ(rec.shell.opened_folders(),
              QStringList{QDir(workdir.path()).absoluteFilePath(QStringLiteral("adif_exports"))});
    EXPECT_TRUE(QDir::isAbsolutePath(rec.shell.opened_folders().value(0)));
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.adi")), live);

    const auto adif = parse_adif(workdir.read(QStringLiteral("adif_exports/LOG_TEST.adi")));
    ASSERT_EQ(adif.error, "");
    // rfind with position 0 can match only at the beginning, so this is a starts-with test; the
    // rest of the header is left open.
    EXPECT_EQ(adif.header.rfind("ADIF Export 7ZQK Logger\n<adif_ver:5>3.1.4 ", 0), 0u) << adif.header;
    ASSERT_EQ(adif.records.size(), 2u);
    EXPECT_EQ(adif.records[0].at("call"), "YB1ABC");
    EXPECT_EQ(adif.records[1].at("call"), "YB1ABCDEFGHI");
    EXPECT_EQ(adif.records[1].at("time_off"), "101010");
    EXPECT_EQ(adif.records[1].at("station_callsign"), "YB9NEW");
    EXPECT_EQ(adif.records[1].at("operator"), "YC1OP");
    // The eleven of every file, then the name, the province, the station's grid, and the date off
    // of a time off (000000) before the time.
    EXPECT_EQ(adif.records[0].size(), 15u);
    EXPECT_EQ(adif.records[0].at("name"), "BUDI");
    EXPECT_EQ(adif.records[0].at("qth"), "JAWA BARAT");
    EXPECT_EQ(adif.records[0].at("my_gridsquare"), "OI33");

    rec.shell.fail_with = QStringLiteral("tidak ada file browser");
    rec.boxes.calls.clear();
    click("adif_button");
    // A folder that can't be opened is reported after the export's first box, so the error is the
    // second of two.
    ASSERT_EQ(rec.boxes.calls.size(), 2u);
    EXPECT_EQ(rec.boxes.calls[1],
              error(QStringLiteral("Error"), QStringLiteral("Gagal generate ADIF: tidak ada file browser")));
}

TEST_F(LoggerAppTest, SavesAppendToTheLiveAdifFile) {
    write_settings(station_settings());
    start();
    save(QStringLiteral("YB1ABC"));
    const QByteArray first = workdir.read(QStringLiteral("logs/TEST.adi"));
    // The next save raises the count from 4 to 5, so a record takes one line and the first three
    // belong to the header.
    EXPECT_EQ(first.count('\n'), 4);
    save(QStringLiteral("YB2ABC"));
    const QByteArray second = workdir.read(QStringLiteral("logs/TEST.adi"));
    // The earlier bytes must remain an exact prefix: a save adds its record at the end and changes
    // neither the header nor the older records.
    EXPECT_TRUE(second.startsWith(first));
    EXPECT_EQ(second.count('\n'), 5);
    const auto adif = parse_adif(second);
    ASSERT_EQ(adif.error, "");
    ASSERT_EQ(adif.records.size(), 2u);
    EXPECT_EQ(adif.records[1].at("call"), "YB2ABC");
    EXPECT_EQ(adif.records[1].at("station_callsign"), "YB0XYZ");
}

} // namespace
