// The event's paperwork: the ADIF export and the logbook PDF.
#include "common/adif_writer.h"
#include "common/paths.h"
#include "logger/log/adif_export.h"
#include "logger/report/logbook_report.h"
#include "logger/ui/contact_table.h"
#include "logger/ui/logger_app.h"

#include <QDir>

namespace logger {

namespace {

const QString export_folder = QStringLiteral("adif_exports");
const QString report_folder = QStringLiteral("laporan");

} // namespace

void LoggerApp::manual_generate_adif() {
    const QString folder = QDir(common::working_dir()).absoluteFilePath(export_folder);
    const AdifExportOutcome outcome =
        export_event_adif(log_json, folder, event_name_, common::adif_station(app_settings));
    switch (outcome.kind) {
    case AdifExportOutcome::Kind::missing_log:
        services_.boxes->warning(nullptr, QStringLiteral("Peringatan"),
                                 QStringLiteral("Data log JSON tidak ditemukan."));
        return;
    case AdifExportOutcome::Kind::empty_log:
        services_.boxes->warning(nullptr, QStringLiteral("Peringatan"),
                                 QStringLiteral("Data JSON masih kosong."));
        return;
    case AdifExportOutcome::Kind::failed:
        services_.boxes->error(nullptr, QStringLiteral("Error"),
                               QStringLiteral("Gagal generate ADIF: %1").arg(outcome.error));
        return;
    case AdifExportOutcome::Kind::exported:
        break;
    }
    services_.boxes->information(
        nullptr, QStringLiteral("Success"),
        QStringLiteral("File ADIF berhasil diperbarui!\nLokasi: %1").arg(export_folder));
    if (const common::Status opened = services_.shell->open_folder(folder); !opened) {
        services_.boxes->error(nullptr, QStringLiteral("Error"),
                               QStringLiteral("Gagal generate ADIF: %1").arg(opened.error()));
    }
}

void LoggerApp::generate_pdf() {
    LogbookRequest request;
    request.log_json = log_json;
    request.report_folder = QDir(common::working_dir()).absoluteFilePath(report_folder);
    request.settings = app_settings;
    const common::Result<LogbookReport> report =
        table_model_ != nullptr ? table_model_->write_logbook(request) : write_logbook_report(request);
    const auto failed = [this](const QString& error) {
        services_.boxes->error(nullptr, QStringLiteral("Error"),
                               QStringLiteral("Gagal membuat PDF: %1").arg(error));
    };
    if (!report) {
        failed(report.error());
        return;
    }
    switch (report->kind) {
    case LogbookReport::Kind::no_log:
        services_.boxes->warning(nullptr, QStringLiteral("Peringatan"),
                                 QStringLiteral("Belum ada data log untuk dibuatkan PDF."));
        return;
    case LogbookReport::Kind::empty_log:
        services_.boxes->warning(nullptr, QStringLiteral("Peringatan"), QStringLiteral("Data log kosong."));
        return;
    case LogbookReport::Kind::written:
        break;
    }
    services_.boxes->information(nullptr, QStringLiteral("Success"),
                                 QStringLiteral("PDF Berhasil Disimpan!\nFile: %1").arg(report->file_name));
    if (const common::Status opened = services_.shell->open_folder(request.report_folder); !opened) {
        failed(opened.error());
    }
}

} // namespace logger
