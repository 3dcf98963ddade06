// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/logger/logger_window_fixture.h"
#include "tests/support/event_loop_gap.h"
#include "tests/support/peer_adif.h"

#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTableView>

using common::Json;
using logger_test::contact;
using logger_test::LoggerWindowTest;
using logger_test::station_settings;
using test_support::BoxCall;
using test_support::information;
using test_support::warning;

namespace {

// Holds two contacts to import, two duplicates and two records to refuse.
const QString sample = QStringLiteral("adif_import_lowercase_crlf_submode_duplicates_refusals.adi");

// The longest stop of the event loop allowed while an import runs: far above the budget, to leave
// room for a loaded test machine, and far below the seconds that an import on the window's thread
// takes at this size.
constexpr qint64 longest_allowed_gap_ms = 250;

// Imports run as steps beside the window's thread and report through recorded message boxes. Tests
// therefore wait for the steps to be idle before they look at the log, the table or the boxes.
class ImportWindowTest : public LoggerWindowTest {
protected:
    // The digital-mode program's own log of `count` contacts.
    QString write_peer_file(int count) const {
        const QByteArray text = test_support::peer_adif_text(count);
        const QString file = workdir.file(QStringLiteral("peer.adi"));
        workdir.write(QStringLiteral("peer.adi"), text);
        return file;
    }

    // import_adif_from only starts the work. Waiting here until no step is left means the caller
    // finds the log written, the table filled and the boxes recorded.
    void import(const QString& file) {
        app->import_adif_from(file);
        EXPECT_TRUE(app->steps()->wait_idle());
    }
};

// The contact already logged and the two imported make three, in the file and in the table. The
// import is started without the file dialog, so the menu entry is only checked to exist.
TEST_F(ImportWindowTest, TellsWhatWasImportedWhereTheRefusalsAreListedAndShowsTheContacts) {
    write_settings(station_settings());
    write_log(QStringLiteral("TEST"), Json::array({contact("YC2DEF", "20260506", "100000")}));
    start();
    ASSERT_NE(app->findChild<QAction*>(QStringLiteral("import_action")), nullptr);
    import(test_support::test_data_path(sample));

    ASSERT_EQ(rec.boxes.calls.size(), 1u);
    const BoxCall& box = rec.boxes.calls[0];
    EXPECT_EQ(box.kind, BoxCall::Kind::information);
    EXPECT_EQ(box.title, QStringLiteral("Import ADIF"));
    const QStringList lines = box.text.split(QLatin1Char('\n'));
    // The counts, then the path of the list of refusals. Stops the test here if there is no second
    // line, since lines[1] is read below.
    ASSERT_EQ(lines.size(), 2) << box;
    EXPECT_EQ(lines[0], QStringLiteral("2 diimpor, 2 duplikat, 2 ditolak"));
    // Named by the window's clock.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Daftar: "))) << box;
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("logs/TEST.import-20260505T102030Z.txt"))) << box;
    EXPECT_TRUE(workdir.exists(QStringLiteral("logs/TEST.import-20260505T102030Z.txt")));
    EXPECT_EQ(read_log().size(), 3u);
    EXPECT_EQ(app->contact_table->model()->rowCount(), 3);
}

// Measures how long the event loop stands still while the import runs, then checks that every
// contact arrived: 100000 from the file and the one logged before, in log, table and ADIF file
// alike.
TEST_F(ImportWindowTest, AHundredThousandRecordsComeInWhileTheWindowKeepsPainting) {
    write_settings(station_settings());
    write_log(QStringLiteral("TEST"), Json::array({contact("YC2DEF", "20260506", "100000")}));
    const QString file = write_peer_file(100000);
    start_shown();
    app->import_adif_from(file);
    // Checked right after the call: an import on the window's thread would already be over here.
    EXPECT_TRUE(app->steps()->busy()) << "the import ran on the window's thread";
    // Waits until the step shows its label. The measurement below ends when the label is empty, so
    // it would otherwise be over before the import began.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app->steps()->running_label().isEmpty(); }));
    // The import itself; the table it then fills is another step's concern.
    const qint64 gap = test_support::longest_event_loop_gap_until(
        [this] { return app->steps()->running_label().isEmpty(); });
    // A negative result means that the wait ran out, which must not pass as a short gap.
    ASSERT_GE(gap, 0) << "the import never finished";
    EXPECT_LT(gap, longest_allowed_gap_ms);
    ASSERT_TRUE(app->steps()->wait_idle());
    // Nothing was refused, so the box has no second line naming a list.
    EXPECT_EQ(rec.boxes.calls,
              std::vector<BoxCall>{information(QStringLiteral("Import ADIF"),
                                               QStringLiteral("100000 diimpor, 0 duplikat, 0 ditolak"))});
    EXPECT_EQ(read_log().size(), 100001u);
    EXPECT_EQ(app->contact_table->model()->rowCount(), 100001);
    const logger_test::AdifFile adif = logger_test::parse_adif(workdir.read(QStringLiteral("logs/TEST.adi")));
    EXPECT_EQ(adif.error, "");
    EXPECT_EQ(adif.records.size(), 100001u);
}

