// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/adif_writer.h"

#include <QString>

namespace logger {

struct AdifExportOutcome {
    enum class Kind { exported, missing_log, empty_log, failed };
    Kind kind = Kind::failed;
    QString target; // the written file, for exported
    QString error;  // for failed
};

// Writes the whole event log as "LOG_{event}.adi" in `export_folder` (created when missing),
// replacing an earlier export. The live ADIF file is not touched.
AdifExportOutcome export_event_adif(const QString& log_json, const QString& export_folder,
                                    const QString& event, const common::AdifStation& station_call);

} // namespace logger
