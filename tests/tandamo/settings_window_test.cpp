// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/translations.h"
#include "tandamo/ui/logger_app.h"
#include "tandamo/ui/preview_canvas.h"
#include "tandamo/ui/settings_window.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_workdir.h"
#include "tests/tandamo/card_test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using test_support::BoxCall;
using test_support::Recorders;

namespace {

// The order is shared: slider_values() returns its numbers in it, and the expected vectors and
// Layout::values below are indexed by it. In {40, 40, 40, 100, 40, 150} the fourth number, 100, is
// therefore name_y. A key added or moved here shifts all those lists.
const char* const slider_keys[] = {"call_x", "call_y", "name_x", "name_y", "box_x", "box_y"};

// Each test gets its own work folder, and the app runs on services from the recorders, so message
// boxes and colour dialogs are answered and noted without a user. open() starts the app and
// returns its layout window; the tests then find the window's widgets by object name.
class SettingsWindowTest : public test_support::WorkdirTest {
protected:
    // The main window, then its layout window opened from "SETTINGS".
    tandamo::SettingsWindow* open(const QByteArray& settings_json = {}) {
        // An empty argument leaves settings.json untouched, so a second open() in a test starts
        // from what the first window saved. The file has to be in place before the app is built.
        if (!settings_json.isEmpty()) {
            workdir.write("settings.json", settings_json);
        }
        // The assignment destroys the app of an earlier open() call, and with it the layout window
        // found below it. Raw pointers from that earlier call must not be used afterwards.
        app = std::make_unique<tandamo::LoggerApp>(recorders.services());
        app->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        auto* button = app->findChild<QPushButton*>("settings_button");
        // ASSERT macros return without a value and so cannot be used in a function that returns a
        // pointer. The checks here only record a failure; callers assert on the result themselves.
        EXPECT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        auto* window = app->findChild<tandamo::SettingsWindow*>("settings_window");
        EXPECT_NE(window, nullptr);
        if (window != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }

    // Finds a slider by its object name: "call_x" gives "call_x_slider". A key without a slider
    // yields null, which the callers dereference unchecked, so keys must match the names the
    // window sets.
    static QSlider* slider(QWidget* window, const char* key) {
        return window->findChild<QSlider*>(QStringLiteral("%1_slider").arg(QLatin1String(key)));
    }

    static std::vector<int> slider_values(QWidget* window) {
        std::vector<int> values;
        for (const char* key : slider_keys) {
            values.push_back(slider(window, key)->value());
        }
        return values;
    }

    // Samples 10 px from the left edge at half height, away from the middle where a button
    // normally draws its label, so the result is the fill colour. grab() renders the widget
    // itself, so a window lying over it does not matter.
    static QColor middle_pixel(QWidget* widget) {
        return widget->grab().toImage().pixelColor(10, widget->height() / 2);
    }

    // Declared before the app so that it is destroyed after it: the app's services report to these
    // recorders for as long as the app lives.
    Recorders recorders;
    std::unique_ptr<tandamo::LoggerApp> app;
};

// The width stays 950 and the height is 85 percent of the screen, cut to a whole number and capped
// at 850. For 1366 x 768 the height is int(652.8) = 652, so x = (1366 - 950) / 2 = 208 and y =
// (768 - 652) / 2 = 58. On an 800 px wide screen the same centring gives x = -75.
TEST(LayoutWindowGeometry, IsCentredAndAtMost85PercentOfTheScreenHigh) {
    struct Case {
        QSize screen;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {{1920, 1080}, {485, 115, 950, 850}}, // 918 px would exceed the cap
        {{1366, 768}, {208, 58, 950, 652}},   // int(768 * 0.85)
        {{800, 600}, {-75, 45, 950, 510}},    // narrower than the window
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        EXPECT_EQ(tandamo::layout_window_geometry(c.screen), c.expected);
    }
}

TEST_F(SettingsWindowTest, DefaultMapStartsTheSliders) {
    tandamo::SettingsWindow* window = open();
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(window->windowTitle(), "Settings & QSL Preview");
    // The screen of the test machine is not known, so the expected size is computed from the area
    // available on the window's own screen, not written as numbers.
    EXPECT_EQ(window->size(),
              tandamo::layout_window_geometry(window->screen()->availableGeometry().size()).size());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->isWindow());
    // These are the values with no settings.json at all. A file that exists but has no card keys
    // starts call_x and name_x at 400 instead, as the next test shows.
    EXPECT_EQ(slider_values(window), std::vector<int>({40, 40, 40, 100, 40, 150}));
    EXPECT_EQ(window->findChild<QLabel*>("name_y_value")->text(), "100");
    // Sliders count in card pixels, and the card is 800 x 450. The preview shows it at 0.6 of that
    // size, 480 x 270, so its pixel (470, 260) lies near (783, 433) on the card.
    EXPECT_EQ(slider(window, "call_x")->maximum(), 800);
    EXPECT_EQ(slider(window, "call_y")->maximum(), 450);

