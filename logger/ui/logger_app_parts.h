// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window's files (logger_app*.cpp) share among themselves; not for other users.
#pragma once

#include "logger/log/contact_removal.h"
#include "logger/log/contact_rows.h"
#include "logger/ui/logic_data.h"

#include <QString>
#include <QStringList>

namespace logger {

inline const QString missing_detail = QStringLiteral("-");
inline const QString default_report = QStringLiteral("59");
inline const QString name_color = QStringLiteral("#3498db");
inline const QString prov_color = QStringLiteral("#bdc3c7");
// The folders of the "Create ADIF" exports and of the logbooks, in the working folder.
inline const QString export_folder = QStringLiteral("adif_exports");
inline const QString report_folder = QStringLiteral("laporan");

// What a removal checks that the log still holds at the row's place.
RowIdentity identity_of(const ContactRow& row);

// The bands an edited record may be given: those of the logic table, and the one it has.
QStringList edit_bands(const LogicData& logic, const Json& before);

} // namespace logger
