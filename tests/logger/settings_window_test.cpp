// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/house_json.h"
#include "common/settings_store.h"
#include "logger/ui/logic_data.h"
#include "logger/ui/settings_owner.h"
#include "logger/ui/settings_window.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_workdir.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using common::Json;
using logger::SettingsWindow;
using test_support::BoxCall;
using test_support::WorkdirTest;

namespace {

// Stands in for the main window: the map, the real mode table, the real settings file write.
class FakeOwner final : public logger::SettingsOwner {
public:
    // Hands out the live map, not a copy, so what the window writes is visible to a test at once,
    // even when the save that follows fails.
    common::SettingsMap& settings_map() override { return map; }
    const logger::LogicData& logic() const override { return logger::default_logic_data(); }
    // Counts the attempt and notes the box parent before the failure switch is looked at, so a
    // test that forces a failure can still check both.
    bool save_to_file(QWidget* box_parent, const common::SettingsKeys& keys) override {
        ++saves;
        save_box_parent = box_parent;
        if (fail_save) {
            return false;
        }
        auto saved = common::save_owned_settings(QStringLiteral("settings.json"), map, keys);
        if (saved) {
            // On success the map becomes what the store returned, so later checks compare against
            // the saved state rather than the one passed in.
            map = saved.value();
        }
        return saved.ok();
    }
    void refresh_app_state() override { ++refreshes; }
    common_ui::Services services() const override { return recorders.services(); }
    QWidget* owner_widget() override { return nullptr; }

