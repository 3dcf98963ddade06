// SPDX-License-Identifier: GPL-3.0-or-later
// Corrections and restores from the logger's windows on an event of the shared server: they reach
// the other stations, and a correction that meets a row changed meanwhile shows both versions.
#include "logger/ui/conflict_window.h"
#include "logger/ui/edit_window.h"
#include "logger/ui/removed_window.h"
#include "tests/logger/server_window_fixture.h"

#include <QAction>
#include <QRegularExpression>
#include <QTableWidget>

namespace {

using namespace server_test;
using test_support::BoxCall;

const auto* environment = ::testing::AddGlobalTestEnvironment(new SharedServerEnvironment);

class ServerCorrectionsTest : public ServerWindowTest {
protected:
    // The event on the server with this window's YB1ABC, saved as typed, and `other` holding it too.
    void start_with_contact(const QString& event, Station& other) {
        start_on(event, window_conninfo());
        ASSERT_TRUE(strip_shows(QStringLiteral("SERVER: 0 QSO, 0 stasiun")));
        type_contact(QStringLiteral("YB1ABC"));
        click("save_button");
        ASSERT_TRUE(wait_until([&] { return table_rows() == 1 && other.log_size() == 1; }));
    }
    logger::EditWindow* edit_window() const {
        return app->findChild<logger::EditWindow*>(QStringLiteral("edit_window"));
    }
    logger::ConflictWindow* conflict_window() const {
        return app->findChild<logger::ConflictWindow*>(QStringLiteral("conflict_window"));
    }
    // Opens the correction of the newest row and types `value` into the entry of `member`.
    logger::EditWindow* edit_newest(const std::string& member, const QString& value) {
        app->edit_log(table_rows() - 1);
        // The record is read on the runner while the table is older than the file.
        EXPECT_TRUE(wait_until([&] { return edit_window() != nullptr; }));
        logger::EditWindow* window = edit_window();
        if (window != nullptr) {
            window->entry(member)->setText(value);
        }
        return window;
    }
    void press_simpan(logger::EditWindow* window) const {
        QTest::mouseClick(window->simpan_button(), Qt::LeftButton);
    }
    bool gone(const std::function<QWidget*()>& window) const {
        return wait_until([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window() == nullptr;
        });
    }
    // The members of a conflict window's row for `label`: the server's value and the operator's.
    static std::pair<QString, QString> versions_of(const logger::ConflictWindow* window,
                                                   const QString& label) {
        const QTableWidget* table = window->versions();
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->item(r, 0)->text() == label) {
                return {table->item(r, 1)->text(), table->item(r, 2)->text()};
            }
        }
        return {};
    }
    // Another laptop's revision of the event's only contact, `member` set to `value`.
    static void revise_there(Station& laptop, const char* member, const char* value) {
        ASSERT_TRUE(wait_until([&] { return laptop.status().rows && laptop.status().rows->size() == 1; }));
        const logger::ServerRowInfo row = laptop.status().rows->front();
        Json record = laptop.log()[0];
        record[member] = value;
        const size_t answered = laptop.revisions.size();
        laptop.link.revise(row.uuid, record, row.revision, 100 + answered);
        ASSERT_TRUE(wait_until([&] { return laptop.revisions.size() == answered + 1; }));
        ASSERT_EQ(laptop.revisions.back().kind, logger::ServerRevisionReply::Kind::applied)
            << laptop.revisions.back().error.toStdString();
    }
};

