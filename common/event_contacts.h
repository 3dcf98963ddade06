// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"

#include <QString>
#include <vector>

namespace common {

// The members of an event log's record that the event's statistics and its web page use, as text
// (a number as its text, a missing member empty).
struct EventContact {
    QString date; // YYYYMMDD (UTC)
    QString time; // HHMMSS (UTC)
    QString call;
    QString name;
    QString prov;
    QString operator_; // "operator" in the file
    QString mode;
    QString band;
    QString freq;
    QString rst_s;
    QString rst_r;
};

// The records of "logs/{event}.json" in file order, read under the event's lock (so that a save
// being written is never seen half done). A missing file gives no contacts; elements that are not
// objects are skipped; a file that is not a JSON array (or nests deeper than max_json_depth) is a
// failure with the reason.
Result<std::vector<EventContact>> read_event_contacts(const QString& log_json);

// The same of the log's text.
Result<std::vector<EventContact>> parse_event_contacts(const QByteArray& bytes);

} // namespace common