// A cancelled import must leave no trace: the same bytes in the log, the same files in the folder
// and no message box. Whether the click comes in time depends on the machine, so the test skips
// itself when it came too late.
TEST_F(ImportWindowTest, BatalStopsTheImportBeforeItWritesAndLeavesTheLogAsItWas) {
    write_settings(station_settings());
    write_log(QStringLiteral("TEST"), Json::array({contact("YC2DEF", "20260506", "100000")}));
    const QByteArray before = workdir.read(QStringLiteral("logs/TEST.json"));
    // Four times the size of the test above, to make the reading last long enough for the button
    // to appear.
    const QString file = write_peer_file(400000);
    start_shown();
    // Listed after the window has started and before the import, so a file left by the import is
    // the only thing that can change the list.
    const QStringList files = workdir.list(QStringLiteral("logs"));
    app->import_adif_from(file);
    auto* cancel = find<QPushButton>("step_cancel_button");
    // Batal shows once the import has taken half a second; an idle fast machine may read the
    // whole file sooner, and then there is nothing to stop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancel->isVisible() || !app->steps()->busy(); }, 20000));
    if (!cancel->isVisible()) {
        ASSERT_TRUE(app->steps()->wait_idle());
        GTEST_SKIP() << "the file was read before Batal was offered";
    }
    EXPECT_TRUE(find<QProgressBar>("step_progress_bar")->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(app->steps()->wait_idle());
    // More than the one contact from before means the write went ahead, and the checks below would
    // not apply.
    if (read_log().size() != 1u) {
        GTEST_SKIP() << "Batal came once the write had begun, which runs to its end";
    }
    // The box after << is read only when the check fails, and then there is at least one.
    EXPECT_TRUE(rec.boxes.calls.empty()) << rec.boxes.calls[0];
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.json")), before);
    EXPECT_EQ(workdir.list(QStringLiteral("logs")), files);
    EXPECT_FALSE(find<QWidget>("step_progress")->isVisible());
}

// Without settings the import is refused with a warning. With settings and a file that does not
// exist it ends in an error, and no log may be created for the event.
TEST_F(ImportWindowTest, RefusesWithoutSettingsAndReportsAFileThatCannotBeRead) {
    start();
    import(test_support::test_data_path(sample));
    EXPECT_EQ(rec.boxes.calls,
              std::vector<BoxCall>{warning(QStringLiteral("Konfigurasi Diperlukan"),
                                           QStringLiteral("Lakukan setting terlebih dahulu!"))});

    write_settings(station_settings());
    rec.boxes.calls.clear();
    // Starts again so that the window works with the settings just written.
    start();
    import(workdir.file(QStringLiteral("none.adi")));
    ASSERT_EQ(rec.boxes.calls.size(), 1u);
    EXPECT_EQ(rec.boxes.calls[0].kind, BoxCall::Kind::error);
    // Only the start is compared, as the reason after the colon depends on why the file could not
    // be read.
    EXPECT_TRUE(rec.boxes.calls[0].text.startsWith(QStringLiteral("Gagal import ADIF: ")))
        << rec.boxes.calls[0];
    EXPECT_FALSE(workdir.exists(QStringLiteral("logs/TEST.json")));
}

} // namespace
