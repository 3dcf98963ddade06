// SPDX-License-Identifier: GPL-3.0-or-later
// The event's paperwork: the ADIF export and the logbook PDF.
#include "common/adif_writer.h"
#include "common/paths.h"
#include "common/step_runner.h"
#include "logger/log/adif_export.h"
#include "logger/report/logbook_report.h"
#include "logger/ui/contact_table.h"
#include "logger/ui/logger_app.h"
#include "logger/ui/logger_app_parts.h"

#include <QDir>

namespace logger {

void LoggerApp::manual_generate_adif() {
    // One export at a time: a second click while it runs would only write the same file again.
    if (adif_export_running_) {
        return;
    }
    adif_export_running_ = true;
    const QString folder = QDir(common::working_dir()).absoluteFilePath(export_folder);
    steps_->run(
        tr("Membuat file ADIF..."),
        [log_json = log_json, folder, event = event_name_, station = common::adif_station(app_settings)](
            common::StepControl&) { return export_event_adif(log_json, folder, event, station); },
        [this, folder](const AdifExportOutcome& outcome) {
            adif_export_running_ = false;
            show_adif_export(outcome, folder);
        });
}

void LoggerApp::show_adif_export(const AdifExportOutcome& outcome, const QString& folder) {
    switch (outcome.kind) {
    case AdifExportOutcome::Kind::missing_log:
        services_.boxes->warning(nullptr, tr("Peringatan"), tr("Data log JSON tidak ditemukan."));
        return;
    case AdifExportOutcome::Kind::empty_log:
        services_.boxes->warning(nullptr, tr("Peringatan"), tr("Data JSON masih kosong."));
        return;
    case AdifExportOutcome::Kind::failed:
        services_.boxes->error(nullptr, tr("Error"), tr("Gagal generate ADIF: %1").arg(outcome.error));
        return;
    case AdifExportOutcome::Kind::exported:
        break;
    }
    services_.boxes->information(nullptr, tr("Success"),
                                 tr("File ADIF berhasil diperbarui!\nLokasi: %1").arg(export_folder));
    if (const common::Status opened = services_.shell->open_folder(folder); !opened) {
        services_.boxes->error(nullptr, tr("Error"), tr("Gagal generate ADIF: %1").arg(opened.error()));
    }
}

void LoggerApp::generate_pdf() {
    // One logbook at a time; the running one shows its progress and can be stopped.
    if (logbook_running_) {
        return;
    }
    logbook_running_ = true;
    LogbookRequest request;
    // Read afresh on the worker: the logbook prints the log as the file holds it now.
    request.log_json = log_json;
    request.report_folder = QDir(common::working_dir()).absoluteFilePath(report_folder);
    request.settings = app_settings;
    steps_->run(
        tr("Membuat PDF..."),
        [request](common::StepControl& control) mutable {
            control.set_stoppable(true);
            request.progress = [&control](qsizetype done, qsizetype total) {
                // Once every row is laid out the file is written: that write finishes, and it
                // cannot tell how far it got.
                if (done == total) {
                    control.set_stoppable(false);
                    control.report_progress(0, 0);
                } else {
                    control.report_progress(done, total);
                }
                return !control.cancelled();
            };
            return write_logbook_report(request);
        },
        [this, folder = request.report_folder](const common::Result<LogbookReport>& report) {
            logbook_running_ = false;
            show_logbook(report, folder);
        });
}

void LoggerApp::show_logbook(const common::Result<LogbookReport>& report, const QString& folder) {
    const auto failed = [this](const QString& error) {
        services_.boxes->error(nullptr, tr("Error"), tr("Gagal membuat PDF: %1").arg(error));
    };
    if (!report) {
        failed(report.error());
        return;
    }
    switch (report->kind) {
    case LogbookReport::Kind::no_log:
        services_.boxes->warning(nullptr, tr("Peringatan"), tr("Belum ada data log untuk dibuatkan PDF."));
        return;
    case LogbookReport::Kind::empty_log:
        services_.boxes->warning(nullptr, tr("Peringatan"), tr("Data log kosong."));
        return;
    case LogbookReport::Kind::cancelled:
        // Stopped by the operator, who knows; nothing was written.
        return;
    case LogbookReport::Kind::written:
        break;
    }
    services_.boxes->information(nullptr, tr("Success"),
                                 tr("PDF Berhasil Disimpan!\nFile: %1").arg(report->file_name));
    if (const common::Status opened = services_.shell->open_folder(folder); !opened) {
        failed(opened.error());
    }
}

} // namespace logger
