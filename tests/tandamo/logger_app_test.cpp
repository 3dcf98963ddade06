// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/adif_writer.h"
#include "common/house_json.h"
#include "common/paths.h"
#include "common/step_runner.h"
#include "logger/log/adif_import.h"
#include "tandamo/cards/card_index.h"
#include "tandamo/cards/default_settings.h"
#include "tandamo/cards/station_cards.h"
#include "tandamo/ui/contact_list_view.h"
#include "tandamo/ui/logger_app.h"
#include "tests/support/event_loop_gap.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_workdir.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using test_support::BoxCall;
using test_support::Recorders;

namespace {

struct Qso {
    Qso(QString call_, QString date_ = QStringLiteral("20260505"), QString time_ = QStringLiteral("101500"),
        QString band_ = QStringLiteral("40m"), QString qsl_sent_ = QString())
        : call(std::move(call_)), date(std::move(date_)), time(std::move(time_)), band(std::move(band_)),
          qsl_sent(std::move(qsl_sent_)) {}
    QString call;
    QString date;
    QString time;
    QString band;
    QString qsl_sent; // written when set
};

// The logger's live ADIF file: header line, <EOH>, one record per line ending in " <EOR>".
QByteArray adif_file(const std::vector<Qso>& qsos) {
    QByteArray text = "ADIF Export 7ZQK Logger\n<EOH>\n";
    auto field = [](const char* tag, const QString& value) {
        return QStringLiteral("<%1:%2>%3 ").arg(QLatin1String(tag)).arg(value.size()).arg(value).toUtf8();
    };
    for (const Qso& qso : qsos) {
        if (!qso.call.isEmpty()) {
            text += field("call", qso.call);
        }
        text += field("mode", QStringLiteral("SSB")) + field("rst_sent", QStringLiteral("59")) +
                field("qso_date", qso.date) + field("time_on", qso.time) + field("band", qso.band) +
                field("freq", QStringLiteral("7.135")) + field("station_callsign", QStringLiteral("YB0ZZZ")) +
                (qso.qsl_sent.isEmpty() ? QByteArray() : field("qsl_sent", qso.qsl_sent)) + "<EOR>\n";
    }
    return text;
}

class LoggerAppTest : public test_support::WorkdirTest {
protected:
    std::unique_ptr<tandamo::LoggerApp> make_app() {
        auto app = std::make_unique<tandamo::LoggerApp>(recorders.services());
        if (!app->startup_failed()) {
            // The usual size, which the test screen is too small for: every column in sight.
            app->resize(1150, 650);
            app->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(app.get()));
            wait_for_list(*app);
        }
        return app;
    }

    // The contacts, then their names and marks, fill the list in after the window shows.
    static void wait_for_list(const tandamo::LoggerApp& app) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !app.list_loading() && !app.contact_model().names_pending() &&
                       !app.contact_model().marks_pending();
            },
            60000));
    }

    // The list read again, as after a settings save, and shown.
    static void reload(tandamo::LoggerApp& app) {
        app.refresh_app_state();
        wait_for_list(app);
    }

    // Rendering needs the card fonts; this machine has their metric twins.
    void copy_card_fonts() {
        const QString from = QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-%1.ttf");
        ASSERT_TRUE(QFile::copy(from.arg("Regular"), workdir.file("arial.ttf")));
        ASSERT_TRUE(QFile::copy(from.arg("Bold"), workdir.file("arialbd.ttf")));
    }

    static QString label_text(const QWidget& app, const char* name) {
        const auto* label = app.findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }

    static QStringList row_texts(const tandamo::LoggerApp& app, int column) {
        QStringList texts;
        const auto& model = app.contact_model();
        for (int row = 0; row < model.rowCount(); ++row) {
            texts << model.index(row, column).data().toString();
        }
        return texts;
    }

    // Clicks the row's "PDF QSL" and waits for its card and boxes.
    static void click_pdf_button(tandamo::LoggerApp& app, int row) {
        tandamo::ContactListView* list = app.contact_list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->button_rect(row).center());
        EXPECT_TRUE(app.steps()->wait_idle(60000));
    }

    // The one box shown so far, which must be of `kind` and titled `title`.
    BoxCall only_box(BoxCall::Kind kind, const QString& title) {
        EXPECT_EQ(recorders.boxes.calls.size(), 1u);
        if (recorders.boxes.calls.empty()) {
            return {kind, QString(), QString()};
        }
        const BoxCall box = recorders.boxes.calls.front();
        EXPECT_EQ(box.kind, kind);
        EXPECT_EQ(box.title, title);
        return box;
    }

    QString output_folder() const { return QDir(workdir.path()).absoluteFilePath("qsl_output"); }

    // The card files of the output folder, without its card index.
    QStringList cards() const {
        QStringList files = workdir.list("qsl_output");
        files.removeAll(tandamo::CardIndex::file_name());
        return files;
    }

    static QStringList marks(const tandamo::LoggerApp& app) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !app.contact_model().marks_pending(); }, 60000));
        QStringList texts;
        for (int row = 0; row < app.contact_model().rowCount(); ++row) {
            const QModelIndex index = app.contact_model().index(row, tandamo::ContactListModel::action);
            texts << index.data().toString();
            EXPECT_EQ(index.data(tandamo::ContactListModel::made_role).toBool(),
                      texts.back().endsWith(u"\u2713"));
        }
        return texts;
    }

    Recorders recorders;
};

