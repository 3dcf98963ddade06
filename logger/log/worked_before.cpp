// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/worked_before.h"

#include <QStringList>
#include <algorithm>

namespace logger {

// Gathers what the log holds for a call and turns it into a short notice. worked_before() takes
// the duplicate verdict from find_duplicate_row() and walks the rows itself for the count and the
// recent pairs; worked_before_text() then words the result.
WorkedBefore worked_before(const std::vector<ContactRow>& rows, const QString& call, const QString& date,
                           const QString& band, const QString& freq) {
    WorkedBefore worked;
    worked.dupe = find_duplicate_row(rows, call, date, band, freq) != nullptr;
    const std::string wanted = call.toStdString();
    std::vector<std::pair<std::string_view, std::string_view>> recent;
    // Rows are in file order, so walking backwards meets the newest first.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (!row->is_string(RowField::call) || row->value(RowField::call) != wanted) {
            continue;
        }
        ++worked.count;
        // Only the pairs are limited; the walk goes on so that the count covers every contact.
        if (recent.size() < worked_before_shown) {
            const std::pair pair{row->value(RowField::band), row->value(RowField::mode)};
            const bool seen = std::find(recent.begin(), recent.end(), pair) != recent.end();
            if (!seen) {
                recent.push_back(pair);
            }
        }
    }
    // The views are copied into strings, so the result does not depend on the rows.
    for (const auto& [band_text, mode_text] : recent) {
        worked.recent.emplace_back(
            QString::fromUtf8(band_text.data(), static_cast<qsizetype>(band_text.size())),
            QString::fromUtf8(mode_text.data(), static_cast<qsizetype>(mode_text.size())));
    }
    return worked;
}

QString worked_before_text(const WorkedBefore& worked) {
    // A duplicate hides the count.
    if (worked.dupe) {
        return QStringLiteral("DUPE");
    }
    if (worked.count == 0) {
        return QString();
    }
    QStringList pairs;
    for (const auto& [band, mode] : worked.recent) {
        pairs.append(QStringLiteral("%1 %2").arg(band, mode));
    }
    return QStringLiteral("Sudah QSO %1×: %2").arg(worked.count).arg(pairs.join(QStringLiteral(", ")));
}

} // namespace logger
