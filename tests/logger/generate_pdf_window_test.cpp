// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/logger/logger_window_fixture.h"

#include <QDir>

using common::Json;
using logger_test::contact;
using logger_test::LoggerWindowTest;
using logger_test::station_settings;
using test_support::BoxCall;
using test_support::error;
using test_support::information;
using test_support::warning;

namespace {

// Presses the PDF button of a real window, with message boxes and the opening of folders recorded
// in `rec` instead of shown. The expected folder is absolute, which is how the window has to hand
// it over.
class GeneratePdfTest : public LoggerWindowTest {
protected:
    QString report_folder() const { return QDir(workdir.path()).absoluteFilePath(QStringLiteral("laporan")); }
};

// The file is named after the event and the date of the first contact, here 5 May although the log
// goes on to 6 May.
TEST_F(GeneratePdfTest, SavesTheLogbookTellsItsNameAndOpensTheReportFolder) {
    write_settings(station_settings());
    write_log(QStringLiteral("TEST"), Json::array({contact("YB1ABC", "20260505", "090000"),
                                                   contact("YC2DEF", "20260506", "100000")}));
    start();
    click("pdf_button");

    EXPECT_EQ(rec.boxes.calls, std::vector<BoxCall>{information(
                                   QStringLiteral("Success"),
                                   QStringLiteral("PDF Berhasil Disimpan!\nFile: LOG_TEST_2026-05-05.pdf"))});
    EXPECT_EQ(rec.shell.opened_folders(), QStringList{report_folder()});
    // value(0) gives an empty string when no folder was opened, so the check fails without reading
    // past the end of the list.
    EXPECT_TRUE(QDir::isAbsolutePath(rec.shell.opened_folders().value(0)));
    EXPECT_TRUE(workdir.read(QStringLiteral("laporan/LOG_TEST_2026-05-05.pdf")).startsWith("%PDF-"));

    // A folder that cannot be shown is reported after the file was saved.
    rec.shell.fail_with = QStringLiteral("tidak ada file browser");
    // Forgets the boxes of the first click, so the two counted next both belong to the second: the
    // success of the saved file, then the error about the folder.
    rec.boxes.calls.clear();
    click("pdf_button");
    ASSERT_EQ(rec.boxes.calls.size(), 2u);
    EXPECT_EQ(rec.boxes.calls[0].kind, BoxCall::Kind::information);
    EXPECT_EQ(rec.boxes.calls[1],
              error(QStringLiteral("Error"), QStringLiteral("Gagal membuat PDF: tidak ada file browser")));
}

// The date in the file name tells which content was printed: 2026-06-01 can only come from the
// rewritten log.
TEST_F(GeneratePdfTest, PrintsTheLogAsTheFileHoldsItNowEvenWhenTheTableReadItBefore) {
    write_settings(station_settings());
    write_log(QStringLiteral("TEST"), Json::array({contact("YB1ABC", "20260505", "090000")}));
    start();
    // Rewritten by another program after the table was built: the same size, another date.
    write_log(QStringLiteral("TEST"), Json::array({contact("YB1ABC", "20260601", "090000")}));
    click("pdf_button");
    EXPECT_EQ(rec.boxes.calls, std::vector<BoxCall>{information(
                                   QStringLiteral("Success"),
                                   QStringLiteral("PDF Berhasil Disimpan!\nFile: LOG_TEST_2026-06-01.pdf"))});
}

// Two different warnings are expected, one for no log data yet and one for an empty log. The last
// text is only the start of the error, as the reason follows the colon.
TEST_F(GeneratePdfTest, WarnsWhenThereIsNothingToPrintAndShowsAFailure) {
    expect_log_refusals(
        "pdf_button", QStringLiteral("laporan"),
        warning(QStringLiteral("Peringatan"), QStringLiteral("Belum ada data log untuk dibuatkan PDF.")),
        warning(QStringLiteral("Peringatan"), QStringLiteral("Data log kosong.")),
        QStringLiteral("Gagal membuat PDF: "));
}

} // namespace
