// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/logic_data.h"

namespace logger {

// Holds the built-in table of modes with their bands and finds one mode's bands by a linear,
// case-sensitive comparison of names.
const LogicData& default_logic_data() {
    static const LogicData data = {
        {QStringLiteral("SSB"), {"40m", "15m", "80m", "10m", "20m"}},
        {QStringLiteral("FM"), {"2m", "70cm"}},
        {QStringLiteral("CW"), {"40m", "15m", "80m", "20m"}},
        {QStringLiteral("FT8"), {"40m", "15m", "20m", "10m"}},
    };
    return data;
}

const QStringList* bands_of(const LogicData& logic, const QString& mode) {
    for (const auto& [name, bands] : logic) {
        if (name == mode) {
            // Points into the caller's table, so it stays valid only while that table lives
            // unchanged.
            return &bands;
        }
    }
    return nullptr;
}

} // namespace logger
