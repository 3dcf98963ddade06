// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/event_statistics.h"
#include "common/result.h"

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace common {
class StepRunner;
}

namespace logger {

// "Statistik": the current event in pictures, from its log (the same figures as the event's web
// page): contacts per UTC hour, per band and mode, per province and per operator, the distinct
// stations worked, the first and the last contact. The log is read and counted as a step of the
// main window's runner, so the window never waits for the file.
class StatisticsWindow final : public QWidget {
    Q_OBJECT

public:
    // `log_json` is "logs/{event}.json" of the current event.
    StatisticsWindow(common::StepRunner* steps, QString event, QString log_json, QWidget* parent);

    // Reads the log again and shows its figures when they are counted.
    void reload();
    // The figures shown; empty until the first reading is in.
    const common::EventStatistics& statistics() const { return stats_; }
    bool loaded() const { return loaded_; }

signals:
    void shown_statistics();

private:
    void show_statistics(const common::Result<common::EventStatistics>& counted);
    void show_hours();
    void show_band_mode();
    void show_ranked(QChartView* view, const std::vector<common::LabelCount>& ranked, const QString& title);

    common::StepRunner* steps_;
    QString event_;
    QString log_json_;
    common::EventStatistics stats_;
    bool loaded_ = false;

    QLabel* status_ = nullptr;
    QLabel* contacts_ = nullptr;
    QLabel* stations_ = nullptr;
    QLabel* first_ = nullptr;
    QLabel* last_ = nullptr;
    QPushButton* reload_button_ = nullptr;
    QChartView* hours_ = nullptr;
    QTableView* band_mode_ = nullptr;
    QStandardItemModel* band_mode_model_ = nullptr;
    QChartView* provinces_ = nullptr;
    QChartView* operators_ = nullptr;
};

} // namespace logger
