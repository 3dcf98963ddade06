// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/event_statistics.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace common {

namespace {

// Wavelength in metres of a band's name such as "40M", "70CM" or "1.25M"; none for another name.
std::optional<double> band_metres(const QString& band) {
    // Static, so the pattern is compiled once, though the band sort in compute_statistics calls
    // this twice per comparison. The anchors refuse a name with anything after the unit.
    static const QRegularExpression pattern(QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]+)?)\\s*(MM|CM|M)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(band);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const double value = match.captured(1).toDouble();
    const QString unit = match.captured(2).toUpper();
    // Brought to metres so that units compare on one scale: "70CM" gives 70 / 100 = 0.7, which
    // sorts below "1.25M".
    return unit == u"MM" ? value / 1000 : unit == u"CM" ? value / 100 : value;
}

// A QHash yields its entries in no fixed order. As the keys are distinct, count and then label
// settle each place, so equal input gives an equal list.
std::vector<LabelCount> ranked(const QHash<QString, int>& counts) {
    std::vector<LabelCount> list;
    list.reserve(size_t(counts.size()));
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        list.push_back({it.key(), it.value()});
    }
    // With 5 each for "", "JAWA" and "BALI" the order is BALI, JAWA, "". An empty label goes last
    // only among equal counts; with 9 it would lead.
    std::sort(list.begin(), list.end(), [](const LabelCount& a, const LabelCount& b) {
        if (a.count != b.count) {
            return a.count > b.count;
        }
        // What the records did not say goes after the named ones.
        return a.label.isEmpty() != b.label.isEmpty() ? b.label.isEmpty() : a.label < b.label;
    });
    return list;
}

// "-" is what the logger stores when it knows nothing.
QStringView known(QStringView text) {
    // The result is a view into the caller's text, not a copy, so it must not outlive that text.
    // Blank, missing and "-" all end up as one empty key.
    const QStringView trimmed = text.trimmed();
    return trimmed == u"-" ? QStringView() : trimmed;
}

QDateTime utc_of(QStringView date_text, QStringView time_text) {
    // The fixed lengths are what lets earlier() compare the raw texts; a time such as "0712" is
    // refused here, and the contact then has no valid moment.
    if (date_text.size() != 8 || time_text.size() != 6) {
        return {};
    }
    const QDate date = QDate::fromString(date_text, u"yyyyMMdd");
    const QTime time = QTime::fromString(time_text, u"HHmmss");
    if (!date.isValid() || !time.isValid()) {
        return {};
    }
    return QDateTime(date, time, Qt::UTC);
}

// Whether `a` is earlier than `b` by UTC date and time; both have valid ones, of fixed length.
bool earlier(const EventContacts::Row& a, const EventContacts::Row& b) {
    // Digits of fixed width with the largest unit first sort as text just as they do in time:
    // "20240305" comes before "20240311". The time decides only within one date.
    const int date = a.date().compare(b.date());
    return date != 0 ? date < 0 : a.time().compare(b.time()) < 0;
}

} // namespace

QString base_callsign(const QString& call) {
    QString text = call.toUpper();
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    QStringView best;
    for (const QStringView part : QStringView(text).split(u'/')) {
        // Strictly longer, so the first of equally long parts stays. "9M2/YB1ABC" has parts of 3
        // and 6 characters and gives "YB1ABC". The parts are views into `text`, hence the copy on
        // return.
        if (part.size() > best.size()) {
            best = part;
        }
    }
    return best.toString();
}

int BandModeCounts::at(const QString& band, const QString& mode) const {
    // Names are matched exactly, and compute_statistics stores them trimmed and in upper case, so
    // "40m" finds nothing. An unknown band or mode counts as 0.
    const qsizetype b = bands.indexOf(band);
    const qsizetype m = modes.indexOf(mode);
    return b < 0 || m < 0 ? 0 : counts[size_t(b)][size_t(m)];
}

QDateTime contact_utc(const EventContact& contact) {
    return utc_of(contact.date, contact.time);
}