TEST_F(ServerCorrectionsTest, CorrectionAndRestoreReachTheOtherStation) {
    const QString event = QStringLiteral("KOREKSI");
    Station other(QStringLiteral("YA1AAA"), event);
    start_with_contact(event, other);

    logger::EditWindow* window = edit_newest("call", QStringLiteral("YB1ABD"));
    window->entry("rst_r")->setText(QStringLiteral("55"));
    press_simpan(window);
    EXPECT_TRUE(gone([&] { return edit_window(); }));
    ASSERT_TRUE(wait_until([&] { return other.log()[0]["call"] == "YB1ABD"; })) << other.log().dump();
    EXPECT_EQ(other.log()[0]["rst_r"], "55");
    EXPECT_EQ(other.log()[0]["time"], "102030"); // the contact keeps its time
    EXPECT_TRUE(wait_until([&] { return read_log(event) == server_records(event); }));
    EXPECT_TRUE(rec.boxes.calls.empty()) << rec.boxes.calls.front();

    // The table shows the correction once the files follow the server.
    ASSERT_TRUE(wait_until([&] { return app->contact_table->model()->index(0, 1).data() == "YB1ABD"; }));
    // Removed here, listed from the server with when and by whom, and brought back with Ctrl+Z.
    app->hapus_log(0);
    ASSERT_TRUE(wait_until([&] { return other.log_size() == 0 && table_rows() == 0; }))
        << (rec.boxes.calls.empty() ? BoxCall{} : rec.boxes.calls.back());
    app->removed_action->trigger();
    auto* list = app->findChild<logger::RemovedWindow*>(QStringLiteral("removed_window"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(wait_until([&] { return list->entries().size() == 1; }));
    const logger::RemovedListEntry listed = list->entries().front();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8} \\d{6}$")).match(listed.removed_utc).hasMatch())
        << listed.removed_utc.toStdString();
    EXPECT_EQ(listed.removed_by, QStringLiteral("YB0XYZ"));
    EXPECT_EQ(listed.record["call"], "YB1ABD");
    grab(list, "server_removed_window");

    app->undo_action->trigger();
    ASSERT_TRUE(wait_until([&] { return other.log_size() == 1 && table_rows() == 1; }));
    EXPECT_EQ(other.log()[0]["call"], "YB1ABD");
    EXPECT_TRUE(wait_until([&] { return list->entries().empty(); }));

    // Removed again and logged meanwhile by the other station: bringing it back is refused, and why.
    app->hapus_log(0);
    ASSERT_TRUE(wait_until([&] { return other.log_size() == 0 && table_rows() == 0; }));
    Json again = contact_record(QStringLiteral("YB1ABD"));
    again["time"] = "110000";
    other.save(again);
    ASSERT_TRUE(wait_until([&] { return table_rows() == 1; }));
    rec.boxes.calls.clear();
    list->table()->selectRow(0);
    QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("removed_restore_button")),
                      Qt::LeftButton);
    ASSERT_TRUE(box_shown(1));
    EXPECT_EQ(rec.boxes.calls[0],
              test_support::warning(QStringLiteral("Data Duplikat"),
                                    QStringLiteral("Data dengan YB1ABD sudah tersimpan pada 110000")));
    EXPECT_EQ(server_records(event), Json::array({again}));
}

TEST_F(ServerCorrectionsTest, TwoLaptopsEditingOneContactSeeBothVersionsAndOverwriteNothingUnseen) {
    const QString event = QStringLiteral("BENTROK");
    // A second laptop of the same station, under the same login.
    Station laptop(QStringLiteral("YB0XYZ"), event);
    start_with_contact(event, laptop);

    logger::EditWindow* window = edit_newest("name", QStringLiteral("BUDI SANTOSO"));
    revise_there(laptop, "prov", "BANTEN");
    const Json theirs = server_records(event);
    press_simpan(window);
    ASSERT_TRUE(wait_until([&] { return conflict_window() != nullptr; }));
    logger::ConflictWindow* conflict = conflict_window();
    EXPECT_TRUE(conflict->findChild<QLabel*>(QStringLiteral("conflict_heading"))
                    ->text()
                    .contains(QStringLiteral("oleh YB0XYZ (login yb0xyz)")));
    EXPECT_EQ(versions_of(conflict, QStringLiteral("Nama")),
              std::make_pair(QStringLiteral("-"), QStringLiteral("BUDI SANTOSO")));
    EXPECT_EQ(versions_of(conflict, QStringLiteral("Provinsi")),
              std::make_pair(QStringLiteral("BANTEN"), QStringLiteral("-")));
    EXPECT_EQ(versions_of(conflict, QStringLiteral("Callsign")),
              std::make_pair(QStringLiteral("YB1ABC"), QStringLiteral("YB1ABC")));
    EXPECT_EQ(server_records(event), theirs); // nothing written while the operator chooses
    EXPECT_NE(edit_window(), nullptr);
    grab(conflict, "server_conflict_window");

    QTest::mouseClick(conflict->findChild<QPushButton*>(QStringLiteral("conflict_mine_button")),
                      Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return laptop.log()[0]["name"] == "BUDI SANTOSO"; })) << laptop.log().dump();
    EXPECT_EQ(laptop.log()[0]["prov"], "-");
    EXPECT_TRUE(gone([&] { return edit_window(); }));

    // The other way round: the server's version is kept, and the window's change is dropped.
    window = edit_newest("rst_s", QStringLiteral("57"));
    revise_there(laptop, "rst_r", "44");
    press_simpan(window);
    ASSERT_TRUE(wait_until([&] { return conflict_window() != nullptr; }));
    EXPECT_EQ(versions_of(conflict_window(), QStringLiteral("RST Kirim")),
              std::make_pair(QStringLiteral("59"), QStringLiteral("57")));
    QTest::mouseClick(conflict_window()->findChild<QPushButton*>(QStringLiteral("conflict_server_button")),
                      Qt::LeftButton);
    EXPECT_TRUE(gone([&] { return edit_window(); }));
    const Json kept = server_records(event);
    EXPECT_EQ(kept[0]["rst_r"], "44");
    EXPECT_EQ(kept[0]["rst_s"], "59");
    EXPECT_TRUE(wait_until([&] { return read_log(event) == kept; }));
    EXPECT_TRUE(rec.boxes.calls.empty()) << rec.boxes.calls.front();
}

