/*
 * Groups a contact list into station-days, splits each day into cards and has those cards rendered
 * and indexed. Grouping rests on one text key made from callsign and date, and everything passed
 * on afterwards is an index into the same `AdifContacts`, so the list must not be reordered
 * between planning and rendering. `plan_cards` does the splitting both for the whole-list plan and
 * for a single day's cards, which keeps their file names and row order identical.
 */
#include "tandamo/cards/station_cards.h"

#include "common/paths.h"
#include "tandamo/cards/card_index.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <algorithm>

namespace tandamo {

namespace {

// The name part that the day's cards share; empty without CALL.
QString day_key(const QString& call_text, const QString& date_text) {
    // "7zqk" with "2024-05-01" and "7ZQK" with "20240501" both reach the file-name step as "7ZQK"
    // and "20240501", and so share a day.
    const QString call = call_text.toUpper();
    if (call.isEmpty()) {
        return {};
    }
    QString date = date_text;
    date.remove(QLatin1Char('-'));
    return common::to_safe_file_name_part(call) + QLatin1Char('_') + common::to_safe_file_name_part(date);
}

// Contacts without a date fall back to "0000", so those of one callsign form a day of their own
// instead of being dropped.
QString day_key(const AdifContacts& contacts, size_t index) {
    return day_key(contacts.value(index, "CALL"), contacts.value(index, "QSO_DATE", QStringLiteral("0000")));
}

// Gives list order; the callers sort by time afterwards. The early return matters: contacts
// without CALL also have an empty key, and would otherwise be gathered into one day.
StationDay day_with_key(const AdifContacts& contacts, const QString& key) {
    StationDay day;
    if (key.isEmpty()) {
        return day;
    }
    for (size_t i = 0; i < contacts.size(); ++i) {
        if (day_key(contacts, i) == key) {
            day.push_back(i);
        }
    }
    return day;
}

// Sorts positions within the day rather than the indexes themselves, because `times` runs parallel
// to `day`. For day {4, 7, 9} with times "1200", "0900", "1200" the order becomes {1, 0, 2} and
// the day {7, 4, 9}. Times are compared as text.
void sort_by_time(const AdifContacts& contacts, StationDay& day) {
    std::vector<QString> times;
    times.reserve(day.size());
    for (const size_t index : day) {
        times.push_back(contacts.value(index, "TIME_ON"));
    }
    std::vector<size_t> order(day.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return times[a] < times[b]; });
    StationDay sorted;
    sorted.reserve(day.size());
    for (const size_t i : order) {
        sorted.push_back(day[i]);
    }
    day = std::move(sorted);
}

} // namespace

std::vector<StationDay> station_days(const AdifContacts& contacts) {
    std::vector<StationDay> days;
    // Holds positions in `days`, not references, since `push_back` may move the elements.
    QHash<QString, size_t> day_of_key;
    for (size_t i = 0; i < contacts.size(); ++i) {
        const QString key = day_key(contacts, i);
        if (key.isEmpty()) {
            continue;
        }
        const auto found = day_of_key.constFind(key);
        if (found == day_of_key.constEnd()) {
            day_of_key.insert(key, days.size());
            days.push_back({i});
        } else {
            days[*found].push_back(i);
        }
    }
    // Sorting happens inside each day only; the days keep the order in which they first appeared.
    for (StationDay& day : days) {
        sort_by_time(contacts, day);
    }
    return days;
}

StationDay station_day_of(const AdifContacts& contacts, size_t index) {
    StationDay day = day_with_key(contacts, day_key(contacts, index));
    sort_by_time(contacts, day);
    return day;
}

// The key comes from the contact's own fields, with the same "0000" fallback as for listed
// contacts; a different fallback would make undated contacts miss their day.
StationDay station_day_of(const AdifContacts& contacts, const AdifContact& contact) {
    StationDay day =
        day_with_key(contacts, day_key(common::text_member(contact, "CALL"),
                                       common::text_member(contact, "QSO_DATE", QStringLiteral("0000"))));
    sort_by_time(contacts, day);
    return day;
}

// At least one row per card, as a step of 0 would never end the loop. Seven contacts at three rows
// give cards of 3, 3 and 1, numbered 1 to 3; an empty day gives no cards.
std::vector<CardPlan> plan_cards(const AdifContacts& contacts, const StationDay& day, int rows) {
    std::vector<CardPlan> plans;
    const size_t per_card = size_t(std::max(1, rows));
    for (size_t first = 0; first < day.size(); first += per_card) {
        CardPlan plan;
        plan.contacts.assign(day.begin() + qsizetype(first),
                             day.begin() + qsizetype(std::min(day.size(), first + per_card)));
        plan.file_name = card_file_name(contacts.at(day[first]), int(plans.size()) + 1);
        plans.push_back(std::move(plan));
    }
    return plans;
}

std::vector<CardPlan> plan_all_cards(const AdifContacts& contacts, const common::Json& settings) {
    const int rows = card_rows(settings);
    std::vector<CardPlan> plans;
    for (const StationDay& day : station_days(contacts)) {
        // Card numbers start again at 1 for each day, because every call counts its own plans.
        for (CardPlan& plan : plan_cards(contacts, day, rows)) {
            plans.push_back(std::move(plan));
        }
    }
    return plans;
}

std::vector<AdifContact> card_contacts(const AdifContacts& contacts, const CardPlan& plan) {
    std::vector<AdifContact> list;
    list.reserve(plan.contacts.size());
    for (const size_t index : plan.contacts) {
        list.push_back(contacts.at(index));
    }
    return list;
}

// Values are taken exactly as listed, without the upper-casing and dash removal of the day key. An
// empty field still leaves its separator, as in "7ZQK|20240501|0930|20M|CW|". Changing the fields
// or their order would make new keys differ from those already recorded.
QString card_contact_key(const AdifContacts& contacts, size_t index) {
    QStringList parts;
    for (const char* field : {"CALL", "QSO_DATE", "TIME_ON", "BAND", "MODE", "FREQ"}) {
        parts << contacts.value(index, field);
    }
    return parts.join(QLatin1Char('|'));
}

QStringList card_contact_keys(const AdifContacts& contacts, const CardPlan& plan) {
    QStringList keys;
    keys.reserve(qsizetype(plan.contacts.size()));
    for (const size_t index : plan.contacts) {
        keys << card_contact_key(contacts, index);
    }
    return keys;
}

StationDayCards make_station_day_cards(CardRenderer& renderer, const AdifContacts& contacts,
                                       const StationDay& day, const common::Json& settings,
                                       const QString& output_folder) {
    StationDayCards result;
    if (day.empty()) {
        result.status = common::Status::failure(
            QCoreApplication::translate("tandamo::Cards", "kontak tidak memiliki field CALL"));
        return result;
    }
    CardIndex::Written written;
    for (CardPlan& plan : plan_cards(contacts, day, card_rows(settings))) {
        result.status = renderer.create_card(card_contacts(contacts, plan), settings,
                                             QDir(output_folder).filePath(plan.file_name));
        if (!result.status) {
            break;
        }
        // Must come before the move below, which empties `plan`. Only cards that rendered
        // successfully get this far.
        written.emplace_back(plan.file_name, card_contact_keys(contacts, plan));
        result.made.push_back(std::move(plan));
    }
    // Runs after a failed card too, so that the cards written before it are still indexed.
    const common::Status recorded = CardIndex::record(output_folder, written);
    // A rendering failure takes precedence; an index failure is reported only when all cards were
    // written.
    if (result.status && !recorded) {
        result.status = recorded;
    }
    return result;
}

} // namespace tandamo
