// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace common {

// Whole numbers beyond 64 bits are valid JSON, read by the document parser as the nearest double,
// but the fast reader refuses them. The JSON text `text` with ".0" behind each such number, which
// the fast reader reads as those doubles; none when the text holds no such number.
std::optional<std::string> with_big_integers_as_doubles(std::string_view text);

} // namespace common
