// SPDX-License-Identifier: GPL-3.0-or-later
// "Import ADIF": another program's ADIF file into the current event, off the window's thread.
#include "common/step_runner.h"
#include "logger/log/adif_import.h"
#include "logger/server/event_server.h"
#include "logger/ui/contact_table.h"
#include "logger/ui/logger_app.h"

#include <QFileDialog>

namespace logger {

// Brings an ADIF file into the current event by one of two routes, chosen by whether the server
// link is open. For a local event one runner step reads the file and writes the contacts. For a
// shared event the runner only reads; the records then go to the server under a request number,
// and the reply with that number is merged with the counts from the reading. server_import_ holds
// the import across those stages, set before the read and cleared when it ends. Both routes report
// through show_import.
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
    // The contacts of a shared event live on its server, which applies the duplicate rule.
    if (server_link_->is_open()) {
        import_adif_server(file);
        return;
    }
    // The paths, settings and time are copied into the step because it runs off the window's
    // thread; a change of event or settings meanwhile does not reach it.
    steps_->run(
        tr("Mengimpor ADIF..."),
        [file, log_json = log_json, log_adif = log_adif, settings = app_settings,
         utc = services_.clock->now_utc()](common::StepControl& control) {
            return import_adif_file(file, log_json, log_adif, settings, utc, &control, true);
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
    // Rows the step already read go straight to the table. Without them, as for outcomes built on
    // the server route, the table is loaded again.
    if (outcome.rows) {
        table_model_->take_rows(std::move(*outcome.rows));
    } else {
        muat_tabel();
    }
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
    if (!outcome.list_error.isEmpty()) {
        text += QStringLiteral("\n") + tr("Daftar tidak dapat ditulis: %1").arg(outcome.list_error);
    }
    services_.boxes->information(nullptr, tr("Import ADIF"), text);
}

void LoggerApp::import_adif_server(const QString& file) {
    // One import at a time waits for the server's answer.
    if (server_import_) {
        services_.boxes->warning(nullptr, tr("Import ADIF"),
                                 tr("Import ADIF sebelumnya masih dikirim ke server."));
        return;
    }
    // The request stays 0 while the file is read; numbers given out start at 1. The time is fixed
    // here so that the list written at the end carries the import's start.
    server_import_ = ServerImport{0, file, services_.clock->now_utc(), {}};
    steps_->run(
        tr("Mengimpor ADIF..."),
        [file, settings = app_settings](common::StepControl& control) {
            return read_import_records(file, settings, &control);
        },
        [this](ImportRecords read) {
            // Nothing goes to the server when the read was stopped, failed or left no records. The
            // pending import is cleared before any box appears, so it no longer blocks another.
            if (read.cancelled || !read.error.isEmpty() || read.records.empty()) {
                const ServerImport pending = std::move(*server_import_);
                server_import_.reset();
                if (read.cancelled) {
                    return;
                }
                ImportOutcome outcome;
                outcome.error = read.error;
                outcome.duplicates = read.duplicates;
                outcome.refused = read.refused;
                // Reached with no error and nothing to send: a file holding just 3 duplicates
                // still gets its list, with 0 imported and 3 duplicates.
                if (outcome.error.isEmpty()) {
                    const auto list = write_import_list(log_json, pending.file, pending.utc, 0,
                                                        read.duplicates, read.refused, read.list);
                    outcome.report_file = list ? list.value() : QString();
                    outcome.list_error = list ? QString() : list.error();
                }
                show_import(outcome);
                return;
            }
            // Number and records are stored before sending, so that the reply can be matched and
            // its indexes resolved.
            server_import_->request = ++server_request_;
            server_import_->read = std::move(read);
            server_link_->import_records(server_import_->read.records, server_import_->request);
        });
}

void LoggerApp::server_imported(const ServerImportReply& reply) {
    if (!server_import_ || reply.request != server_import_->request) {
        return;
    }
    ServerImport pending = std::move(*server_import_);
    server_import_.reset();
    const ImportRecords& read = pending.read;
    ImportOutcome outcome;
    // Contacts queued for the server count as imported: 3 saved and 4 queued give 7.
    outcome.imported = reply.saved + reply.queued;
    // The reading and the server each find their own: 2 duplicates from the reading and 3 from the
    // reply give 5. Refusals add up the same way.
    outcome.duplicates = read.duplicates + qsizetype(reply.duplicates.size());
    outcome.refused = read.refused + qsizetype(reply.failed.size());
    QByteArray list = read.list;
    // The reply names contacts by their index in the records as sent, and places runs parallel to
    // them, so neither may be reordered in between.
    const auto call_of = [&](qsizetype i) { return common::text_member(read.records[size_t(i)], "call"); };
    for (const qsizetype i : reply.duplicates) {
        list += import_list_line(read.places[size_t(i)], call_of(i), QStringLiteral("duplikat"));
    }
    for (const auto& [i, error] : reply.failed) {
        list += import_list_line(read.places[size_t(i)], call_of(i), QStringLiteral("ditolak: ") + error);
    }
    const auto written = write_import_list(log_json, pending.file, pending.utc, outcome.imported,
                                           outcome.duplicates, outcome.refused, list);
    // A list that cannot be written does not undo the import; its error becomes a line of the
    // summary.
    if (written) {
        outcome.report_file = written.value();
    } else {
        outcome.list_error = written.error();
    }
    show_import(outcome);
}

} // namespace logger
