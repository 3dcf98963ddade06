// The window's whole-file steps run off its thread: on a big event the event loop keeps ticking
// while each runs, the result is what it was when the window waited for it, and a step stopped or
// cut short by closing the window leaves no file behind.
#include "logger/log/contact_removal.h"
#include "logger/ui/contact_table.h"
#include "logger/ui/edit_window.h"
#include "tests/logger/logger_window_fixture.h"
#include "tests/support/event_loop_gap.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <functional>
#include <thread>

using common::Json;
using logger_test::LoggerWindowTest;
using logger_test::station_settings;
using test_support::BoxCall;
using test_support::information;
using test_support::question;

namespace {

// The longest stop of the event loop that a step may cause here. The budget is far lower; this
// bound leaves room for a loaded test machine and still fails any step run on the window's thread,
// which stops it for seconds at this size.
constexpr qint64 longest_allowed_gap_ms = 250;

class WindowStepsTest : public LoggerWindowTest {
protected:
    // An event of `count` contacts on one day.
    void write_big_event(int count) {
        write_settings(station_settings());
        Json records = Json::array();
        for (int i = 0; i < count; ++i) {
            Json record = logger_test::contact("YB1ABC", "20260505", "090000");
            record["call"] = "YB" + std::to_string(i);
            records.push_back(std::move(record));
        }
        write_log(QStringLiteral("TEST"), records);
    }
    const logger::ContactTableModel& table() const {
        return *static_cast<const logger::ContactTableModel*>(app->contact_table->model());
    }
    // Runs the event loop until the steps started are done; the longest gap.
    qint64 watch_steps() {
        EXPECT_TRUE(app->steps()->busy()) << "the step ran on the window's thread";
        return test_support::longest_event_loop_gap_until([this] { return !app->steps()->busy(); });
    }
    // Whether the table's rows are those of a fresh read of the log, call by call and place by place.
    void expect_table_shows_the_log() {
        const logger::ContactRows fresh =
            logger::parse_contact_rows(workdir.read(QStringLiteral("logs/TEST.json")));
        const std::vector<logger::ContactRow>& kept = table().kept_rows();
        ASSERT_EQ(kept.size(), fresh.rows.size());
        EXPECT_EQ(app->contact_table->model()->rowCount(), static_cast<int>(fresh.rows.size()));
        for (size_t i = 0; i < kept.size(); ++i) {
            if (kept[i].position != fresh.rows[i].position || kept[i].values() != fresh.rows[i].values()) {
                ADD_FAILURE() << "row " << i << " differs from the file";
                return;
            }
        }
    }
    // Does `action` inside the watched event loop, so that its own time on the window's thread
    // counts, and runs the loop until the steps it started are done and `done()` holds; the
    // longest gap.
    qint64 watch_action(const std::function<void()>& action, const std::function<bool()>& done = {}) {
        bool acted = false;
        QTimer::singleShot(0, app.get(), [&] {
            action();
            EXPECT_TRUE(app->steps()->busy()) << "the step ran on the window's thread";
            acted = true;
        });
        return test_support::longest_event_loop_gap_until(
            [&] { return acted && !app->steps()->busy() && (!done || done()); });
    }
    // Clicks `button` and runs the event loop until its steps are done; the longest gap.
    qint64 click_and_watch(const char* button) {
        QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
        EXPECT_TRUE(app->steps()->busy()) << button << " ran on the window's thread";
        return test_support::longest_event_loop_gap_until([this] { return !app->steps()->busy(); });
    }
};

TEST_F(WindowStepsTest, LogbookAndExportOfAHundredThousandContactsKeepTheWindowResponsive) {
    write_big_event(100000);
    start_shown();
    struct Case {
        const char* button;
        BoxCall box;
        QString file;
    };
    const Case cases[] = {
        {"pdf_button",
         information(QStringLiteral("Success"),
                     QStringLiteral("PDF Berhasil Disimpan!\nFile: LOG_TEST_2026-05-05.pdf")),
         QStringLiteral("laporan/LOG_TEST_2026-05-05.pdf")},
        {"adif_button",
         information(QStringLiteral("Success"),
                     QStringLiteral("File ADIF berhasil diperbarui!\nLokasi: adif_exports")),
         QStringLiteral("adif_exports/LOG_TEST.adi")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        rec.boxes.calls.clear();
        const qint64 gap = click_and_watch(c.button);
        ASSERT_GE(gap, 0) << "the step never finished";
        EXPECT_LT(gap, longest_allowed_gap_ms);
        EXPECT_EQ(rec.boxes.calls, std::vector<BoxCall>{c.box});
        EXPECT_TRUE(workdir.exists(c.file));
    }
    const logger_test::AdifFile adif =
        logger_test::parse_adif(workdir.read(QStringLiteral("adif_exports/LOG_TEST.adi")));
    EXPECT_EQ(adif.error, "");
    EXPECT_EQ(adif.records.size(), 100000u);
}

TEST_F(WindowStepsTest, RemovalAndAnotherProgramsChangesOfAHundredThousandContactsKeepTheWindowResponsive) {
    write_big_event(100000);
    start_shown();
    app->hapus_log(99990); // one of the last
    const qint64 removal_gap = watch_steps();
    ASSERT_GE(removal_gap, 0) << "the removal never finished";
    EXPECT_LT(removal_gap, longest_allowed_gap_ms);
    EXPECT_EQ(rec.boxes.calls,
              (std::vector<BoxCall>{
                  question(QStringLiteral("Konfirmasi"), QStringLiteral("Hapus data QSO ini?")),
                  information(QStringLiteral("Sukses"), QStringLiteral("Data QSO telah dihapus."))}));
    Json log = read_log();
    ASSERT_EQ(log.size(), 99999u);
    EXPECT_EQ(log[99990]["call"], "YB99991");
    const auto removed = logger::read_removed_contacts(workdir.file(QStringLiteral("logs/TEST.json")));
    ASSERT_TRUE(removed.ok());
    ASSERT_EQ(removed->size(), 1u);
    EXPECT_EQ(removed->front().record["call"], "YB99990");
    expect_table_shows_the_log();

    // Another logger in the same folder appends; then a program rewrites the log otherwise. The
    // window sees the change by itself and reads it on its runner.
    struct Change {
        const char* what;
        std::function<void(Json&)> change;
    };
    const Change changes[] = {
        {"appended",
         [](Json& records) {
             for (const char* call : {"YC1NEW", "YC2NEW", "YC3NEW"}) {
                 records.push_back(logger_test::contact(call, "20260505", "110000"));
             }
         }},
        {"first contact removed", [](Json& records) { records.erase(records.begin()); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.change(log);
        write_log(QStringLiteral("TEST"), log);
        const qint64 gap = test_support::longest_event_loop_gap_until(
            [&] { return table().kept_rows().size() == log.size() && !app->steps()->busy(); });
        ASSERT_GE(gap, 0) << "the table never followed the log";
        EXPECT_LT(gap, longest_allowed_gap_ms);
        expect_table_shows_the_log();
    }
}

// A correction from the edit window and the restore of a removed contact, both of one of the first
// records (the whole log after it is written again), run off the window's thread: the row changes
// or comes back in place, the view keeping its scroll position and selection.
TEST_F(WindowStepsTest, CorrectionAndRestoreOfAnEarlyContactOfAHundredThousandKeepTheWindowResponsive) {
    write_big_event(100000);
    start_shown();
    QTableView* view = app->contact_table;
    view->selectRow(99990); // the record at position 9
    const int scrolled = view->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    int resets = 0;
    QObject::connect(view->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });

    app->edit_action->trigger();
    finish_steps();
    auto* window = app->findChild<logger::EditWindow*>(QStringLiteral("edit_window"));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->entry("call")->text(), QStringLiteral("YB9"));
    window->entry("name")->setText(QStringLiteral("ANDI WIBOWO"));
    const qint64 edit_gap = watch_action([window] {
        QTest::mouseClick(window->simpan_button(), Qt::LeftButton);
        EXPECT_FALSE(window->simpan_button()->isEnabled()) << "a second Simpan while the first is written";
    });
    ASSERT_GE(edit_gap, 0) << "the correction never finished";
    EXPECT_LT(edit_gap, longest_allowed_gap_ms);
    RecordProperty("correction_gap_ms", static_cast<int>(edit_gap));
    EXPECT_TRUE(rec.boxes.calls.empty()) << rec.boxes.calls.front();
    Json log = read_log();
    ASSERT_EQ(log.size(), 100000u);
    EXPECT_EQ(log[9]["name"], "ANDI WIBOWO");
    EXPECT_EQ(view->model()->index(99990, 2).data().toString(), QStringLiteral("ANDI WIBOWO"));
    expect_table_shows_the_log();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
    ASSERT_EQ(view->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view->selectionModel()->selectedRows().front().row(), 99990);

    app->hapus_log(5);
    ASSERT_GE(watch_steps(), 0);
    rec.boxes.calls.clear();
    const qint64 restore_gap = watch_action([this] { app->undo_action->trigger(); });
    ASSERT_GE(restore_gap, 0) << "the restore never finished";
    EXPECT_LT(restore_gap, longest_allowed_gap_ms);
    RecordProperty("restore_gap_ms", static_cast<int>(restore_gap));
    EXPECT_TRUE(rec.boxes.calls.empty()) << rec.boxes.calls.front();
    EXPECT_EQ(read_log(), log);
    expect_table_shows_the_log();
    EXPECT_EQ(resets, 0);
}

// Another program changing a record in place (a name filled in later, a correction from the shared
// event's server) is read on the runner, and the row changes where it is shown.
TEST_F(WindowStepsTest, AnotherProgramsCorrectionOfAHundredThousandContactsChangesTheRowInPlace) {
    write_big_event(100000);
    start_shown();
    QTableView* view = app->contact_table;
    view->selectRow(99990); // the record at position 9
    const int scrolled = view->verticalScrollBar()->value();
    int resets = 0;
    QObject::connect(view->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    Json log = read_log();
    log[9]["name"] = "ANDI";
    write_log(QStringLiteral("TEST"), log);
    const qint64 gap = test_support::longest_event_loop_gap_until([&] {
        return view->model()->index(99990, 2).data().toString() == QStringLiteral("ANDI") &&
               !app->steps()->busy();
    });
    ASSERT_GE(gap, 0) << "the table never followed the log";
    EXPECT_LT(gap, longest_allowed_gap_ms);
    RecordProperty("follow_in_place_gap_ms", static_cast<int>(gap));
    expect_table_shows_the_log();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
    ASSERT_EQ(view->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view->selectionModel()->selectedRows().front().row(), 99990);
}

// "Save & Switch Event" onto an event of 100,000 contacts: its log is read after the window paints.
TEST_F(WindowStepsTest, SwitchingToAnEventOfAHundredThousandContactsKeepsTheWindowResponsive) {
    write_big_event(100000);
    Json settings = station_settings();
    settings["event_name"] = "KECIL";
    write_settings(settings);
    write_log(QStringLiteral("KECIL"), Json::array({logger_test::contact("YB1ABC", "20260505", "090000")}));
    start_shown();
    app->open_settings_window();
    auto* window = app->findChild<QWidget*>(QStringLiteral("settings_window"));
    ASSERT_NE(window, nullptr);
    window->findChild<QLineEdit*>(QStringLiteral("event_entry"))->setText(QStringLiteral("TEST"));
    const qint64 gap = watch_action(
        [window] {
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("save_button")), Qt::LeftButton);
        },
        [this] { return table().kept_rows().size() == 100000u; });
    ASSERT_GE(gap, 0) << "the table never showed the event";
    EXPECT_LT(gap, longest_allowed_gap_ms);
    RecordProperty("event_switch_gap_ms", static_cast<int>(gap));
    EXPECT_EQ(app->event_name(), QStringLiteral("TEST"));
    EXPECT_TRUE(rec.boxes.calls.empty()) << rec.boxes.calls.front();
    expect_table_shows_the_log();
}

// Ctrl+Z pressed while removals still run waits for them: pressed twice behind two removals, it
// brings back those two, the last one removed first, and the log is as it was.
TEST_F(WindowStepsTest, CtrlZBehindRemovalsStillRunningRestoresThemInTurn) {
    write_big_event(3000);
    start_shown();
    const QByteArray before = workdir.read(QStringLiteral("logs/TEST.json"));
    app->hapus_log(10);
    app->hapus_log(20);
    app->undo_action->trigger();
    app->undo_action->trigger();
    ASSERT_TRUE(app->steps()->busy());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app->steps()->busy(); }, 60000));
    EXPECT_EQ(workdir.read(QStringLiteral("logs/TEST.json")), before);
    const auto removed = logger::read_removed_contacts(workdir.file(QStringLiteral("logs/TEST.json")));
    ASSERT_TRUE(removed.ok());
    EXPECT_TRUE(removed->empty());
    const BoxCall asked = question(QStringLiteral("Konfirmasi"), QStringLiteral("Hapus data QSO ini?"));
    const BoxCall removed_box = information(QStringLiteral("Sukses"), QStringLiteral("Data QSO telah dihapus."));
    EXPECT_EQ(rec.boxes.calls, (std::vector<BoxCall>{asked, asked, removed_box, removed_box}));
    expect_table_shows_the_log();
}

