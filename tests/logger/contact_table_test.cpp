// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/theme.h"
#include "logger/ui/contact_table.h"
#include "logger/ui/edit_window.h"
#include "tests/logger/logger_window_fixture.h"
#include "tests/support/event_loop_gap.h"

#include <QAction>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

using common::Json;
using logger_test::contact;
using logger_test::LoggerWindowTest;
using logger_test::parse_adif;
using logger_test::station_settings;
using test_support::BoxCall;
using test_support::error;
using test_support::information;
using test_support::question;

namespace {

// Tests of the logger's contact table, driven through the real window with files in a work
// directory and message boxes recorded instead of shown. A test writes settings and a log, starts
// the app, then clicks, types or changes files, and compares the table's cells, the log, the ADIF
// file and the recorded boxes. The log holds contacts oldest first while the unsorted table shows
// them newest first, so the tests keep translating between row and file position. Removals and
// edits run as queued steps, so results are read after those steps have finished. Two derived
// fixtures extend this to undoing a removal and to filtering and sorting a very large log.
class ContactTableTest : public LoggerWindowTest {
protected:
    // Settings for event TEST and its log, the window shown.
    void start_with(const Json& records) {
        // Both files must exist before the app starts: the table is filled from the log at
        // startup, and a log written later leaves the rows as they were until something rebuilds
        // the table.
        write_settings(station_settings());
        write_log(QStringLiteral("TEST"), records);
        start_shown();
    }
    // Oldest first, as the log stores them, so YB1AAA is record 0 and appears on the bottom row.
    // Each call builds a fresh array, which lets a test alter one copy and still use another as
    // the expected value.
    static Json three_contacts() {
        return Json::array({contact("YB1AAA", "20260505", "080000"), contact("YB2BBB", "20260505", "090000"),
                            contact("YB3CCC", "20260505", "100000")});
    }
    QTableView* table() const { return find<QTableView>("contact_table"); }
    // Reads the model's display text, so a cell is compared as the user sees it, with placeholders
    // and joined values already applied.
    QString cell(int row, int column) const { return table()->model()->index(row, column).data().toString(); }
    // Values run from the top row down, following the current filter and sort, so one comparison
    // checks both which rows are shown and their order.
    QStringList column(int c) const {
        QStringList values;
        for (int row = 0; row < table()->model()->rowCount(); ++row) {
            values << cell(row, c);
        }
        return values;
    }
    // Clicks the "Hapus" button of `row` where the delegate paints it, and lets the queued removal run.
    void click_hapus(int row) const {
        // visualRect gives viewport coordinates, which is why the click below goes to the viewport
        // and not to the table widget.
        const QRect cell_rect = table()->visualRect(table()->model()->index(row, logger::aksi_column));
        // A failed ASSERT leaves this helper but not the test that called it. It stops the click
        // from landing at a meaningless position when the row does not exist or is not visible.
        ASSERT_TRUE(cell_rect.isValid());
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                          logger::ContactTableDelegate::button_rect(cell_rect).center());
        // Processing events starts the removal that the click queued; waiting for idle then lets
        // its steps finish. In the other order the wait could find nothing running and return
        // before the removal began.
        QCoreApplication::processEvents();
        EXPECT_TRUE(app->steps()->wait_idle());
    }
};

