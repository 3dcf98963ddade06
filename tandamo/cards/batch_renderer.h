// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/card_renderer.h"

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
    int written = 0;
    int total = 0;
    bool cancelled = false;
    std::vector<BatchFailure> failures;
};

// Renders every contact's card on all cores; progress(done, total) may be called from worker
// threads; `cancel` stops the run (no half-written files). Blocks until done: callers run it off
// the UI thread.
BatchResult render_all(CardRenderer& renderer, const std::vector<AdifContact>& contacts,
                       const common::Json& settings, const std::function<void(int, int)>& progress,
                       const std::atomic_bool& cancel);
// The same for the compact list the contact list keeps; each contact is made when its card is.
BatchResult render_all(CardRenderer& renderer, const AdifContacts& contacts, const common::Json& settings,
                       const std::function<void(int, int)>& progress, const std::atomic_bool& cancel);

// The contacts whose card file ("QSL_{call}_{date}.pdf") is not in `output_folder` yet, in list
// order. The folder is listed once, however long the list.
AdifContacts contacts_without_card(const AdifContacts& contacts, const QString& output_folder);

} // namespace tandamo
