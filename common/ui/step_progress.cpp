/*
 * Turns a StepRunner's signals into a row of label, bar and cancel button. step_slow opens the
 * row, step_progress refreshes it and busy_changed(false) hides it, while a click on the button
 * goes back to the runner. No state of the step is kept here, as each signal carries what
 * show_step draws.
 */
#include "common/ui/step_progress.h"

#include "common/step_runner.h"
#include "common/ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace common_ui {

namespace {
constexpr int bar_steps = 1000;
}

StepProgress::StepProgress(common::StepRunner* runner, QWidget* parent)
    : QFrame(parent), runner_(runner), label_(new QLabel(this)), bar_(new QProgressBar(this)),
      cancel_(new QPushButton(tr("Batal"), this)) {
    setObjectName(QStringLiteral("step_progress"));
    label_->setObjectName(QStringLiteral("step_progress_label"));
    label_->setFont(ui_font(12, true));
    // Plain text keeps a label with "<" or "&lt;" in it from being read as markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(QLatin1String(theme::text)));
    bar_->setObjectName(QStringLiteral("step_progress_bar"));
    bar_->setFixedWidth(260);
    bar_->setFixedHeight(16);
    bar_->setTextVisible(false);
    cancel_->setObjectName(QStringLiteral("step_cancel_button"));
    cancel_->setFixedSize(70, 24);
    cancel_->setFocusPolicy(Qt::TabFocus);
    style_button(cancel_, QStringLiteral("#c0392b"), QStringLiteral("#e74c3c"));
    cancel_->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_);
    layout->addStretch(1);
    hide();

    connect(runner_, &common::StepRunner::step_slow, this, [this](const QString& step) {
        // step_slow carries no amounts, so the row opens with a moving bar and no button until the
        // first step_progress.
        show_step(step, 0, 0, false);
        show();
    });
    connect(runner_, &common::StepRunner::step_progress, this, &StepProgress::show_step);
    connect(runner_, &common::StepRunner::busy_changed, this, [this](bool busy) {
        // The runner stays busy while further steps wait, so the row is not hidden between two
        // queued steps.
        if (!busy) {
            hide();
        }
    });
    connect(cancel_, &QPushButton::clicked, runner_, &common::StepRunner::cancel_running);
}

void StepProgress::show_step(const QString& step, qint64 done, qint64 total, bool stoppable) {
    label_->setText(step);
    if (total > 0) {
        bar_->setRange(0, bar_steps);
        // Multiplies before dividing, as done / total alone would be 0 until the end: 3 of 8 gives
        // 3000 / 8 = 375. The cap keeps the value within the range.
        bar_->setValue(static_cast<int>(std::min(done, total) * bar_steps / total));
    } else {
        // An empty range makes QProgressBar show its moving busy indicator.
        bar_->setRange(0, 0);
    }
    cancel_->setVisible(stoppable);
}

} // namespace common_ui
