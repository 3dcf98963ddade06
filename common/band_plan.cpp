// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/band_plan.h"

#include <array>

namespace common {

namespace {

// Turns a frequency in whole Hz into the MHz text and the band name that records hold. Both work
// on integers alone, so no rounding can move a frequency across an edge. The lookup takes the
// first row that contains the frequency, so rows must not overlap: 6M ends at 54'000'000 and 5M
// begins 1 Hz later.
struct Band {
    const char* name;
    quint64 low_hz;
    quint64 high_hz;
};

// The ADIF band table from 160 m to 70 cm; both edges belong to the band.
constexpr std::array<Band, 17> bands = {{
    {"160M", 1'800'000, 2'000'000},
    {"80M", 3'500'000, 4'000'000},
    {"60M", 5'060'000, 5'450'000},
    {"40M", 7'000'000, 7'300'000},
    {"30M", 10'100'000, 10'150'000},
    {"20M", 14'000'000, 14'350'000},
    {"17M", 18'068'000, 18'168'000},
    {"15M", 21'000'000, 21'450'000},
    {"12M", 24'890'000, 24'990'000},
    {"10M", 28'000'000, 29'700'000},
    {"8M", 40'000'000, 45'000'000},
    {"6M", 50'000'000, 54'000'000},
    {"5M", 54'000'001, 69'900'000},
    {"4M", 70'000'000, 71'000'000},
    {"2M", 144'000'000, 148'000'000},
    {"1.25M", 222'000'000, 225'000'000},
    {"70CM", 420'000'000, 450'000'000},
}};

} // namespace

// The remainder is padded to six digits, then zeros go while more than three decimals stand:
// 14'074'500 gives "14.074500", then "14.0745"; 144'500'000 stops at "144.500".
QString mhz_text(quint64 hz) {
    QString text = QStringLiteral("%1.%2").arg(hz / 1'000'000).arg(hz % 1'000'000, 6, 10, QLatin1Char('0'));
    while (text.size() > text.indexOf(QLatin1Char('.')) + 4 && text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    return text;
}

std::optional<QString> band_of_frequency(quint64 hz) {
    for (const Band& band : bands) {
        if (hz >= band.low_hz && hz <= band.high_hz) {
            return QString::fromLatin1(band.name);
        }
    }
    return std::nullopt;
}

} // namespace common