TEST_F(LoggerAppTest, WithoutSettingsFileShowsTheDefaultEventNewestFirstWithNames) {
    workdir.write("logs/DAILY.adi", adif_file({{"YB1ABC", "20260501", "080000"},
                                               {"YC2XYZ", "20260502", "090000"},
                                               {"YD3QRS", "20260503", "100000"}}));
    workdir.write("logs/DAILY.json", R"([{"call": "yb1abc", "name": "Budi Santoso"},
                                         {"call": "YB1ABC", "name": "Someone Else"},
                                         {"call": "YD3QRS"}])");
    const auto app = make_app();

    EXPECT_EQ(app->windowTitle(), "Generate Qsl to Pdf 7ZQK - N0CALL [DAILY]");
    EXPECT_EQ(label_text(*app, "event_label"), "Nama Event: DAILY");
    EXPECT_EQ(label_text(*app, "callsign_label"), " / My Callsign : N0CALL");
    EXPECT_EQ(app->app_settings, tandamo::default_settings());
    EXPECT_EQ(app->log_file(), "logs/DAILY.adi");

    using Model = tandamo::ContactListModel;
    EXPECT_EQ(row_texts(*app, Model::call), QStringList({"YD3QRS", "YC2XYZ", "YB1ABC"}));
    EXPECT_EQ(row_texts(*app, Model::date), QStringList({"20260503", "20260502", "20260501"}));
    EXPECT_EQ(row_texts(*app, Model::time), QStringList({"100000", "090000", "080000"}));
    // First occurrence, as stored; a call without a record, or a record without a name, shows "-".
    EXPECT_EQ(row_texts(*app, Model::name), QStringList({"-", "-", "Budi Santoso"}));
    EXPECT_EQ(row_texts(*app, Model::band), QStringList({"40M", "40M", "40M"}));
    EXPECT_EQ(row_texts(*app, Model::action), QStringList({"PDF QSL", "PDF QSL", "PDF QSL"}));

    for (const char* folder : {"logs", "qsl_output", "image"}) {
        EXPECT_TRUE(QFileInfo(workdir.file(folder)).isDir()) << folder;
    }
    EXPECT_FALSE(workdir.exists("settings.json"));
    EXPECT_TRUE(recorders.boxes.calls.empty());
}

TEST_F(LoggerAppTest, FollowsTheEventAndCallsignOfTheSettingsFile) {
    workdir.write("settings.json", R"({"event_name": "HUT_RI_81", "my_call": "YB0ZZZ"})");
    workdir.write("logs/DAILY.adi", adif_file({{"YB1ABC"}}));
    workdir.write("logs/HUT_RI_81.adi", adif_file({{"YC2XYZ"}, {"YD3QRS"}}));
    const auto app = make_app();

    EXPECT_EQ(app->windowTitle(), "Generate Qsl to Pdf 7ZQK - YB0ZZZ [HUT_RI_81]");
    EXPECT_EQ(label_text(*app, "event_label"), "Nama Event: HUT_RI_81");
    EXPECT_EQ(label_text(*app, "callsign_label"), " / My Callsign : YB0ZZZ");
    EXPECT_EQ(row_texts(*app, tandamo::ContactListModel::call), QStringList({"YD3QRS", "YC2XYZ"}));
}

TEST_F(LoggerAppTest, TooDeepOrTrailingTextSettingsFileStopsStartUp) {
    for (const char* fixture : {"settings_nested_deeper_than_64.json", "settings_nul_then_text.json"}) {
        SCOPED_TRACE(fixture);
        recorders.boxes.calls.clear();
        const QByteArray bytes = test_support::test_data(QLatin1String(fixture));
        workdir.write("settings.json", bytes);
        const auto app = make_app();
        EXPECT_TRUE(app->startup_failed());
        const BoxCall box = only_box(BoxCall::Kind::error, "Error");
        EXPECT_TRUE(box.text.contains("settings.json")) << box.text.toStdString();
        EXPECT_EQ(workdir.read("settings.json"), bytes);
    }
}

