#include "tests/logger/logger_window_fixture.h"

#include <QDir>
#include <optional>

using common::Json;
using logger_test::contact;
using logger_test::LoggerWindowTest;
using logger_test::station_settings;
using test_support::BoxCall;
using test_support::error;
using test_support::information;
using test_support::warning;

namespace {

class GeneratePdfTest : public LoggerWindowTest {
protected:
    QString report_folder() const { return QDir(workdir.path()).absoluteFilePath(QStringLiteral("laporan")); }
};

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
    EXPECT_TRUE(QDir::isAbsolutePath(rec.shell.opened_folders().value(0)));
    EXPECT_TRUE(workdir.read(QStringLiteral("laporan/LOG_TEST_2026-05-05.pdf")).startsWith("%PDF-"));

    // A folder that cannot be shown is reported after the file was saved.
    rec.shell.fail_with = QStringLiteral("tidak ada file browser");
    rec.boxes.calls.clear();
    click("pdf_button");
    ASSERT_EQ(rec.boxes.calls.size(), 2u);
    EXPECT_EQ(rec.boxes.calls[0].kind, BoxCall::Kind::information);
    EXPECT_EQ(rec.boxes.calls[1],
              error(QStringLiteral("Error"), QStringLiteral("Gagal membuat PDF: tidak ada file browser")));
}

TEST_F(GeneratePdfTest, WarnsWhenThereIsNothingToPrint) {
    struct Case {
        const char* what;
        std::optional<QByteArray> log;
        BoxCall box;
    };
    const std::vector<Case> cases = {
        {"no log", std::nullopt,
         warning(QStringLiteral("Peringatan"), QStringLiteral("Belum ada data log untuk dibuatkan PDF."))},
        {"empty log", QByteArray("[]"),
         warning(QStringLiteral("Peringatan"), QStringLiteral("Data log kosong."))},
    };
    write_settings(station_settings());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec.boxes.calls.clear();
        if (c.log) {
            workdir.write(QStringLiteral("logs/TEST.json"), *c.log);
        }
        start();
        click("pdf_button");
        EXPECT_EQ(rec.boxes.calls, std::vector<BoxCall>{c.box});
        EXPECT_FALSE(workdir.exists(QStringLiteral("laporan")));
        EXPECT_TRUE(rec.shell.calls.empty());
    }
}

TEST_F(GeneratePdfTest, ShowsTheFailureAndOpensNothing) {
    write_settings(station_settings());
    workdir.write(QStringLiteral("logs/TEST.json"), "[{");
    start();
    click("pdf_button");

    ASSERT_EQ(rec.boxes.calls.size(), 1u);
    EXPECT_EQ(rec.boxes.calls[0].kind, BoxCall::Kind::error);
    EXPECT_EQ(rec.boxes.calls[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(rec.boxes.calls[0].text.startsWith(QStringLiteral("Gagal membuat PDF: ")))
        << rec.boxes.calls[0];
    EXPECT_GT(rec.boxes.calls[0].text.size(), QStringLiteral("Gagal membuat PDF: ").size());
    EXPECT_TRUE(rec.shell.calls.empty());
}

} // namespace