// Row 0 shows record 2 and is numbered 3, its position counted from one. Record 1 lacks province
// and band, so the middle row shows "-" in those columns, and the changed rst_s alters just the
// top row's report to 55/57.
TEST_F(ContactTableTest, ShowsNewestFirstWithFilePositionNumbers) {
    Json records = three_contacts();
    records[1].erase("prov");
    records[1].erase("band");
    records[2]["rst_s"] = "55";
    start_with(records);

    EXPECT_EQ(column(0), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(column(1), (QStringList{"YB3CCC", "YB2BBB", "YB1AAA"}));
    EXPECT_EQ(column(3), (QStringList{"JAWA BARAT", "-", "JAWA BARAT"}));
    EXPECT_EQ(column(6), (QStringList{"100000", "090000", "080000"}));
    EXPECT_EQ(column(7), (QStringList{"40M", "-", "40M"}));
    EXPECT_EQ(column(10), (QStringList{"55/57", "59/57", "59/57"}));
    // A whole row is compared as well, which pins the order of the columns and the text of those
    // not checked one by one above.
    QStringList row;
    for (int c = 0; c < logger::table_column_count; ++c) {
        row << cell(0, c);
    }
    EXPECT_EQ(row, (QStringList{"3", "YB3CCC", "BUDI", "JAWA BARAT", "YC1OP", "20260505", "100000", "40M",
                                "SSB", "7.135", "55/57", "Hapus"}));

    // Styling comes from the model's roles, so it can be checked without painting. Rows 0 and 1
    // have different backgrounds, which gives the striping.
    const QAbstractItemModel* model = table()->model();
    EXPECT_EQ(model->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor("#ffcc00"));
    EXPECT_TRUE(model->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model->index(0, 1).data(Qt::FontRole).value<QFont>().pixelSize(), 12);
    EXPECT_EQ(model->index(0, 4).data(Qt::ForegroundRole).value<QColor>(), QColor("#1abc9c"));
    EXPECT_EQ(model->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor("#2b2b2b"));
    EXPECT_EQ(model->index(1, 5).data(Qt::BackgroundRole).value<QColor>(), QColor("#333333"));
    EXPECT_TRUE(rec.boxes.calls.empty());
}

// The header strip's labels sit over the columns they name.
TEST_F(ContactTableTest, HeaderStripLinesUpWithTheColumns) {
    start_with(three_contacts());
    const auto* header = find<QWidget>("table_header");
    EXPECT_EQ(header->height(), 35);
    const auto labels = header->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), logger::table_column_count);
    for (int c = 0; c < logger::table_column_count; ++c) {
        SCOPED_TRACE(c);
        const QLabel* label = labels[c];
        EXPECT_EQ(label->text(), QString::fromLatin1(logger::table_columns()[static_cast<size_t>(c)].header));
        // Label and viewport have different parents, so both positions are mapped to the window
        // before they are compared.
        const int label_x = label->mapTo(app.get(), QPoint(0, 0)).x();
        const int column_x =
            table()->viewport()->mapTo(app.get(), QPoint(table()->columnViewportPosition(c), 0)).x();
        EXPECT_EQ(label_x, column_x);
        // For the button column just the left edge is compared; its label may be wider or narrower
        // than the column.
        if (c < logger::aksi_column) {
            EXPECT_EQ(label->width(), table()->columnWidth(c));
        }
    }
    EXPECT_EQ(labels[6]->text(), QStringLiteral("TIME UTC"));
    EXPECT_EQ(table()->rowHeight(0), logger::table_row_height);
}

TEST_F(ContactTableTest, EmptyMissingOrUnreadableLogShowsNoRowsAndNoBox) {
    struct Case {
        const char* what;
        std::optional<QByteArray> bytes;
    };
    // The missing file has to come first. Its case writes nothing, and once a later case has
    // written the log it stays in the work directory for the cases that follow.
    const std::vector<Case> cases = {
        {"missing", std::nullopt},
        {"empty array", QByteArray("[]")},
        {"not JSON", QByteArray("[{\"call\": ")},
        {"an object", QByteArray("{\"call\": \"YB1ABC\"}")},
        {"empty file", QByteArray()},
    };
    write_settings(station_settings());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty byte array still counts as a value here, so the "empty file" case writes a file
        // of zero length, unlike the missing one.
        if (c.bytes) {
            workdir.write(QStringLiteral("logs/TEST.json"), *c.bytes);
        }
        start();
        EXPECT_EQ(table()->model()->rowCount(), 0);
        EXPECT_TRUE(rec.boxes.calls.empty());
    }
}

TEST_F(ContactTableTest, HapusOnTheTopRowRemovesTheNewestAndRebuildsTheAdif) {
    start_with(three_contacts());
    click_hapus(0);

    EXPECT_EQ(rec.boxes.calls,
              (std::vector<BoxCall>{
                  question(QStringLiteral("Konfirmasi"), QStringLiteral("Hapus data QSO ini?")),
                  information(QStringLiteral("Sukses"), QStringLiteral("Data QSO telah dihapus."))}));
    // The top row stands for the last record of the file, so with three contacts row 0 maps to
    // index 2.
    Json expected = three_contacts();
    expected.erase(2);
    EXPECT_EQ(read_log(), expected);
    EXPECT_EQ(column(1), (QStringList{"YB2BBB", "YB1AAA"}));
    // The ADIF file follows the log's order, oldest first, and so runs opposite to the table rows
    // checked just above.
    const auto adif = parse_adif(workdir.read(QStringLiteral("logs/TEST.adi")));
    ASSERT_EQ(adif.error, "");
    ASSERT_EQ(adif.records.size(), 2u);
    EXPECT_EQ(adif.records[0].at("call"), "YB1AAA");
    EXPECT_EQ(adif.records[1].at("call"), "YB2BBB");
}

