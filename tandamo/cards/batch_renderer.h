// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/card_renderer.h"
#include "tandamo/cards/sent_marks.h"
#include "tandamo/cards/station_cards.h"

#include <QDate>
#include <QString>
#include <atomic>
#include <functional>
#include <vector>

namespace tandamo {

struct BatchFailure {
    QString call;
    QString reason;
};

struct BatchResult {
    int written = 0; // card files
    int total = 0;
    bool cancelled = false;
    std::vector<BatchFailure> failures;
    // The cards written, with the contacts each lists.
    std::vector<CardPlan> made;
};

// Renders the cards `plans` of `contacts` into `output_folder` on all cores and records them in the
// folder's card index; progress(done, total) counts cards and may be called from worker threads;
// `cancel` stops the run (no half-written files). Blocks until done: callers run it off the UI thread.
BatchResult render_cards(CardRenderer& renderer, const AdifContacts& contacts,
                         const std::vector<CardPlan>& plans, const common::Json& settings,
                         const QString& output_folder, const std::function<void(int, int)>& progress,
                         const std::atomic_bool& cancel);

// The cards of every station-day of `contacts` (see plan_all_cards), then one plan without a file
// for each contact without CALL, which the run reports as failed.
std::vector<CardPlan> batch_plans(const AdifContacts& contacts, const common::Json& settings);

// Every station-day's cards of `contacts` into the renderer's "qsl_output"; a contact without CALL
// is a failure of its own.
BatchResult render_all(CardRenderer& renderer, const std::vector<AdifContact>& contacts,
                       const common::Json& settings, const std::function<void(int, int)>& progress,
                       const std::atomic_bool& cancel);
// The same for the compact list the contact list keeps; each contact is made when its card is.
BatchResult render_all(CardRenderer& renderer, const AdifContacts& contacts, const common::Json& settings,
                       const std::function<void(int, int)>& progress, const std::atomic_bool& cancel);

// Records the contacts that the run's cards list as sent on `sent` in the event's log (see
// mark_sent); a failure is added to the run's failures.
void mark_made_sent(BatchResult& result, const AdifContacts& contacts, const EventLogFiles& files,
                    const QDate& sent);

// The cards of `plans` split by whether `output_folder` already holds them as planned (the card
// index says the file lists exactly the plan's contacts), in plan order.
struct CardsInFolder {
    std::vector<CardPlan> made;
    std::vector<CardPlan> to_make;
};
CardsInFolder cards_in_folder(const AdifContacts& contacts, std::vector<CardPlan> plans,
                              const QString& output_folder);

} // namespace tandamo