EventStatistics compute_statistics(const EventContacts& contacts) {
    EventStatistics stats;
    stats.contacts = int(contacts.size());
    QHash<QString, bool> stations;
    // An ordered map, because time_bins relies on stats.hours being in time order.
    std::map<qint64, int> hours; // hour number since the epoch -> count
    // Counted by the contacts' own texts first, each distinct text then once in upper case or so:
    // a long log's contacts repeat a few texts.
    QHash<QStringView, int> prov_texts;
    QHash<QStringView, int> operator_texts;
    // The keys of these three tables are views into the buffers of `contacts`, which stay in place
    // for the whole call.
    QHash<std::pair<QStringView, QStringView>, int> band_mode_texts;
    std::optional<EventContacts::Row> first;
    std::optional<EventContacts::Row> last;
    for (const EventContacts::Row contact : contacts) {
        stations.insert(base_callsign(contact.call().toString()), true);
        ++prov_texts[known(contact.prov())];
        ++operator_texts[known(contact.operator_())];
        ++band_mode_texts[{known(contact.band()), known(contact.mode())}];
        const QDateTime utc = utc_of(contact.date(), contact.time());
        // Checked after the tallies above, so that a contact without a valid time is left out of
        // the hours, the first and the last, but nothing else.
        if (!utc.isValid()) {
            continue;
        }
        // Whole division drops minutes and seconds: second 28799 (07:59:59) falls in hour 7, and 7
        // * 3600 later gives back 07:00.
        ++hours[utc.toSecsSinceEpoch() / 3600];
        if (!first || earlier(contact, *first)) {
            first = contact;
        }
        // Both tests are strict, so of contacts at the same moment the one met first in the file
        // stays, as first and as last.
        if (!last || earlier(*last, contact)) {
            last = contact;
        }
    }
    QHash<QString, int> provinces;
    for (auto it = prov_texts.cbegin(); it != prov_texts.cend(); ++it) {
        provinces[it.key().toString()] += it.value();
    }
    QHash<QString, int> operators;
    for (auto it = operator_texts.cbegin(); it != operator_texts.cend(); ++it) {
        // Texts that differ only in case meet here, so their counts are added rather than set.
        // Provinces above keep their case.
        operators[it.key().toString().toUpper()] += it.value();
    }
    QHash<QString, QHash<QString, int>> band_mode;
    QHash<QString, int> mode_totals;
    for (auto it = band_mode_texts.cbegin(); it != band_mode_texts.cend(); ++it) {
        const QString mode = it.key().second.toString().toUpper();
        // A tally of 3 for "40m" with "ssb" and one of 2 for "40M" with "SSB" become 5 in a single
        // cell.
        band_mode[it.key().first.toString().toUpper()][mode] += it.value();
        mode_totals[mode] += it.value();
    }
    // Contacts without a call share the empty key, which is no station: the keys "YB1ABC", "YB2XY"
    // and "" give 2.
    stats.stations = int(stations.size() - (stations.contains(QString()) ? 1 : 0));
    for (const auto& [hour, count] : hours) {
        stats.hours.push_back({QDateTime::fromSecsSinceEpoch(hour * 3600, Qt::UTC), count});
    }
    stats.provinces = ranked(provinces);
    stats.operators = ranked(operators);
    // The first contact with a valid time sets both, so one test covers both. contact() makes
    // strings that no longer depend on the buffers.
    if (first) {
        stats.first = first->contact();
        stats.last = last->contact();
    }

    QStringList bands = band_mode.keys();
    std::sort(bands.begin(), bands.end(), [](const QString& a, const QString& b) {
        const std::optional<double> ma = band_metres(a);
        const std::optional<double> mb = band_metres(b);
        // Equal wavelengths under different names, such as "70CM" and "0.7M", fall through to the
        // order by name.
        if (ma && mb && *ma != *mb) {
            return *ma > *mb;
        }
        if (ma.has_value() != mb.has_value()) {
            return ma.has_value();
        }
        return a < b;
    });
    for (const LabelCount& mode : ranked(mode_totals)) {
        stats.band_mode.modes << mode.label;
    }
    stats.band_mode.bands = bands;
    for (const QString& band : bands) {
        std::vector<int> row;
        const QHash<QString, int>& per_mode = band_mode[band];
        for (const QString& mode : stats.band_mode.modes) {
            // A mode not worked on this band gives 0, so each row has one count per mode, as
            // BandModeCounts::at needs for its indexing.
            row.push_back(per_mode.value(mode));
        }
        stats.band_mode.counts.push_back(std::move(row));
    }
    return stats;
}