// Row 2 of three is record 0, the oldest. The two records left move down one position in the file,
// so their numbers become 2 and 1 and do not keep the old 3 and 2.
TEST_F(ContactTableTest, HapusOnALowerRowRemovesThatRecord) {
    start_with(three_contacts());
    click_hapus(2);
    EXPECT_EQ(column(1), (QStringList{"YB3CCC", "YB2BBB"}));
    EXPECT_EQ(column(0), (QStringList{"2", "1"}));
}

TEST_F(ContactTableTest, RemovingTheOnlyContactLeavesAnEmptyLogAndNoAdif) {
    // This test enters its contact through the form instead of writing a log, so that the save
    // itself produces the ADIF file whose disappearance is checked later.
    write_settings(station_settings());
    start_shown();
    type_contact(QStringLiteral("YB1ABC"));
    click("save_button");
    ASSERT_TRUE(workdir.exists(QStringLiteral("logs/TEST.adi")));
    click_hapus(0);
    // Removing the last record leaves the log as an empty array, while the ADIF file is deleted
    // and not left behind without contacts.
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.json")), QByteArray("[]"));
    EXPECT_FALSE(workdir.exists(QStringLiteral("logs/TEST.adi")));
    EXPECT_EQ(table()->model()->rowCount(), 0);
}

TEST_F(ContactTableTest, AnsweringNoChangesNothing) {
    start_with(three_contacts());
    // The text is no valid export of the log, so if the app rebuilt the ADIF file the comparison
    // at the end would show it.
    workdir.write(QStringLiteral("logs/TEST.adi"), "live adif as it was\n");
    const QByteArray before = workdir.read(QStringLiteral("logs/TEST.json"));
    // Queues the answer "no" for the confirmation, which must be in place before the click that
    // asks for it.
    rec.boxes.answers = {false};
    click_hapus(0);
    EXPECT_EQ(rec.boxes.calls, std::vector<BoxCall>{question(QStringLiteral("Konfirmasi"),
                                                             QStringLiteral("Hapus data QSO ini?"))});
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.json")), before);
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.adi")), QByteArray("live adif as it was\n"));
    EXPECT_EQ(table()->model()->rowCount(), 3);
}

// The file changed after the table was built: the row no longer stands for the record at its index.
TEST_F(ContactTableTest, StaleRowRemovesNothingAndRebuildsTheTable) {
    start_with(three_contacts());
    Json changed = three_contacts();
    changed.erase(0); // another program removed the oldest contact: positions moved
    write_log(QStringLiteral("TEST"), changed);
    const QByteArray before = workdir.read(QStringLiteral("logs/TEST.json"));

    // The table still has three rows, so row 0 means index 2, but the file now has two records, 0
    // and 1. The removal is refused with a warning and the table is rebuilt from the file.
    click_hapus(0); // shows YB3CCC at position 2, which no longer exists
    ASSERT_EQ(rec.boxes.calls.size(), 2u);
    EXPECT_EQ(rec.boxes.calls[1].kind, BoxCall::Kind::warning);
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.json")), before);
    EXPECT_EQ(column(1), (QStringList{"YB3CCC", "YB2BBB"}));

    // The file now holds YB3CCC and then YB2BBB, the same two contacts in reverse. Position 0 is
    // still in range, so a bounds check alone would remove the wrong contact; the record itself
    // has to match the one the row showed.
    Json swapped = Json::array({changed[1], changed[0]});
    write_log(QStringLiteral("TEST"), swapped);
    rec.boxes.calls.clear();
    click_hapus(1); // shows YB2BBB at position 0, which now holds YB3CCC
    ASSERT_EQ(rec.boxes.calls.size(), 2u);
    EXPECT_EQ(rec.boxes.calls[1].kind, BoxCall::Kind::warning);
    EXPECT_EQ(read_log(), swapped);
    // After the rebuild the newest-first order follows the swapped file, so its last record,
    // YB2BBB, is on top.
    EXPECT_EQ(column(1), (QStringList{"YB2BBB", "YB3CCC"}));

    rec.boxes.calls.clear();
    // Called directly because no click can produce this position. The question is still asked
    // first, hence two boxes, the second being the warning.
    app->hapus_log(7); // no row shows position 7
    EXPECT_TRUE(app->steps()->wait_idle());
    ASSERT_EQ(rec.boxes.calls.size(), 2u);
    EXPECT_EQ(rec.boxes.calls[1].kind, BoxCall::Kind::warning);
    EXPECT_EQ(read_log(), swapped);
}

