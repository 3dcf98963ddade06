#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

namespace common {
class StepRunner;
}

namespace common_ui {

// Shows the step of a runner that takes longer than half a second: its label, a bar (filling as
// the step reports, or moving while it cannot tell) and "Batal" while the step can be stopped.
// Hidden otherwise; it takes no room in its layout while hidden.
class StepProgress final : public QFrame {
    Q_OBJECT
public:
    StepProgress(common::StepRunner* runner, QWidget* parent);

    QLabel* label() const { return label_; }
    QProgressBar* bar() const { return bar_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    void show_step(const QString& label, qint64 done, qint64 total, bool stoppable);

    common::StepRunner* runner_;
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};

} // namespace common_ui
