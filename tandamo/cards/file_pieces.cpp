// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/file_pieces.h"

#include <QFile>
#include <QThread>
#include <algorithm>

namespace tandamo {

// Bounds how many pieces are parsed in parallel and appends file bytes to a text buffer. One
// hardware thread still gives 2 pieces, and 16 give 6.
size_t pieces_at_once() {
    return size_t(std::clamp(QThread::idealThreadCount(), 2, 6));
}

qint64 read_more(QFile& file, std::string& pending, qsizetype piece) {
    const size_t kept = pending.size();
    pending.resize(kept + size_t(piece));
    const qint64 got = file.read(pending.data() + kept, piece);
    // A failed read returns -1; counting it as 0 cuts the buffer back to `kept` bytes.
    pending.resize(kept + size_t(std::max<qint64>(got, 0)));
    return got;
}

} // namespace tandamo
