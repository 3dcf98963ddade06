#include "tandamo/ui/logger_app.h"
#include "tandamo/ui/preview_canvas.h"
#include "tandamo/ui/settings_window.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_workdir.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using test_support::BoxCall;
using test_support::Recorders;

namespace {

const char* const slider_keys[] = {"call_x", "call_y", "name_x", "name_y", "box_x", "box_y"};

class SettingsWindowTest : public test_support::WorkdirTest {
protected:
    // The main window, then its layout window opened from "SETTINGS".
    tandamo::SettingsWindow* open(const QByteArray& settings_json = {}) {
        if (!settings_json.isEmpty()) {
            workdir.write("settings.json", settings_json);
        }
        app = std::make_unique<tandamo::LoggerApp>(recorders.services());
        app->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app.get()));
        auto* button = app->findChild<QPushButton*>("settings_button");
        EXPECT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        auto* window = app->findChild<tandamo::SettingsWindow*>("settings_window");
        EXPECT_NE(window, nullptr);
        if (window != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }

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

    static QColor middle_pixel(QWidget* widget) {
        return widget->grab().toImage().pixelColor(10, widget->height() / 2);
    }

    Recorders recorders;
    std::unique_ptr<tandamo::LoggerApp> app;
};

TEST_F(SettingsWindowTest, DefaultMapStartsTheSlidersAndPutsThePreviewCallsignAtTheScaledPosition) {
    tandamo::SettingsWindow* window = open();
    ASSERT_NE(window, nullptr);

    EXPECT_EQ(window->windowTitle(), "Settings & QSL Preview");
    EXPECT_EQ(window->size(), QSize(950, 850));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(slider_values(window), std::vector<int>({40, 40, 40, 100, 40, 150}));
    EXPECT_EQ(window->findChild<QLabel*>("name_y_value")->text(), "100");
    EXPECT_EQ(slider(window, "call_x")->maximum(), 800);
    EXPECT_EQ(slider(window, "call_y")->maximum(), 450);

    const tandamo::PreviewCanvas* preview = window->preview();
    EXPECT_EQ(preview->picture().size(), QSize(480, 270));
    EXPECT_EQ(preview->call_rect().topLeft(), QPointF(24, 24));
    // No image/gambar.jpg: the plain preview background, here beyond every text and the box.
    EXPECT_EQ(preview->picture().pixelColor(470, 260), QColor("#2c3e50"));

    // The colour buttons are filled with their colours.
    EXPECT_EQ(middle_pixel(window->findChild<QPushButton*>("call_color_button")), QColor("#00ff00"));
    EXPECT_EQ(middle_pixel(window->findChild<QPushButton*>("name_color_button")), QColor("#ffffff"));
}

TEST_F(SettingsWindowTest, WithoutCardKeysEverySliderStartsAtZero) {
    tandamo::SettingsWindow* window = open(R"({"event_name": "HUT_RI_81", "my_call": "YB0ZZZ"})");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(slider_values(window), std::vector<int>({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(window->findChild<QLabel*>("box_y_value")->text(), "0");
    EXPECT_EQ(window->preview()->call_rect().topLeft(), QPointF(0, 0));
}

TEST_F(SettingsWindowTest, MovingASliderMovesThePreviewAndItsValue) {
    tandamo::SettingsWindow* window = open();
    ASSERT_NE(window, nullptr);
    const QImage before = window->preview()->picture();

    slider(window, "call_x")->setValue(300);
    slider(window, "call_y")->setValue(101);
    EXPECT_EQ(window->findChild<QLabel*>("call_x_value")->text(), "300");
    EXPECT_EQ(window->preview()->call_rect().topLeft(), QPointF(180, 60.6));
    EXPECT_NE(window->preview()->picture(), before);

    // Keyboard steps move by whole units.
    slider(window, "box_x")->setFocus();
    QTest::keyClick(slider(window, "box_x"), Qt::Key_Right);
    EXPECT_EQ(window->findChild<QLabel*>("box_x_value")->text(), "41");
}

TEST_F(SettingsWindowTest, ColourDialogCancelledChangesNothingAndAChoiceRepaints) {
    tandamo::SettingsWindow* window = open();
    ASSERT_NE(window, nullptr);
    const QImage before = window->preview()->picture();
    auto* call_button = window->findChild<QPushButton*>("call_color_button");
    auto* name_button = window->findChild<QPushButton*>("name_color_button");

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

    slider(window, "call_x")->setValue(123);
    slider(window, "name_y")->setValue(450);
    recorders.colors.answers = {QString("#abcdef")};
    QTest::mouseClick(window->findChild<QPushButton*>("call_color_button"), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>("save_settings_button"), Qt::LeftButton);

    EXPECT_EQ(workdir.read("settings.json"), QByteArray(R"({
    "event_name": "HUT_RI_81",
    "box_y": 7,
    "my_call": "YB0ZZZ",
    "operator": "YB0ZZZ",
    "freq": "7.135",
    "call_color": "#abcdef",
    "name_color": "#ffffff",
    "call_x": 123,
    "call_y": 0,
    "name_x": 0,
    "name_y": 450,
    "box_x": 0
})"));
    ASSERT_EQ(recorders.boxes.calls.size(), 1u);
    EXPECT_EQ(recorders.boxes.calls.front(),
              test_support::information("Success", "Settings berhasil disimpan!"));
    EXPECT_EQ(recorders.boxes.calls.front().parent, window.data());
    EXPECT_EQ(app->contact_model().rowCount(), 1);
    QTRY_VERIFY(window.isNull());
}

TEST_F(SettingsWindowTest, LayoutSaveAfterAnEventSwitchInTheLoggerKeepsTheNewEvent) {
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

    EXPECT_EQ(workdir.read("settings.json"), QByteArray(R"({
    "event_name": "NEW",
    "my_call": "YB0ZZZ",
    "call_x": 321,
    "mode": "CW",
    "call_color": "#00ff00",
    "name_color": "#ffffff",
    "call_y": 0,
    "name_x": 0,
    "name_y": 0,
    "box_x": 0,
    "box_y": 0
})"));
    // The card maker follows the logger to the new event.
    EXPECT_EQ(app->app_settings["event_name"], "NEW");
    EXPECT_TRUE(app->findChild<QLabel*>("event_label")->text().contains("NEW"));
}

TEST_F(SettingsWindowTest, FailedSaveIsReportedAndTheWindowStaysOpen) {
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
    QTest::qWait(10);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SettingsWindowTest, PreviewShowsTheBackgroundPictureResized) {
    QImage picture(1600, 900, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    ASSERT_TRUE(QDir().mkpath(workdir.file("image")));
    ASSERT_TRUE(picture.save(workdir.file("image/gambar.jpg"), "JPG", 95));
    tandamo::SettingsWindow* window = open();
    ASSERT_NE(window, nullptr);

    const QColor corner = window->preview()->picture().pixelColor(470, 260);
    EXPECT_NEAR(corner.red(), 200, 4);
    EXPECT_NEAR(corner.green(), 30, 4);
    EXPECT_NEAR(corner.blue(), 30, 4);
}

} // namespace