TEST_F(LoggerAppTest, InvalidSettingsFileIsReportedAndStopsStartUp) {
    workdir.write("settings.json", "{\"event_name\": ");
    const auto app = make_app();

    EXPECT_TRUE(app->startup_failed());
    const BoxCall box = only_box(BoxCall::Kind::error, "Error");
    EXPECT_TRUE(box.text.contains("settings.json")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("parse error")) << box.text.toStdString();
    EXPECT_EQ(workdir.read("settings.json"), QByteArray("{\"event_name\": "));
}

TEST_F(LoggerAppTest, ListsTheModeAsWorkedAndTheNameOfFilesFromOtherPrograms) {
    QFile digital(test_support::test_data_path(QStringLiteral("adif_digital_mode_program.adi")));
    QFile general(test_support::test_data_path(QStringLiteral("adif_general_logger_with_name.adi")));
    ASSERT_TRUE(digital.open(QIODevice::ReadOnly) && general.open(QIODevice::ReadOnly));
    workdir.write("logs/DAILY.adi", digital.readAll() + general.readAll());
    workdir.write("logs/DAILY.json", R"([{"call": "VK2ABC", "name": "John Citizen"}])");
    const auto app = make_app();

    using Model = tandamo::ContactListModel;
    EXPECT_EQ(row_texts(*app, Model::call), QStringList({"YB3KLM", "VK2ABC", "JA1ZZ"}));
    // FT4 is written as MODE MFSK with SUBMODE FT4.
    EXPECT_EQ(row_texts(*app, Model::mode), QStringList({"CW", "FT8", "FT4"}));
    EXPECT_EQ(row_texts(*app, Model::date), QStringList({"20260511", "20260510", "20260510"}));
    // The event log's name first, else the file's own.
    EXPECT_EQ(row_texts(*app, Model::name), QStringList({"SITI RAHAYU", "John Citizen", "-"}));
}

// Contacts that the logger imported from another program's file are listed like its own, with
// the names the file gave, the newest first.
TEST_F(LoggerAppTest, ListsTheContactsImportedFromAnotherProgramsFile) {
    const logger::ImportOutcome imported =
        logger::import_adif_file(test_support::test_data_path(QStringLiteral(
                                     "adif_import_lowercase_crlf_submode_duplicates_refusals.adi")),
                                 workdir.file("logs/DAILY.json"), workdir.file("logs/DAILY.adi"),
                                 common::Json{{"my_call", "YB0ZZZ"}}, QDateTime::currentDateTimeUtc());
    ASSERT_EQ(imported.imported, 3) << imported.error.toStdString();
    const auto app = make_app();
    using Model = tandamo::ContactListModel;
    EXPECT_EQ(row_texts(*app, Model::call), QStringList({"YD3GHI", "YC2DEF", "YB1ABC"}));
    EXPECT_EQ(row_texts(*app, Model::mode), QStringList({"FT8", "SSB", "FT4"}));
    EXPECT_EQ(row_texts(*app, Model::name), QStringList({"Sari", "-", "Budi"}));
}

TEST_F(LoggerAppTest, PdfButtonWritesThatRowsCardThenOpensTheOutputFolder) {
    copy_card_fonts();
    workdir.write("logs/DAILY.adi", adif_file({{"YB1ABC", "20260501"}, {"YC2XYZ", "20260502"}}));
    const auto app = make_app();

    click_pdf_button(*app, 1); // the older contact, second row
    EXPECT_EQ(
        recorders.boxes.calls,
        std::vector<BoxCall>({test_support::information("Success", "QSL untuk YB1ABC berhasil dibuat!")}));
    EXPECT_EQ(cards(), QStringList({"QSL_YB1ABC_20260501.pdf"}));
    EXPECT_EQ(recorders.shell.opened_folders(), QStringList({output_folder()}));

    // A click beside the button, in the same cell, does nothing.
    tandamo::ContactListView* list = app->contact_list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->button_rect(0).topLeft() - QPoint(5, 0));
    EXPECT_EQ(recorders.boxes.calls.size(), 1u);
}