TEST_F(ContactTableTest, FailedWriteLeavesLogAndAdifAsTheyWere) {
    start_with(three_contacts());
    workdir.write(QStringLiteral("logs/TEST.adi"), "live adif as it was\n");
    const QByteArray before = workdir.read(QStringLiteral("logs/TEST.json"));
    // The hook makes the write fail with this text, which must reach the user after the fixed
    // prefix. It is set after startup and after the files are in place, so the removal is what
    // meets the failure.
    common::set_atomic_write_fault_for_testing([](const QString&) { return QStringLiteral("disk penuh"); });
    click_hapus(0);
    ASSERT_EQ(rec.boxes.calls.size(), 2u);
    EXPECT_EQ(rec.boxes.calls[1],
              error(QStringLiteral("Error"), QStringLiteral("Gagal menghapus data: disk penuh")));
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.json")), before);
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.adi")), QByteArray("live adif as it was\n"));
    // The row must stay as well: a table that dropped it would no longer agree with the unchanged
    // log.
    EXPECT_EQ(table()->model()->rowCount(), 3);
}

// With the log deleted there is nothing left to remove. The question is still asked, but neither
// success nor an error follows, the file is not created again, and the table empties to match.
TEST_F(ContactTableTest, LogGoneAtRemovalSaysNothing) {
    start_with(three_contacts());
    QFile::remove(workdir.file(QStringLiteral("logs/TEST.json")));
    click_hapus(0);
    EXPECT_EQ(rec.boxes.calls, std::vector<BoxCall>{question(QStringLiteral("Konfirmasi"),
                                                             QStringLiteral("Hapus data QSO ini?"))});
    EXPECT_FALSE(workdir.exists(QStringLiteral("logs/TEST.json")));
    EXPECT_EQ(table()->model()->rowCount(), 0);
}

TEST_F(ContactTableTest, UnreadableLogAtRemovalIsAnError) {
    start_with(three_contacts());
    // Truncated JSON, put in place after the table was built, so the removal is the first to meet
    // it.
    workdir.write(QStringLiteral("logs/TEST.json"), "[{");
    click_hapus(0);
    ASSERT_EQ(rec.boxes.calls.size(), 2u);
    EXPECT_EQ(rec.boxes.calls[1].kind, BoxCall::Kind::error);
    // Just the start of the message is compared, as the rest depends on the reason the reading
    // failed.
    EXPECT_TRUE(rec.boxes.calls[1].text.startsWith(QStringLiteral("Gagal menghapus data: ")))
        << rec.boxes.calls[1];
    // The damaged file must stay as it is; writing a new log over it would destroy whatever could
    // still be recovered.
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.json")), QByteArray("[{"));
}

TEST_F(ContactTableTest, ClickBesideTheButtonDoesNothing) {
    start_with(three_contacts());
    const QRect cell_rect = table()->visualRect(table()->model()->index(0, logger::aksi_column));
    const QRect button = logger::ContactTableDelegate::button_rect(cell_rect);
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                      QPoint(button.right() + 3, button.center().y()));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                      table()->visualRect(table()->model()->index(0, 1)).center());
    // A removal runs from the event queue, so without this the check for no boxes could pass
    // before a wrongly queued one had run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(rec.boxes.calls.empty());
}

