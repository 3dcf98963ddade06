// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/event_contacts.h"
#include "common/house_json.h"
#include "common/result.h"
#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/card_renderer.h"
#include "tandamo/cards/station_cards.h"

#include <QString>
#include <vector>

namespace tandamo {

// The card of a contact as the renderer takes it: the log's members under their ADIF names, in
// upper case as the ADIF reader gives them.
AdifContact card_contact(const common::EventContacts::Row& contact);
// Those of every contact, in the same order.
AdifContacts card_contact_list(const common::EventContacts& contacts);

// The site's cards are the card maker's: one per station and UTC day listing the day's contacts,
// "_2" and on for what does not fit. The one place that plans and renders them for the site.
std::vector<CardPlan> plan_site_cards(const AdifContacts& contacts, const common::Json& settings);
common::Status render_site_card(CardRenderer& renderer, const AdifContacts& contacts, const CardPlan& card,
                                const common::Json& settings, const QString& pdf_path);

} // namespace tandamo
