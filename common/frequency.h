// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

namespace common {

// A frequency in MHz as the settings window stores it and the ADIF FREQ field needs it: surrounding
// blanks go and a decimal comma becomes a dot ("7,135" gives "7.135"). None when the text is not a
// positive decimal number (digits, optionally a point and more digits).
std::optional<QString> normalized_frequency(const QString& text);

} // namespace common
