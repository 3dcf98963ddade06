// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace logger {

// The text with every password it holds replaced by "*****": the values of `password=` and
// `sslpassword=` (plain or quoted, in a connection string or in libpq's message about one) and
// the password of a URI's user info ("postgresql://user:secret@host"). Every text that comes from
// libpq or from the event_server setting passes here before a box, the strip, a tooltip or a log
// line shows it.
QString mask_secrets(const QString& text);
// The same, and also every password that `setting` (a connection string) holds, wherever `text`
// quotes it without its keyword (libpq's "invalid percent-encoded token: ..." does).
QString mask_secrets(const QString& text, const QString& setting);

} // namespace logger
