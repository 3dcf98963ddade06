// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

namespace tandamo {

// The two faces of the card. The families are registered with the font database once per process
// and file, so that every thread can make QFonts of them.
struct CardFonts {
    QString regular_family;
    QString bold_family;
    // Where the faces came from: "arial.ttf" and "arialbd.ttf" found in `folders`, the system's
    // Liberation Sans, or the toolkit's default font.
    enum class Source { card_files, liberation, toolkit_default } source = Source::toolkit_default;

    QFont regular(int pixel_size) const;
    QFont bold(int pixel_size) const;
};

// Looks for "arial.ttf" and "arialbd.ttf" in the folders in order; both must load, else the
// system's Liberation Sans (through fontconfig), else the toolkit's default font.
CardFonts load_card_fonts(const QStringList& folders);

} // namespace tandamo
