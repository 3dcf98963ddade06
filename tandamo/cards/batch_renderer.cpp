// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/batch_renderer.h"

#include <QDirIterator>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <mutex>
#include <numeric>

namespace tandamo {

BatchResult render_all(CardRenderer& renderer, const std::vector<AdifContact>& contacts,
                       const common::Json& settings, const std::function<void(int, int)>& progress,
                       const std::atomic_bool& cancel) {
    return render_all(renderer, AdifContacts::from_list(contacts), settings, progress, cancel);
}

BatchResult render_all(CardRenderer& renderer, const AdifContacts& contacts, const common::Json& settings,
                       const std::function<void(int, int)>& progress, const std::atomic_bool& cancel) {
    BatchResult result;
    result.total = int(contacts.size());
    std::vector<int> order(contacts.size());
    std::iota(order.begin(), order.end(), 0);

    std::mutex progress_mutex;
    std::atomic_int done = 0;
    std::atomic_int written = 0;
    std::vector<std::optional<BatchFailure>> failures(contacts.size());

    // A pool of its own: the caller is usually a thread of the global pool itself.
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    QtConcurrent::blockingMap(&pool, order, [&](int index) {
        // Cards already started finish; their files are written whole, so a cancel leaves none half-done.
        if (cancel.load()) {
            return;
        }
        const AdifContact contact = contacts.at(size_t(index));
        const common::Result<QString> made =
            renderer.create_qsl(make_card_payload(contact, settings), CardWrite::sync_later);
        if (made) {
            ++written;
        } else {
            failures[size_t(index)] = BatchFailure{common::text_member(contact, "CALL"), made.error()};
        }
        // Counted under the lock so that progress is reported in rising order.
        std::lock_guard lock(progress_mutex);
        const int now_done = ++done;
        if (progress) {
            progress(now_done, result.total);
        }
    });

    // Every card is written whole; one sync puts the whole run on the disk.
    const common::Status synced = written.load() > 0 ? renderer.sync_cards() : common::Status::success();
    result.written = written.load();
    result.cancelled = cancel.load() && done.load() < result.total;
    // Failures in list order, whatever order the threads finished in.
    for (std::optional<BatchFailure>& failure : failures) {
        if (failure) {
            result.failures.push_back(std::move(*failure));
        }
    }
    if (!synced) {
        result.failures.push_back(BatchFailure{QString(), synced.error()});
    }
    return result;
}

AdifContacts contacts_without_card(const AdifContacts& contacts, const QString& output_folder) {
    QSet<QString> made;
    QDirIterator files(output_folder, {QStringLiteral("QSL_*.pdf")}, QDir::Files);
    while (files.hasNext()) {
        made.insert(files.nextFileInfo().fileName());
    }
    std::vector<size_t> without;
    for (size_t i = 0; i < contacts.size(); ++i) {
        const QString file = card_file_name(contacts.at(i));
        if (file.isEmpty() || !made.contains(file)) {
            without.push_back(i);
        }
    }
    return contacts.subset(without);
}

} // namespace tandamo
