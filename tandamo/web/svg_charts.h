// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/event_statistics.h"

#include <QString>
#include <vector>

namespace tandamo {

// `text` for HTML or SVG text and double-quoted attributes: & < > " and ' escaped, control
// characters (which XML does not allow) dropped.
QString markup_text(const QString& text);

// The charts of the event page, as SVG elements to be placed in the page: drawn entirely here, so
// the page needs no chart library. Every bar or cell is a group with data-label and data-count.
QString time_chart_svg(const common::TimeBins& bins);
QString band_mode_svg(const common::BandModeCounts& counts);
// Horizontal bars, most first; an empty label shows as `unknown`.
QString ranked_bars_svg(const std::vector<common::LabelCount>& ranked, const QString& unknown);

} // namespace tandamo
