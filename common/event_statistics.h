// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/event_contacts.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace common {

// The station a callsign names, as a search finds it: trimmed, without blanks, upper case, and of
// a call with "/" parts (a portable "/P", a country prefix "9M2/") the longest part, the first of
// equally long ones. "yb1abc/p" gives "YB1ABC".
QString base_callsign(const QString& call);

struct LabelCount {
    QString label; // empty: the records had none
    int count = 0;
    bool operator==(const LabelCount&) const = default;
};

// Contacts in the UTC hour that begins at `hour`.
struct HourCount {
    QDateTime hour;
    int count = 0;
};

// Contacts per band and mode: bands from the longest wavelength to the shortest (bands that name
// no wavelength after them, by name), modes from the most worked to the least.
struct BandModeCounts {
    QStringList bands;
    QStringList modes;
    std::vector<std::vector<int>> counts; // [band][mode]
    int at(const QString& band, const QString& mode) const;
};

// The event in figures, from its log records.
struct EventStatistics {
    int contacts = 0;
    // Distinct stations worked, by base_callsign (a call with and without "/P" is one station).
    int stations = 0;
    // The hours that hold contacts, in time order; records without a valid UTC date and time are
    // counted everywhere else.
    std::vector<HourCount> hours;
    BandModeCounts band_mode;
    // From the most contacts to the least, equal counts by label (an empty label last).
    std::vector<LabelCount> provinces;
    std::vector<LabelCount> operators;
    // The earliest and latest by UTC date and time (the first in file order of equal times).
    std::optional<EventContact> first;
    std::optional<EventContact> last;
};

EventStatistics compute_statistics(const EventContacts& contacts);

// A contact's UTC date and time; invalid when its date or time is not YYYYMMDD and HHMMSS.
QDateTime contact_utc(const EventContact& contact);

// Contacts over time for a chart of at most `most_bars` bars: every hour from the first to the
// last (empty hours too); when that is more bars, every UTC day; then every month.
struct TimeBins {
    enum class Size { hour, day, month };
    Size size = Size::hour;
    std::vector<HourCount> bins; // `hour` is the start of each bin
};
TimeBins time_bins(const std::vector<HourCount>& hours, int most_bars);
// The text under a bin's bar: the hour ("HH", with the date "dd/MM HH" where a day begins or for
// the `first` bar), the day "dd/MM", or the month "MM/yyyy".
QString time_bin_axis_label(const QDateTime& start, TimeBins::Size size, bool first);

// The first `most` of a ranked list, the rest summed into one more entry labelled `rest`.
std::vector<LabelCount> top_counts(const std::vector<LabelCount>& ranked, int most, const QString& rest);

} // namespace common
