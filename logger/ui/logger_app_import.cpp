// SPDX-License-Identifier: GPL-3.0-or-later
// "Import ADIF": another program's ADIF file into the current event, off the window's thread.
#include "common/step_runner.h"
#include "logger/log/adif_import.h"
#include "logger/server/event_server.h"
#include "logger/ui/logger_app.h"

#include <QFileDialog>

namespace logger {

void LoggerApp::import_adif() {
    const QString file = QFileDialog::getOpenFileName(this, tr("Import ADIF"), QString(),
                                                      tr("File ADIF (*.adi *.adif *.adx);;Semua file (*)"));
    if (!file.isEmpty()) {
        import_adif_from(file);
    }
}

void LoggerApp::import_adif_from(const QString& file) {
    if (app_settings.empty()) {
        services_.boxes->warning(nullptr, tr("Konfigurasi Diperlukan"),
                                 tr("Lakukan setting terlebih dahulu!"));
        return;
    }
    // The contacts of a shared event live on its server, which takes them one save at a time.
    if (server_link_->is_open()) {
        services_.boxes->warning(nullptr, tr("Import ADIF"),
                                 tr("Import ADIF belum dapat dilakukan pada event bersama."));
        return;
    }
    steps_->run(
        tr("Mengimpor ADIF..."),
        [file, log_json = log_json, log_adif = log_adif, settings = app_settings,
         utc = services_.clock->now_utc()](common::StepControl& control) {
            return import_adif_file(file, log_json, log_adif, settings, utc, &control);
        },
        [this](const ImportOutcome& outcome) { show_import(outcome); });
}

void LoggerApp::show_import(const ImportOutcome& outcome) {
    // Stopped by the operator, who knows; nothing was written.
    if (outcome.cancelled) {
        return;
    }
    if (!outcome.error.isEmpty()) {
        services_.boxes->error(nullptr, tr("Error"), tr("Gagal import ADIF: %1").arg(outcome.error));
        return;
    }
    muat_tabel();
    QString text = tr("%1 diimpor, %2 duplikat, %3 ditolak")
                       .arg(outcome.imported)
                       .arg(outcome.duplicates)
                       .arg(outcome.refused);
    if (!outcome.report_file.isEmpty()) {
        text += QStringLiteral("\n") + tr("Daftar: %1").arg(outcome.report_file);
    }
    if (!outcome.live_file_error.isEmpty()) {
        text += QStringLiteral("\n") + tr("File ADIF langsung: %1").arg(outcome.live_file_error);
    }
    services_.boxes->information(nullptr, tr("Import ADIF"), text);
}

} // namespace logger
