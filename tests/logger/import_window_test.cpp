// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/logger/logger_window_fixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QTableView>

using common::Json;
using logger_test::contact;
using logger_test::LoggerWindowTest;
using logger_test::station_settings;
using test_support::BoxCall;
using test_support::information;
using test_support::warning;

namespace {

const QString sample = QStringLiteral("adif_import_lowercase_crlf_submode_duplicates_refusals.adi");

class ImportWindowTest : public LoggerWindowTest {
protected:
    void import(const QString& file) {
        app->import_adif_from(file);
        EXPECT_TRUE(app->steps()->wait_idle());
    }
};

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
    ASSERT_EQ(lines.size(), 2) << box;
    EXPECT_EQ(lines[0], QStringLiteral("2 diimpor, 2 duplikat, 2 ditolak"));
    // Named by the window's clock.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Daftar: "))) << box;
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("logs/TEST.import-20260505T102030Z.txt"))) << box;
    EXPECT_TRUE(workdir.exists(QStringLiteral("logs/TEST.import-20260505T102030Z.txt")));
    EXPECT_EQ(read_log().size(), 3u);
    EXPECT_EQ(app->contact_table->model()->rowCount(), 3);
}

TEST_F(ImportWindowTest, RefusesWithoutSettingsAndReportsAFileThatCannotBeRead) {
    start();
    import(test_support::test_data_path(sample));
    EXPECT_EQ(rec.boxes.calls,
              std::vector<BoxCall>{warning(QStringLiteral("Konfigurasi Diperlukan"),
                                           QStringLiteral("Lakukan setting terlebih dahulu!"))});

    write_settings(station_settings());
    rec.boxes.calls.clear();
    start();
    import(workdir.file(QStringLiteral("none.adi")));
    ASSERT_EQ(rec.boxes.calls.size(), 1u);
    EXPECT_EQ(rec.boxes.calls[0].kind, BoxCall::Kind::error);
    EXPECT_TRUE(rec.boxes.calls[0].text.startsWith(QStringLiteral("Gagal import ADIF: ")))
        << rec.boxes.calls[0];
    EXPECT_FALSE(workdir.exists(QStringLiteral("logs/TEST.json")));
}

} // namespace
