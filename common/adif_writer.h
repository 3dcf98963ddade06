// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "common/result.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// Settings my_call at the time of writing, "STATION" when absent.
QString station_callsign(const Json& settings);

// The station as the ADIF lines name it: STATION_CALLSIGN and MY_GRIDSQUARE. A callsign alone
// converts to it (no grid).
struct AdifStation {
    AdifStation(const QString& call_ = QString(), const QString& grid_ = QString())
        : call(call_), grid(grid_) {}
    QString call;
    QString grid;
    friend bool operator==(const AdifStation&, const AdifStation&) = default;
};
// Settings my_call (see station_callsign) and my_grid, at the time of writing.
AdifStation adif_station(const Json& settings);

// MODE and SUBMODE of ADIF 3.1.4 for a logged mode: a mode of the enumeration as it is ("SSB",
// "FT8"), with the submode the rig gave when it belongs to it (SSB with USB); a submode that
// stands for itself under its mode (FT4 is MFSK with FT4, PSK31 is PSK with PSK31). Both empty
// for anything else ("DATA"): no value outside the enumeration is ever written.
struct AdifMode {
    QString mode;
    QString submode;
};
AdifMode adif_mode(const QString& logged_mode, const QString& submode = QString());
// The mode a log holds for an ADIF MODE and SUBMODE: the submode where it names the mode worked
// (MFSK with FT4 is FT4), else MODE; upper case.
QString logged_mode(const QString& mode, const QString& submode);

// The header written when an ADIF file is created, with the platform's line ends: the first line
// "ADIF Export 7ZQK Logger", a line of ADIF_VER, PROGRAMID, PROGRAMVERSION, CREATED_TIMESTAMP,
// then "<EOH>".
// CREATED_TIMESTAMP is `created`, else now.
std::string adif_header(const std::optional<QDateTime>& created = std::nullopt);
// Test hook: the time that headers written without one give (none: the clock's), so that a file
// written twice is the same bytes.
void set_adif_created_time_for_testing(std::optional<QDateTime> created);
// The line end of the ADIF file at `target`: that of its first line, so that lines added to a
// file keep the ending it was written with; the platform's for a new file or one without any.
std::string adif_line_end(const QString& target);

// One record line ending with " <EOR>" and `line_end` (empty: the platform's): the eleven fields of every
// earlier file in their order (call, mode, rst_sent, rst_rcvd, qso_date, time_on, time_off, band,
// freq, station_callsign, operator), then submode, qso_date_off (when time_off is before time),
// name and qth (the province) when known, gridsquare, my_gridsquare, and qsl_sent, qslsdate,
// qsl_sent_via when the record has them. Every declared length is the number of characters
// (Unicode code points) written; a field whose value is empty is left out, and so is a value
// outside its field's enumeration or format. time_off falls back to time, then "000000", and
// operator to the station callsign, when the member is missing or empty. FREQ is written as a
// number ("7,135" gives 7.135) and left out when it is not one.
std::string adif_record_line(const Json& record, const AdifStation& station, std::string_view line_end = {});

// Appends one record to the ADIF file at `target`, writing the header first when the file is new,
// with the file's own line end (adif_line_end).
common::Status export_to_adif(const Json& record, const QString& target, const AdifStation& station);

// Replaces `target` whole with the header and every record in file order, atomically.
// An empty log leaves no file.
common::Status rebuild_adif(const Json& records, const QString& target, const AdifStation& station);

} // namespace common