// `hours` must be in time order: the ends of the list give the span, and the filling below only
// moves forward.
TimeBins time_bins(const std::vector<HourCount>& hours, int most_bars) {
    TimeBins result;
    if (hours.empty()) {
        return result;
    }
    const QDateTime first = hours.front().hour;
    const QDateTime last = hours.back().hour;
    // Both ends count. From 22:00 to 01:00 the next day is 3 hours apart, so 4 hour bars, or 2 day
    // bars; with `most_bars` 3 the days are chosen.
    const qint64 hour_span = first.secsTo(last) / 3600 + 1;
    const qint64 day_span = first.date().daysTo(last.date()) + 1;
    // Captures `result` by reference, so it follows the size set further down and must not be
    // called before that.
    const auto start_of = [&](const QDateTime& hour) {
        switch (result.size) {
        case TimeBins::Size::hour:
            return hour;
        case TimeBins::Size::day:
            return QDateTime(hour.date(), QTime(0, 0), Qt::UTC);
        case TimeBins::Size::month:
            break;
        }
        return QDateTime(QDate(hour.date().year(), hour.date().month(), 1), QTime(0, 0), Qt::UTC);
    };
    const auto next = [&](const QDateTime& start) {
        switch (result.size) {
        case TimeBins::Size::hour:
            return start.addSecs(3600);
        case TimeBins::Size::day:
            return start.addDays(1);
        case TimeBins::Size::month:
            break;
        }
        return start.addMonths(1);
    };
    result.size = hour_span <= most_bars  ? TimeBins::Size::hour
                  : day_span <= most_bars ? TimeBins::Size::day
                                          : TimeBins::Size::month;
    const QDateTime end = start_of(last);
    // Both ends are rounded down to the start of a bin, so the steps land exactly on `end`, and
    // bins without contacts are made with 0.
    for (QDateTime start = start_of(first); start <= end; start = next(start)) {
        result.bins.push_back({start, 0});
    }
    size_t bin = 0;
    for (const HourCount& hour : hours) {
        const QDateTime start = start_of(hour.hour);
        // Stops in time without a bounds check, since the start of each hour given in order is one
        // of the bins made above.
        while (result.bins[bin].hour < start) {
            ++bin;
        }
        result.bins[bin].count += hour.count;
    }
    return result;
}

QString time_bin_axis_label(const QDateTime& start, TimeBins::Size size, bool first) {
    switch (size) {
    case TimeBins::Size::hour:
        return first || start.time().hour() == 0 ? start.toString(QStringLiteral("dd/MM HH"))
                                                 : start.toString(QStringLiteral("HH"));
    case TimeBins::Size::day:
        return start.toString(QStringLiteral("dd/MM"));
    case TimeBins::Size::month:
        break;
    }
    return start.toString(QStringLiteral("MM/yyyy"));
}

std::vector<LabelCount> top_counts(const std::vector<LabelCount>& ranked, int most, const QString& rest) {
    if (int(ranked.size()) <= most) {
        return ranked;
    }
    // The test above leaves `most` below the size; it must not be negative. Counts 9, 5, 3, 2 with
    // `most` 2 give 9, 5 and a rest of 5, so three entries.
    std::vector<LabelCount> top(ranked.begin(), ranked.begin() + most);
    LabelCount others{rest, 0};
    for (size_t i = size_t(most); i < ranked.size(); ++i) {
        others.count += ranked[i].count;
    }
    top.push_back(others);
    return top;
}

} // namespace common
