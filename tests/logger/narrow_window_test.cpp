// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a 1,024 x 600 screen, in both languages and with the programs' own theme.
#include "common/ui/theme.h"
#include "common/ui/translations.h"
#include "tests/logger/logger_window_fixture.h"

#include <QCoreApplication>
#include <QTranslator>
#include <algorithm>

using namespace logger_test;

namespace {

// The entry row from left to right.
const char* const entry_row[] = {"callsign_entry", "cari_button",     "rst_s_entry", "rst_r_entry",
                                 "save_button",    "late_time_entry", "qsl_button",  "pdf_button",
                                 "adif_button",    "settings_button"};

class NarrowWindowTest : public LoggerWindowTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        LoggerWindowTest::SetUp();
        common_ui::apply_theme(*qApp);
        common_ui::install_translations(QString::fromLatin1(GetParam()));
        write_settings(station_settings());
    }
    void TearDown() override {
        LoggerWindowTest::TearDown();
        for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    QRect in_window(const char* name) const {
        const QWidget* widget = find<QWidget>(name);
        return QRect(widget->mapTo(app.get(), QPoint(0, 0)), widget->size());
    }
};

// The entry row fits a 1,024-px window (its 20 px side margins included) with every control as
// wide as its text needs, side by side, and so does the whole window; where there is room each
// control keeps its usual width.
TEST_P(NarrowWindowTest, TheEntryRowFitsA1024PixelScreen) {
    start_shown();
    QWidget* form = find<QWidget>("input_frame");
    EXPECT_LE(form->minimumSizeHint().width() + 2 * 20, 1024);

    form->resize(form->minimumSizeHint().width(), form->height());
    QTest::qWait(0);
    int right = 0;
    for (const char* name : entry_row) {
        SCOPED_TRACE(name);
        const QWidget* control = find<QWidget>(name);
        const QRect rect(control->mapTo(form, QPoint(0, 0)), control->size());
        EXPECT_GT(rect.left(), right);
        EXPECT_LE(rect.right(), form->width());
        EXPECT_GE(rect.width(), control->minimumSizeHint().width());
        right = rect.right();
    }

    // The whole window at the size it opens with on a 1,024 x 600 screen: nothing outside it.
    EXPECT_LE(app->minimumSizeHint().width(), 1024);
    app->resize(logger::logger_window_geometry(QSize(1024, 600)).size());
    QTest::qWait(0);
    EXPECT_EQ(app->width(), 1024);
    for (const char* name : {"input_frame", "info_strip", "table_header", "contact_table"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(app->rect().contains(in_window(name)));
    }

    app->resize(1350, 765);
    QTest::qWait(0);
    const std::map<std::string, int> usual = {
        {"callsign_entry", 150}, {"cari_button", 60},  {"save_button", 120},    {"qsl_button", 110},
        {"pdf_button", 100},     {"adif_button", 100}, {"settings_button", 100}};
    for (const auto& [name, width] : usual) {
        SCOPED_TRACE(name);
        EXPECT_GE(in_window(name.c_str()).width(), width);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, NarrowWindowTest, testing::Values("id", "en"));

} // namespace
