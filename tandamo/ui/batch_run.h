// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "tandamo/cards/batch_renderer.h"

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <vector>

class QProgressDialog;
class QWidget;

namespace tandamo {

// One run of the whole-list cards: the blocking batch renderer on a worker thread, a progress
// dialog showing "{done}/{total}" whose cancel stops the run, and `finished` on the UI thread.
class BatchRun final : public QObject {
    Q_OBJECT

public:
    // The cards `plans` of `contacts`, written into `output_folder`; the contacts they list are
    // then marked as sent on `sent` in the event's log `sent_log`.
    BatchRun(CardRenderer& renderer, AdifContacts contacts, std::vector<CardPlan> plans,
             common::Json settings, QString output_folder, EventLogFiles sent_log, QDate sent,
             QWidget* window);
    // Cancels a run still going and waits for it, so that nothing outlives the renderer.
    ~BatchRun() override;

    void start();
    void cancel();
    bool running() const { return watcher_.isRunning(); }
    QProgressDialog* dialog() const { return dialog_; }
    // Valid after `finished`.
    const BatchResult& result() const { return result_; }

signals:
    void finished();

private:
    void show_progress(int done, int total);
    void on_worker_finished();

    CardRenderer& renderer_;
    AdifContacts contacts_;
    std::vector<CardPlan> plans_;
    common::Json settings_;
    QString output_folder_;
    EventLogFiles sent_log_;
    QDate sent_;
    std::atomic_bool cancel_{false};
    std::atomic_int latest_done_{0};
    std::atomic_bool update_pending_{false};
    int shown_done_ = 0;
    BatchResult result_;
    // Its own thread, so that the renderer's work on the global pool never waits behind this call.
    QThreadPool pool_;
    QFutureWatcher<BatchResult> watcher_;
    QProgressDialog* dialog_;
};

// "{n} QSL berhasil dibuat." ("Dibatalkan: {n} dari {total} QSL dibuat." after a cancel) and,
// when some failed, the callsigns with their reasons.
QString batch_summary(const BatchResult& result);

} // namespace tandamo
