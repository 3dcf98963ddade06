// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logger/log/contact_rows.h"

#include <QString>
#include <utility>
#include <vector>

namespace logger {

// What the event already holds for the callsign being typed.
struct WorkedBefore {
    bool dupe = false; // saving it now would be refused by the duplicate rule
    int count = 0;     // contacts with this call in the event
    // The bands and modes worked, newest first, each pair once, at most three.
    std::vector<std::pair<QString, QString>> recent;
};

inline constexpr int worked_before_shown = 3;

// `call` upper case and trimmed; `date`, `band` and `freq` those that a save made now would take.
WorkedBefore worked_before(const std::vector<ContactRow>& rows, const QString& call, const QString& date,
                           const QString& band, const QString& freq);

// "DUPE", else "Sudah QSO {n}×: {band} {mode}, ...", else "".
QString worked_before_text(const WorkedBefore& worked);

} // namespace logger
