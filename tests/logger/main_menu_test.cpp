// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/logger/logger_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

using namespace logger_test;

namespace {

class MainMenuTest : public LoggerWindowTest {
protected:
    QAction* action(const char* name) const {
        auto* found = app->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QWidget* settings_window() const {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QStringLiteral("settings_window") && top->isVisible()) {
                return top;
            }
        }
        return nullptr;
    }
    // What the window said and asked of the shell, then forgotten.
    std::pair<std::vector<BoxCall>, QStringList> said() {
        EXPECT_TRUE(app->steps()->wait_idle());
        QStringList shell;
        for (const test_support::ShellCall& call : rec.shell.calls) {
            shell.append(call.path + QLatin1Char(' ') + call.working_dir);
        }
        auto result = std::make_pair(rec.boxes.calls, shell);
        rec.boxes.calls.clear();
        rec.shell.calls.clear();
        return result;
    }
};

TEST_F(MainMenuTest, MenusComeInTheDesktopsOrder) {
    start();
    const auto* bar = app->findChild<QMenuBar*>(QStringLiteral("main_menu"));
    ASSERT_NE(bar, nullptr);
    QStringList menus;
    for (const QAction* menu : bar->actions()) {
        menus.append(menu->text());
    }
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&Berkas"), QStringLiteral("&Sunting"),
                                  QStringLiteral("&Bantuan")}));
    // The window's own actions, shared with its buttons and table.
    EXPECT_TRUE(
        app->findChild<QMenu*>(QStringLiteral("file_menu"))->actions().contains(app->statistics_action));
    EXPECT_TRUE(app->findChild<QMenu*>(QStringLiteral("edit_menu"))->actions().contains(app->edit_action));
    EXPECT_EQ(action("quit_action")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(action("help_action")->shortcut(), QKeySequence(QKeySequence::HelpContents));
}

// Each action of the file menu does what its button does: the same boxes, the same shell calls.
TEST_F(MainMenuTest, FileMenuActionsDoWhatTheirButtonsDo) {
    write_settings(station_settings());
    start();
    const std::pair<const char*, const char*> pairs[] = {
        {"qsl_action", "qsl_button"}, // no card maker beside the log: its warning
        {"pdf_action", "pdf_button"}, // no log yet: its warning
        {"adif_action", "adif_button"},
    };
    for (const auto& [menu, button] : pairs) {
        SCOPED_TRACE(menu);
        click(button);
        const auto by_button = said();
        EXPECT_FALSE(by_button.first.empty());
        action(menu)->trigger();
        EXPECT_EQ(said(), by_button);
    }

    // Saving: the contact typed goes into the log as with the button.
    type_contact(QStringLiteral("YB1ABC"));
    action("save_action")->trigger();
    EXPECT_EQ(read_log().size(), 1u);
    EXPECT_EQ(entry("callsign_entry")->text(), QString());

    action("settings_action")->trigger();
    ASSERT_NE(settings_window(), nullptr);
    settings_window()->close();
}

TEST_F(MainMenuTest, QuitClosesTheWindowByItsShortcut) {
    start_shown();
    QTest::keyClick(app.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->isVisible(); }, 5000));
}

// Help opens the README that came with the programs; About names the program, its version, the
// licence and the libraries it runs with.
TEST_F(MainMenuTest, HelpMenuOpensTheReadmeAndTellsAboutTheProgram) {
    start_shown();
    QTest::keySequence(app.get(), QKeySequence::HelpContents);
    ASSERT_EQ(rec.shell.opened_folders().size(), 1);
    EXPECT_TRUE(rec.shell.opened_folders()[0].endsWith(QStringLiteral("/README.md")));
    EXPECT_TRUE(QFileInfo(rec.shell.opened_folders()[0]).isFile());

    action("about_action")->trigger();
    ASSERT_EQ(rec.boxes.calls.size(), 1u);
    EXPECT_EQ(rec.boxes.calls[0].title, QStringLiteral("Tentang 7ZQK Logger"));
    const QString text = rec.boxes.calls[0].text;
    for (const QString& part :
         {QStringLiteral("7ZQK Logger " STATION_VERSION), QStringLiteral("GNU General Public License"),
          QStringLiteral("Qt ") + QLatin1String(qVersion()), QStringLiteral("Hamlib 4."),
          QStringLiteral("libpq 1"), QStringLiteral("libharu 2.")}) {
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " not in " << text.toStdString();
    }
}

// Escape closes the settings window as its close button does: nothing typed there is kept.
TEST_F(MainMenuTest, EscapeClosesTheSettingsWindowWithoutSaving) {
    write_settings(station_settings());
    const QByteArray before = workdir.read(QStringLiteral("settings.json"));
    start_shown();
    action("settings_action")->trigger();
    QWidget* window = settings_window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), app.get()) << "not transient for the main window";
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 5000));
    auto* call = window->findChild<QLineEdit*>(QStringLiteral("my_call_entry"));
    ASSERT_NE(call, nullptr);
    call->setText(QStringLiteral("YB9NEW"));
    QTest::keyClick(call, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings_window() == nullptr; }, 5000));
    EXPECT_EQ(workdir.read(QStringLiteral("settings.json")), before);
    EXPECT_EQ(app->app_settings["my_call"], "YB0XYZ");
}

} // namespace
