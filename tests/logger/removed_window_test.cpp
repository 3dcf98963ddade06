// SPDX-License-Identifier: GPL-3.0-or-later
// The "Terhapus" list of an event in files: what it shows, and the restore of a chosen contact.
#include "logger/ui/removed_window.h"
#include "tests/logger/logger_window_fixture.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>

using common::Json;
using logger_test::contact;
using logger_test::LoggerWindowTest;
using logger_test::station_settings;
using test_support::BoxCall;

namespace {

class RemovedWindowTest : public LoggerWindowTest {
protected:
    static Json three_contacts() {
        return Json::array({contact("YB1AAA", "20260505", "080000"), contact("YB2BBB", "20260505", "090000"),
                            contact("YB3CCC", "20260505", "100000")});
    }
    // Event TEST with three contacts, of which the first and then the last were removed, a minute apart.
    void start_with_two_removed() {
        write_settings(station_settings());
        write_log(QStringLiteral("TEST"), three_contacts());
        start_shown();
        app->hapus_log(0);
        ASSERT_TRUE(app->steps()->wait_idle());
        rec.clock.advance(60);
        app->hapus_log(1);
        ASSERT_TRUE(app->steps()->wait_idle());
        ASSERT_EQ(read_log(), Json::array({three_contacts()[1]}));
        rec.boxes.calls.clear();
    }
    // Opens the list from the Sunting menu, as the operator does.
    logger::RemovedWindow* open_list() {
        QMenu* menu = find<QMenu>("edit_menu");
        EXPECT_TRUE(menu->actions().contains(app->removed_action));
        app->removed_action->trigger();
        return find<logger::RemovedWindow>("removed_window");
    }
    static QStringList row_texts(const logger::RemovedWindow* window, int row) {
        QStringList texts;
        const QAbstractItemModel* model = window->table()->model();
        for (int c = 0; c < model->columnCount(); ++c) {
            texts << model->index(row, c).data().toString();
        }
        return texts;
    }
    static void grab(QWidget* widget, const char* name) {
        const QPixmap picture = widget->grab();
        EXPECT_FALSE(picture.isNull());
        if (const QString folder = qEnvironmentVariable("STATION_GRAB_DIR"); !folder.isEmpty()) {
            picture.save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
        }
    }
};

TEST_F(RemovedWindowTest, ListsNewestRemovalFirstAndRestoresTheChosenOneToItsPlace) {
    start_with_two_removed();
    const QByteArray log_with_all = common::to_house_json_bytes(three_contacts());
    logger::RemovedWindow* window = open_list();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->table()->model()->rowCount(), 2);
    EXPECT_EQ(row_texts(window, 0),
              (QStringList{"20260505 102130", "YB0XYZ", "YB3CCC", "20260505", "100000", "40M", "SSB"}));
    EXPECT_EQ(row_texts(window, 1),
              (QStringList{"20260505 102030", "YB0XYZ", "YB1AAA", "20260505", "080000", "40M", "SSB"}));
    grab(window, "removed_window");

    // The older removal, chosen with the keyboard: Enter brings it back before YB2BBB.
    window->table()->setFocus();
    window->table()->selectRow(1);
    QTest::keyClick(window->table(), Qt::Key_Return);
    finish_steps();
    EXPECT_TRUE(rec.boxes.calls.empty()) << rec.boxes.calls.front();
    EXPECT_EQ(read_log(), Json::array({three_contacts()[0], three_contacts()[1]}));
    ASSERT_EQ(window->table()->model()->rowCount(), 1);
    EXPECT_EQ(row_texts(window, 0)[2], QStringLiteral("YB3CCC"));

    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("removed_restore_button")),
                      Qt::LeftButton);
    finish_steps();
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.json")), log_with_all);
    EXPECT_EQ(window->table()->model()->rowCount(), 0);
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("removed_restore_button"))->isEnabled());
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("removed_status"))->text(),
              QStringLiteral("Tidak ada QSO terhapus di event ini."));
    EXPECT_EQ(app->contact_table->model()->rowCount(), 3);

    // A removal made while the list is open shows in it at once.
    app->hapus_log(2);
    ASSERT_TRUE(app->steps()->wait_idle());
    EXPECT_EQ(window->table()->model()->rowCount(), 1);
}

TEST_F(RemovedWindowTest, RefusesADuplicateAndAListThatChangedUnderIt) {
    start_with_two_removed();
    logger::RemovedWindow* window = open_list();
    ASSERT_NE(window, nullptr);

    // YB3CCC logged again meanwhile: its restore would be a duplicate.
    Json log = read_log();
    log.push_back(three_contacts()[2]);
    write_log(QStringLiteral("TEST"), log);
    const QByteArray before = workdir.read(QStringLiteral("logs/TEST.json"));
    window->table()->selectRow(0);
    emit window->restore_requested(*window->chosen());
    finish_steps();
    EXPECT_EQ(rec.boxes.calls, (std::vector<BoxCall>{test_support::warning(
                                   "Data Duplikat", "Data dengan YB3CCC sudah tersimpan pada 100000")}));
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.json")), before);
    EXPECT_EQ(window->table()->model()->rowCount(), 2);

    // Another logger of this folder restored YB1AAA since the list was read: the list shows what it
    // has now, and nothing else is restored in its place.
    rec.boxes.calls.clear();
    const Json removed = Json::parse(workdir.read(QStringLiteral("logs/TEST.removed.json")).toStdString());
    workdir.write(QStringLiteral("logs/TEST.removed.json"),
                  common::to_house_json_bytes(Json::array({removed[1]})));
    window->table()->selectRow(1);
    emit window->restore_requested(*window->chosen());
    finish_steps();
    ASSERT_EQ(rec.boxes.calls.size(), 1u);
    EXPECT_EQ(rec.boxes.calls[0], test_support::warning("Peringatan", "Daftar QSO terhapus telah berubah. "
                                                                      "Daftar telah dimuat ulang."));
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.json")), before);
    ASSERT_EQ(window->table()->model()->rowCount(), 1);
    EXPECT_EQ(row_texts(window, 0)[2], QStringLiteral("YB3CCC"));
}

} // namespace
