// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/import_command.h"

#include "common/settings_store.h"
#include "logger/log/adif_import.h"
#include "logger/log/current_event.h"
#include "logger/server/server_settings.h"

#include <QCoreApplication>
#include <QTextStream>

namespace logger {

// Runs an ADIF import as a chain of checks, each of which ends the command through the `fail`
// lambda: one message on `err` and exit code 1. The settings must load and hold something, the
// event must not be a shared one, and its name must not be refused. Only then does
// import_adif_file get the event's log and live ADIF paths, and its outcome becomes the messages
// and the exit code.
int import_command(const QString& file, const QDateTime& utc, QTextStream& out, QTextStream& err) {
    const auto fail = [&](const QString& error) {
        err << QCoreApplication::translate("logger::LoggerApp", "Gagal import ADIF: %1").arg(error)
            << Qt::endl;
        return 1;
    };
    const common::Result<common::LoadedSettings> loaded =
        common::load_settings(QStringLiteral("settings.json"));
    if (!loaded) {
        return fail(loaded.error());
    }
    // A load can succeed and still bring no map, so that is tested before empty() looks into it;
    // the dereference below relies on both checks.
    if (!loaded->map || loaded->map->empty()) {
        return fail(QCoreApplication::translate("logger::LoggerApp", "Lakukan setting terlebih dahulu!"));
    }
    const common::Json& settings = *loaded->map;
    // The contacts of a shared event go to its server, which this command does not reach.
    if (!event_server_setting(settings).isEmpty()) {
        return fail(QCoreApplication::translate(
            "logger::LoggerApp",
            "event bersama hanya dapat diimpor dari jendela logger (Berkas > Import ADIF…)."));
    }
    const CurrentEvent event = current_event(settings);
    if (!event.refused.isEmpty()) {
        return fail(QCoreApplication::translate("logger::LoggerApp", "nama event tidak valid: %1")
                        .arg(shown_event_name(event.refused)));
    }
    const ImportOutcome outcome =
        import_adif_file(file, event_log_path(event.name), event_adif_path(event.name), settings, utc);
    // Only this error makes the import a failure: with 0 imported, 5 duplicates and 2 refused the
    // command still returns 0.
    if (!outcome.error.isEmpty()) {
        return fail(outcome.error);
    }
    // Each arg() fills the lowest marker left, so the counts must stay in this order.
    out << QCoreApplication::translate("logger::LoggerApp", "%1 diimpor, %2 duplikat, %3 ditolak")
               .arg(outcome.imported)
               .arg(outcome.duplicates)
               .arg(outcome.refused)
        << Qt::endl;
    if (!outcome.report_file.isEmpty()) {
        out << QCoreApplication::translate("logger::LoggerApp", "Daftar: %1").arg(outcome.report_file)
            << Qt::endl;
    }
    if (!outcome.live_file_error.isEmpty()) {
        // The log holds the contacts; the logger's next start rebuilds the live file.
        err << QCoreApplication::translate("logger::LoggerApp", "File ADIF langsung: %1")
                   .arg(outcome.live_file_error)
            << Qt::endl;
    }
    return 0;
}

} // namespace logger
