// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/statistics_window.h"
#include "tests/logger/logger_window_fixture.h"

#include <QAction>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QtCharts/QAbstractBarSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

using common::Json;
using logger_test::contact;
using logger_test::LoggerWindowTest;
using logger_test::station_settings;

namespace {

// Drives the statistics window through the running logger and checks what the user would read
// there. The first test writes a log of four contacts, starts the application, opens the window by
// its menu action and compares labels, bar charts and the band/mode table with totals worked out
// by hand, then rewrites the log and reloads. The second hands the window a log cut off in
// mid-record and expects a message in place of figures. Settings and log are written before
// start() in the first test; the labels and charts are looked up by object name.
Json worked(const char* call, const char* date, const char* time, const char* band, const char* mode,
            const char* prov, const char* op) {
    Json record = contact(call, date, time);
    record["band"] = band;
    record["mode"] = mode;
    record["prov"] = prov;
    record["operator"] = op;
    return record;
}

class StatisticsWindowTest : public LoggerWindowTest {
protected:
    // Returns null, with a failure already recorded, when the action or the window is missing, so
    // callers assert on the result before using it. A window that does not load within 30 seconds
    // is still returned.
    logger::StatisticsWindow* open() {
        auto* action = app->findChild<QAction*>(QStringLiteral("statistics_action"));
        EXPECT_NE(action, nullptr);
        // EXPECT_NE records the failure and carries on, and ASSERT_NE cannot be used in a function
        // that returns a value, so the null has to be caught here.
        if (action == nullptr) {
            return nullptr;
        }
        action->trigger();
        auto* window = app->findChild<logger::StatisticsWindow*>(QStringLiteral("statistics_window"));
        EXPECT_NE(window, nullptr);
        if (window != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return window->loaded(); }, 30000));
        }
        return window;
    }

    static QString text_of(QWidget* window, const char* name) {
        auto* label = window->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    // The bars of a chart: category -> value.
    static std::map<QString, int> bars(QWidget* window, const char* name) {
        // Stays empty when the chart is missing or has no series, so a comparison with expected
        // bars fails instead of crashing. Being a map, it sorts by category: the order of the bars
        // on screen is not tested.
        std::map<QString, int> shown;
        auto* view = window->findChild<QChartView*>(QLatin1String(name));
        if (view == nullptr || view->chart()->series().isEmpty()) {
            return shown;
        }
        auto* series = qobject_cast<QAbstractBarSeries*>(view->chart()->series().front());
        const QBarCategoryAxis* axis = nullptr;
        for (QAbstractAxis* each : view->chart()->axes()) {
            // Keeps the first category axis found; a value axis casts to null and is passed over.
            axis = axis ? axis : qobject_cast<QBarCategoryAxis*>(each);
        }
        QBarSet* set = series->barSets().front();
        for (int i = 0; i < set->count(); ++i) {
            // Without a category axis the bar's index serves as its key.
            shown[axis ? axis->at(i) : QString::number(i)] = int(set->at(i));
        }
        return shown;
    }
};

TEST_F(StatisticsWindowTest, ShowsTheEventsHoursBandsModesProvincesOperatorsAndStations) {
    write_settings(station_settings());
    write_log(QStringLiteral("TEST"),
              Json::array({worked("YB1ABC", "20260817", "080500", "40M", "SSB", "Bali", "YC1OP"),
                           worked("YB1ABC/P", "20260817", "081500", "20M", "FT8", "Bali", "YC1OP"),
                           worked("YC2XYZ", "20260817", "100000", "40M", "SSB", "-", "YB0XYZ"),
                           worked("YD3QRS", "20260817", "103000", "40M", "CW", "Jawa Barat", "YC1OP")}));
    start();
    logger::StatisticsWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Statistik - TEST");
    EXPECT_EQ(text_of(window, "stat_contacts"), "4");
    // Four contacts but three stations: YB1ABC/P counts as the same station as YB1ABC.
    EXPECT_EQ(text_of(window, "stat_stations"), "3");
    EXPECT_EQ(text_of(window, "stat_first"), "2026-08-17 08:05 UTC  YB1ABC");
    EXPECT_EQ(text_of(window, "stat_last"), "2026-08-17 10:30 UTC  YD3QRS");

    std::vector<int> hours;
    for (const auto& [label, count] : bars(window, "hours_chart")) {
        hours.push_back(count);
    }
    // 08:05 and 08:15 give 2, 10:00 and 10:30 give 2, and the empty hour between them keeps a bar
    // of 0.
    EXPECT_EQ(hours, (std::vector<int>{2, 0, 2})); // 08, 09 and 10 UTC
    // Contacts are counted here, not stations, so Bali has 2. The province "-" of YC2XYZ goes
    // under "Tidak diketahui".
    EXPECT_EQ(bars(window, "provinces_chart"),
              (std::map<QString, int>{{"Bali", 2}, {"Jawa Barat", 1}, {"Tidak diketahui", 1}}));
    EXPECT_EQ(bars(window, "operators_chart"), (std::map<QString, int>{{"YC1OP", 3}, {"YB0XYZ", 1}}));

    auto* table = window->findChild<QTableView*>(QStringLiteral("band_mode_table"));
    ASSERT_NE(table, nullptr);
    const QAbstractItemModel* model = table->model();
    ASSERT_EQ(model->rowCount(), 3); // 40M, 20M, then the sums
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), "40M");
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "SSB");
    EXPECT_EQ(model->index(0, 0).data().toString(), "2");
    // The last cell of the sums row is the grand total, equal to the contact count above.
    EXPECT_EQ(model->index(2, model->columnCount() - 1).data().toString(), "4");
    if (qEnvironmentVariableIsSet("STATION_SCREENSHOT_DIR")) {
        window->grab().save(qEnvironmentVariable("STATION_SCREENSHOT_DIR") +
                            QStringLiteral("/statistik.png"));
    }

    // A new contact shows after "Muat ulang".
    write_log(QStringLiteral("TEST"),
              Json::array({worked("YB1ABC", "20260817", "080500", "40M", "SSB", "Bali", "YC1OP")}));
    window->findChild<QPushButton*>(QStringLiteral("statistics_reload"))->click();
    // The log now holds one contact, so the count falls from 4 to 1. The wait is on the label's
    // text, as the new figures need not be there when click() returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text_of(window, "stat_contacts") == "1"; }, 30000));
}

TEST_F(StatisticsWindowTest, AnUnreadableLogIsSaidInTheWindow) {
    write_settings(station_settings());
    start();
    workdir.write("logs/TEST.json", "[{\"call\": ");
    // Built directly because open() expects loaded() to turn true, which it does not do for a log
    // that fails to parse.
    auto* window = new logger::StatisticsWindow(app->steps(), "TEST", "logs/TEST.json", app.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return text_of(window, "statistics_status").startsWith("Gagal membaca log: "); }, 30000));
    EXPECT_FALSE(window->loaded());
}

} // namespace
