// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a contact in the logger window on a 100,000-contact event: one keystroke in the table's
// filter, typed to painted (the first letter, one that narrows, one taken back), and a sort by a
// column's header, clicked to painted.
#include "bench/support/bench_boxes.h"
#include "bench/support/bench_data.h"
#include "common/ui/services.h"
#include "logger/ui/logger_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int contact_count = 100000;

// The window shown on the event, its table filled and painted once.
struct Window {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();
    bench_support::FailingBoxes boxes;
    std::unique_ptr<logger::LoggerApp> app;

    Window() {
        QDir::setCurrent(dir.path());
        QFile settings(QStringLiteral("settings.json"));
        settings.open(QIODevice::WriteOnly);
        settings.write(common::to_house_json_bytes(common::Json{
            {"event_name", "BENCH"}, {"my_call", "YB0XYZ"}, {"operator", "YC1OP"}, {"band", "40m"}}));
        settings.close();
        bench_support::write_event_files(QStringLiteral("logs"), QStringLiteral("BENCH"), contact_count);
        common_ui::Services services = common_ui::Services::production();
        services.boxes = &boxes;
        app = std::make_unique<logger::LoggerApp>(services);
        app->show();
        while (app->windowHandle() == nullptr || !app->windowHandle()->isExposed()) {
            QCoreApplication::processEvents();
        }
        // The big log is read on the runner after the first paint.
        while (app->steps()->busy()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        paint();
    }
    ~Window() {
        app.reset();
        QDir::setCurrent(previous);
    }
    // The table's rows as the screen gets them, now.
    void paint() const {
        app->contact_table->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    // A key typed into `entry` as the keyboard gives it.
    void type(QLineEdit* entry, Qt::Key key, const QString& text) const {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(entry, &press);
        QApplication::sendEvent(entry, &release);
        paint();
    }
    static void click(QWidget* widget) {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
    void report(benchmark::State& state) const {
        if (!boxes.last.isEmpty()) {
            state.SkipWithError(boxes.last.toStdString().c_str());
        }
        state.counters["rows_shown"] = app->contact_table->model()->rowCount();
    }
};

// 0: the first letter ("y", every row matches); 1: a letter that narrows "stasiun 1" to
// "stasiun 12"; 2: that letter taken back, which looks at every row again.
void BM_FilterKeystroke(benchmark::State& state) {
    Window window;
    QLineEdit* filter = window.app->filter_entry;
    const int kind = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        filter->setText(kind == 0   ? QString()
                        : kind == 1 ? QStringLiteral("stasiun 1")
                                    : QStringLiteral("stasiun 12"));
        window.paint();
        state.ResumeTiming();
        if (kind == 0) {
            window.type(filter, Qt::Key_Y, QStringLiteral("y"));
        } else if (kind == 1) {
            window.type(filter, Qt::Key_2, QStringLiteral("2"));
        } else {
            window.type(filter, Qt::Key_Backspace, QString());
        }
    }
    window.report(state);
}
BENCHMARK(BM_FilterKeystroke)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A click on the CALLSIGN header of the unfiltered table: its rows sorted by call and painted.
void BM_SortByCall(benchmark::State& state) {
    Window window;
    auto* header = window.app->findChild<QLabel*>(QStringLiteral("table_header_1"));
    for (auto _ : state) {
        Window::click(header);
        window.paint();
        state.PauseTiming();
        // Reversed, then newest first again.
        Window::click(header);
        Window::click(header);
        window.paint();
        state.ResumeTiming();
    }
    window.report(state);
}
BENCHMARK(BM_SortByCall)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
