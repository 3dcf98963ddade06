// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tandamo {

// One line on standard output. Cards are rendered on several threads, so a line is written whole.
void console_line(const QString& text);

} // namespace tandamo
