// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/batch_renderer.h"

#include "common/atomic_file.h"
#include "tandamo/cards/card_index.h"

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <mutex>
#include <numeric>

namespace tandamo {

// Turns lists of contacts into card files. Both render_all overloads come down to one list of
// plans from batch_plans, which render_cards works through on a thread pool before it syncs the
// folder and records the card index. The workers only read the contacts and plans and write their
// outcome to slots of their own, so just the progress count needs a lock. mark_made_sent needs the
// finished result, as it takes the contacts from the cards made. cards_in_folder reads the same
// index to tell which plans are already on the disk.
BatchResult render_all(CardRenderer& renderer, const std::vector<AdifContact>& contacts,
                       const common::Json& settings, const std::function<void(int, int)>& progress,
                       const std::atomic_bool& cancel) {
    return render_all(renderer, AdifContacts::from_list(contacts), settings, progress, cancel);
}

std::vector<CardPlan> batch_plans(const AdifContacts& contacts, const common::Json& settings) {
    std::vector<CardPlan> plans = plan_all_cards(contacts, settings);
    // An empty file name marks a plan that can only fail. If contact 2 of 5 has no CALL, {"", {2}}
    // goes after the real cards, so it counts in the run's total.
    for (size_t i = 0; i < contacts.size(); ++i) {
        if (contacts.value(i, "CALL").isEmpty()) {
            plans.push_back({QString(), {i}});
        }
    }
    return plans;
}

BatchResult render_all(CardRenderer& renderer, const AdifContacts& contacts, const common::Json& settings,
                       const std::function<void(int, int)>& progress, const std::atomic_bool& cancel) {
    return render_cards(renderer, contacts, batch_plans(contacts, settings), settings,
                        renderer.output_folder(), progress, cancel);
}

BatchResult render_cards(CardRenderer& renderer, const AdifContacts& contacts,
                         const std::vector<CardPlan>& plans, const common::Json& settings,
                         const QString& output_folder, const std::function<void(int, int)>& progress,
                         const std::atomic_bool& cancel) {
    BatchResult result;
    result.total = int(plans.size());
    // The map runs over plan numbers, not plans, so that each worker knows which slot of
    // `failures` and `written` is its own.
    std::vector<int> order(plans.size());
    std::iota(order.begin(), order.end(), 0);

    std::mutex progress_mutex;
    std::atomic_int done = 0;
    std::vector<std::optional<BatchFailure>> failures(plans.size());
    // Chars rather than bools: std::vector<bool> packs its flags into shared bytes, and threads
    // writing neighbouring flags would race.
    std::vector<char> written(plans.size(), 0);

    // A pool of its own: the caller is usually a thread of the global pool itself.
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    QtConcurrent::blockingMap(&pool, order, [&](int index) {
        // Cards already started finish; their files are written whole, so a cancel leaves none half-done.
        if (cancel.load()) {
            return;
        }
        const CardPlan& plan = plans[size_t(index)];
        // A plan without a file name never reaches the renderer; joined to the folder, its path
        // would be the folder itself.
        const common::Status made =
            plan.file_name.isEmpty()
                ? common::Status::failure(
                      QCoreApplication::translate("tandamo::Cards", "kontak tidak memiliki field CALL"))
                : renderer.create_card(card_contacts(contacts, plan), settings,
                                       QDir(output_folder).filePath(plan.file_name), CardWrite::sync_later);
        if (made) {
            written[size_t(index)] = 1;
        } else {
            // One call stands for the whole card, that of the plan's first contact; it is empty
            // for a contact without CALL.
            const QString call =
                plan.contacts.empty() ? QString() : contacts.value(plan.contacts.front(), "CALL");
            failures[size_t(index)] = BatchFailure{call, made.error()};
        }
        // Counted under the lock so that progress is reported in rising order.
        std::lock_guard lock(progress_mutex);
        // The callback runs with the lock held, so a slow one holds up every worker that finishes
        // a card meanwhile.
        const int now_done = ++done;
        if (progress) {
            progress(now_done, result.total);
        }
    });

    // Built after the map has returned, on the calling thread alone, so `made` and the index
    // entries follow plan order.
    CardIndex::Written index_entries;
    for (size_t i = 0; i < plans.size(); ++i) {
        if (written[i] != 0) {
            result.made.push_back(plans[i]);
            index_entries.emplace_back(plans[i].file_name, card_contact_keys(contacts, plans[i]));
        }
    }
    result.written = int(result.made.size());
    // Every card is written whole; one sync puts the whole run on the disk, then the index says
    // what the cards list.
    const common::Status synced =
        result.written > 0 ? common::sync_folder(output_folder) : common::Status::success();
    // After a failed sync the index is left alone, so that it does not vouch for cards that may
    // not be on the disk. Success stands in for the skipped step, and only the sync is reported.
    const common::Status recorded =
        synced ? CardIndex::record(output_folder, index_entries) : common::Status::success();
    // Skipped cards return before they are counted. A cancel that comes when all 10 of 10 cards
    // are counted therefore does not make the run a cancelled one; at 7 of 10 it does.
    result.cancelled = cancel.load() && done.load() < result.total;
    // Failures in plan order, whatever order the threads finished in.
    for (std::optional<BatchFailure>& failure : failures) {
        if (failure) {
            result.failures.push_back(std::move(*failure));
        }
    }
    // These concern the folder, not a card, so they carry no call; the cards stay in `made` and
    // `written` even so.
    for (const common::Status& status : {synced, recorded}) {
        if (!status) {
            result.failures.push_back(BatchFailure{QString(), status.error()});
        }
    }
    return result;
}

void mark_made_sent(BatchResult& result, const AdifContacts& contacts, const EventLogFiles& files,
                    const QDate& sent) {
    std::vector<size_t> confirmed;
    for (const CardPlan& plan : result.made) {
        confirmed.insert(confirmed.end(), plan.contacts.begin(), plan.contacts.end());
    }
    // With no card made, the event's log is not touched.
    if (confirmed.empty()) {
        return;
    }
    const common::Result<SentMarks> marked = mark_sent(files, contacts, confirmed, sent);
    if (!marked) {
        result.failures.push_back(BatchFailure{QString(), marked.error()});
    }
}

CardsInFolder cards_in_folder(const AdifContacts& contacts, std::vector<CardPlan> plans,
                              const QString& output_folder) {
    const CardIndex index = CardIndex::load(output_folder);
    CardsInFolder split;
    // The keys are compared as lists, so the same contacts in another order count as a card to
    // make. The choice of list is settled before the plan is moved into it.
    for (CardPlan& plan : plans) {
        (index.holds(plan.file_name, card_contact_keys(contacts, plan)) ? split.made : split.to_make)
            .push_back(std::move(plan));
    }
    return split;
}

} // namespace tandamo
