// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/peer_adif.h"

#include <QString>

namespace test_support {

QByteArray peer_adif_text(int count) {
    QByteArray text = "WSJT-X ADIF Export\r\n<eoh>\r\n";
    // A rough size per record, to spare repeated growth; it need not be exact.
    text.reserve(count * 150);
    const auto two = [](int n) { return QByteArray::number(n).rightJustified(2, '0'); };
    for (int i = 0; i < count; ++i) {
        const QByteArray call = "YB" + QByteArray::number(100000 + i);
        // A day holds 8640 steps of ten seconds: record 8639 is 235950 on 20260507, record 8640 is
        // 000000 on 20260508. The day stays within May up to a count of 216000.
        const int seconds = i % 8640 * 10;
        text += "<call:" + QByteArray::number(call.size()) + ">" + call +
                " <mode:4>MFSK <submode:3>FT4 <qso_date:8>202605" + two(7 + i / 8640) + " <time_on:6>" +
                two(seconds / 3600) + two(seconds / 60 % 60) + two(seconds % 60) +
                " <freq:6>14.080 <rst_sent:3>-05 <rst_rcvd:3>-10 <eor>\r\n";
    }
    return text;
}

} // namespace test_support