    const tandamo::PreviewCanvas* preview = window->preview();
    EXPECT_EQ(preview->picture().size(), QSize(480, 270));
    // No image/gambar.jpg: the card's plain background, here beyond every text and the box.
    EXPECT_EQ(preview->picture().pixelColor(470, 260), QColor(30, 39, 46));

    // The colour buttons are filled with their colours.
    EXPECT_EQ(middle_pixel(window->findChild<QPushButton*>("call_color_button")), QColor("#00ff00"));
    EXPECT_EQ(middle_pixel(window->findChild<QPushButton*>("name_color_button")), QColor("#ffffff"));
}

// The window starts from the card: every slider and colour starts where the card puts its
// element, whatever the settings hold, so that a save without a move changes no card.
TEST_F(SettingsWindowTest, SlidersStartWhereTheCardIsDrawnAndASaveWithoutAMoveChangesNoCard) {
    struct Case {
        const char* what;
        QByteArray settings;
        std::vector<int> sliders;
        const char* call_color;
        const char* name_color;
    };
    // The last case shows how odd values are read: the text "123.9" becomes 123, 1e300 is held to
    // the slider's maximum of 450, -5 is raised to 0, and a colour that cannot be read falls back
    // to white. A missing name_x takes the value of call_x, here 123, and colours come back in
    // lower case.
    const Case cases[] = {
        {"no card keys (the logger wrote the file)",
         R"({"event_name": "HUT_RI_81", "my_call": "YB0ZZZ"})",
         {400, 40, 400, 100, 40, 150},
         "#00ff00",
         "#ffffff"},
        {"the card maker's defaults",
         R"({"call_color": "#00ff00", "name_color": "#ffffff", "call_x": 40, "call_y": 40, "name_x": 40,
             "name_y": 100, "box_x": 40, "box_y": 150})",
         {40, 40, 40, 100, 40, 150},
         "#00ff00",
         "#ffffff"},
        {"only the callsign placed: the name follows it",
         R"({"call_x": 200, "call_color": "#FF8800"})",
         {200, 40, 200, 100, 40, 150},
         "#ff8800",
         "#ffffff"},
        {"hand-edited values",
         R"({"call_x": "123.9", "box_y": 1e300, "name_y": -5, "name_color": "not a colour"})",
         {123, 40, 123, 0, 40, 450},
         "#00ff00",
         "#ffffff"},
    };
    // One fixed contact is drawn before and after the save, so a difference between the two
    // pictures can only come from the settings.
    const common::Json qso = {{"CALL", "YC2XYZ"}, {"QSO_DATE", "20260505"}, {"TIME_ON", "101500"},
                              {"MODE", "SSB"},    {"BAND", "40M"},          {"FREQ", "7.135"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is destroyed some time after a save. QPointer turns null when that happens,
        // which the wait below relies on; a raw pointer would dangle.
        QPointer<tandamo::SettingsWindow> window = open(c.settings);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(slider_values(window), c.sliders);
        EXPECT_EQ(window->findChild<QLabel*>("call_x_value")->text(), QString::number(c.sliders[0]));
        EXPECT_EQ(window->call_color(), c.call_color);
        EXPECT_EQ(window->name_color(), c.name_color);
        EXPECT_EQ(middle_pixel(window->findChild<QPushButton*>("call_color_button")), QColor(c.call_color));

        // Drawn from the settings as loaded, before the save fills in the missing keys. The first
        // case has no call_x, so this picture shows where the card puts the callsign on its own,
        // and the saved 400 has to give the same picture.
        const QImage before = app->renderer().render_card(qso, app->app_settings);
        QTest::mouseClick(window->findChild<QPushButton*>("save_settings_button"), Qt::LeftButton);
        QTRY_VERIFY(window.isNull());
        EXPECT_EQ(app->renderer().render_card(qso, app->app_settings), before);
        recorders.boxes.calls.clear();
    }
}

