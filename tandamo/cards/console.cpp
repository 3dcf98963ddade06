// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/console.h"

#include <cstdio>

namespace tandamo {

void console_line(const QString& text) {
    const QByteArray line = text.toUtf8() + '\n';
    // stdio locks the stream for each call, so lines from different threads do not interleave.
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

} // namespace tandamo
