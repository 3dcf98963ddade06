// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"

#include <QString>

namespace logger {

using common::Json;

// One contact of an event log. All members are text; the JSON object has these members in this
// order, submode only when it is known.
struct ContactRecord {
    QString date;     // YYYYMMDD, UTC date of the save
    QString time;     // HHMMSS, UTC time of the save (time on)
    QString time_off; // HHMMSS, time plus 10 to 15 seconds
    QString call;
    QString name = QStringLiteral("-");
    QString prov = QStringLiteral("-");
    QString operator_; // "operator" in the file
    QString mode;
    QString band;
    QString freq;
    QString rst_s;
    QString rst_r;
    QString grid;
    QString submode; // "submode" in the file only when known: the rig's USB or LSB of an SSB contact

    Json to_json() const;
};

// Values that a save takes from the settings map, with their fallbacks.
struct StationValues {
    QString operator_; // operator, else my_call, else "STATION"; upper case
    QString mode;      // mode or "SSB"; upper case
    QString band;      // band or "40m"; upper case
    QString freq;      // freq or ""
};
StationValues station_values(const Json& settings);

} // namespace logger
