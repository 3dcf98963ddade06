// The window's whole-file steps run off its thread: on a big event the event loop keeps ticking
// while each runs, the result is what it was when the window waited for it, and a step stopped or
// cut short by closing the window leaves no file behind.
#include "tests/logger/logger_window_fixture.h"
#include "tests/support/event_loop_gap.h"

#include <QDir>
#include <QProgressBar>
#include <QPushButton>

using common::Json;
using logger_test::LoggerWindowTest;
using logger_test::station_settings;
using test_support::BoxCall;
using test_support::information;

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

TEST_F(WindowStepsTest, TheLogbookShowsItsProgressAndBatalStopsItWithoutAFile) {
    write_big_event(100000);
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