TEST_F(ServerCorrectionsTest, OfflineCorrectionArrivesAfterReconnectOrShowsWhatChangedMeanwhile) {
    const QString event = QStringLiteral("LUPUT");
    Station other(QStringLiteral("YA1AAA"), event);
    start_with_contact(event, other);

    ASSERT_TRUE(server().stop());
    ASSERT_TRUE(strip_shows(QStringLiteral("SERVER: offline, 0 menunggu")));
    logger::EditWindow* window = edit_newest("call", QStringLiteral("YB1ABD"));
    press_simpan(window);
    EXPECT_TRUE(gone([&] { return edit_window(); }));
    EXPECT_TRUE(strip_shows(QStringLiteral("SERVER: offline, 1 menunggu")));
    EXPECT_TRUE(wait_until([&] { return read_log(event)[0]["call"] == "YB1ABD"; }));
    ASSERT_TRUE(server().start());
    ASSERT_TRUE(wait_until([&] { return other.log()[0]["call"] == "YB1ABD"; })) << other.log().dump();
    EXPECT_TRUE(strip_shows(QStringLiteral("SERVER: 1 QSO, 1 stasiun")));
    EXPECT_EQ(server_records(event)[0]["call"], "YB1ABD");

    // Offline again (this laptop only), while a second laptop of the station changes the contact:
    // the waiting correction is not sent over it unseen.
    Station laptop(QStringLiteral("YB0XYZ"), event);
    ASSERT_TRUE(wait_until([&] { return laptop.log_size() == 1; }));
    app->app_settings["event_server"] = "host=127.0.0.1 port=1 dbname=station user=yb0xyz";
    app->refresh_app_state();
    ASSERT_TRUE(strip_shows(QStringLiteral("SERVER: offline, 0 menunggu")));
    window = edit_newest("name", QStringLiteral("BUDI SANTOSO"));
    press_simpan(window);
    EXPECT_TRUE(gone([&] { return edit_window(); }));
    revise_there(laptop, "prov", "BANTEN");
    app->app_settings["event_server"] = common::utf8(window_conninfo());
    app->refresh_app_state();
    ASSERT_TRUE(wait_until([&] { return conflict_window() != nullptr; }));
    EXPECT_EQ(versions_of(conflict_window(), QStringLiteral("Nama")),
              std::make_pair(QStringLiteral("-"), QStringLiteral("BUDI SANTOSO")));
    EXPECT_EQ(server_records(event)[0]["prov"], "BANTEN");
    EXPECT_EQ(server_records(event)[0]["name"], "-");
    QTest::mouseClick(conflict_window()->findChild<QPushButton*>(QStringLiteral("conflict_mine_button")),
                      Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return laptop.log()[0]["name"] == "BUDI SANTOSO"; })) << laptop.log().dump();
    EXPECT_TRUE(rec.boxes.calls.empty()) << rec.boxes.calls.front();
}

} // namespace