TEST_F(ContactTableTest, HapusButtonLightensUnderTheMouse) {
    start_with(three_contacts());
    const QRect button = logger::ContactTableDelegate::button_rect(
        table()->visualRect(table()->model()->index(1, logger::aksi_column)));
    EXPECT_EQ(button.size(), QSize(70, 24));
    const QPoint blank(button.left() + 4, button.center().y()); // inside the fill, left of the text
    // Renders the viewport anew on each call, so the retrying comparisons below see the current
    // painting and not a stored image.
    const auto color_at = [&] { return table()->viewport()->grab().toImage().pixelColor(blank); };
    EXPECT_EQ(color_at(), QColor("#c0392b"));
    QTest::mouseMove(table()->viewport(), button.center());
    // The repaint that follows a mouse move may come later through the event loop, so the colour
    // is polled until it matches instead of being read once.
    QTRY_COMPARE(color_at(), QColor("#e74c3c"));
    QTest::mouseMove(table()->viewport(), QPoint(button.right() + 6, button.center().y()));
    QTRY_COMPARE(color_at(), QColor("#c0392b"));
}

} // namespace

namespace {

// Adds nothing to the fixture; the separate type groups the undo tests under their own suite name.
class RemovalUndoTest : public ContactTableTest {};

TEST_F(RemovalUndoTest, ARemovalIsKeptAndCtrlZPutsTheRecordBackByteForByte) {
    start_with(three_contacts());
    const QByteArray log_before = workdir.read(QStringLiteral("logs/TEST.json"));
    const QByteArray adif_before = workdir.read(QStringLiteral("logs/TEST.adi"));
    int resets = 0;
    // Counts full model resets. The count has to stay at zero through both the removal and the
    // undo, so single rows must be taken out and put in; a reset would make the view lose its
    // selection and current cell.
    QObject::connect(table()->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    click_hapus(1); // the middle record
    EXPECT_EQ(column(1), (QStringList{"YB3CCC", "YB1AAA"}));
    EXPECT_EQ(resets, 0);
    // A removed contact moves to this file with the time, the operator, its zero-based position
    // and the complete record, which is what undo needs to put it back where it was.
    const QByteArray kept = workdir.read(QStringLiteral("logs/TEST.removed.json"));
    const Json removed = Json::parse(kept.toStdString());
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0]["removed_utc"], "20260505 102030");
    EXPECT_EQ(removed[0]["removed_by"], "YB0XYZ");
    EXPECT_EQ(removed[0]["position"], 1);
    EXPECT_EQ(removed[0]["record"], three_contacts()[1]);
    // Compares the text and not just the parsed value, so the layout of the file is covered too.
    EXPECT_EQ(kept.toStdString(), common::to_house_json(removed));

    rec.boxes.calls.clear();
    // The callsign entry has nothing of its own to undo: Ctrl+Z there is the window's.
    find<QLineEdit>("callsign_entry")->setFocus();
    QTest::keyClick(find<QLineEdit>("callsign_entry"), Qt::Key_Z, Qt::ControlModifier);
    finish_steps();
    EXPECT_TRUE(rec.boxes.calls.empty()) << rec.boxes.calls.front();
    // Comparing bytes is stricter than comparing parsed JSON: the record must return to its old
    // position and the formatting must not change.
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.json")), log_before);
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.adi")), adif_before);
    // A successful undo also takes the entry out of the kept file, leaving an empty array, so the
    // same record cannot be restored twice from it.
    EXPECT_EQ(Json::parse(workdir.read(QStringLiteral("logs/TEST.removed.json")).toStdString()),
              Json::array());
    EXPECT_EQ(column(1), (QStringList{"YB3CCC", "YB2BBB", "YB1AAA"}));
    EXPECT_EQ(column(0), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(resets, 0);
}

TEST_F(RemovalUndoTest, ARestoreThatWouldNowBeADuplicateIsRefused) {
    start_with(three_contacts());
    click_hapus(0);
    // The same contact logged again meanwhile.
    Json log = read_log();
    // The removed YB3CCC is appended to the log outside the app, so restoring the kept copy would
    // store the same contact twice.
    log.push_back(three_contacts()[2]);
    write_log(QStringLiteral("TEST"), log);
    const QByteArray before = workdir.read(QStringLiteral("logs/TEST.json"));
    rec.boxes.calls.clear();
    app->undo_action->trigger();
    finish_steps();
    EXPECT_EQ(rec.boxes.calls, (std::vector<BoxCall>{test_support::warning(
                                   "Data Duplikat", "Data dengan YB3CCC sudah tersimpan pada 100000")}));
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.json")), before);
    // The refused entry stays in the kept file, so the removed record is not lost.
    EXPECT_EQ(Json::parse(workdir.read(QStringLiteral("logs/TEST.removed.json")).toStdString()).size(), 1u);
    // The table showed two rows after the removal; three here means the contact added outside the
    // app was picked up from the file.
    EXPECT_EQ(column(1), (QStringList{"YB3CCC", "YB2BBB", "YB1AAA"}));
}

} // namespace

