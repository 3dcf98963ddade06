// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logger/log/event_log.h"

#include <vector>

namespace logger {

// Several saves into one event at once, as a burst of contacts from the digital-mode program brings
// them: one taking of the event's lock, one reading of the log and one write of its end for them
// all, so that a burst costs about what one save does. Each request is judged as save_contact
// would judge it alone after the ones before it, duplicates among them included, and gets its own
// outcome, in order. Every request names the same log_json, log_adif, rows_cache and adif_check;
// where the files are not as a save leaves them (no log yet, a log in another style, a live file
// that does not hold the log) they are saved one by one with save_contact.
std::vector<SaveOutcome> save_contacts(const std::vector<SaveRequest>& requests, const Json& settings);

} // namespace logger
