#pragma once

#include "common/event_contacts.h"
#include "common/house_json.h"
#include "common/result.h"
#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/card_renderer.h"

#include <QString>
#include <vector>

namespace tandamo {

// The contacts of one station on one UTC day, indexes into the event's contacts in file order.
struct StationDay {
    QString call; // upper case, as logged
    QString date;
    std::vector<size_t> contacts;
};

// One card file of the site and the contacts it shows.
struct SiteCard {
    QString file; // "QSL_{call}_{date}.pdf", "_2" and on for the day's further cards
    std::vector<size_t> contacts;
};

// The card of a contact as the renderer takes it: the log's members under their ADIF names, in
// upper case as the ADIF reader gives them.
AdifContact card_contact(const common::EventContact& contact);

// The cards that show a station-day's contacts, and the one place that renders them: each
// contact has a card of its own, the day's first named as the card maker names it.
std::vector<SiteCard> plan_station_day(const StationDay& day,
                                       const std::vector<common::EventContact>& contacts);
common::Result<QByteArray> render_site_card(CardRenderer& renderer, const SiteCard& card,
                                            const std::vector<common::EventContact>& contacts,
                                            const common::Json& settings);

} // namespace tandamo