namespace {

class TableFindTest : public ContactTableTest {
protected:
    static constexpr int big = 100000;
    // A 100,000-contact event in which three calls hold "YB9X" (records 100, 50000 and the last),
    // with names that sort apart from their file order.
    static Json big_log() {
        Json records = Json::array();
        for (int i = 0; i < big; ++i) {
            // The index is padded to five digits, so the calls run from YD00000 to YD99999 without
            // repeats and none of them contains "YB9X".
            records.push_back(
                contact(QStringLiteral("YD%1").arg(i, 5, 10, QLatin1Char('0')).toLatin1().constData(),
                        "20260505", "080000"));
        }
        // File order gives C, A, B; newest first gives B, A, C; ascending by call gives A, B, C.
        // Since these differ, a test can tell which order the table is using.
        records[100]["call"] = "YB9XC";
        records[50000]["call"] = "YB9XA";
        records[big - 1]["call"] = "YB9XB";
        records[4242]["name"] = "SITI AMINAH";
        return records;
    }
    // Finds the header label by its column number and clicks it as a user would; repeated clicks
    // on one column step through the sort states.
    void click_header(int column) const {
        QTest::mouseClick(find<QLabel>(QStringLiteral("table_header_%1").arg(column).toLatin1().constData()),
                          Qt::LeftButton);
    }
};

TEST_F(TableFindTest, FilterAndSortAtAHundredThousandContactsWithRemovalAndEditOnTheRightRecord) {
    start_with(big_log());
    ASSERT_EQ(table()->model()->rowCount(), big);
    EXPECT_EQ(cell(0, 0), QStringLiteral("100000"));

    // Typed in lower case against the name "SITI AMINAH", so the filter ignores case and looks
    // beyond the callsign. Record 4242 keeps its file number, 4243, although it is the sole row
    // shown.
    QTest::keyClicks(entry("filter_entry"), QStringLiteral("siti"));
    EXPECT_EQ(column(0), QStringList{"4243"});
    entry("filter_entry")->clear();
    EXPECT_EQ(table()->model()->rowCount(), big);
    QTest::keyClicks(entry("filter_entry"), QStringLiteral("yb9x"));
    EXPECT_EQ(column(0), (QStringList{"100000", "50001", "101"}));

    // Clicks on one header cycle through ascending, descending and back to newest first, with an
    // arrow on the label in the two sorted states. The fourth click below leaves the table
    // ascending for the removal.
    click_header(1);
    EXPECT_EQ(column(1), (QStringList{"YB9XA", "YB9XB", "YB9XC"}));
    EXPECT_EQ(find<QLabel>("table_header_1")->text(), QStringLiteral("CALLSIGN ▲"));
    click_header(1);
    EXPECT_EQ(column(1), (QStringList{"YB9XC", "YB9XB", "YB9XA"}));
    EXPECT_EQ(find<QLabel>("table_header_1")->text(), QStringLiteral("CALLSIGN ▼"));
    click_header(1);
    EXPECT_EQ(column(1), (QStringList{"YB9XB", "YB9XA", "YB9XC"}));
    EXPECT_EQ(find<QLabel>("table_header_1")->text(), QStringLiteral("CALLSIGN"));
    click_header(1);

    // "Hapus" on the second row shown (the last record of the file) removes that record.
    click_hapus(1);
    ASSERT_EQ(rec.boxes.calls.size(), 2u);
    EXPECT_EQ(rec.boxes.calls[1],
              information(QStringLiteral("Sukses"), QStringLiteral("Data QSO telah dihapus.")));
    Json log = read_log();
    ASSERT_EQ(log.size(), static_cast<size_t>(big - 1));
    EXPECT_EQ(log.back()["call"], "YD99998");
    // The filter and the sort outlive the removal, and the remaining numbers stay the same because
    // the removed record came after both of them.
    EXPECT_EQ(column(1), (QStringList{"YB9XA", "YB9XC"}));
    EXPECT_EQ(column(0), (QStringList{"50001", "101"}));

    // A correction of the first row shown (record 50000) changes that record alone.
    const QRect first = table()->visualRect(table()->model()->index(0, 2));
    // A real double click begins with an ordinary press and release on the same cell, so one is
    // sent first.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, first.center());
    finish_steps();
    auto* window = app->findChild<logger::EditWindow*>(QStringLiteral("edit_window"));
    ASSERT_NE(window, nullptr);
    window->entry("name")->setText(QStringLiteral("ANDI"));
    QTest::mouseClick(window->simpan_button(), Qt::LeftButton);
    finish_steps();
    Json expected = log;
    // The removal took the last record, so index 50000 still holds YB9XA. Comparing the complete
    // log afterwards shows that no other record changed.
    expected[50000]["name"] = "ANDI";
    log = read_log();
    EXPECT_EQ(log, expected);
    EXPECT_EQ(column(2), (QStringList{"ANDI", "BUDI"}));

    // Back to all rows, newest first, with the numbers of the file.
    entry("filter_entry")->clear();
    // The sort is ascending at this point, so two clicks pass through descending and return to
    // newest first.
    click_header(1);
    click_header(1);
    ASSERT_EQ(table()->model()->rowCount(), big - 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("99999"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("YD99998"));
}

// A big log is read after the window shows, its event loop ticking meanwhile; a save made before
// the reading is done is in the log and in the table, which the older reading does not replace.
TEST_F(TableFindTest, ABigLogFillsTheTableAfterTheWindowPaintsAndASaveMeanwhileIsKept) {
    write_settings(station_settings());
    write_log(QStringLiteral("TEST"), big_log());
    // The pass without a save has to run first: the other one adds a contact to the file, which
    // would change the starting count of a later pass.
    for (const bool save_meanwhile : {false, true}) {
        SCOPED_TRACE(save_meanwhile);
        // The app is built directly here, so its state right after construction, busy and with no
        // rows yet, can be checked before the window is shown.
        app = std::make_unique<logger::LoggerApp>(rec.services());
        EXPECT_TRUE(app->steps()->busy());
        EXPECT_EQ(table()->model()->rowCount(), 0);
        app->show();
        if (save_meanwhile) {
            type_contact(QStringLiteral("YC1NEW"));
            QTest::mouseClick(find<QPushButton>("save_button"), Qt::LeftButton);
            // The save fills the table at once, without waiting for the background reading:
            // 100,000 contacts from the file plus the new one.
            EXPECT_EQ(table()->model()->rowCount(), big + 1);
        }
        const qint64 gap =
            test_support::longest_event_loop_gap_until([this] { return !app->steps()->busy(); });
        // Checked before the upper limit, because a negative result would otherwise pass the
        // comparison below it.
        ASSERT_GE(gap, 0);
        EXPECT_LT(gap, 250);
        // The reading began before the save and knows 100,000 contacts. If its result replaced the
        // rows, the new contact would vanish from the table here.
        EXPECT_EQ(table()->model()->rowCount(), big + (save_meanwhile ? 1 : 0));
        EXPECT_EQ(cell(0, 1), save_meanwhile ? QStringLiteral("YC1NEW") : QStringLiteral("YB9XB"));
    }
    EXPECT_EQ(read_log().size(), static_cast<size_t>(big + 1));
    EXPECT_TRUE(rec.boxes.calls.empty()) << rec.boxes.calls.front();
}

// A contact put back while the table is filtered and sorted comes back in its sorted place.
TEST_F(TableFindTest, AContactPutBackOnASortedFilteredViewTakesItsPlace) {
    Json records = three_contacts();
    // This call does not match the filter "yb", so it stays hidden and the rows shown no longer
    // line up with the newest-first rows of the full log.
    records.push_back(contact("YC4DDD", "20260505", "110000"));
    start_with(records);
    QTest::keyClicks(entry("filter_entry"), QStringLiteral("yb"));
    click_header(1);
    click_header(1);
    EXPECT_EQ(column(1), (QStringList{"YB3CCC", "YB2BBB", "YB1AAA"}));
    // Row 1 is YB2BBB, the middle one, so undo has to insert between two visible rows; adding it
    // at the top or the bottom would fail the comparison below.
    click_hapus(1);
    EXPECT_EQ(column(1), (QStringList{"YB3CCC", "YB1AAA"}));
    app->undo_action->trigger();
    finish_steps();
    EXPECT_EQ(column(1), (QStringList{"YB3CCC", "YB2BBB", "YB1AAA"}));
    EXPECT_EQ(column(0), (QStringList{"3", "2", "1"}));
    // The hidden YC4DDD counts too: the restored record must return to index 1 of the full log,
    // ahead of contacts the filter keeps out of sight.
    EXPECT_EQ(read_log(), records);
}

TEST_F(TableFindTest, CtrlFAndCariGoToTheFilterAndEscapeClearsItBackToTheCallsign) {
    start_with(three_contacts());
    QLineEdit* filter = entry("filter_entry");
    entry("callsign_entry")->setFocus();
    QTest::keyClick(entry("callsign_entry"), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(filter->hasFocus());
    QTest::keyClicks(filter, QStringLiteral("yb2"));
    EXPECT_EQ(column(1), QStringList{"YB2BBB"});
    QTest::keyClick(filter, Qt::Key_Escape);
    EXPECT_EQ(filter->text(), QString());
    EXPECT_TRUE(entry("callsign_entry")->hasFocus());
    EXPECT_EQ(table()->model()->rowCount(), 3);
    // Typing straight after Escape shows that the focus really accepts input again; the entry
    // turns the letters into capitals.
    QTest::keyClicks(entry("callsign_entry"), QStringLiteral("yb1"));
    EXPECT_EQ(entry("callsign_entry")->text(), QStringLiteral("YB1"));

    auto* menu = find<QMenu>("edit_menu");
    QAction* cari = nullptr;
    for (QAction* action : menu->actions()) {
        // Keeps the action with the matching text and leaves the pointer null if there is none,
        // which the assertion catches before the action is used.
        cari = action->text() == QStringLiteral("Cari") ? action : cari;
    }
    ASSERT_NE(cari, nullptr);
    EXPECT_EQ(cari->shortcut(), QKeySequence(QKeySequence::Find));
    cari->trigger();
    EXPECT_TRUE(filter->hasFocus());
    EXPECT_TRUE(rec.boxes.calls.empty());
}

// The columns fit a 1,024-pixel-wide window beside its vertical scroll bar, each header and the
// widest number of a 100,000-contact event whole; a name or province cut short shows whole in its
// tooltip.
TEST_F(TableFindTest, ColumnsFitA1024PixelWindowAndACutNameHasATooltip) {
    Json records = three_contacts();
    // Record 0 is the oldest contact, so these long values appear on row 2, the bottom row.
    records[0]["name"] = "RADEN MAS SUTOMO HADININGRAT KUSUMANEGARA";
    records[0]["prov"] = "KEPULAUAN BANGKA BELITUNG";
    start_with(records);
    int total = 0;
    const QFontMetrics header_font(common_ui::ui_font(11, true));
    for (int c = 0; c < logger::table_column_count; ++c) {
        SCOPED_TRACE(c);
        total += logger::table_cell_width(c);
        const auto& column = logger::table_columns()[static_cast<size_t>(c)];
        // Measured with the sort arrow added, since a sorted column's header grows by it and must
        // still fit inside the cell with 4 pixels to spare.
        EXPECT_LE(header_font.horizontalAdvance(QString::fromLatin1(column.header) + QStringLiteral(" ▼")),
                  logger::table_cell_width(c) - 4);
    }
    const int scroll_bar = table()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The limit covers the cells, the style's own scroll bar width and 40 further pixels, so
    // widening one column may require narrowing another.
    EXPECT_LE(total + scroll_bar + 40, 1024);
    EXPECT_LE(QFontMetrics(common_ui::ui_font(13)).horizontalAdvance(QStringLiteral("100000")),
              logger::table_columns()[0].width);

    const auto tip = [this](int row, int c) {
        return table()->model()->index(row, c).data(Qt::ToolTipRole).toString();
    };
    EXPECT_EQ(tip(2, 2), QStringLiteral("RADEN MAS SUTOMO HADININGRAT KUSUMANEGARA"));
    EXPECT_EQ(tip(2, 3), QStringLiteral("KEPULAUAN BANGKA BELITUNG"));
    // The top row's BUDI and JAWA BARAT fit their columns, so no tooltip is offered for them.
    EXPECT_EQ(tip(0, 2), QString());
    EXPECT_EQ(tip(0, 3), QString());
}

} // namespace
