// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace logger {

// The libraries the logger runs with beside Qt, by name, with the versions loaded: Hamlib, libpq
// and libharu.
std::vector<std::pair<QString, QString>> library_versions();

} // namespace logger
