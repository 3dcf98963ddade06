// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace logger {

// The modes offered, in order, with the bands allowed in each, in order.
using LogicData = std::vector<std::pair<QString, QStringList>>;

const LogicData& default_logic_data();

// Bands of `mode`, or nothing when the mode is not in the table.
const QStringList* bands_of(const LogicData& logic, const QString& mode);

} // namespace logger