// Another writer appending in place right after a correction was written on the runner, before the
// window took it (the digital-mode contacts are saved on a thread of their own): the table still
// reads that record, and the next save keeps it.
TEST_F(WindowStepsTest, ARecordAppendedBeforeTheWindowTakesACorrectionIsReadAndKept) {
    write_big_event(3000);
    start_shown();
    app->edit_log(5);
    finish_steps();
    auto* window = app->findChild<logger::EditWindow*>(QStringLiteral("edit_window"));
    ASSERT_NE(window, nullptr);
    window->entry("name")->setText(QStringLiteral("ANDI"));
    const QByteArray before = workdir.read(QStringLiteral("logs/TEST.json"));
    QTest::mouseClick(window->simpan_button(), Qt::LeftButton);
    // The window's thread runs no event until the runner is done with the correction.
    QDeadlineTimer deadline(30000);
    while (!(app->steps()->running_label().isEmpty() && workdir.read(QStringLiteral("logs/TEST.json")) != before) &&
           !deadline.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(deadline.hasExpired());
    const std::string element = common::to_house_json(
        Json::array({logger_test::contact("YC9NEW", "20260505", "120000")}));
    QFile file(workdir.file(QStringLiteral("logs/TEST.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(file.size() - 2)); // "\n]"
    file.write(",\n" + QByteArray::fromStdString(element.substr(2, element.size() - 4)) + "\n]");
    file.close();

    ASSERT_TRUE(QTest::qWaitFor([this] { return table().kept_rows().size() == 3001u && !app->steps()->busy(); },
                                20000));
    expect_table_shows_the_log();
    type_contact(QStringLiteral("YD1ABC"));
    click("save_button");
    const Json log = read_log();
    ASSERT_EQ(log.size(), 3002u);
    EXPECT_EQ(log[5]["name"], "ANDI");
    EXPECT_EQ(log[3000]["call"], "YC9NEW");
    EXPECT_EQ(log[3001]["call"], "YD1ABC");
}

// A correction once asked is written whole, also when the window closes while it runs.
TEST_F(WindowStepsTest, ClosingTheWindowWhileACorrectionRunsFinishesIt) {
    write_big_event(100000);
    start_shown();
    app->edit_log(0);
    finish_steps();
    auto* window = app->findChild<logger::EditWindow*>(QStringLiteral("edit_window"));
    ASSERT_NE(window, nullptr);
    window->entry("call")->setText(QStringLiteral("YC0NEW"));
    QTest::mouseClick(window->simpan_button(), Qt::LeftButton);
    ASSERT_TRUE(app->steps()->busy());
    app.reset();
    const QByteArray bytes = workdir.read(QStringLiteral("logs/TEST.json"));
    const Json log = Json::parse(bytes.toStdString());
    EXPECT_EQ(bytes.toStdString(), common::to_house_json(log));
    ASSERT_EQ(log.size(), 100000u);
    EXPECT_EQ(log[0]["call"], "YC0NEW");
    EXPECT_EQ(log[1]["call"], "YB1");
    const logger_test::AdifFile adif = logger_test::parse_adif(workdir.read(QStringLiteral("logs/TEST.adi")));
    EXPECT_EQ(adif.error, "");
    ASSERT_EQ(adif.records.size(), 100000u);
    EXPECT_EQ(adif.records.front().at("call"), "YC0NEW");
}

// Steps asked one after the other run in that order, each on the log as the one before left it:
// the removal waits for the logbook, the export for the removal.
TEST_F(WindowStepsTest, StepsOnTheEventRunOneAfterTheOtherInTheOrderAsked) {
    write_big_event(3000);
    start_shown();
    QTest::mouseClick(find<QPushButton>("pdf_button"), Qt::LeftButton);
    app->hapus_log(0);
    QTest::mouseClick(find<QPushButton>("adif_button"), Qt::LeftButton);
    ASSERT_TRUE(app->steps()->wait_idle());
    EXPECT_EQ(rec.boxes.calls,
              (std::vector<BoxCall>{
                  question(QStringLiteral("Konfirmasi"), QStringLiteral("Hapus data QSO ini?")),
                  information(QStringLiteral("Success"),
                              QStringLiteral("PDF Berhasil Disimpan!\nFile: LOG_TEST_2026-05-05.pdf")),
                  information(QStringLiteral("Sukses"), QStringLiteral("Data QSO telah dihapus.")),
                  information(QStringLiteral("Success"),
                              QStringLiteral("File ADIF berhasil diperbarui!\nLokasi: adif_exports"))}));
    const logger_test::AdifFile adif =
        logger_test::parse_adif(workdir.read(QStringLiteral("adif_exports/LOG_TEST.adi")));
    ASSERT_EQ(adif.records.size(), 2999u);
    EXPECT_EQ(adif.records.front().at("call"), "YB1");
    expect_table_shows_the_log();
}

// A removal once asked is made whole, also when the window closes while it runs: the log stays in
// the house style without that contact, which the removed list keeps, and the live file follows.
TEST_F(WindowStepsTest, ClosingTheWindowWhileARemovalRunsFinishesIt) {
    write_big_event(100000);
    start_shown();
    app->hapus_log(50000);
    ASSERT_TRUE(app->steps()->busy());
    app.reset();
    const QByteArray bytes = workdir.read(QStringLiteral("logs/TEST.json"));
    const Json log = Json::parse(bytes.toStdString());
    EXPECT_EQ(bytes.toStdString(), common::to_house_json(log));
    ASSERT_EQ(log.size(), 99999u);
    EXPECT_EQ(log[50000]["call"], "YB50001");
    const auto removed = logger::read_removed_contacts(workdir.file(QStringLiteral("logs/TEST.json")));
    ASSERT_TRUE(removed.ok());
    ASSERT_EQ(removed->size(), 1u);
    EXPECT_EQ(removed->front().record["call"], "YB50000");
    const logger_test::AdifFile adif = logger_test::parse_adif(workdir.read(QStringLiteral("logs/TEST.adi")));
    EXPECT_EQ(adif.error, "");
    EXPECT_EQ(adif.records.size(), 99999u);
    EXPECT_EQ(rec.boxes.calls.size(), 1u); // the question alone
}

TEST_F(WindowStepsTest, TheLogbookShowsItsProgressAndBatalStopsItWithoutAFile) {
    // Big enough that the layout outlasts the half second before Batal shows on most machines.
    write_big_event(300000);
    start_shown();
    QTest::mouseClick(find<QPushButton>("pdf_button"), Qt::LeftButton);
    auto* cancel = find<QPushButton>("step_cancel_button");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app->steps()->running_label().isEmpty(); }));
    // Batal shows once the layout has taken half a second; an idle fast machine may lay out the
    // whole logbook sooner, and then there is nothing to stop.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cancel->isVisible() || app->steps()->running_label().isEmpty(); }, 20000));
    if (!cancel->isVisible()) {
        ASSERT_TRUE(app->steps()->wait_idle());
        GTEST_SKIP() << "the logbook was laid out before Batal was offered";
    }
    EXPECT_TRUE(find<QProgressBar>("step_progress_bar")->isVisible());
    // A second click while it runs starts no second logbook.
    QTest::mouseClick(find<QPushButton>("pdf_button"), Qt::LeftButton);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(app->steps()->wait_idle());
    // Batal shows until the next progress tick after the last row was laid out; a click in that
    // moment comes when the file is already being written, which finishes.
    if (!rec.boxes.calls.empty() && rec.boxes.calls[0].text.startsWith(QStringLiteral("PDF Berhasil Disimpan"))) {
        GTEST_SKIP() << "the logbook was laid out before Batal was clicked";
    }
    EXPECT_TRUE(rec.boxes.calls.empty()) << rec.boxes.calls[0];
    EXPECT_TRUE(rec.shell.calls.empty());
    EXPECT_EQ(workdir.list(QStringLiteral("laporan")), QStringList{});
    EXPECT_FALSE(find<QWidget>("step_progress")->isVisible());
}

TEST_F(WindowStepsTest, ClosingTheWindowWhileTheLogbookRunsLeavesNoFile) {
    write_big_event(100000);
    start_shown();
    QTest::mouseClick(find<QPushButton>("pdf_button"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app->steps()->running_label().isEmpty(); }));
    app.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rec.boxes.calls.empty());
    EXPECT_EQ(workdir.list(QStringLiteral("laporan")), QStringList{});
}

} // namespace
