// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace logger {

// The card maker's executable: "tandamo.exe" on Windows, "tandamo" elsewhere.
QString card_maker_file_name();

// Absolute path of the card maker in the first of `folders` that holds it, or empty.
QString find_card_maker(const QStringList& folders);

} // namespace logger
