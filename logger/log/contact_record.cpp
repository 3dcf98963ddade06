// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/contact_record.h"

namespace logger {

using common::text_member;
using common::utf8;

// Prepares the two sides of a save: the settings map becomes station values with fallbacks, and a
// filled contact becomes a JSON object. Empty texts are still written as members; submode alone is
// left out when empty.
Json ContactRecord::to_json() const {
    Json record = Json::object();
    record["date"] = utf8(date);
    record["time"] = utf8(time);
    record["time_off"] = utf8(time_off);
    record["call"] = utf8(call);
    record["name"] = utf8(name);
    record["prov"] = utf8(prov);
    record["operator"] = utf8(operator_);
    record["mode"] = utf8(mode);
    record["band"] = utf8(band);
    record["freq"] = utf8(freq);
    record["rst_s"] = utf8(rst_s);
    record["rst_r"] = utf8(rst_r);
    record["grid"] = utf8(grid);
    if (!submode.isEmpty()) {
        record["submode"] = utf8(submode);
    }
    return record;
}

StationValues station_values(const Json& settings) {
    StationValues v;
    QString op = text_member(settings, "operator");
    // Testing for emptiness lets an operator that is present but blank fall through to my_call
    // too.
    if (op.isEmpty()) {
        op = text_member(settings, "my_call");
    }
    if (op.isEmpty()) {
        op = QStringLiteral("STATION");
    }
    v.operator_ = op.toUpper();
    v.mode = text_member(settings, "mode", QStringLiteral("SSB")).toUpper();
    // Upper-casing follows the fallback, so the default "40m" comes out as "40M".
    v.band = text_member(settings, "band", QStringLiteral("40m")).toUpper();
    v.freq = text_member(settings, "freq", QString());
    return v;
}

} // namespace logger
