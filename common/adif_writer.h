// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "common/result.h"

#include <QString>
#include <string>

namespace common {

// Settings my_call at the time of writing, "STATION" when absent.
QString station_callsign(const Json& settings);

// The two header lines written when an ADIF file is created, with the platform's line ends.
std::string adif_header();
// One record line, the eleven fields in order, ending with " <EOR>" and the platform's line end.
// Every declared length is the number of characters (Unicode code points) written; a field whose
// value is empty is left out. time_off falls back to time, then "000000", and operator to the
// station callsign, when the member is missing or empty. FREQ is written as a number ("7,135"
// gives 7.135) and left out when it is not one.
std::string adif_record_line(const Json& record, const QString& station_call);

// Appends one record to the ADIF file at `target`, writing the header first when the file is new.
common::Status export_to_adif(const Json& record, const QString& target, const QString& station_call);

// Replaces `target` whole with the header and every record in file order, atomically.
// An empty log leaves no file.
common::Status rebuild_adif(const Json& records, const QString& target, const QString& station_call);

} // namespace common
