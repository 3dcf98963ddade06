// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/ui/batch_run.h"

#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

namespace tandamo {

namespace {
// A box taller than the screen helps nobody; the rest is counted.
constexpr int listed_failures = 20;

QString progress_text(int done, int total) {
    return QStringLiteral("%1/%2").arg(done).arg(total);
}
} // namespace

BatchRun::BatchRun(CardRenderer& renderer, AdifContacts contacts, std::vector<CardPlan> plans,
                   common::Json settings, QString output_folder, EventLogFiles sent_log, QDate sent,
                   QWidget* window)
    : QObject(window), renderer_(renderer), contacts_(std::move(contacts)), plans_(std::move(plans)),
      settings_(std::move(settings)), output_folder_(std::move(output_folder)),
      sent_log_(std::move(sent_log)), sent_(sent), dialog_(new QProgressDialog(window)) {
    // An empty plan list still gets a range of 0 to 1, because QProgressDialog shows a busy
    // indicator when minimum and maximum are both 0.
    const int total = static_cast<int>(plans_.size());
    dialog_->setObjectName(QStringLiteral("batch_progress"));
    dialog_->setWindowTitle(tr("PDF QSL SEMUA"));
    dialog_->setLabelText(progress_text(0, total));
    dialog_->setCancelButtonText(tr("Batal"));
    dialog_->setRange(0, qMax(total, 1));
    // Reaching the maximum must not close or reset the dialog: marking the log still follows the
    // last card, and `on_worker_finished` does the hiding.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->setMinimumWidth(320);
    dialog_->setWindowModality(Qt::WindowModal);
    pool_.setMaxThreadCount(1);
    connect(dialog_, &QProgressDialog::canceled, this, &BatchRun::cancel);
    connect(&watcher_, &QFutureWatcher<BatchResult>::finished, this, &BatchRun::on_worker_finished);
}

// The flag is set before the wait, otherwise the wait would last for the whole batch. The worker
// uses this object's members by reference, so they must stay until it returns. The dialog's parent
// is the window, hence the explicit delete.
BatchRun::~BatchRun() {
    cancel_ = true;
    watcher_.waitForFinished();
    delete dialog_;
}

void BatchRun::start() {
    dialog_->setValue(0);
    dialog_->show();
    auto progress = [this](int done, int total) {
        // Called on the renderer's threads. At most one update waits in the UI thread's queue, so
        // that a long run neither floods the event loop nor nests the dialog's own event processing.
        int seen = latest_done_.load();
        // Keeps the highest count seen. With 5 stored, a report of 3 changes nothing; a report of
        // 7 retries until it is stored or another thread has stored 7 or more.
        while (seen < done && !latest_done_.compare_exchange_weak(seen, done)) {
        }
        if (!update_pending_.exchange(true)) {
            QMetaObject::invokeMethod(
                this,
                [this, total] {
                    // Cleared before the count is read: a report arriving after the read then
                    // queues a new update. In the opposite order, a report between the two steps
                    // could be lost.
                    update_pending_ = false;
                    show_progress(latest_done_.load(), total);
                },
                Qt::QueuedConnection);
        }
    };
    watcher_.setFuture(QtConcurrent::run(&pool_, [this, progress] {
        BatchResult result =
            render_cards(renderer_, contacts_, plans_, settings_, output_folder_, progress, cancel_);
        // Runs on the worker after rendering, also when the run was cancelled, so `finished` comes
        // only once the marking is over.
        mark_made_sent(result, contacts_, sent_log_, sent_);
        return result;
    }));
}

// Only raises the flag that `render_cards` was given. The run counts as running until the worker
// returns, and `finished` is still emitted.
void BatchRun::cancel() {
    cancel_ = true;
}

void BatchRun::show_progress(int done, int total) {
    // Workers report out of order; the dialog only moves forward.
    if (done <= shown_done_ || cancel_) {
        return;
    }
    // Stored before `setValue`, which can process events for a modal dialog and so re-enter this
    // method.
    shown_done_ = done;
    dialog_->setLabelText(progress_text(done, total));
    dialog_->setValue(qMin(done, dialog_->maximum()));
}

void BatchRun::on_worker_finished() {
    // Copied before the signal, so that slots on `finished` can already call `result()`.
    result_ = watcher_.result();
    dialog_->hide();
    emit finished();
}

QString batch_summary(const BatchResult& result) {
    QString text =
        result.cancelled
            ? BatchRun::tr("Dibatalkan: %1 dari %2 QSL dibuat.").arg(result.written).arg(result.total)
            : BatchRun::tr("%1 QSL berhasil dibuat.").arg(result.written);
    if (result.failures.empty()) {
        return text;
    }
    text += BatchRun::tr("\n\nGagal (%1):").arg(result.failures.size());
    // With 23 failures the heading says 23, 20 are listed and the last line counts the other 3.
    const int shown = qMin(static_cast<int>(result.failures.size()), listed_failures);
    for (int i = 0; i < shown; ++i) {
        const BatchFailure& failure = result.failures[static_cast<size_t>(i)];
        const QString call = failure.call.isEmpty() ? QStringLiteral("-") : failure.call;
        // Both values go in with one `arg` call, so a "%1" or "%2" inside the callsign is not
        // replaced by the reason.
        text += QStringLiteral("\n%1: %2").arg(call, failure.reason);
    }
    if (static_cast<int>(result.failures.size()) > shown) {
        text += BatchRun::tr("\n... dan %1 lainnya").arg(static_cast<int>(result.failures.size()) - shown);
    }
    return text;
}

} // namespace tandamo
