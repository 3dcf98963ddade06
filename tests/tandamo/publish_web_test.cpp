// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/step_runner.h"
#include "tandamo/ui/logger_app.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_workdir.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using test_support::BoxCall;

namespace {

// Publishes a small event from the real window and checks the box shown, the files written and the
// folder opened. SetUp() puts the settings and a log of two contacts in place before a test builds
// its LoggerApp. publish() then clicks the button, lets the event loop run until a box is
// recorded, and hands that box back. It waits for a non-empty recorder, so a test clears the old
// calls before it starts another run.
class PublishWebTest : public test_support::WorkdirTest {
protected:
    void SetUp() override {
        workdir.write("settings.json", R"({"event_name": "HUT_81", "my_call": "8A81RI"})");
        // The file name matches event_name in the settings. Two different calls give the "2
        // kontak, 2 stasiun" and the two cards expected later.
        workdir.write("logs/HUT_81.json", R"([
            {"date": "20260817", "time": "080500", "call": "YB1ABC", "name": "Budi", "prov": "Bali",
             "operator": "YB0OPS", "mode": "SSB", "band": "40M", "freq": "7.135", "rst_s": "59", "rst_r": "59"},
            {"date": "20260817", "time": "090000", "call": "YC2XYZ", "name": "Sari", "prov": "Bali",
             "operator": "YB0OPS", "mode": "FT8", "band": "20M", "freq": "14.074", "rst_s": "-10", "rst_r": "-12"}
        ])");
    }

    // Presses "PUBLISH WEB" and waits, with the window's event loop running, for its box.
    BoxCall publish(tandamo::LoggerApp& app) {
        auto* button = app.findChild<QPushButton*>(QStringLiteral("publish_button"));
        // ASSERT_NE would not compile here, as it needs a function that returns void; hence the
        // EXPECT and the early return.
        EXPECT_NE(button, nullptr);
        if (button == nullptr) {
            return {};
        }
        EXPECT_EQ(button->text(), "PUBLISH WEB");
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !recorders.boxes.calls.empty(); }, 120000));
        // Waits for the button too, so the test goes on only once the window can publish again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 10000));
        // After a timeout an empty box is returned, as back() on an empty list is undefined.
        return recorders.boxes.calls.empty() ? BoxCall{} : recorders.boxes.calls.back();
    }

    test_support::Recorders recorders;
};

TEST_F(PublishWebTest, WritesTheSiteIntoWebEventAndOpensIt) {
    tandamo::LoggerApp app(recorders.services());
    app.show();
    if (qEnvironmentVariableIsSet("STATION_SCREENSHOT_DIR")) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
        app.grab().save(qEnvironmentVariable("STATION_SCREENSHOT_DIR") + QStringLiteral("/card_maker.png"));
    }
    const BoxCall box = publish(app);
    EXPECT_EQ(box.kind, BoxCall::Kind::information);
    EXPECT_EQ(box.title, "PUBLISH WEB");
    const QString site = QDir(workdir.path()).absoluteFilePath("web/HUT_81");
    EXPECT_EQ(box.text,
              QStringLiteral("Web tersimpan di %1: 2 kontak, 2 stasiun; 2 kartu dibuat, 0 tetap.").arg(site));
    EXPECT_TRUE(workdir.exists("web/HUT_81/index.html"));
    EXPECT_TRUE(workdir.exists("web/HUT_81/cards/QSL_YC2XYZ_20260817.pdf"));
    EXPECT_EQ(recorders.shell.opened_folders(), QStringList({site}));
    // The menu does the same, and keeps what is already made.
    recorders.boxes.calls.clear();
    app.findChild<QAction*>(QStringLiteral("publish_action"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorders.boxes.calls.empty(); }, 120000));
    EXPECT_TRUE(recorders.boxes.calls.back().text.endsWith("0 kartu dibuat, 2 tetap."));
}

TEST_F(PublishWebTest, AnUnreadableLogShowsAnErrorBox) {
    // Replaces the log from SetUp() with one cut off after a key, before the window exists.
    workdir.write("logs/HUT_81.json", "[{\"call\": ");
    tandamo::LoggerApp app(recorders.services());
    app.show();
    const BoxCall box = publish(app);
    EXPECT_EQ(box.kind, BoxCall::Kind::error);
    EXPECT_EQ(box.title, "Error");
    EXPECT_TRUE(box.text.startsWith("Gagal menerbitkan web: ")) << box.text.toStdString();
    EXPECT_FALSE(workdir.exists("web/HUT_81/index.html"));
}

} // namespace
