// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"
#include "logger/digital/wsjtx_message.h"
#include "logger/log/event_log.h"
#include "logger/lookup/lookup_worker.h"

#include <QString>
#include <functional>
#include <memory>

namespace logger {

// The name and province that a contact logged by the digital-mode program is saved with.
struct ContactDetails {
    QString name = QStringLiteral("-");
    QString prov = QStringLiteral("-");
};

// As a typed lookup finds them: the cache, else the registry (whose answer is cached), within
// the registry's deadline; "-" for what neither knows. Synchronous.
ContactDetails find_contact_details(const LookupJob& job);

// find_contact_details on a background thread of its own that never delays the program's exit;
// `done` runs on the receiver's thread of `channel`.
common::Status start_details_worker(LookupJob job, std::shared_ptr<LookupChannel> channel,
                                    std::function<void(const ContactDetails&)> done);

// The save of a logged contact, but for its files and random source: the contact's own times,
// its frequency, band, mode and reports, and its operator when the message names one.
SaveRequest digital_save_request(const WsjtxQsoLogged& qso, const ContactDetails& details);

} // namespace logger
