// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/settings_window.h"
#include "tests/logger/logger_window_fixture.h"
#include "tests/support/rigctld.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

using common::Json;
using logger_test::LoggerWindowTest;
using logger_test::station_settings;
using test_support::Rigctld;

namespace {

// Runs the logger's windows with a live rigctld and checks the three places where the rig shows:
// the strip in the main window, the saved contact and the rig row of the settings window. A test
// writes the settings file first and then starts the application, which reads the rig's port from
// it. The strip is fed by polling, so a test waits for its text before it saves; until then the
// record could take the values of the settings. Results are read back from the log and the
// settings file, not only from the widgets.
class RigWindowTest : public LoggerWindowTest {
protected:
    Rigctld rigctld;

    void start_with_rig() {
        Json settings = station_settings();
        // The port is enough: without a model, the rig settings default to rigctld's.
        settings["rig_port"] = common::utf8(rigctld.address());
        write_settings(settings);
        start();
    }
    QLabel* rig_label() const { return find<QLabel>("rig_label"); }
    // Keeps the event loop running while it waits, up to ten seconds, so the label can change. A
    // timeout only returns false; the caller has to assert on it.
    bool rig_label_reads(const QString& text) const {
        return QTest::qWaitFor([&] { return rig_label()->text() == text; }, 10000);
    }
    bool rig_label_is_red() const { return rig_label()->styleSheet().contains(QStringLiteral("color: red")); }
    void save(const QString& call) {
        type_contact(call);
        click("save_button");
    }
    // Needs at least one record in the log, as an empty array has no last element.
    Json last_saved() const { return read_log().back(); }
    // Keeps just the three fields that come from either the rig or the settings, so that callsign
    // and time do not disturb the comparison.
    static Json values_of(const Json& record) {
        return Json{{"freq", record["freq"]}, {"mode", record["mode"]}, {"band", record["band"]}};
    }

    // The rig row of a settings window opened from the main window.
    struct RigRow {
        // The pointers stay null when no settings window opened, so a test must check the row
        // before using it.
        QComboBox* model = nullptr;
        QLineEdit* port = nullptr;
        QComboBox* speed = nullptr;
        QLabel* result = nullptr;
        QPushButton* test = nullptr;
        QPushButton* save = nullptr;
    };
    RigRow open_rig_row() {
        logger::SettingsWindow* window = open_settings();
        if (window == nullptr) {
            return {};
        }
        RigRow row{window->findChild<QComboBox*>(QStringLiteral("rig_model_menu")),
                   window->findChild<QLineEdit*>(QStringLiteral("rig_port_entry")),
                   window->findChild<QComboBox*>(QStringLiteral("rig_speed_menu")),
                   window->findChild<QLabel*>(QStringLiteral("rig_test_label")),
                   window->findChild<QPushButton*>(QStringLiteral("rig_test_button")),
                   window->findChild<QPushButton*>(QStringLiteral("save_button"))};
        // EXPECT and not ASSERT, because ASSERT works only in functions returning void. The
        // failure does not stop the test, so callers assert on row.save themselves.
        EXPECT_TRUE(row.model && row.port && row.speed && row.result && row.test && row.save);
        return row;
    }
    Json saved_settings() const {
        const QByteArray bytes = workdir.read(QStringLiteral("settings.json"));
        return Json::parse(bytes.begin(), bytes.end());
    }

    logger::SettingsWindow* open_settings() {
        click("settings_button");
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // The visibility check passes over a settings window that was closed earlier but still
            // exists.
            if (auto* window = qobject_cast<logger::SettingsWindow*>(widget); window && window->isVisible()) {
                return window;
            }
        }
        ADD_FAILURE() << "no settings window";
        return nullptr;
    }
};

