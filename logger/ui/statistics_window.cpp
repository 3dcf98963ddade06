// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/statistics_window.h"

#include "common/event_contacts.h"
#include "common/step_runner.h"
#include "common/ui/screen_fit.h"
#include "common/ui/theme.h"

#include <QBrush>
#include <QColor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

namespace logger {

namespace {

// As on the event's web page, so that both show the same bars.
constexpr int most_time_bars = 96;
// Limit that show_ranked passes to common::top_counts for the province and the operator chart
// alike.
constexpr int most_ranked_bars = 20;
// Shared by the bars of the charts and by the cell tints in show_band_mode, so the table and the
// charts change colour together.
constexpr const char* bar_color = "#3b8ed0";

// Starts with "-", the same text contact_text gives for a missing contact, so a figure reads as
// empty until the first successful load.
QLabel* figure_label(QWidget* parent, const char* name) {
    auto* label = new QLabel(QStringLiteral("-"), parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(common_ui::ui_font(16, true));
    label->setStyleSheet(QStringLiteral("color: #2ecc71;"));
    return label;
}

// Adding `value` to the box's layout makes the box its parent, whatever parent it was created
// with; the caller's pointer stays valid for later setText calls. The "QFrame" rule in the style
// sheet also matches the labels inside, because QLabel derives from QFrame.
QFrame* figure_box(QWidget* parent, QLabel* value, const QString& caption) {
    auto* box = new QFrame(parent);
    box->setStyleSheet(QStringLiteral("QFrame { background: #2b2b2b; border-radius: 6px; }"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(value);
    auto* label = new QLabel(caption, box);
    label->setStyleSheet(QStringLiteral("color: #a0a0a0;"));
    layout->addWidget(label);
    return box;
}

// The view takes ownership of the chart, which stays for the life of the view; show_series swaps
// only its series and axes. `height` is just a starting minimum, which show_ranked replaces once
// the number of bars is known.
QChartView* chart_view(QWidget* parent, const char* name, int height) {
    auto* chart = new QChart;
    // The theme goes first: applying it sets the chart's colours anew and would overwrite the
    // background brush set below.
    chart->setTheme(QChart::ChartThemeDark);
    chart->setBackgroundBrush(QColor(0x2b, 0x2b, 0x2b));
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(height);
    return view;
}

QString contact_text(const std::optional<common::EventContact>& contact) {
    if (!contact) {
        return QStringLiteral("-");
    }
    // Both values go into one arg() call, so they are filled in a single pass and a "%1" inside
    // the call sign would stay as it is. The result looks like "2024-05-01 13:07 UTC  AB1CD".
    return QStringLiteral("%1 UTC  %2")
        .arg(common::contact_utc(*contact).toString(QStringLiteral("yyyy-MM-dd HH:mm")),
             contact->call.toUpper());
}

// Replaces what `chart` shows with `series` over `categories` and a count axis.
void show_series(QChart* chart, QAbstractBarSeries* series, const QStringList& categories, int most,
                 bool horizontal) {
    // This also deletes the old series together with its bar sets, so no caller may keep a pointer
    // to them between loads.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        // removeAxis hands ownership back to the caller, so without the delete each reload would
        // leak two axes.
        chart->removeAxis(axis);
        delete axis;
    }
    // The chart owns the series from here on. The series has to be in the chart before attachAxis
    // below can link it to an axis of that chart.
    chart->addSeries(series);
    auto* category_axis = new QBarCategoryAxis;
    category_axis->append(categories);
    // Whole counts only, about five steps up to the highest bar.
    const int step = std::max(1, (most + 4) / 5);
    auto* count_axis = new QValueAxis;
    // Rounds the top up to a whole number of steps. With most = 13 the step is 17 / 5 = 3 and the
    // top 15 / 3 * 3 = 15; with most = 12 the step is also 3 and the top stays 12. With no
    // contacts the step is 1 and the range 0 to 1, so it never collapses to nothing.
    count_axis->setRange(0, std::max(1, (most + step - 1) / step * step));
    // Dynamic ticks are placed by anchor and interval, here 0, 3, 6 and so on for a step of 3. The
    // fixed type would divide the range by a tick count and could land on fractions.
    count_axis->setTickType(QValueAxis::TicksDynamic);
    count_axis->setTickAnchor(0);
    count_axis->setTickInterval(step);
    count_axis->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(category_axis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(count_axis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    // Attached only after both addSeries and addAxis, because the link needs the series and the
    // axis to be in the same chart.
    series->attachAxis(category_axis);
    series->attachAxis(count_axis);
}

} // namespace

// Builds all widgets and then starts the first load. `steps` is kept as a plain pointer and used
// again on each reload, so it has to outlive the window.
StatisticsWindow::StatisticsWindow(common::StepRunner* steps, QString event, QString log_json,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window), steps_(steps), event_(std::move(event)), log_json_(std::move(log_json)) {
    setObjectName(QStringLiteral("statistics_window"));
    // Closing destroys the window, so it must be created with new, and work still running must not
    // rely on it; reload() guards against that with a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Statistik - %1").arg(event_));
    resize(common_ui::size_within_screen(this, QSize(1000, 760)));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // The page follows the width of the window, while the minimum heights of the charts make it
    // scroll vertically instead of squeezing them.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(20, 16, 20, 20);
    root->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(tr("Statistik %1").arg(event_), page);
    title->setFont(common_ui::ui_font(18, true));
    title->setStyleSheet(QStringLiteral("color: #f39c12;"));
    header->addWidget(title);
    status_ = new QLabel(page);
    status_->setObjectName(QStringLiteral("statistics_status"));
    status_->setStyleSheet(QStringLiteral("color: #a0a0a0;"));
    header->addWidget(status_, 1);
    reload_button_ = new QPushButton(tr("Muat ulang"), page);
    reload_button_->setObjectName(QStringLiteral("statistics_reload"));
    connect(reload_button_, &QPushButton::clicked, this, &StatisticsWindow::reload);
    header->addWidget(reload_button_);
    root->addLayout(header);

    auto* figures = new QHBoxLayout;
    contacts_ = figure_label(page, "stat_contacts");
    stations_ = figure_label(page, "stat_stations");
    first_ = figure_label(page, "stat_first");
    last_ = figure_label(page, "stat_last");
    figures->addWidget(figure_box(page, contacts_, tr("kontak")));
    figures->addWidget(figure_box(page, stations_, tr("stasiun berbeda")));
    figures->addWidget(figure_box(page, first_, tr("kontak pertama")));
    figures->addWidget(figure_box(page, last_, tr("kontak terakhir")));
    root->addLayout(figures);

    hours_ = chart_view(page, "hours_chart", 260);
    root->addWidget(hours_);

    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    // A view does not own its model, so the window is made the parent.
    band_mode_model_ = new QStandardItemModel(this);
    band_mode_ = new QTableView(page);
    band_mode_->setObjectName(QStringLiteral("band_mode_table"));
    band_mode_->setModel(band_mode_model_);
    band_mode_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    band_mode_->setSelectionMode(QAbstractItemView::NoSelection);
    band_mode_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* band_mode_title = new QLabel(tr("Band dan mode"), page);
    band_mode_title->setFont(common_ui::ui_font(12, true));
    auto* band_mode_box = new QVBoxLayout;
    band_mode_box->addWidget(band_mode_title);
    band_mode_box->addWidget(band_mode_);
    // The table gets a fixed height in show_band_mode; the stretch takes up what is left beside
    // the taller province chart.
    band_mode_box->addStretch(1);
    grid->addLayout(band_mode_box, 0, 0, 2, 1);
    provinces_ = chart_view(page, "provinces_chart", 320);
    operators_ = chart_view(page, "operators_chart", 320);
    grid->addWidget(provinces_, 0, 1, 2, 1);
    grid->addWidget(operators_, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    root->addLayout(grid);

    // Has to come last, since reload() and the result handler write to the widgets created above.
    reload();
}

// Runs reading and counting as a step and hands the result to show_statistics. The button stays
// disabled meanwhile, so a second click cannot start an overlapping load; show_statistics enables
// it again on success and on failure.
void StatisticsWindow::reload() {
    status_->setText(tr("Membaca log..."));
    reload_button_->setEnabled(false);
    // The work captures this copy and no pointer to the window, so it can go on after the window
    // has been closed.
    const QString log = log_json_;
    // Turns null when the window is deleted, in which case the finished result is dropped.
    QPointer<StatisticsWindow> window(this);
    steps_->run(
        tr("Statistik"),
        [log](common::StepControl&) -> common::Result<common::EventStatistics> {
            // A read error is passed on unchanged and ends up in the status line; nothing is
            // counted then.
            const common::Result<common::EventContacts> read = common::read_event_contacts(log);
            if (!read) {
                return common::Result<common::EventStatistics>::failure(read.error());
            }
            return common::compute_statistics(read.value());
        },
        [window](common::Result<common::EventStatistics> counted) {
            if (window) {
                window->show_statistics(counted);
            }
        });
}

// On failure only the status line changes: the figures, charts and table of the last good load
// stay visible.
void StatisticsWindow::show_statistics(const common::Result<common::EventStatistics>& counted) {
    reload_button_->setEnabled(true);
    if (!counted) {
        status_->setText(tr("Gagal membaca log: %1").arg(counted.error()));
        status_->setStyleSheet(QStringLiteral("color: #e74c3c;"));
        return;
    }
    // Stored before the show_ calls, because show_hours and show_band_mode read the member rather
    // than a parameter.
    stats_ = counted.value();
    loaded_ = true;
    status_->setText(QString());
    contacts_->setText(QString::number(stats_.contacts));
    stations_->setText(QString::number(stats_.stations));
    first_->setText(contact_text(stats_.first));
    last_->setText(contact_text(stats_.last));
    show_hours();
    show_band_mode();
    show_ranked(provinces_, stats_.provinces, tr("Provinsi"));
    show_ranked(operators_, stats_.operators, tr("Operator"));
    // Emitted last, so a receiver finds the widgets filled and `loaded_` already set.
    emit shown_statistics();
}

void StatisticsWindow::show_hours() {
    const common::TimeBins bins = common::time_bins(stats_.hours, most_time_bars);
    QChart* chart = hours_->chart();
    // The title follows the bin size that time_bins returned, so it matches what one bar stands
    // for.
    chart->setTitle(bins.size == common::TimeBins::Size::hour  ? tr("Kontak per jam (UTC)")
                    : bins.size == common::TimeBins::Size::day ? tr("Kontak per hari (UTC)")
                                                               : tr("Kontak per bulan (UTC)"));
    auto* set = new QBarSet(tr("Kontak"));
    set->setColor(QColor::fromString(QLatin1String(bar_color)));
    QStringList categories;
    int most = 0;
    // Labels get one more zero-width space for each 24 bars: bars 0 to 23 get none, 24 to 47 one,
    // and bar 50 gets 50 / 24 = 2. They look the same but compare as different, which matters
    // because the category axis drops duplicates.
    for (const common::HourCount& bin : bins.bins) {
        *set << bin.count;
        most = std::max(most, bin.count);
        // Every label must differ for the axis to keep them apart.
        categories << common::time_bin_axis_label(bin.hour, bins.size, false) +
                          QString(categories.size() / 24, QChar(0x200b));
    }
    auto* series = new QBarSeries;
    series->setBarWidth(0.9);
    series->append(set);
    show_series(chart, series, categories, most, false);
}

// Lays out counts[band][mode] as a table with one extra row and column for the sums. Without any
// bands and modes, only the corner cell with the total remains.
void StatisticsWindow::show_band_mode() {
    const common::BandModeCounts& counts = stats_.band_mode;
    // Deletes the old items and headers too, so a reload with fewer bands or modes leaves no stale
    // cells.
    band_mode_model_->clear();
    const int rows = int(counts.bands.size());
    const int columns = int(counts.modes.size());
    band_mode_model_->setRowCount(rows + 1);
    band_mode_model_->setColumnCount(columns + 1);
    // The highest single cell, without the sums; it has to be known before the first cell is
    // tinted.
    int most = 0;
    for (const std::vector<int>& row : counts.counts) {
        for (const int n : row) {
            most = std::max(most, n);
        }
    }
    const auto unknown_or = [this](const QString& text) { return text.isEmpty() ? tr("?") : text; };
    for (int m = 0; m < columns; ++m) {
        band_mode_model_->setHorizontalHeaderItem(m, new QStandardItem(unknown_or(counts.modes[m])));
    }
    band_mode_model_->setHorizontalHeaderItem(columns, new QStandardItem(tr("Jumlah")));
    // Row sums are complete after each band, but the column sums grow across all bands and are
    // written after the loop.
    std::vector<int> mode_totals(size_t(columns), 0);
    const QColor accent = QColor::fromString(QLatin1String(bar_color));
    for (int b = 0; b < rows; ++b) {
        band_mode_model_->setVerticalHeaderItem(b, new QStandardItem(unknown_or(counts.bands[b])));
        int total = 0;
        for (int m = 0; m < columns; ++m) {
            const int n = counts.counts[size_t(b)][size_t(m)];
            total += n;
            mode_totals[size_t(m)] += n;
            auto* item = new QStandardItem(n > 0 ? QString::number(n) : QStringLiteral("·"));
            item->setTextAlignment(Qt::AlignCenter);
            if (n > 0 && most > 0) {
                QColor tint = accent;
                // The opacity runs from just above 0.15 to 1. With most = 20, a count of 10 gives
                // 0.15 + 0.425 = 0.575 and a count of 20 gives 1. The leading 0.85 keeps the
                // division in floating point; n / most alone would be 0 below the maximum.
                tint.setAlphaF(0.15 + 0.85 * n / most);
                item->setBackground(tint);
            }
            band_mode_model_->setItem(b, m, item);
        }
        auto* sum = new QStandardItem(QString::number(total));
        sum->setTextAlignment(Qt::AlignCenter);
        band_mode_model_->setItem(b, columns, sum);
    }
    band_mode_model_->setVerticalHeaderItem(rows, new QStandardItem(tr("Jumlah")));
    for (int m = 0; m < columns; ++m) {
        auto* sum = new QStandardItem(QString::number(mode_totals[size_t(m)]));
        sum->setTextAlignment(Qt::AlignCenter);
        band_mode_model_->setItem(rows, m, sum);
    }
    // As tall as its rows, so that no empty box hangs under a short table.
    band_mode_->setFixedHeight(band_mode_->horizontalHeader()->sizeHint().height() +
                               (rows + 1) * band_mode_->verticalHeader()->defaultSectionSize() + 4);
    // Taken from the overall contact count, the same number as in the figure box, and not added up
    // from the cells.
    auto* all = new QStandardItem(QString::number(stats_.contacts));
    all->setTextAlignment(Qt::AlignCenter);
    band_mode_model_->setItem(rows, columns, all);
}

// Fills either ranked chart; `title` serves as the chart title and as the name of the bar set.
void StatisticsWindow::show_ranked(QChartView* view, const std::vector<common::LabelCount>& ranked,
                                   const QString& title) {
    const std::vector<common::LabelCount> shown = common::top_counts(ranked, most_ranked_bars, tr("Lainnya"));
    QChart* chart = view->chart();
    chart->setTitle(title);
    auto* set = new QBarSet(title);
    set->setColor(QColor::fromString(QLatin1String(bar_color)));
    QStringList categories;
    int most = 0;
    // From the bottom up: the most worked ends on top.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        *set << it->count;
        most = std::max(most, it->count);
        // An empty label gets a readable name, so that its bar is not left without a caption.
        categories << (it->label.isEmpty() ? tr("Tidak diketahui") : it->label);
    }
    auto* series = new QHorizontalBarSeries;
    series->setBarWidth(0.8);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->append(set);
    show_series(chart, series, categories, most, true);
    // Gives each bar 22 pixels plus 60 for title and axis, but at least 200: 20 bars need 500,
    // while 3 bars would need 126 and get 200.
    view->setMinimumHeight(std::max(200, 60 + 22 * int(shown.size())));
}

} // namespace logger
