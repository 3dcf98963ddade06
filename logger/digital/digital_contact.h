// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/adif_writer.h"
#include "common/result.h"
#include "logger/digital/wsjtx_message.h"
#include "logger/log/contact_rows.h"
#include "logger/log/event_log.h"

#include <QString>
#include <vector>

namespace logger {

// The name and province that a contact logged by the digital-mode program is saved with.
struct ContactDetails {
    QString name = QStringLiteral("-");
    QString prov = QStringLiteral("-");
};

// The save of a logged contact, but for its files and random source: the contact's own times,
// its frequency, band, mode and reports, and its operator when the message names one.
SaveRequest digital_save_request(const WsjtxQsoLogged& qso, const ContactDetails& details);

// A saved contact of the digital-mode program that went without a name: the registry's answer is
// written into its record later.
struct FilledContact {
    QString log_json;
    QString log_adif;
    common::AdifStation station_call;
    QString call;
    QString date;
    QString time;
};

struct DetailsFill {
    FilledContact contact;
    QString name;
    QString prov;
};

// Writes the name and province of each fill into the record of its contact, in its log and live
// ADIF file (every fill names the same ones), with one record update under the event's lock, where
// the log still holds that record with "-" for both (an operator's own change stays). `rows` is the
// caller's reading of the log, kept between saves; the number of records changed.
common::Result<qsizetype> fill_contact_details(const std::vector<DetailsFill>& fills, ContactRowsCache& rows);

} // namespace logger