// "PDF QSL ✓" on a dimmed button says that a card listing that very contact is in qsl_output, or
// that the contact is recorded as sent; a card file made by something else says nothing.
TEST_F(LoggerAppTest, MarksTheContactsThatACardLists) {
    copy_card_fonts();
    workdir.write("logs/DAILY.adi", adif_file({{"YB1ABC", "20260501"},
                                               {"YC2XYZ", "20260502"},
                                               {"YD3QRS", "20260502", "120000", "20m", "Y"}}));
    workdir.write("qsl_output/QSL_YB1ABC_20260501.pdf", "made earlier");
    const auto app = make_app();
    tandamo::ContactListView* list = app->contact_list();
    const auto button_fill = [&](int row) {
        const QRect button = list->button_rect(row);
        return list->viewport()->grab().toImage().pixelColor(button.left() + 6, button.center().y());
    };
    // Rows newest first: YD3QRS (sent), YC2XYZ, YB1ABC.
    EXPECT_EQ(marks(*app), QStringList({"PDF QSL \u2713", "PDF QSL", "PDF QSL"}));
    EXPECT_EQ(button_fill(1), QColor(tandamo::list_layout::button_fill));
    EXPECT_EQ(button_fill(0), QColor(tandamo::list_layout::made_button_fill));

    click_pdf_button(*app, 2);
    ASSERT_EQ(recorders.boxes.calls.size(), 1u);
    EXPECT_EQ(marks(*app), QStringList({"PDF QSL \u2713", "PDF QSL", "PDF QSL \u2713"}));
    EXPECT_EQ(button_fill(2), QColor(tandamo::list_layout::made_button_fill));
}

// A station worked again on another band the same day: the card made before lists the first
// contact only, so the new row has no mark until the day's card is made again, listing both.
TEST_F(LoggerAppTest, ACardOfTheSameStationAndDayDoesNotMarkALaterContact) {
    copy_card_fonts();
    const Qso first{"YB1ABC", "20260501", "101500", "40m"};
    const Qso second{"YB1ABC", "20260501", "111500", "20m"};
    workdir.write("logs/DAILY.adi", adif_file({first}));
    const auto app = make_app();
    click_pdf_button(*app, 0);
    EXPECT_EQ(marks(*app), QStringList({"PDF QSL \u2713"}));

    workdir.write("logs/DAILY.adi", adif_file({first, second}));
    reload(*app);
    EXPECT_EQ(marks(*app), QStringList({"PDF QSL", "PDF QSL \u2713"}));

    click_pdf_button(*app, 1); // the older row makes the whole day's card
    EXPECT_EQ(marks(*app), QStringList({"PDF QSL \u2713", "PDF QSL \u2713"}));
    EXPECT_EQ(cards(), QStringList({"QSL_YB1ABC_20260501.pdf"}));
    const tandamo::CardIndex index = tandamo::CardIndex::load(output_folder());
    const auto& contacts = app->contact_model().contact_list();
    EXPECT_TRUE(index.holds("QSL_YB1ABC_20260501.pdf", {tandamo::card_contact_key(contacts, 0),
                                                        tandamo::card_contact_key(contacts, 1)}));
}

TEST_F(LoggerAppTest, ContactWithoutCallShowsTheErrorBoxAndWritesNothing) {
    workdir.write("logs/DAILY.adi", adif_file({{QString()}}));
    const auto app = make_app();
    ASSERT_EQ(app->contact_model().rowCount(), 1);

    click_pdf_button(*app, 0);
    const BoxCall box = only_box(BoxCall::Kind::error, "Error");
    EXPECT_TRUE(box.text.startsWith("Gagal membuat QSL: ")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("CALL")) << box.text.toStdString();
    EXPECT_TRUE(workdir.list("qsl_output").isEmpty());
    EXPECT_TRUE(recorders.shell.opened_folders().isEmpty());
}

