// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/adif_writer.h"
#include "logger/ui/contact_table.h"
#include "logger/ui/edit_window.h"
#include "tests/logger/logger_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTableView>

using common::Json;
using logger_test::contact;
using logger_test::LoggerWindowTest;
using logger_test::station_settings;
using test_support::BoxCall;

namespace {

// Drives the edit window from the contact table: the ways to open it, a correction that is saved,
// and corrections that are refused. A test stores its records and shows the logger through
// start_with, selects a row, triggers the edit and calls finish_steps before it looks the window
// up by its object name. The table shows the file's records in reverse, so with n records row r is
// position n - 1 - r. Saved corrections are checked in the log, the live ADIF file and the table
// alike.
class EditWindowTest : public LoggerWindowTest {
protected:
    void start_with(const Json& records) {
        write_settings(station_settings());
        write_log(QStringLiteral("TEST"), records);
        start_shown();
    }
    // Makes records that can be told apart by call and time: number 150 is YB150AA at 080150.
    // Several expectations below are worked out from this pattern.
    static Json contacts(int count) {
        Json records = Json::array();
        for (int i = 0; i < count; ++i) {
            records.push_back(
                contact(QStringLiteral("YB%1AA").arg(i).toLatin1().constData(), "20260505",
                        QStringLiteral("08%1").arg(i, 4, 10, QLatin1Char('0')).toLatin1().constData()));
        }
        return records;
    }
    QTableView* table() const { return find<QTableView>("contact_table"); }
    // Column 1 is the default because it shows the call.
    QModelIndex index(int row, int column = 1) const { return table()->model()->index(row, column); }
    logger::EditWindow* edit_window() const {
        return app->findChild<logger::EditWindow*>(QStringLiteral("edit_window"));
    }
    // Waits for the window to go after "Simpan" (it closes itself and is deleted later).
    void expect_closed() const {
        // An object given to deleteLater stays alive, and can still be found by name, until its
        // DeferredDelete event is handled. The null receiver delivers these events for all objects
        // of this thread.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(edit_window(), nullptr);
    }
};

TEST_F(EditWindowTest, DoubleClickEnterOrEditOpenTheRowsRecordWithEveryMember) {
    Json records = contacts(3);
    records[1]["qsl_sent"] = "Y";
    start_with(records);
    // Opens the window in the given way, reads its call and closes it again. It uses EXPECT with
    // an early return because ASSERT needs a function returning void; the empty string then fails
    // the caller's comparison as well.
    const auto opened_on = [this](const std::function<void()>& open) {
        open();
        logger::EditWindow* window = edit_window();
        EXPECT_NE(window, nullptr) << (rec.boxes.calls.empty() ? BoxCall{} : rec.boxes.calls.back());
        if (window == nullptr) {
            return QString();
        }
        const QString call = window->entry("call")->text();
        window->close();
        // Without this the closed window could still be found when the next way of opening is
        // tried.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return call;
    };
    // Row 1 shows the second record of the file.
    EXPECT_EQ(opened_on([&] {
                  // visualRect gives viewport coordinates, so the mouse events go to the viewport
                  // and not to the table itself.
                  const QRect cell = table()->visualRect(index(1));
                  // A double-click as a mouse gives it: a click, then the second press as a double-click.
                  QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
                  QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
                  finish_steps();
              }),
              QStringLiteral("YB1AA"));
    // Row 0 of three records is position 2, hence YB2AA; row 2 further down is position 0, hence
    // YB0AA.
    EXPECT_EQ(opened_on([&] {
                  table()->setFocus();
                  table()->selectionModel()->setCurrentIndex(index(0), QItemSelectionModel::ClearAndSelect |
                                                                           QItemSelectionModel::Rows);
                  QTest::keyClick(table(), Qt::Key_Return);
                  finish_steps();
              }),
              QStringLiteral("YB2AA"));
    EXPECT_EQ(opened_on([&] {
                  table()->selectionModel()->setCurrentIndex(index(2), QItemSelectionModel::ClearAndSelect |
                                                                           QItemSelectionModel::Rows);
                  app->edit_action->trigger();
                  finish_steps();
              }),
              QStringLiteral("YB0AA"));

    // Opened once more on the middle record and left open this time, so that its fields can be
    // looked through.
    table()->selectionModel()->setCurrentIndex(index(1), QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    app->edit_action->trigger();
    finish_steps();
    logger::EditWindow* window = edit_window();
    ASSERT_NE(window, nullptr);
    // The call and the time 080001 come from record number 1 of contacts(); each pair names a
    // member and the text its entry must show.
    const std::vector<std::pair<std::string, QString>> shown = {
        {"call", "YB1AA"},     {"name", "BUDI"},   {"prov", "JAWA BARAT"},
        {"date", "20260505"},  {"time", "080001"}, {"time_off", "000000"},
        {"freq", "7.135"},     {"rst_s", "59"},    {"rst_r", "57"},
        {"operator", "YC1OP"}, {"grid", ""}};
    for (const auto& [member, text] : shown) {
        EXPECT_EQ(window->entry(member)->text(), text) << member;
    }
    EXPECT_EQ(window->band_menu()->currentText(), QStringLiteral("40M"));
    EXPECT_EQ(window->mode_menu()->currentText(), QStringLiteral("SSB"));
    // Saves a picture only when the variable names a folder; no expectation depends on it.
    if (const QByteArray folder = qgetenv("STATION_GRAB_DIR"); !folder.isEmpty()) {
        window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/edit_window.png"));
    }
}

TEST_F(EditWindowTest, SimpanCorrectsTheRecordInPlaceKeepingItsTimeScrollAndSelection) {
    Json records = contacts(200);
    // A member that the correction below doesn't touch; comparing the whole log shows that it
    // survives the save.
    records[150]["qsl_sent"] = "Y";
    start_with(records);
    // Row 49 shows the record at position 150.
    table()->selectionModel()->setCurrentIndex(index(49), QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    // The scroll bar limits the value to its own range, so the position really reached is read
    // back. It must be above 0, or a jump to the top would go unnoticed.
    table()->verticalScrollBar()->setValue(1000);
    const int scrolled = table()->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    int resets = 0;
    // A model reset would make the view drop its selection, so the correction has to reach the
    // table without one.
    QObject::connect(table()->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    app->edit_action->trigger();
    finish_steps();
    logger::EditWindow* window = edit_window();
    ASSERT_NE(window, nullptr);
    // Typed in lower case on purpose: the log and the table must show it in upper case.
    window->entry("call")->setText(QStringLiteral("yb150ab"));
    window->entry("rst_s")->setText(QStringLiteral("55"));
    QTest::mouseClick(window->simpan_button(), Qt::LeftButton);
    finish_steps();
    expect_closed();
    // The streamed front() is evaluated only when the check fails, that is when there is a box to
    // show.
    EXPECT_TRUE(rec.boxes.calls.empty()) << rec.boxes.calls.front();

    // The expected log is the starting one with just these two members changed, so the comparison
    // also covers the order and all the other records.
    records[150]["call"] = "YB150AB";
    records[150]["rst_s"] = "55";
    EXPECT_EQ(read_log(), records);
    EXPECT_EQ(read_log()[150]["time"], "080150");
    ASSERT_TRUE(common::rebuild_adif(records, workdir.file(QStringLiteral("expected.adi")),
                                     common::adif_station(station_settings())));
    // Compares the bytes of the live file with one built afresh from the whole corrected log, so a
    // stale or misplaced line anywhere would show.
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.adi")), workdir.read(QStringLiteral("expected.adi")));
    EXPECT_EQ(index(49).data().toString(), QStringLiteral("YB150AB"));
    // Row, scroll position and selection must all be as they were before the edit.
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(table()->verticalScrollBar()->value(), scrolled);
    ASSERT_EQ(table()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(table()->selectionModel()->selectedRows().front().row(), 49);
}

TEST_F(EditWindowTest, RefusalsComeOverTheWindowWhichStaysOpenToBeMended) {
    start_with(contacts(2));
    // Kept to show at the end that neither refusal changed a byte of the log.
    const QByteArray before = workdir.read(QStringLiteral("logs/TEST.json"));
    table()->selectionModel()->setCurrentIndex(index(0), QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    app->edit_action->trigger();
    finish_steps();
    logger::EditWindow* window = edit_window();
    ASSERT_NE(window, nullptr);

    // The dashes break the YYYYMMDD form. Return in an entry submits just as the button does.
    window->entry("date")->setText(QStringLiteral("2026-05-05"));
    QTest::keyClick(window->entry("date"), Qt::Key_Return);
    finish_steps();
    ASSERT_EQ(rec.boxes.calls.size(), 1u);
    EXPECT_EQ(rec.boxes.calls[0], test_support::error("Error", "Tanggal tidak valid: 2026-05-05 (YYYYMMDD)"));
    // The box belongs to the edit window, not to the main window behind it.
    EXPECT_EQ(rec.boxes.calls[0].parent, window);

    window->entry("date")->setText(QStringLiteral("20260505"));
    // Row 0 is YB1AA at 080001. Renamed to YB0AA it collides with the other record, logged at
    // 080000 on the same day. The date is put right first so that this refusal is about the
    // duplicate alone.
    window->entry("call")->setText(QStringLiteral("YB0AA"));
    QTest::mouseClick(window->simpan_button(), Qt::LeftButton);
    finish_steps();
    ASSERT_EQ(rec.boxes.calls.size(), 2u);
    EXPECT_EQ(rec.boxes.calls[1],
              test_support::warning("Data Duplikat", "Data dengan YB0AA sudah tersimpan pada 080000"));
    // The same pointer as before: the window was neither closed nor replaced.
    EXPECT_EQ(edit_window(), window);
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.json")), before);
}

} // namespace
