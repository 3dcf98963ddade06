#include "tandamo/web/site_cards.h"

namespace tandamo {

AdifContact card_contact(const common::EventContact& contact) {
    AdifContact qso = AdifContact::object();
    const auto put = [&](const char* field, const QString& value) {
        const QString text = value.trimmed().toUpper();
        if (!text.isEmpty()) {
            qso[field] = common::utf8(text);
        }
    };
    put("CALL", contact.call);
    put("QSO_DATE", contact.date);
    put("TIME_ON", contact.time);
    put("MODE", contact.mode);
    put("BAND", contact.band);
    put("FREQ", contact.freq);
    put("RST_SENT", contact.rst_s);
    put("RST_RCVD", contact.rst_r);
    return qso;
}

std::vector<SiteCard> plan_station_day(const StationDay& day,
                                       const std::vector<common::EventContact>& contacts) {
    std::vector<SiteCard> cards;
    if (day.contacts.empty()) {
        return cards;
    }
    const QString first = card_file_name(card_contact(contacts[day.contacts.front()]));
    const QString stem = first.chopped(4); // without ".pdf"
    for (size_t i = 0; i < day.contacts.size(); ++i) {
        cards.push_back(
            {i == 0 ? first : QStringLiteral("%1_%2.pdf").arg(stem).arg(i + 1), {day.contacts[i]}});
    }
    return cards;
}

common::Result<QByteArray> render_site_card(CardRenderer& renderer, const SiteCard& card,
                                            const std::vector<common::EventContact>& contacts,
                                            const common::Json& settings) {
    return renderer.card_pdf(card_contact(contacts[card.contacts.front()]), settings);
}

} // namespace tandamo
