// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/web/site_cards.h"

namespace tandamo {

// Trims and upper-cases each member, so " 40m " becomes "40M". A member that is blank after
// trimming is left out altogether instead of being stored as an empty text.
AdifContact card_contact(const common::EventContacts::Row& contact) {
    AdifContact qso = AdifContact::object();
    const auto put = [&](const char* field, QStringView value) {
        const QString text = value.trimmed().toString().toUpper();
        if (!text.isEmpty()) {
            qso[field] = common::utf8(text);
        }
    };
    put("CALL", contact.call());
    put("QSO_DATE", contact.date());
    put("TIME_ON", contact.time());
    put("MODE", contact.mode());
    put("BAND", contact.band());
    put("FREQ", contact.freq());
    put("RST_SENT", contact.rst_s());
    put("RST_RCVD", contact.rst_r());
    return qso;
}

AdifContacts card_contact_list(const common::EventContacts& contacts) {
    std::vector<AdifContact> list;
    list.reserve(contacts.size());
    // No contact is skipped here, even one with blank members: publish_site uses the indices of a
    // card plan on both this list and the event's contacts, so the positions have to agree.
    for (const common::EventContacts::Row contact : contacts) {
        list.push_back(card_contact(contact));
    }
    return AdifContacts::from_list(list);
}

std::vector<CardPlan> plan_site_cards(const AdifContacts& contacts, const common::Json& settings) {
    return plan_all_cards(contacts, settings);
}

common::Status render_site_card(CardRenderer& renderer, const AdifContacts& contacts, const CardPlan& card,
                                const common::Json& settings, const QString& pdf_path) {
    // Syncing is put off for each card, because publish_site syncs the site folder once after all
    // its writing.
    return renderer.create_card(card_contacts(contacts, card), settings, pdf_path, CardWrite::sync_later);
}

} // namespace tandamo
