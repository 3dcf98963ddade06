// SPDX-License-Identifier: GPL-3.0-or-later
// The card layout window's live preview over a 4000 x 2250 photo: a redraw as a slider moves (the
// resized background kept), and the window's first picture (photo read and resized).
#include "common/ui/services.h"
#include "tandamo/ui/logger_app.h"
#include "tandamo/ui/settings_window.h"
#include "tests/tandamo/card_test_support.h"

#include <QDir>
#include <QSlider>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Any box during a benchmark means that the work failed.
class FailingBoxes final : public common_ui::MessageBoxes {
public:
    void information(QWidget*, const QString&, const QString&) override {}
    void warning(QWidget*, const QString&, const QString&) override { failed = true; }
    void error(QWidget*, const QString&, const QString&) override { failed = true; }
    bool question(QWidget*, const QString&, const QString&) override { return true; }
    bool failed = false;
};

// The working folder of the card maker: fonts and the photo; the benchmarks run inside it.
struct PreviewFolder {
    QTemporaryDir dir;
    FailingBoxes boxes;
    PreviewFolder() {
        card_test::install_card_fonts(dir.path());
        QDir().mkpath(dir.filePath(QStringLiteral("image")));
        card_test::photo_like(4000, 2250).save(dir.filePath(QStringLiteral("image/gambar.jpg")), "JPEG", 90);
        QDir::setCurrent(dir.path());
    }
    common_ui::Services services() {
        common_ui::Services services = common_ui::Services::production();
        services.boxes = &boxes;
        return services;
    }
};

PreviewFolder& folder() {
    static PreviewFolder instance;
    return instance;
}

void BM_PreviewRedrawAsASliderMoves(benchmark::State& state) {
    tandamo::LoggerApp app(folder().services());
    auto* window = new tandamo::SettingsWindow(&app);
    auto* slider = window->findChild<QSlider*>(QStringLiteral("call_x_slider"));
    int value = 0;
    for (auto _ : state) {
        slider->setValue(++value % 700); // redraws the preview before it returns
    }
    delete window;
    if (folder().boxes.failed) {
        state.SkipWithError("a box was shown");
    }
}
BENCHMARK(BM_PreviewRedrawAsASliderMoves)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewFirstPicture(benchmark::State& state) {
    for (auto _ : state) {
        tandamo::LoggerApp app(folder().services()); // nothing resized yet
        auto window = std::make_unique<tandamo::SettingsWindow>(&app);
        benchmark::DoNotOptimize(window.get());
    }
}
BENCHMARK(BM_PreviewFirstPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