TEST_F(RigWindowTest, SavesWithTheRigsValuesAndTheSettingsOnceItIsGone) {
    ASSERT_TRUE(rigctld.set(14'074'000, QStringLiteral("USB")));
    start_with_rig();
    ASSERT_TRUE(rig_label_reads(QStringLiteral("RIG 14.074 USB 20M"))) << rig_label()->text().toStdString();
    EXPECT_FALSE(rig_label_is_red());
    save(QStringLiteral("YB1ABC"));
    // The station's settings say 7.135 and 40M, so these values can only have come from the rig.
    // Its USB is saved as mode SSB, with the sideband kept apart in the submode.
    EXPECT_EQ(values_of(last_saved()), (Json{{"freq", "14.074"}, {"mode", "SSB"}, {"band", "20M"}}));

    EXPECT_EQ(last_saved()["submode"], "USB");

    // A data mode with voice configured saves the configured mode, and the strip says so.
    ASSERT_TRUE(rigctld.set(7'074'000, QStringLiteral("PKTUSB")));
    ASSERT_TRUE(rig_label_reads(QStringLiteral("RIG 7.074 PKTUSB 40M (disimpan sebagai SSB)")))
        << rig_label()->text().toStdString();
    save(QStringLiteral("YB2ABC"));
    EXPECT_EQ(values_of(last_saved()), (Json{{"freq", "7.074"}, {"mode", "SSB"}, {"band", "40M"}}));

    rigctld.kill();
    // The strip has to report the loss first; a save before that would still carry the rig's
    // 7.074.
    ASSERT_TRUE(rig_label_reads(QStringLiteral("RIG: tidak terhubung")));
    EXPECT_TRUE(rig_label_is_red());
    save(QStringLiteral("YB3ABC"));
    // All three values now come from the station's settings.
    EXPECT_EQ(values_of(last_saved()), (Json{{"freq", "7.135"}, {"mode", "SSB"}, {"band", "40M"}}));
    EXPECT_EQ(read_log().size(), 3u);
    EXPECT_TRUE(rec.boxes.calls.empty());
}

TEST_F(RigWindowTest, DupeFollowsTheRigsBandAndFrequency) {
    Json on_twenty = logger_test::contact("YB1ABC", "20260505", "090000");
    // Puts the logged contact on the rig's band and away from the 40M of the settings, so the dupe
    // verdict depends on which of the two is used.
    on_twenty["band"] = "20M";
    on_twenty["freq"] = "14.074";
    write_log(QStringLiteral("TEST"), Json::array({on_twenty}));
    ASSERT_TRUE(rigctld.set(14'074'000, QStringLiteral("USB")));
    start_with_rig();
    ASSERT_TRUE(rig_label_reads(QStringLiteral("RIG 14.074 USB 20M")));
    QTest::keyClicks(entry("callsign_entry"), QStringLiteral("YB1ABC"));
    QLabel* dupe = find<QLabel>("dupe_label");
    EXPECT_EQ(dupe->text(), QStringLiteral("DUPE"));

    // Without the rig the save would take 40 m from the settings: no longer a dupe.
    rigctld.kill();
    // Nothing is typed again: the label must change by itself when the rig goes. The 20M contact
    // is then merely listed as an earlier one, since a save would now be on 40M.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return dupe->text() == QStringLiteral("Sudah QSO 1×: 20M SSB"); }, 10000))
        << dupe->text().toStdString();
}

TEST_F(RigWindowTest, WithoutARigPortTheStripHasNoRig) {
    write_settings(station_settings());
    start();
    // With no port the strip is empty, unlike the red message for a rig that has been lost.
    EXPECT_TRUE(rig_label()->text().isEmpty());
    save(QStringLiteral("YB1ABC"));
    EXPECT_EQ(values_of(last_saved()), (Json{{"freq", "7.135"}, {"mode", "SSB"}, {"band", "40M"}}));
}

TEST_F(RigWindowTest, SettingsRowTestsTheRigAndTheSaveFollowsIt) {
    ASSERT_TRUE(rigctld.set(21'074'000, QStringLiteral("PKTUSB")));
    write_settings(station_settings());
    start();
    const RigRow row = open_rig_row();
    ASSERT_NE(row.save, nullptr);
    EXPECT_EQ(row.model->currentText(), QStringLiteral("Hamlib NET rigctl"));
    EXPECT_EQ(row.port->text(), QString());
    EXPECT_TRUE(row.speed->isHidden()); // a network rig has no serial speed

    // Only the field holds this address so far, so the test button must use what is typed and not
    // what is saved.
    row.port->setText(rigctld.address());
    QTest::mouseClick(row.test, Qt::LeftButton);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return row.result->text() == QStringLiteral("21.074 MHz PKTUSB"); }, 10000))
        << row.result->text().toStdString();

    QTest::mouseClick(row.save, Qt::LeftButton);
    // Read right after the click without waiting, so the save has to write the file before it
    // returns.
    const Json saved = saved_settings();
    EXPECT_EQ(saved["rig_model"], 2);
    EXPECT_EQ(saved["rig_port"], common::utf8(rigctld.address()));
    EXPECT_FALSE(saved.contains("rig_speed"));
    // The main window has to take up the new rig without a restart. The station is configured for
    // SSB, hence the note behind PKTUSB.
    EXPECT_TRUE(rig_label_reads(QStringLiteral("RIG 21.074 PKTUSB 15M (disimpan sebagai SSB)")));
}