    common::SettingsMap map = Json::object();
    // Mutable so that the const services() can hand out recorders that go on collecting calls.
    mutable test_support::Recorders recorders;
    int saves = 0;
    int refreshes = 0;
    bool fail_save = false;
    QWidget* save_box_parent = nullptr;
};

QStringList items_of(const QComboBox* menu) {
    QStringList items;
    for (int i = 0; i < menu->count(); ++i) {
        items.append(menu->itemText(i));
    }
    return items;
}

// Returns the keys in the map's own iteration order. The order tests depend on Json keeping
// insertion order: a map that sorted its keys would fail them.
QStringList keys_of(const Json& map) {
    QStringList keys;
    for (const auto& [key, value] : map.items()) {
        keys.append(common::qstr(key));
    }
    return keys;
}

class SettingsWindowTest : public WorkdirTest {
protected:
    // The window reads the map and the "logs" folder while it is built, so a test must prepare
    // both before calling this. It is really shown because several tests tell a closed window from
    // an open one by isVisible().
    SettingsWindow& open() {
        window = std::make_unique<SettingsWindow>(&owner);
        window->show();
        return *window;
    }
    // Looks a child up by object name and type; both must match. EXPECT is used because ASSERT
    // cannot return from a function with a result, so a null pointer goes back to the caller after
    // the failure is recorded.
    template <typename W> W* find(const char* name) {
        W* widget = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString text(const char* entry) { return find<QLineEdit>(entry)->text(); }
    // Sends real key events one by one, so the field's handling of typed text runs as it does for
    // a user. An empty string just leaves the field cleared.
    void type(const char* entry, const QString& keys) {
        QLineEdit* field = find<QLineEdit>(entry);
        field->clear();
        QTest::keyClicks(field, keys);
    }
    // As the user picking an entry of the drop-down.
    void choose(const char* menu_name, const QString& value) {
        QComboBox* menu = find<QComboBox>(menu_name);
        const int index = menu->findText(value);
        // findText() gives -1 for a missing entry. The assertion then leaves this helper, but the
        // calling test carries on.
        ASSERT_GE(index, 0) << value.toStdString();
        menu->setCurrentIndex(index);
        // Qt emits the activated signals only for a user's choice, not for setCurrentIndex(), so
        // they are sent by hand. Both forms go out, whichever one the window listens to, and the
        // index is set first so that a handler reading the menu sees the new entry.
        emit menu->activated(index);
        emit menu->textActivated(value);
    }
    // The click is delivered before this returns, and message boxes are recorded instead of
    // waiting for an answer, so results can be checked on the next line.
    void click(const char* button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    const std::vector<BoxCall>& boxes() const { return owner.recorders.boxes.calls; }

    // Must stay declared before the window: members are destroyed in reverse order, and the window
    // holds a pointer to this owner.
    FakeOwner owner;
    std::unique_ptr<SettingsWindow> window;
};

TEST(SettingsWindowGeometry, IsCentredAndCappedAt720) {
    struct Case {
        QSize screen;
        QRect expected;
    };
    // Width is fixed at 550 and height is 85 % of the screen, cut to a whole number and capped at
    // 720. For 1366x768: x = (1366 - 550) / 2 = 408, height 652, y = (768 - 652) / 2 = 58. On a
    // 500 px screen x goes negative, (500 - 550) / 2 = -25, and is not clamped.
    const std::vector<Case> cases = {
        {{1920, 1080}, {685, 180, 550, 720}}, // 918 px would exceed the cap
        {{1366, 768}, {408, 58, 550, 652}},   // int(768 * 0.85)
        {{800, 600}, {125, 45, 550, 510}},
        {{500, 400}, {-25, 30, 550, 340}}, // narrower than the window
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        EXPECT_EQ(logger::settings_window_geometry(c.screen), c.expected);
    }
}

TEST_F(SettingsWindowTest, FirstStartShowsTheBuiltInValues) {
    open();
    EXPECT_EQ(window->windowTitle(), "Station & Event Settings");
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // With no logs the list falls back to DAILY_LOG instead of being empty.
    EXPECT_EQ(items_of(find<QComboBox>("event_menu")), QStringList{"DAILY_LOG"});
    EXPECT_EQ(find<QComboBox>("event_menu")->currentText(), "DAILY_LOG");
    EXPECT_EQ(text("event_entry"), "DAILY_LOG");
    EXPECT_EQ(text("my_call_entry"), "N0CALL");
    EXPECT_EQ(text("operator_entry"), "N0CALL");
    EXPECT_EQ(text("grid_entry"), "OI33");
    EXPECT_EQ(find<QComboBox>("mode_menu")->currentText(), "SSB");
    EXPECT_EQ(items_of(find<QComboBox>("mode_menu")), (QStringList{"SSB", "FM", "CW", "FT8"}));
    EXPECT_EQ(items_of(find<QComboBox>("band_menu")), (QStringList{"40m", "15m", "80m", "10m", "20m"}));
    EXPECT_EQ(find<QComboBox>("band_menu")->currentText(), "40m");
    EXPECT_EQ(text("freq_entry"), "7.135");
    // Nothing in the test creates this folder; opening the window does.
    EXPECT_TRUE(workdir.exists("logs"));
    EXPECT_TRUE(boxes().empty());
}

// A change of mode cascades: the band list is rebuilt, its first band is selected, and that band's
// frequency is put in the entry. A change of band alone only does the last step.
TEST_F(SettingsWindowTest, ChoosingAModeReplacesTheBandsAndProposesTheFrequency) {
    open();
    choose("mode_menu", "FM");
    EXPECT_EQ(items_of(find<QComboBox>("band_menu")), (QStringList{"2m", "70cm"}));
    EXPECT_EQ(find<QComboBox>("band_menu")->currentText(), "2m");
    EXPECT_EQ(text("freq_entry"), "144.500");

    choose("band_menu", "70cm");
    EXPECT_EQ(text("freq_entry"), "430.000");
}

TEST_F(SettingsWindowTest, BandLookupIgnoresCaseAndLeavesUnknownBandsAlone) {
    open();
    // The mode here is SSB, whose list has no 11m, yet the frequency is found: the lookup goes by
    // band and not by what the menu offers.
    window->update_freq_by_band("11M");
    EXPECT_EQ(text("freq_entry"), "27.205");
    find<QLineEdit>("freq_entry")->setText("50.150");
    // 6m is not in the table, so the frequency already entered must survive.
    window->update_freq_by_band("6m");
    EXPECT_EQ(text("freq_entry"), "50.150");
}

// Opening must not run the cascade that a user's choice of mode starts: it would replace the
// stored 145.000 with 144.500, and saving would then lose the 11m band that the FM list does not
// offer.
TEST_F(SettingsWindowTest, StoredValuesAreShownAndABandTheModeLacksIsKept) {
    owner.map =
        Json{{"event_name", "HUT"}, {"my_call", "yb8abc"}, {"operator", "YC8XYZ"}, {"my_grid", "OI20"},
             {"freq", "145.000"},   {"mode", "FM"},        {"band", "11m"}};
    workdir.write("logs/A.json", "[]");
    open();
    // HUT has no file yet: it is the choice, though not in the list.
    EXPECT_EQ(items_of(find<QComboBox>("event_menu")), QStringList{"A"});
    EXPECT_EQ(text("event_entry"), "HUT");
    EXPECT_EQ(text("my_call_entry"), "YB8ABC");
    EXPECT_EQ(items_of(find<QComboBox>("band_menu")), (QStringList{"2m", "70cm"}));
    EXPECT_EQ(text("freq_entry"), "145.000");

    click("save_button");
    EXPECT_EQ(common::text_member(owner.map, "band"), "11m");
    EXPECT_EQ(common::text_member(owner.map, "mode"), "FM");
    EXPECT_EQ(common::text_member(owner.map, "freq"), "145.000");
}

// Names come from the .json files alone, sorted, without their extension. A.adi therefore adds no
// second A, and notes.txt is ignored.
TEST_F(SettingsWindowTest, EventMenuListsTheLogsAndChoosingOneFillsTheEntry) {
    workdir.write("logs/B.json", "[]");
    workdir.write("logs/A.json", "[]");
    workdir.write("logs/A.adi", "");
    workdir.write("logs/notes.txt", "");
    open();
    EXPECT_EQ(items_of(find<QComboBox>("event_menu")), (QStringList{"A", "B"}));
    choose("event_menu", "B");
    EXPECT_EQ(text("event_entry"), "B");
}

TEST_F(SettingsWindowTest, TypedEventIsUpperCasedWithUnderscoresAndCreatesNoFile) {
    open();
    type("event_entry", "hut sulteng");
    // Upper-casing happens in the entry while typing, but the space stays until saving, when it
    // becomes an underscore.
    EXPECT_EQ(text("event_entry"), "HUT SULTENG");
    click("save_button");

    EXPECT_EQ(common::text_member(owner.map, "event_name"), "HUT_SULTENG");
    EXPECT_TRUE(workdir.list("logs").isEmpty());
    EXPECT_EQ(owner.saves, 1);
    EXPECT_EQ(owner.refreshes, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(boxes().empty());
}

TEST_F(SettingsWindowTest, SaveWritesTheKeysInOrderAndKeepsForeignKeys) {
    // Here call_x is a key the window has no field for, and mode already exists ahead of the
    // others.
    owner.map = Json{{"call_x", 40}, {"mode", "CW"}};
    open();
    type("my_call_entry", "yb8abc");
    type("operator_entry", "");
    type("grid_entry", "oi20ab");
    click("save_button");

    // Existing keys keep their places, so call_x and mode stay in front, and the missing ones are
    // appended in the window's order. On an empty map mode comes between freq and band instead, as
    // the next test shows.
    EXPECT_EQ(keys_of(owner.map), (QStringList{"call_x", "mode", "event_name", "my_call", "operator",
                                               "my_grid", "freq", "band"}));
    EXPECT_EQ(owner.map["call_x"], 40);
    EXPECT_EQ(common::text_member(owner.map, "my_call"), "YB8ABC");
    EXPECT_EQ(common::text_member(owner.map, "operator"), "YB8ABC"); // empty operator: the station
    EXPECT_EQ(common::text_member(owner.map, "my_grid"), "OI20AB");
    EXPECT_EQ(common::text_member(owner.map, "mode"), "CW");
    EXPECT_EQ(common::text_member(owner.map, "band"), "40m");

    const auto written = common::load_settings("settings.json");
    ASSERT_TRUE(written.ok());
    // Compares the whole map, so the file must hold the foreign key and the same values as memory.
    EXPECT_EQ(*written->map, owner.map);
}

TEST_F(SettingsWindowTest, NewKeysOnAnEmptyMapComeInTheirOrder) {
    open();
    click("save_button");
    EXPECT_EQ(keys_of(owner.map),
              (QStringList{"event_name", "my_call", "operator", "my_grid", "freq", "mode", "band"}));
}

// Refusal comes before anything is stored: map, save count and refresh count stay as they were.
// The message quotes the name in upper case, and one of 65 characters is cut to 64 plus three dots
// so the box stays readable.
TEST_F(SettingsWindowTest, EmptyOrUnsafeEventNamesAreRefusedAndTheWindowStays) {
    struct Case {
        QString typed;
        QString message;
    };
    const std::vector<Case> cases = {
        {"", "Nama Event tidak boleh kosong!"},
        {"../x", "Nama Event tidak valid: ../X"},
        {"a/b", "Nama Event tidak valid: A/B"},
        {"a\\b", "Nama Event tidak valid: A\\B"},
        {"a:b", "Nama Event tidak valid: A:B"},
        {"a*b", "Nama Event tidak valid: A*B"},
        {"a?b", "Nama Event tidak valid: A?B"},
        {"a\"b", "Nama Event tidak valid: A\"B"},
        {"a<b>", "Nama Event tidak valid: A<B>"},
        {"a|b", "Nama Event tidak valid: A|B"},
        {"a..b", "Nama Event tidak valid: A..B"},
        {"a\tb", "Nama Event tidak valid: A\tB"},
        {QString(65, 'e'), "Nama Event tidak valid: " + QString(64, 'E') + "..."},
    };
    owner.map = Json{{"event_name", "HUT"}};
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The recorder accumulates across cases; without clearing, the check for exactly one box
        // would fail from the second case on.
        owner.recorders.boxes.calls.clear();
        // Set directly rather than typed, so characters such as the tab reach the entry as text
        // and not as key presses.
        find<QLineEdit>("event_entry")->setText(c.typed);
        click("save_button");
        EXPECT_EQ(boxes(), std::vector<BoxCall>{test_support::error("Error", c.message)});
        EXPECT_EQ(boxes().front().parent, window.get());
        EXPECT_EQ(owner.map, (Json{{"event_name", "HUT"}}));
        EXPECT_EQ(owner.saves, 0);
        EXPECT_EQ(owner.refreshes, 0);
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_TRUE(workdir.list("logs").isEmpty());
    EXPECT_FALSE(workdir.exists("settings.json"));
}

TEST_F(SettingsWindowTest, FrequencyWithADecimalCommaIsStoredWithADotAndOneThatIsNoNumberRefused) {
    owner.map = Json{{"event_name", "HUT"}};
    open();
    // Zero, negative values, a second separator, an inner space and a trailing dot are refused
    // along with plain text. The message repeats the input as typed, so "7,1,2" keeps its commas.
    for (const char* typed : {"abc", "", "0", "0.000", "-7.1", "7.1.2", "7,1,2", "7 135", "7."}) {
        SCOPED_TRACE(typed);
        owner.recorders.boxes.calls.clear();
        find<QLineEdit>("freq_entry")->setText(QString::fromLatin1(typed));
        click("save_button");
        EXPECT_EQ(boxes(), std::vector<BoxCall>{test_support::error(
                               "Error", QStringLiteral("Frekuensi tidak valid: ") + QLatin1String(typed))});
        EXPECT_EQ(owner.saves, 0);
        EXPECT_TRUE(window->isVisible());
    }
    owner.recorders.boxes.calls.clear();
    // Outer spaces are dropped and the comma becomes a dot, so " 7,135 " is stored as "7.135".
    find<QLineEdit>("freq_entry")->setText(QStringLiteral(" 7,135 "));
    click("save_button");
    EXPECT_EQ(boxes(), std::vector<BoxCall>{});
    EXPECT_EQ(common::text_member(owner.map, "freq"), QStringLiteral("7.135"));
}

// The upper edge of the length rule: 64 characters pass, while 65 are refused in the test of bad
// names.
TEST_F(SettingsWindowTest, EventNameOfSixtyFourCharactersIsTaken) {
    open();
    type("event_entry", QString(64, 'e'));
    click("save_button");
    EXPECT_EQ(boxes(), std::vector<BoxCall>{});
    EXPECT_EQ(common::text_member(owner.map, "event_name"), QString(64, 'E'));
}

TEST_F(SettingsWindowTest, FailedSettingsWriteKeepsTheValuesAndTheWindow) {
    owner.fail_save = true;
    open();
    type("event_entry", "jota");
    click("save_button");
    // The new values go into the map before the write and are not rolled back, so the application
    // uses them, and is refreshed, although the file was not written. The window stays open for
    // another try.
    EXPECT_EQ(common::text_member(owner.map, "event_name"), "JOTA");
    EXPECT_EQ(owner.saves, 1);
    EXPECT_EQ(owner.refreshes, 1);
    EXPECT_TRUE(window->isVisible());
    // The window stays on top: the failure's box must open over it, not behind it.
    EXPECT_EQ(owner.save_box_parent, window.get());
}

class DeleteEventTest : public SettingsWindowTest {
protected:
    // Two events with two files each: the tests that expect nothing to be deleted count on these
    // four. HUT is the current event, so it is the choice when the window opens.
    void SetUp() override {
        workdir.write("logs/HUT.json", "[]");
        workdir.write("logs/HUT.adi", "<eoh>\n");
        workdir.write("logs/OTHER.json", "[]");
        workdir.write("logs/OTHER.adi", "<eoh>\n");
        owner.map = Json{{"event_name", "HUT"}, {"my_call", "YB8ABC"}};
    }
    // Must match the window's question word for word, as the recorded boxes are compared by their
    // full text.
    static QString confirmation(const QString& event) {
        return QStringLiteral(
                   "Apakah Anda yakin ingin menghapus Event: '%1'?\nSemua data log JSON dan ADIF terkait "
                   "event ini akan dihapus permanen!")
            .arg(event);
    }
};

TEST_F(DeleteEventTest, DeletingTheCurrentEventSwitchesToDailyLog) {
    open();
    choose("event_menu", "HUT");
    click("delete_event_button");

    EXPECT_EQ(boxes(),
              (std::vector<BoxCall>{test_support::question("Konfirmasi Hapus", confirmation("HUT")),
                                    test_support::information("Sukses", "Event 'HUT' berhasil dihapus.")}));
    for (const auto& box : boxes()) {
        EXPECT_EQ(box.parent, window.get());
    }
    EXPECT_EQ(workdir.list("logs"), (QStringList{"OTHER.adi", "OTHER.json"}));
    // The stored event becomes DAILY_LOG, while the menu and entry below move on to OTHER, the
    // first log left. That is only the form's new choice; it would reach the map with a save.
    EXPECT_EQ(owner.map, (Json{{"event_name", "DAILY_LOG"}, {"my_call", "YB8ABC"}}));
    EXPECT_EQ(owner.saves, 1);
    EXPECT_EQ(*common::load_settings("settings.json")->map, owner.map);
    EXPECT_EQ(owner.refreshes, 1);
    EXPECT_EQ(items_of(find<QComboBox>("event_menu")), QStringList{"OTHER"});
    EXPECT_EQ(find<QComboBox>("event_menu")->currentText(), "OTHER");
    EXPECT_EQ(text("event_entry"), "OTHER");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(DeleteEventTest, DeletingAnotherEventKeepsTheCurrentOne) {
    open();
    choose("event_menu", "OTHER");
    click("delete_event_button");

    EXPECT_EQ(workdir.list("logs"), (QStringList{"HUT.adi", "HUT.json"}));
    EXPECT_EQ(common::text_member(owner.map, "event_name"), "HUT");
    // HUT is still current, so the settings did not change and nothing is written. The refresh
    // runs all the same, since a log has gone.
    EXPECT_EQ(owner.saves, 0);
    EXPECT_EQ(owner.refreshes, 1);
    EXPECT_EQ(items_of(find<QComboBox>("event_menu")), QStringList{"HUT"});
}

TEST_F(DeleteEventTest, DeletingTheLastEventLeavesDailyLogInTheList) {
    // Leaves OTHER.adi without its .json, so OTHER is no longer listed and HUT is the last event.
    // Deleting HUT must not touch that leftover file.
    QFile::remove(workdir.file("logs/OTHER.json"));
    open();
    click("delete_event_button");
    EXPECT_EQ(workdir.list("logs"), QStringList{"OTHER.adi"});
    EXPECT_EQ(items_of(find<QComboBox>("event_menu")), QStringList{"DAILY_LOG"});
    EXPECT_EQ(text("event_entry"), "DAILY_LOG");
}

TEST_F(DeleteEventTest, DailyLogIsProtected) {
    workdir.write("logs/DAILY_LOG.json", "[]");
    open();
    choose("event_menu", "DAILY_LOG");
    click("delete_event_button");
    // A warning is the only box: the refusal comes before the question, so no answer can lead to
    // deletion.
    EXPECT_EQ(boxes(), std::vector<BoxCall>{test_support::warning(
                           "Peringatan", "DAILY_LOG adalah log bawaan utama dan tidak boleh dihapus!")});
    EXPECT_TRUE(workdir.exists("logs/DAILY_LOG.json"));
    EXPECT_EQ(owner.refreshes, 0);
}

TEST_F(DeleteEventTest, AnsweringNoDeletesNothing) {
    // Makes the recorder answer no to the question; the other deletion tests rely on its default
    // of yes.
    owner.recorders.boxes.default_answer = false;
    open();
    click("delete_event_button"); // HUT, the current event, is the choice
    EXPECT_EQ(boxes(), std::vector<BoxCall>{test_support::question("Konfirmasi Hapus", confirmation("HUT"))});
    EXPECT_EQ(workdir.list("logs").size(), 4);
    EXPECT_EQ(common::text_member(owner.map, "event_name"), "HUT");
    EXPECT_EQ(owner.saves, 0);
    EXPECT_EQ(owner.refreshes, 0);
}

// From "logs", the name "../victim" would resolve to the two files written here beside the folder.
// They must keep their content, and the four logs must stay as well.
TEST_F(DeleteEventTest, AnEventNameFromTheSettingsFileNeverReachesOutsideLogs) {
    workdir.write("victim.json", "keep");
    workdir.write("victim.adi", "keep");
    owner.map = Json{{"event_name", "../victim"}};
    open();
    click("delete_event_button");
    EXPECT_EQ(workdir.read("victim.json"), "keep");
    EXPECT_EQ(workdir.read("victim.adi"), "keep");
    EXPECT_EQ(workdir.list("logs").size(), 4);
    // The event had no files in "logs"; the logger leaves it for DAILY_LOG.
    EXPECT_EQ(common::text_member(owner.map, "event_name"), "DAILY_LOG");
}

} // namespace
