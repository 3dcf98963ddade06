// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/house_json.h"
#include "tandamo/ui/logger_app.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_workdir.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

using test_support::BoxCall;

namespace {

// Drives a real LoggerApp window by its menu actions, buttons and keys, and checks what comes out
// of it through the recorders: message boxes shown and paths opened. A test calls start() first,
// since action() looks inside the window that start() creates. Box calls pile up in the recorder,
// so a test that compares two runs copies and clears them in between. The layout window is found
// among the application's top-level widgets, not through app.
class MainMenuTest : public test_support::WorkdirTest {
protected:
    // Declared before app, so it is destroyed after the window that was built on its services().
    test_support::Recorders recorders;
    std::unique_ptr<tandamo::LoggerApp> app;

    void start() {
        app = std::make_unique<tandamo::LoggerApp>(recorders.services());
        app->show();
        app->activateWindow();
        // The keys sent later rely on an active window, as Qt matches shortcuts against the active
        // one. A failing ASSERT here ends start() alone, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.get()));
    }
    QAction* action(const char* name) const {
        auto* found = app->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QWidget* settings_window() {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // A closed window may still exist as an object, so only a visible one counts; nullptr
            // is how a test sees that it was closed.
            if (top->objectName() == QStringLiteral("settings_window") && top->isVisible()) {
                return top;
            }
        }
        return nullptr;
    }
};

// The file menu's actions do what the buttons do: the whole list's cards (none here, so its count)
// and the layout window.
TEST_F(MainMenuTest, FileMenuActionsDoWhatTheirButtonsDo) {
    start();
    const auto* bar = app->findChild<QMenuBar*>(QStringLiteral("main_menu"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->actions().first()->text(), QStringLiteral("&Berkas"));
    EXPECT_EQ(bar->actions().last()->text(), QStringLiteral("&Bantuan"));
    EXPECT_TRUE(bar->actions().first()->menu()->actions().contains(app->publish_action()));

    QTest::mouseClick(app->findChild<QPushButton*>(QStringLiteral("batch_button")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!recorders.boxes.calls.empty(), 30000);
    // The button's run gives the expected value for the menu's. It is copied and the recorder
    // cleared, or the next wait would end at once on the old box.
    const std::vector<BoxCall> by_button = recorders.boxes.calls;
    recorders.boxes.calls.clear();
    action("batch_action")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!recorders.boxes.calls.empty(), 30000);
    EXPECT_EQ(recorders.boxes.calls, by_button);

    action("settings_action")->trigger();
    ASSERT_NE(settings_window(), nullptr);
    EXPECT_EQ(settings_window()->parentWidget(), app.get()) << "not transient for the main window";
    settings_window()->close();

    // The layout window took the focus, so the main window is made active again for Ctrl+Q to
    // reach it.
    QApplication::setActiveWindow(app.get());
    QTest::keyClick(app.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->isVisible(); }, 5000));
}

TEST_F(MainMenuTest, HelpMenuOpensTheReadmeAndTellsAboutTheProgram) {
    start();
    QTest::keySequence(app.get(), QKeySequence::HelpContents);
    ASSERT_EQ(recorders.shell.opened_folders().size(), 1);
    EXPECT_TRUE(QFileInfo(recorders.shell.opened_folders()[0]).isFile());
    EXPECT_TRUE(recorders.shell.opened_folders()[0].endsWith(QStringLiteral("/README.md")));

    action("about_action")->trigger();
    ASSERT_EQ(recorders.boxes.calls.size(), 1u);
    EXPECT_EQ(recorders.boxes.calls[0].title, QStringLiteral("Tentang 7ZQK QSL Cards"));
    const QString text = recorders.boxes.calls[0].text;
    for (const QString& part :
         {QStringLiteral("7ZQK QSL Cards " STATION_VERSION), QStringLiteral("GNU General Public License"),
          QStringLiteral("Qt ") + QLatin1String(qVersion()), QStringLiteral("libharu 2.")}) {
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " not in " << text.toStdString();
    }
}

// Escape closes the layout window as its close button does: a moved slider is not saved.
TEST_F(MainMenuTest, EscapeClosesTheLayoutWindowWithoutSaving) {
    start();
    action("settings_action")->trigger();
    QWidget* window = settings_window();
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 5000));
    auto* slider = window->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    // Gives the window a change to lose; without it the missing settings.json below would prove
    // nothing.
    slider->setValue(slider->value() + 10);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return settings_window() == nullptr; }, 5000));
    EXPECT_FALSE(workdir.exists(QStringLiteral("settings.json")));
    EXPECT_TRUE(recorders.boxes.calls.empty());
}

} // namespace
