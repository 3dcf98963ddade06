// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace common {

// A frequency in Hz as the MHz text that settings and records hold: three decimals at least, the
// trailing zeros beyond them dropped ("14.074", "14.0745", "144.500").
QString mhz_text(quint64 hz);

// The ADIF band of a frequency, 160M to 70CM, upper case as records hold it ("20M"); none outside
// every band.
std::optional<QString> band_of_frequency(quint64 hz);

} // namespace common
