// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "common/result.h"

#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace logger {

// The settings key that moves an event onto a shared PostgreSQL server: a libpq connection
// string such as "host=10.0.0.5 dbname=hut81 user=op8a sslmode=require". Absent or empty: the
// event lives in the local files alone.
inline constexpr const char* event_server_key = "event_server";

QString event_server_setting(const common::Json& settings);

// libpq keywords and values to connect with.
using ConnectOptions = std::vector<std::pair<std::string, std::string>>;

// Checks a connection string and gives the options to connect with. Refused: a string libpq
// cannot read, a password in it (passwords belong in PGPASSFILE or ~/.pgpass, or the
// environment, never in settings.json), and a host other than this machine or a Unix socket with
// an sslmode weaker than require. Such hosts get sslmode=require when none is given.
common::Result<ConnectOptions> event_server_options(const QString& conninfo);

// Whether `host` (a host name, address or socket folder) is this machine or a Unix socket.
bool is_local_host(const QString& host);

} // namespace logger
