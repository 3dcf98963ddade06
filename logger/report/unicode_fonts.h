// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace logger {

// TrueType files for text that the core fonts' WinAnsi set cannot show. An empty `regular`
// means that no such font was found; `bold` and `italic` fall back to `regular`.
struct UnicodeFonts {
    QString regular;
    QString bold;
    QString italic;

    bool found() const { return !regular.isEmpty(); }
};

// DejaVu Sans through fontconfig, else from its standard Debian folder.
UnicodeFonts find_unicode_fonts();

} // namespace logger
