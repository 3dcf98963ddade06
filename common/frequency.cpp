// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/frequency.h"

#include <QRegularExpression>

namespace common {

std::optional<QString> normalized_frequency(const QString& text) {
    static const QRegularExpression decimal(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    QString value = text.trimmed();
    // Must come before the match, which accepts only a point; "1,000,5" becomes "1.000.5" and is
    // refused.
    value.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!decimal.match(value).hasMatch()) {
        return std::nullopt;
    }
    // Positive: some digit other than zero.
    if (!std::any_of(value.begin(), value.end(), [](QChar c) { return c >= u'1' && c <= u'9'; })) {
        // "0.00" ends here, "0.5" passes by its 5. Nothing is converted, so "7.100" keeps its
        // zeros.
        return std::nullopt;
    }
    return value;
}

} // namespace common
