// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/adif_writer.h"
#include "common/result.h"

#include <QString>

namespace logger {

// What a table row shows of the record it stands for; "-" for a missing member.
struct RowIdentity {
    QString call;
    QString date;
    QString time;
};

struct RemovalOutcome {
    enum class Kind { removed, missing_log, stale, failed };
    Kind kind = Kind::failed;
    QString error; // for failed
};

// Removes the record at the 0-based `index` of the event log and rebuilds the live ADIF file from
// the records that remain. Nothing is removed when the record there is no longer the one the row
// showed (the file changed under the table). The log is written atomically; when that write fails
// the ADIF file is left as it was.
RemovalOutcome remove_contact(const QString& log_json, const QString& log_adif, qsizetype index,
                              const RowIdentity& expected, const common::AdifStation& station_call);

} // namespace logger