TEST_F(RigWindowTest, SettingsRowShowsTheFailureAndRefusesABadModel) {
    write_settings(station_settings());
    start();
    const RigRow row = open_rig_row();
    ASSERT_NE(row.save, nullptr);

    // Kept to prove that a refused save leaves the file the same byte for byte.
    const QByteArray before = workdir.read(QStringLiteral("settings.json"));
    row.port->setText(QStringLiteral("127.0.0.1:%1").arg(test_support::free_tcp_port()));
    QTest::mouseClick(row.test, Qt::LeftButton);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return row.result->text().startsWith(QStringLiteral("Gagal: ")); }, 10000))
        << row.result->text().toStdString();
    EXPECT_TRUE(row.result->styleSheet().contains(QStringLiteral("color: red")));

    // Not a number, and not part of "Icom IC-7300" either, because of the hyphen, so no model can
    // be found for it.
    row.model->setEditText(QStringLiteral("ic7300"));
    QTest::mouseClick(row.save, Qt::LeftButton);
    EXPECT_EQ(rec.boxes.calls,
              std::vector{test_support::error(QStringLiteral("Error"),
                                              QStringLiteral("Model rig tidak valid: ic7300"))});
    EXPECT_EQ(workdir.read(QStringLiteral("settings.json")), before);

    // With the port emptied again, a station that had no rig still gets no rig keys.
    row.port->clear();
    // The model box still holds the text refused above. Without a port it does not matter, and
    // neither key is written.
    QTest::mouseClick(row.save, Qt::LeftButton);
    const Json saved = saved_settings();
    EXPECT_FALSE(saved.contains("rig_port"));
    EXPECT_FALSE(saved.contains("rig_model"));
}

// A rig on a serial port is found by part of its name and saved by its number with the chosen
// speed; a number saved before, one that this Hamlib lacks included, loads and saves unchanged.
TEST_F(RigWindowTest, SerialRigChosenByNameWithItsSpeed) {
    write_settings(station_settings());
    start();
    RigRow row = open_rig_row();
    ASSERT_NE(row.save, nullptr);
    // Selects the label already in the box so that the typed digits replace it.
    row.model->lineEdit()->selectAll();
    QTest::keyClicks(row.model->lineEdit(), QStringLiteral("7300"));
    // The speed box must appear as soon as the typed part matches a serial rig, before anything is
    // saved.
    EXPECT_FALSE(row.speed->isHidden());
    row.speed->setCurrentText(QStringLiteral("19200"));
    row.port->setText(QStringLiteral("/dev/ttyUSB0"));
    QTest::mouseClick(row.save, Qt::LeftButton);
    Json saved = saved_settings();
    EXPECT_EQ(saved["rig_model"], 3073);
    EXPECT_EQ(saved["rig_port"], "/dev/ttyUSB0");
    EXPECT_EQ(saved["rig_speed"], 19200);

    row = open_rig_row();
    ASSERT_NE(row.save, nullptr);
    EXPECT_EQ(row.model->currentText(), QStringLiteral("Icom IC-7300"));
    EXPECT_EQ(row.speed->currentText(), QStringLiteral("19200"));
    // The first entry stands for no chosen speed, so saving it must remove the key written before.
    row.speed->setCurrentIndex(0); // the rig's own speed again
    QTest::mouseClick(row.save, Qt::LeftButton);
    EXPECT_FALSE(saved_settings().contains("rig_speed"));

    // 1035 is in Hamlib's list and shows its name; 999999 is not and shows as "Model 999999".
    // Saving untouched must write back the same number in both cases, or opening the window would
    // lose the station's rig.
    for (const auto& [number, label] : {std::pair{1035, "Yaesu FT-991"}, std::pair{999999, "Model 999999"}}) {
        SCOPED_TRACE(number);
        Json settings = station_settings();
        settings["rig_model"] = number;
        settings["rig_port"] = "/dev/ttyUSB1";
        write_settings(settings);
        // Starts the application anew so that it loads the settings file just written.
        start();
        row = open_rig_row();
        ASSERT_NE(row.save, nullptr);
        EXPECT_EQ(row.model->currentText(), QString::fromLatin1(label));
        QTest::mouseClick(row.save, Qt::LeftButton);
        EXPECT_EQ(saved_settings()["rig_model"], number);
    }
}

} // namespace