// The preview shows a worked station, never the station's own call: the newest contact of the list
// as its card shows it, or a sample when the list is empty.
TEST_F(SettingsWindowTest, PreviewShowsAWorkedStation) {
    // No event is named and no log exists yet, so the list is empty and the window has to use its
    // sample contact.
    tandamo::SettingsWindow* empty = open(R"({"my_call": "YB0ZZZ"})");
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(common::text_member(empty->sample_contact(), "CALL"), "YB0ZZZ");
    EXPECT_FALSE(common::text_member(empty->sample_contact(), "CALL").isEmpty());
    empty->close();

    // Settings without an event_name use the DAILY log. YD3QRS is the newest contact: it is last
    // in the file and has the later date.
    workdir.write("logs/DAILY.adi", "<EOH>\n<call:6>YC2XYZ <qso_date:8>20260501 <band:3>20m <EOR>\n"
                                    "<call:6>YD3QRS <qso_date:8>20260502 <time_on:6>101500 <band:3>40m "
                                    "<freq:5>7.135 <mode:3>SSB <EOR>\n");
    // The ADIF records carry no name; the JSON log of the same event supplies the one for YD3QRS.
    workdir.write("logs/DAILY.json", R"([{"call": "YD3QRS", "name": "Siti Rahayu"}])");
    tandamo::SettingsWindow* window = open(R"({"my_call": "YB0ZZZ"})");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(common::text_member(window->sample_contact(), "CALL"), "YD3QRS");
    const QImage card = app->renderer().render_card(window->sample_contact(), app->app_settings);
    // The pictures are compared pixel for pixel, so the preview has to be scaled to the same size
    // and with the same smooth transformation as here. Another scaling mode would fail even with
    // the right contact.
    EXPECT_EQ(window->preview()->picture(),
              card.scaled(480, 270, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

TEST_F(SettingsWindowTest, MovingASliderMovesThePreviewAndItsValue) {
    tandamo::SettingsWindow* window = open();
    ASSERT_NE(window, nullptr);
    const QImage before = window->preview()->picture();

    // Label and preview are read straight after setValue(), with no event loop in between, so both
    // have to be updated within the slider's change signal. Delaying the redraw with a timer would
    // break this test.
    slider(window, "call_x")->setValue(300);
    EXPECT_EQ(window->findChild<QLabel*>("call_x_value")->text(), "300");
    EXPECT_NE(window->preview()->picture(), before);

    // Keyboard steps move by whole units.
    slider(window, "box_x")->setFocus();
    // box_x starts at 40 and one key press adds a single step of 1, giving 41.
    QTest::keyClick(slider(window, "box_x"), Qt::Key_Right);
    EXPECT_EQ(window->findChild<QLabel*>("box_x_value")->text(), "41");
}

TEST_F(SettingsWindowTest, ColourDialogCancelledChangesNothingAndAChoiceRepaints) {
    tandamo::SettingsWindow* window = open();
    ASSERT_NE(window, nullptr);
    const QImage before = window->preview()->picture();
    auto* call_button = window->findChild<QPushButton*>("call_color_button");
    auto* name_button = window->findChild<QPushButton*>("name_color_button");

    // Answers are used up in order, one for each dialog: nullopt stands for a cancelled dialog,
    // then the second dialog returns a colour. The window keeps the choice in lower case,
    // "#ff8000".
    recorders.colors.answers = {std::nullopt, QString("#FF8000")};
    QTest::mouseClick(call_button, Qt::LeftButton);
    EXPECT_EQ(window->call_color(), "#00ff00");
    EXPECT_EQ(window->preview()->picture(), before);
    EXPECT_EQ(middle_pixel(call_button), QColor("#00ff00"));

    QTest::mouseClick(name_button, Qt::LeftButton);
    EXPECT_EQ(window->name_color(), "#ff8000");
    EXPECT_NE(window->preview()->picture(), before);
    EXPECT_EQ(middle_pixel(name_button), QColor("#ff8000"));

    using Request = std::pair<QString, QString>;
    // Each request holds the colour the dialog opens with and its title. The cancelled dialog is
    // noted too, and the second opens with the name's own colour, untouched by the first.
    EXPECT_EQ(recorders.colors.requests,
              std::vector<Request>({{"#00ff00", "Pilih Warna Callsign"}, {"#ffffff", "Pilih Warna Nama"}}));
    EXPECT_TRUE(recorders.boxes.calls.empty());
}

TEST_F(SettingsWindowTest, SaveStoresTheLayoutInOrderKeepsOtherKeysRebuildsTheListAndCloses) {
    // box_y already in the file keeps its place; the logger's keys stay as they are.
    QPointer<tandamo::SettingsWindow> window = open(
        R"({"event_name": "HUT_RI_81", "box_y": "7", "my_call": "YB0ZZZ", "operator": "YB0ZZZ", "freq": "7.135"})");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(app->contact_model().rowCount(), 0);
    // A contact the logger saves meanwhile shows after the rebuild.
    workdir.write("logs/HUT_RI_81.adi", "<call:6>YB1ABC <qso_date:8>20260505 <EOR>\n");

    // Only call_x moves here. name_x took its start value of 400 from call_x when the window
    // opened and does not follow the slider afterwards, so the file below holds call_x 123 and
    // name_x 400.
    slider(window, "call_x")->setValue(123);
    slider(window, "name_y")->setValue(450);
    recorders.colors.answers = {QString("#abcdef")};
    QTest::mouseClick(window->findChild<QPushButton*>("call_color_button"), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>("save_settings_button"), Qt::LeftButton);

    // The whole file is compared as bytes, so key order, indent and number form all count. Keys
    // already present keep their place, with box_y turning from the text "7" into the number 7;
    // missing layout keys are added at the end in a fixed order.
    EXPECT_EQ(workdir.read("settings.json"), QByteArray(R"({
    "event_name": "HUT_RI_81",
    "box_y": 7,
    "my_call": "YB0ZZZ",
    "operator": "YB0ZZZ",
    "freq": "7.135",
    "call_color": "#abcdef",
    "name_color": "#ffffff",
    "call_x": 123,
    "call_y": 40,
    "name_x": 400,
    "name_y": 450,
    "box_x": 40
})"));
    ASSERT_EQ(recorders.boxes.calls.size(), 1u);
    EXPECT_EQ(recorders.boxes.calls.front(),
              test_support::information("Success", "Settings berhasil disimpan!"));
    // The window still exists when the click returns, because it is destroyed later from the event
    // loop. Its pointer has to be compared before the waits below let that happen.
    EXPECT_EQ(recorders.boxes.calls.front().parent, window.data());
    // Read again on a worker, the rows shown meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(app->contact_model().rowCount(), 1, 60000);
    QTRY_VERIFY(window.isNull());
}

TEST_F(SettingsWindowTest, LayoutSaveAfterAnEventSwitchInTheLoggerKeepsTheNewEvent) {
    // The file holds call_x but no name_x, so the name starts at 5 with the callsign. That is
    // where the name_x of 5 in the saved file comes from.
    QPointer<tandamo::SettingsWindow> window =
        open(R"({"event_name": "OLD", "my_call": "YB0ZZZ", "call_x": 5})");
    ASSERT_FALSE(window.isNull());
    // The logger switches the event while the card maker runs.
    workdir.write("settings.json", R"({
    "event_name": "NEW",
    "my_call": "YB0ZZZ",
    "call_x": 5,
    "mode": "CW"
})");
    slider(window, "call_x")->setValue(321);
    QTest::mouseClick(window->findChild<QPushButton*>("save_settings_button"), Qt::LeftButton);

    // The save has to start from the file as it is now, not from the settings read when the window
    // opened: writing those back would restore the event OLD and drop the mode key. Only the
    // layout keys are replaced or added.
    EXPECT_EQ(workdir.read("settings.json"), QByteArray(R"({
    "event_name": "NEW",
    "my_call": "YB0ZZZ",
    "call_x": 321,
    "mode": "CW",
    "call_color": "#00ff00",
    "name_color": "#ffffff",
    "call_y": 40,
    "name_x": 5,
    "name_y": 100,
    "box_x": 40,
    "box_y": 150
})"));
    // The card maker follows the logger to the new event.
    EXPECT_EQ(app->app_settings["event_name"], "NEW");
    EXPECT_TRUE(app->findChild<QLabel*>("event_label")->text().contains("NEW"));
}

TEST_F(SettingsWindowTest, FailedSaveIsReportedAndTheWindowStaysOpen) {
    // Opened without settings on purpose: no settings.json exists yet, so the folder made below
    // can take that name.
    tandamo::SettingsWindow* window = open();
    ASSERT_NE(window, nullptr);
    // A folder where settings.json belongs cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(workdir.file("settings.json")));

    QTest::mouseClick(window->findChild<QPushButton*>("save_settings_button"), Qt::LeftButton);
    ASSERT_EQ(recorders.boxes.calls.size(), 1u);
    const BoxCall& box = recorders.boxes.calls.front();
    EXPECT_EQ(box.kind, BoxCall::Kind::error);
    EXPECT_TRUE(box.text.startsWith("Gagal menyimpan settings: ")) << box.text.toStdString();
    // The layout window stays on top: a box of the main window would hide behind it.
    EXPECT_EQ(box.parent, window);
    // After a successful save the window goes away only once events are processed. Running the
    // loop briefly gives a wrongly requested close the chance to happen before visibility is
    // checked.
    QTest::qWait(10);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SettingsWindowTest, PreviewShowsTheBackgroundPictureResized) {
    // At 1600 x 900 the picture has twice the card's width and height, so it has to be scaled
    // down. It must be on disk before the window opens.
    QImage picture(1600, 900, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    ASSERT_TRUE(QDir().mkpath(workdir.file("image")));
    ASSERT_TRUE(picture.save(workdir.file("image/gambar.jpg"), "JPG", 95));
    tandamo::SettingsWindow* window = open();
    ASSERT_NE(window, nullptr);

    const QColor corner = window->preview()->picture().pixelColor(470, 260);
    // JPEG is lossy and the picture is scaled on its way, so each colour channel may be off by up
    // to 4.
    EXPECT_NEAR(corner.red(), 200, 4);
    EXPECT_NEAR(corner.green(), 30, 4);
    EXPECT_NEAR(corner.blue(), 30, 4);
}

// The preview is the card: scaled up to the card's size, its callsign, name and data box stand
// where the card puts them, and what is saved makes that card.
TEST_F(SettingsWindowTest, PreviewShowsTheCardTheSlidersMake) {
    QPointer<tandamo::SettingsWindow> window = open(R"({"my_call": "YB0ZZZ", "call_color": "#00ff00",
        "name_color": "#ff00ff", "call_x": 40, "call_y": 40, "name_x": 40, "name_y": 100, "box_x": 40, "box_y": 150})");
    ASSERT_NE(window, nullptr);
    // Each element has a colour of its own, so its pixels can be told from the others and from the
    // dark background. The thresholds are loose because smoothing blends the edges: a green of 160
    // with red and blue at 60 still counts as callsign.
    const auto call_green = [](QRgb p) { return qGreen(p) > 150 && qRed(p) < 100 && qBlue(p) < 100; };
    const auto name_magenta = [](QRgb p) { return qRed(p) > 150 && qBlue(p) > 150 && qGreen(p) < 100; };
    const auto box_white = [](QRgb p) { return qRed(p) > 170 && qGreen(p) > 170 && qBlue(p) > 170; };
    struct Layout {
        const char* what;
        std::vector<int> values; // call_x, call_y, name_x, name_y, box_x, box_y
    };
    const Layout layouts[] = {
        {"as saved", {40, 40, 40, 100, 40, 150}},
        {"moved", {200, 250, 260, 20, 330, 380}},
        {"callsign near the right edge", {560, 0, 0, 80, 0, 200}},
    };
    // Kept outside the loop because the last layout's card is compared after the save with the one
    // drawn from the stored settings.
    QImage card;
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        for (size_t i = 0; i < layout.values.size(); ++i) {
            slider(window, slider_keys[i])->setValue(layout.values[i]);
        }
        // current_settings() reads the sliders as they stand, so this full-size card is drawn from
        // values not saved yet.
        card = window->preview_card(window->current_settings());
        ASSERT_FALSE(card.isNull());
        const QImage preview = window->preview()->picture();
        EXPECT_EQ(preview, card.scaled(480, 270, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

        // Scaling back from 480 to 800 px makes each preview pixel about 1.67 card pixels wide.
        // The edges can therefore shift a little, which the tolerance of 2 below allows for.
        const QImage enlarged = preview.scaled(800, 450, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (const auto& [element, ink] : std::vector<std::pair<const char*, std::function<bool(QRgb)>>>{
                 {"callsign", call_green}, {"name", name_magenta}, {"box", box_white}}) {
            SCOPED_TRACE(element);
            const QRect on_card = card_test::ink_box(card, ink);
            const QRect on_preview = card_test::ink_box(enlarged, ink);
            // Without this check an element missing from the card would leave an empty rectangle,
            // and comparing edges with it would say nothing.
            ASSERT_FALSE(on_card.isNull());
            EXPECT_NEAR(on_preview.left(), on_card.left(), 2);
            EXPECT_NEAR(on_preview.top(), on_card.top(), 2);
            EXPECT_NEAR(on_preview.right(), on_card.right(), 2);
            EXPECT_NEAR(on_preview.bottom(), on_card.bottom(), 2);
        }
    }

    // Taken before the click, since the save closes the window. The sliders still hold the last
    // layout, and PREVIEW NAME is the name the preview writes on its card, so the saved settings
    // have to give exactly the same picture.
    const common::Json sample = window->sample_contact();
    QTest::mouseClick(window->findChild<QPushButton*>("save_settings_button"), Qt::LeftButton);
    EXPECT_EQ(app->renderer().render_card(sample, app->app_settings, QStringLiteral("PREVIEW NAME")), card);
}

// On a 1366 x 768 screen the window is 652 px high, on a 1024 x 600 one 510 px: the form scrolls,
// and its last button can be reached and works.
TEST_F(SettingsWindowTest, EverythingIsReachableOnASmallScreen) {
    tandamo::SettingsWindow* window = open();
    ASSERT_NE(window, nullptr);
    auto* panel = window->findChild<QScrollArea*>("settings_panel");
    auto* save = window->findChild<QPushButton*>("save_settings_button");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(save, nullptr);
    // Translates the widget's rectangle into the area's coordinates and asks for all of it to fit;
    // a widget cut off at an edge does not count as inside.
    const auto inside = [](QWidget* area, QWidget* widget) {
        return area->rect().contains(QRect(widget->mapTo(area, QPoint(0, 0)), widget->size()));
    };
    for (const QSize screen : {QSize(1366, 768), QSize(1024, 600)}) {
        SCOPED_TRACE(testing::Message() << screen.width() << "x" << screen.height());
        // Resizes the window to what it would get on such a screen, whatever the real screen is:
        // 950 x 652, then 950 x 510.
        window->resize(tandamo::layout_window_geometry(screen).size());
        // The new layout and scroll range are applied by posted events, so these have to run
        // before positions are measured.
        QApplication::processEvents();
        EXPECT_TRUE(inside(window, panel));
        EXPECT_TRUE(inside(window, window->preview()));
        // A range above 0 means the form is taller than its panel. Without that, the save button
        // would be visible anyway and the scrolling below would prove nothing.
        EXPECT_GT(panel->verticalScrollBar()->maximum(), 0);
        panel->ensureWidgetVisible(save);
        EXPECT_TRUE(inside(panel->viewport(), save));
    }
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(recorders.boxes.calls,
              std::vector<BoxCall>({test_support::information("Success", "Settings berhasil disimpan!")}));
}

// The language row sets the `language` that both programs start in; Indonesian, the default,
// writes no key (the save test above shows the whole file).
TEST_F(SettingsWindowTest, LanguageRowSetsTheLanguageOfBothPrograms) {
    QPointer<tandamo::SettingsWindow> window = open(R"({"event_name": "HUT_RI_81"})");
    ASSERT_NE(window, nullptr);
    auto* menu = window->findChild<QComboBox*>("language_menu");
    ASSERT_NE(menu, nullptr);
    // Each entry carries its language code as data. The test selects by code, so the names shown
    // in the menu can change freely.
    EXPECT_EQ(menu->currentData().toString(), QStringLiteral("id"));
    menu->setCurrentIndex(menu->findData(QStringLiteral("en")));
    QTest::mouseClick(window->findChild<QPushButton*>("save_settings_button"), Qt::LeftButton);
    // Reads the file back through the function that picks the start language, so the key the
    // window writes and the key read at start have to agree.
    EXPECT_EQ(common_ui::chosen_language({}, workdir.file("settings.json")), QStringLiteral("en"));
    QTRY_VERIFY(window.isNull());

    // Called without settings, so the file just saved stays in place and the new window has to
    // start from it.
    window = open();
    ASSERT_NE(window, nullptr);
    menu = window->findChild<QComboBox*>("language_menu");
    EXPECT_EQ(menu->currentData().toString(), QStringLiteral("en"));
}

} // namespace
