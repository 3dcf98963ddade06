// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <string>

class QFile;

namespace tandamo {

// A long event file is read in pieces, each parsed on another thread while the next is read.

// Pieces parsed at once: enough to keep up with the file's reading, few enough to hold little.
size_t pieces_at_once();

// Reads up to `piece` more bytes of `file` onto the end of `pending`: the count read, negative on a
// failure (`pending` is then as before).
qint64 read_more(QFile& file, std::string& pending, qsizetype piece);

} // namespace tandamo
