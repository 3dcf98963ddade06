// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/adif_export.h"

#include "common/adif_writer.h"
#include "common/event_lock.h"
#include "common/paths.h"
#include "logger/log/event_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace logger {

// Copies an event's log into an ADIF file of its own: read under the lock, parse, then build the
// file with the lock released. The outcome begins as failed, so an early return sets only the
// error, or another kind where there is nothing to export. A missing or empty log returns before
// the export folder is made.
AdifExportOutcome export_event_adif(const QString& log_json, const QString& export_folder,
                                    const QString& event, const common::AdifStation& station_call) {
    AdifExportOutcome outcome;
    // A save or removal going on in another program finishes first. The lock is held only while
    // the file is read, so that a save waits no longer than that.
    QByteArray bytes;
    {
        auto lock = common::take_event_lock(log_json);
        if (!lock) {
            outcome.error = lock.error();
            return outcome;
        }
        QFile file(log_json);
        if (!file.exists()) {
            outcome.kind = AdifExportOutcome::Kind::missing_log;
            return outcome;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            outcome.error = file.errorString();
            return outcome;
        }
        bytes = file.readAll();
    }
    const EventLog log = parse_event_log(bytes);
    // The file's text is let go before the ADIF is built; only the parsed log is needed from here.
    bytes = QByteArray();
    if (log.state == EventLog::State::unreadable) {
        outcome.error = log.error;
        return outcome;
    }
    if (log.records.empty()) {
        outcome.kind = AdifExportOutcome::Kind::empty_log;
        return outcome;
    }
    if (!common::ensure_folder(export_folder)) {
        outcome.error = QCoreApplication::translate("logger::EventLog", "tidak dapat membuat folder %1")
                            .arg(export_folder);
        return outcome;
    }
    // Set before the write, so a failed outcome can carry a target too: `kind` alone tells whether
    // the file was written.
    outcome.target = QDir(export_folder).filePath(QStringLiteral("LOG_%1.adi").arg(event));
    if (const common::Status written = common::rebuild_adif(log.records, outcome.target, station_call);
        !written) {
        outcome.error = written.error();
        return outcome;
    }
    outcome.kind = AdifExportOutcome::Kind::exported;
    return outcome;
}

} // namespace logger