class LoggerAppBatchTest : public LoggerAppTest {
protected:
    // Runs "PDF QSL SEMUA" and waits for its closing box; `on_progress` sees every value the bar shows.
    void run_batch(tandamo::LoggerApp& app,
                   const std::function<void(QProgressDialog&, int)>& on_progress = {}) {
        auto* button = app.findChild<QPushButton*>("batch_button");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        // The plans are made on a worker, then the run shows its dialog.
        EXPECT_FALSE(button->isEnabled());
        // Looked at after every event, so that the dialog is seen before the run's first progress.
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.findChild<QProgressDialog*>() != nullptr; }, 60000));
        auto* dialog = app.findChild<QProgressDialog*>();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(button->isEnabled());
        auto* bar = dialog->findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        QObject::connect(bar, &QProgressBar::valueChanged, dialog, [this, dialog, on_progress](int value) {
            progress_values.push_back(value);
            labels.push_back(dialog->labelText());
            if (on_progress) {
                on_progress(*dialog, value);
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(!recorders.boxes.calls.empty() &&
                                     recorders.boxes.calls.back().kind == BoxCall::Kind::information,
                                 60000);
        EXPECT_TRUE(button->isEnabled());
    }

    std::vector<int> progress_values;
    QStringList labels;
};

TEST_F(LoggerAppBatchTest, WritesEveryCardAndNamesTheOnesThatFailed) {
    copy_card_fonts();
    std::vector<Qso> qsos;
    for (int i = 0; i < 12; ++i) {
        qsos.push_back({QStringLiteral("YB%1ABC").arg(i)});
    }
    qsos.push_back({QStringLiteral("YB9BAD")});
    workdir.write("logs/DAILY.adi", adif_file(qsos));
    // A folder where the card's file belongs: that one card cannot be written.
    ASSERT_TRUE(QDir().mkpath(workdir.file("qsl_output/QSL_YB9BAD_20260505.pdf")));
    const auto app = make_app();

    run_batch(*app);
    const BoxCall box = only_box(BoxCall::Kind::information, "Selesai");
    EXPECT_TRUE(box.text.startsWith("12 QSL berhasil dibuat.\n\nGagal (1):\nYB9BAD: "))
        << box.text.toStdString();
    EXPECT_EQ(box.text.count('\n'), 3);

    QStringList expected;
    for (int i = 0; i < 12; ++i) {
        expected << QStringLiteral("QSL_YB%1ABC_20260505.pdf").arg(i);
    }
    expected << "QSL_YB9BAD_20260505.pdf";
    expected.sort();
    EXPECT_EQ(cards(), expected);
    EXPECT_EQ(recorders.shell.opened_folders(), QStringList({output_folder()}));

    ASSERT_FALSE(progress_values.empty());
    EXPECT_TRUE(std::is_sorted(progress_values.begin(), progress_values.end()));
    EXPECT_EQ(progress_values.back(), 13);
    EXPECT_EQ(labels.back(), "13/13");
    EXPECT_FALSE(app->findChild<QProgressDialog*>()->isVisible());
}

TEST_F(LoggerAppBatchTest, EmptyListMakesNothingAndOpensNoFolder) {
    const auto app = make_app();
    run_batch(*app);
    EXPECT_EQ(only_box(BoxCall::Kind::information, "Selesai").text, "0 QSL berhasil dibuat.");
    EXPECT_TRUE(recorders.shell.opened_folders().isEmpty());
}

TEST_F(LoggerAppBatchTest, CancelStopsTheRunAndLeavesOnlyWholeCards) {
    copy_card_fonts();
    std::vector<Qso> qsos;
    for (int i = 0; i < 400; ++i) {
        qsos.push_back({QStringLiteral("YB%1").arg(i, 4, 10, QChar('0'))});
    }
    workdir.write("logs/DAILY.adi", adif_file(qsos));
    const auto app = make_app();

    run_batch(*app, [](QProgressDialog& dialog, int value) {
        auto* cancel = dialog.findChild<QPushButton*>();
        if (value >= 1 && cancel->isVisible()) {
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    const QString text = only_box(BoxCall::Kind::information, "Selesai").text;
    const QStringList files = cards();
    EXPECT_EQ(text, QStringLiteral("Dibatalkan: %1 dari 400 QSL dibuat.").arg(files.size()));
    EXPECT_GE(files.size(), 1);
    EXPECT_LT(files.size(), 400);
    for (const QString& file : files) {
        EXPECT_TRUE(file.startsWith("QSL_") && file.endsWith(".pdf")) << file.toStdString();
    }
    EXPECT_TRUE(recorders.shell.opened_folders().isEmpty());
}

// "PDF QSL SEMUA" where some cards are already made as they would be now asks whether to make them
// again: "Ya" makes every card, "Tidak" only the missing and the out-of-date ones, and closing the
// box makes none.
TEST_F(LoggerAppBatchTest, AsksBeforeMakingExistingCardsAgain) {
    using Answer = common_ui::MessageBoxes::Answer;
    copy_card_fonts();
    const std::vector<Qso> qsos = {{"YB1ABC"}, {"YC2XYZ"}, {"YD3QRS"}};
    const QStringList all = {"QSL_YB1ABC_20260505.pdf", "QSL_YC2XYZ_20260505.pdf", "QSL_YD3QRS_20260505.pdf"};
    struct Case {
        const char* what;
        Answer answer;
        bool later_contact; // YB1ABC worked again after its card was made
        const char* question;
        const char* summary; // nullptr: no run
        int made_again;
    };
    const Case cases[] = {
        {"Ya", Answer::yes, false, "Buat ulang 2 kartu yang sudah ada?", "3 QSL berhasil dibuat.", 2},
        {"Tidak", Answer::no, false, "Buat ulang 2 kartu yang sudah ada?", "1 QSL berhasil dibuat.", 0},
        {"closed", Answer::closed, false, "Buat ulang 2 kartu yang sudah ada?", nullptr, 0},
        {"Tidak with a card out of date", Answer::no, true, "Buat ulang 1 kartu yang sudah ada?",
         "2 QSL berhasil dibuat.", 1},
    };
    // A card made again is a new file in the folder.
    const auto file_id = [&](const QString& file) {
        struct stat info {};
        return ::stat(QFile::encodeName(workdir.file("qsl_output/" + file)).constData(), &info) == 0
                   ? info.st_ino
                   : ino_t(0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(workdir.file("qsl_output")).removeRecursively();
        workdir.write("logs/DAILY.adi", adif_file(qsos));
        const auto app = make_app();
        click_pdf_button(*app, 2); // YB1ABC
        click_pdf_button(*app, 1); // YC2XYZ
        ASSERT_EQ(cards(), all.mid(0, 2));
        const ino_t before[] = {file_id(all[0]), file_id(all[1])};
        // Another colour since: a card made again is not the same file as before.
        app->app_settings["call_color"] = "#ff8800";
        if (c.later_contact) {
            std::vector<Qso> more = qsos;
            more.push_back({"YB1ABC", "20260505", "111500", "20m"});
            workdir.write("logs/DAILY.adi", adif_file(more));
            reload(*app);
        }
        recorders.boxes.calls.clear();
        recorders.boxes.choices = {c.answer};
        const auto question = test_support::question("PDF QSL SEMUA", c.question);

        if (c.summary != nullptr) {
            run_batch(*app);
            EXPECT_EQ(recorders.boxes.calls,
                      std::vector<BoxCall>({question, test_support::information("Selesai", c.summary)}));
            EXPECT_EQ(cards(), all);
            EXPECT_EQ(marks(*app), QStringList(app->contact_model().rowCount(), "PDF QSL \u2713"));
        } else {
            QTest::mouseClick(app->findChild<QPushButton*>("batch_button"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(app->findChild<QPushButton*>("batch_button")->isEnabled(), 60000);
            EXPECT_EQ(recorders.boxes.calls, std::vector<BoxCall>({question}));
            EXPECT_EQ(app->findChild<QProgressDialog*>(), nullptr);
            EXPECT_TRUE(app->findChild<QPushButton*>("batch_button")->isEnabled());
            EXPECT_EQ(cards(), all.mid(0, 2));
        }
        EXPECT_EQ(int(file_id(all[0]) != before[0]) + int(file_id(all[1]) != before[1]), c.made_again);
    }
}

} // namespace

namespace {

// "PDF QSL" records in the event's log that the card confirms every contact it lists, and the
// live ADIF file follows; a contact of another station keeps its record as it was.
TEST_F(LoggerAppTest, MakingACardRecordsItsContactsAsSent) {
    copy_card_fonts();
    recorders.clock.utc = QDateTime(QDate(2026, 5, 6), QTime(1, 2, 3), QTimeZone::utc());
    const auto record = [](const char* call, const char* time, const char* band) {
        return common::Json{{"date", "20260505"}, {"time", time},    {"time_off", "101512"}, {"call", call},
                            {"name", "Budi"},     {"prov", "Jawa"},  {"operator", "YB0ZZZ"}, {"mode", "SSB"},
                            {"band", band},       {"freq", "7.135"}, {"rst_s", "59"},        {"rst_r", "59"},
                            {"grid", "-"}};
    };
    common::Json log =
        common::Json::array({record("YB1ABC", "101500", "40M"), record("YC2XYZ", "102000", "40M"),
                             record("YB1ABC", "110000", "20M")});
    workdir.write("settings.json", R"({"event_name": "DAILY", "my_call": "YB0ZZZ"})");
    workdir.write("logs/DAILY.json", common::to_house_json_bytes(log));
    ASSERT_TRUE(common::rebuild_adif(log, workdir.file("logs/DAILY.adi"), QStringLiteral("YB0ZZZ")).ok());
    const auto app = make_app();
    ASSERT_EQ(app->contact_model().rowCount(), 3);

    click_pdf_button(*app, 0); // YB1ABC on 20M: the day's card lists both of its contacts
    ASSERT_EQ(recorders.boxes.calls.size(), 1u) << recorders.boxes.calls.back().text.toStdString();
    for (const size_t i : {0u, 2u}) {
        log[i]["qsl_sent"] = "Y";
        log[i]["qsl_sdate"] = "20260506";
        log[i]["qsl_sent_via"] = "E";
    }
    EXPECT_EQ(workdir.read("logs/DAILY.json"), common::to_house_json_bytes(log));
    ASSERT_TRUE(common::rebuild_adif(log, workdir.file("expected.adi"), QStringLiteral("YB0ZZZ")).ok());
    const QByteArray live = workdir.read("logs/DAILY.adi");
    const QByteArray expected = workdir.read("expected.adi");
    EXPECT_EQ(live.mid(live.toUpper().indexOf("<EOH>")), expected.mid(expected.toUpper().indexOf("<EOH>")));
}

} // namespace

namespace {

// A season's event of 100,000 contacts: each step works off the window's thread, so the call
// returns before its result and the event loop keeps ticking until the result is shown; the result
// is the same as on a short event.
class LoggerAppLongEventTest : public LoggerAppTest {
protected:
    static constexpr int count = 100000;
    // Far above what the window's own work takes, so that it holds on a loaded machine; the budget
    // itself is measured by the card maker's step benchmark.
    static constexpr qint64 generous_gap_ms = 750;

    void SetUp() override {
        common::Json log = common::Json::array();
        for (int i = 0; i < count; ++i) {
            log.push_back(record(QStringLiteral("YB%1").arg(i, 6, 10, QChar(u'0')), i));
        }
        workdir.write("settings.json", R"({"event_name": "DAILY", "my_call": "YB0ZZZ"})");
        workdir.write("logs/DAILY.json", common::to_house_json_bytes(log));
        ASSERT_TRUE(common::rebuild_adif(log, workdir.file("logs/DAILY.adi"), QStringLiteral("YB0ZZZ")).ok());
    }

    static common::Json record(const QString& call, int i) {
        const QString time = QStringLiteral("%1").arg(i % 240000, 6, 10, QChar(u'0'));
        return common::Json{{"date", "20260505"}, {"time", common::utf8(time)}, {"time_off", common::utf8(time)},
                            {"call", common::utf8(call)},  {"name", "Budi"},   {"prov", "Jawa"},
                            {"operator", "YB0ZZZ"},     {"mode", "SSB"},      {"band", "40M"},
                            {"freq", "7.135"},          {"rst_s", "59"},      {"rst_r", "59"},
                            {"grid", "-"}};
    }

    // The longest stop of the event loop until `done` holds.
    static qint64 gap_until(const std::function<bool()>& done) {
        const qint64 gap = test_support::longest_event_loop_gap_until(done, 120000);
        EXPECT_GE(gap, 0) << "the step never finished";
        return gap;
    }

    static bool filled(const tandamo::LoggerApp& app) {
        return !app.list_loading() && !app.contact_model().names_pending() &&
               !app.contact_model().marks_pending() && !app.contact_list()->fitting_rows();
    }

    std::unique_ptr<tandamo::LoggerApp> shown_app() {
        auto app = std::make_unique<tandamo::LoggerApp>(recorders.services());
        app->resize(1150, 650);
        app->show();
        EXPECT_LT(gap_until([&] { return filled(*app); }), generous_gap_ms);
        return app;
    }

    // Empty card files for the first `cards` contacts, listed in the card index as made now.
    void cards_made_for_first(int cards) {
        const tandamo::AdifContacts contacts = tandamo::read_adif_file(workdir.file("logs/DAILY.adi"));
        const std::vector<tandamo::CardPlan> plans =
            tandamo::plan_all_cards(contacts, common::Json{{"event_name", "DAILY"}});
        ASSERT_GE(plans.size(), size_t(cards));
        tandamo::CardIndex::Written written;
        for (int i = 0; i < cards; ++i) {
            workdir.write("qsl_output/" + plans[size_t(i)].file_name, QByteArray());
            written.emplace_back(plans[size_t(i)].file_name, tandamo::card_contact_keys(contacts, plans[size_t(i)]));
        }
        ASSERT_TRUE(tandamo::CardIndex::record(output_folder(), written).ok());
    }
};

TEST_F(LoggerAppLongEventTest, StartPaintsTheWindowFirstAndFillsTheListAfter) {
    auto app = std::make_unique<tandamo::LoggerApp>(recorders.services());
    // Built without waiting for the file: the rows come once the window's loop runs.
    EXPECT_TRUE(app->list_loading());
    EXPECT_EQ(app->contact_model().rowCount(), 0);
    EXPECT_TRUE(app->contact_list()->fitting_rows());
    app->resize(1150, 650);
    app->show();
    EXPECT_LT(gap_until([&] { return filled(*app); }), generous_gap_ms);
    ASSERT_EQ(app->contact_model().rowCount(), count);
    EXPECT_EQ(row_texts(*app, tandamo::ContactListModel::call).mid(0, 2), QStringList({"YB099999", "YB099998"}));
    EXPECT_EQ(app->contact_model().name_at(0), "Budi");
    EXPECT_TRUE(recorders.boxes.calls.empty());
}

TEST_F(LoggerAppLongEventTest, ReloadShowsTheOldRowsUntilTheNewOnesAreRead) {
    const auto app = shown_app();
    QFile adif(workdir.file("logs/DAILY.adi"));
    ASSERT_TRUE(adif.open(QIODevice::Append));
    adif.write(QByteArray::fromStdString(
        common::adif_record_line(record(QStringLiteral("YC2NEW"), count), QStringLiteral("YB0ZZZ"))));
    adif.close();

    app->refresh_app_state();
    EXPECT_TRUE(app->list_loading());
    EXPECT_EQ(app->contact_model().rowCount(), count);
    EXPECT_FALSE(app->findChild<QPushButton*>("batch_button")->isEnabled());
    EXPECT_LT(gap_until([&] { return filled(*app); }), generous_gap_ms);
    ASSERT_EQ(app->contact_model().rowCount(), count + 1);
    EXPECT_EQ(app->contact_model().index(0, tandamo::ContactListModel::call).data().toString(), "YC2NEW");
    EXPECT_TRUE(app->findChild<QPushButton*>("batch_button")->isEnabled());
}

// "PDF QSL SEMUA" finds the cards already made on a worker before it asks about them.
TEST_F(LoggerAppLongEventTest, WholeListCardsAskAboutTheExistingOnesWithoutStoppingTheWindow) {
    cards_made_for_first(500);
    const auto app = shown_app();
    recorders.boxes.choices = {common_ui::MessageBoxes::Answer::closed};
    auto* button = app->findChild<QPushButton*>("batch_button");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(recorders.boxes.calls.empty());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_LT(gap_until([&] { return button->isEnabled(); }), generous_gap_ms);
    EXPECT_EQ(recorders.boxes.calls,
              std::vector<BoxCall>({test_support::question("PDF QSL SEMUA", "Buat ulang 500 kartu yang sudah ada?")}));
    EXPECT_EQ(app->findChild<QProgressDialog*>(), nullptr);
}

// One row's card, its name and the log's sent marks on the runner, then the marks of the list
// from the card index read on a worker.
TEST_F(LoggerAppLongEventTest, OneCardAndTheMarksAfterItLeaveTheWindowTicking) {
    copy_card_fonts();
    cards_made_for_first(500);
    const auto app = shown_app();
    EXPECT_EQ(marks(*app).mid(count - 2), QStringList({"PDF QSL \u2713", "PDF QSL \u2713"}));
    tandamo::ContactListView* list = app->contact_list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->button_rect(0).center());
    EXPECT_TRUE(recorders.boxes.calls.empty());
    EXPECT_LT(gap_until([&] { return !recorders.boxes.calls.empty(); }), generous_gap_ms);
    EXPECT_EQ(recorders.boxes.calls,
              std::vector<BoxCall>({test_support::information("Success", "QSL untuk YB099999 berhasil dibuat!")}));
    EXPECT_TRUE(workdir.exists("qsl_output/QSL_YB099999_20260505.pdf"));
    EXPECT_LT(gap_until([&] { return !app->contact_model().marks_pending(); }), generous_gap_ms);
    const QStringList now = marks(*app);
    EXPECT_EQ(now.front(), "PDF QSL \u2713");
    EXPECT_EQ(now.mid(1, 1), QStringList({"PDF QSL"}));
    EXPECT_EQ(now.mid(count - 1), QStringList({"PDF QSL \u2713"}));
    const common::Result<common::Json> log = common::parse_json(workdir.read("logs/DAILY.json"));
    ASSERT_TRUE(log.ok());
    EXPECT_EQ(log.value().back().value("qsl_sent", ""), "Y");
    EXPECT_EQ(log.value().front().value("qsl_sent", ""), "");
}

// A window closed while a step of it runs finishes or drops the step: nothing crashes and the
// event's log stays whole.
TEST_F(LoggerAppLongEventTest, ClosingWhileAStepRunsFinishesOrDropsIt) {
    copy_card_fonts();
    const std::function<void(tandamo::LoggerApp&)> steps[] = {
        [](tandamo::LoggerApp& app) { app.refresh_app_state(); },
        [](tandamo::LoggerApp& app) { app.download_qsl_semua(); },
        [](tandamo::LoggerApp& app) { app.download_qsl_spesifik(app.contact_model().contact_at(0)); },
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        auto app = shown_app();
        steps[i](*app);
        app.reset();
        EXPECT_TRUE(common::parse_json(workdir.read("logs/DAILY.json")).ok());
    }
    EXPECT_TRUE(recorders.boxes.calls.empty());
}

} // namespace
