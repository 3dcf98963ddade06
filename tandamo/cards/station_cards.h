#pragma once

#include "common/house_json.h"
#include "common/result.h"
#include "tandamo/cards/adif_contacts.h"
#include "tandamo/cards/card_renderer.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tandamo {

// A station confirms its contacts one card per station and UTC day: every contact with that
// callsign on that QSO_DATE is a value row of the same card ("QSL_{call}_{date}.pdf"), and what does
// not fit goes onto further cards ("QSL_{call}_{date}_2.pdf" and so on).

// One card of a station-day: its file name in the output folder and the contacts it lists, as
// indexes into the contact list, in the order of its rows.
struct CardPlan {
    QString file_name;
    std::vector<size_t> contacts;
};

// The contacts of one station-day, by TIME_ON (list order among equal times). Contacts belong to
// one day when their cards' names do: the same callsign and QSO_DATE ("-" in a date ignored).
using StationDay = std::vector<size_t>;

// Every station-day of `contacts`, in the order of each day's first contact in the list; a contact
// without CALL belongs to none.
std::vector<StationDay> station_days(const AdifContacts& contacts);
// The station-day of contact `index`; empty for a contact without CALL.
StationDay station_day_of(const AdifContacts& contacts, size_t index);
// The contacts of `contacts` on the station-day of `contact`, which need not be one of them.
StationDay station_day_of(const AdifContacts& contacts, const AdifContact& contact);

// The cards of `day`, `rows` contacts each (see card_rows).
std::vector<CardPlan> plan_cards(const AdifContacts& contacts, const StationDay& day, int rows);
// The cards of every station-day of `contacts`, in the order of station_days.
std::vector<CardPlan> plan_all_cards(const AdifContacts& contacts, const common::Json& settings);

// The contacts of `plan` as the renderer takes them.
std::vector<AdifContact> card_contacts(const AdifContacts& contacts, const CardPlan& plan);

// What a contact is to the card index: its CALL, QSO_DATE, TIME_ON, BAND, MODE and FREQ as listed.
QString card_contact_key(const AdifContacts& contacts, size_t index);
QStringList card_contact_keys(const AdifContacts& contacts, const CardPlan& plan);

// Renders the cards of one station-day into `output_folder` (made when missing) and records them
// in the folder's card index. Gives the cards written and which contacts each lists; a failure
// names the first card that could not be written (the cards before it stay written and recorded).
struct StationDayCards {
    std::vector<CardPlan> made;
    common::Status status = common::Status::success();
};
StationDayCards make_station_day_cards(CardRenderer& renderer, const AdifContacts& contacts,
                                       const StationDay& day, const common::Json& settings,
                                       const QString& output_folder);

} // namespace tandamo
