// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace test_support {

// The digital-mode program's own log of `count` FT4 contacts, as it writes it: lower-case tags,
// MFSK with SUBMODE, no BAND, "<eor>" and CRLF. One contact every ten seconds from 7 May 2026 on,
// each with its own call (YB100000, YB100001, ...).
QByteArray peer_adif_text(int count);

} // namespace test_support
