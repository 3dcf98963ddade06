// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's part of an event on the shared server: the saves and removals go to the
// event's worker, its answers come back here.
#include "common/adif_writer.h"
#include "common/paths.h"
#include "logger/log/event_log.h"
#include "logger/server/secret_mask.h"
#include "logger/server/server_settings.h"
#include "logger/ui/contact_table.h"
#include "logger/ui/logger_app.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>

namespace logger {

namespace {

// Opens, reopens or closes the link to the event's server from the settings, sends form saves and
// table removals over it, and turns the replies into message boxes, form resets and log rereads.
// Requests take their numbers from one counter, server_request_, and a flag holds back a second
// form save until the first is answered. Status updates take a separate path: they redraw the
// label and its tooltip, and hand the table its marks and the contacts kept aside.
const QString online_color = QStringLiteral("#2ecc71");
const QString offline_color = QStringLiteral("#e74c3c");

// Decides whether an open link can stay as it is. A field added to ServerEventConfig has to be
// compared here too, or a change in it alone would not reopen the link. The refusal text counts as
// well, so mending a bad setting opens the link anew.
bool same_config(const ServerEventConfig& a, const ServerEventConfig& b) {
    return a.options == b.options && a.event == b.event && a.logs_dir == b.logs_dir &&
           a.station == b.station && a.adif_station_call == b.adif_station_call && a.refused == b.refused;
}

} // namespace

void LoggerApp::connect_event_server() {
    if (server_link_ == nullptr) {
        return;
    }
    const QString conninfo = event_server_setting(app_settings);
    const QString logs_dir = QDir(common::working_dir()).absoluteFilePath(QStringLiteral("logs"));
    if (conninfo.isEmpty()) {
        server_link_->close();
        // The window's own saves would race a retiring worker's last write of the same files.
        server_link_->wait_for_event(logs_dir, event_name_);
        server_label->hide();
        return;
    }
    ServerEventConfig config;
    config.event = event_name_;
    config.logs_dir = logs_dir;
    config.station = common::text_member(app_settings, "my_call").trimmed().toUpper();
    // A missing or blank call becomes STATION, so the worker never gets an empty station name; "
    // yb1abc " becomes YB1ABC.
    if (config.station.isEmpty()) {
        config.station = QStringLiteral("STATION");
    }
    config.adif_station_call = common::adif_station(app_settings);
    if (const auto options = event_server_options(conninfo)) {
        config.options = options.value();
    } else {
        // The event still works: its contacts wait in the outbox until the setting is mended.
        config.refused = options.error();
    }
    // Equal settings are not enough: a link that was closed has to be opened again even when its
    // last configuration matches.
    if (server_link_->is_open() && same_config(server_link_->config(), config)) {
        return;
    }
    // State of the previous opening is dropped before the new one. A save still marked as waiting
    // would make simpan_log_server ignore every Enter until some reply came, and a remembered
    // error would keep the same failure silent on the new link.
    server_error_shown_.clear();
    server_save_waiting_ = false;
    server_label->show();
    server_link_->open(config);
}

void LoggerApp::simpan_log_server(const SaveRequest& request) {
    // One save at a time: a second Enter before the answer would only be refused as a duplicate.
    if (server_save_waiting_) {
        return;
    }
    const ContactRecord record = new_contact_record(request, app_settings);
    // Leaves before the waiting flag is raised: no request goes out here, so no reply would come
    // to lower it.
    if (record.call.isEmpty()) {
        return;
    }
    server_save_waiting_ = true;
    server_link_->save(record.to_json(), ++server_request_);
}

void LoggerApp::server_saved(const ServerSaveReply& reply) {
    // Replies to digital contacts are taken first and end here, so they neither lower the form's
    // waiting flag nor clear what is typed.
    if (take_digital_server_reply(reply)) {
        return;
    }
    server_save_waiting_ = false;
    const QString call = common::text_member(reply.record, "call");
    switch (reply.kind) {
    case ServerSaveReply::Kind::duplicate: {
        QString text = tr("Data dengan %1 sudah tersimpan pada %2 oleh %3")
                           .arg(call, reply.duplicate_time, reply.duplicate_station);
        // The operator is named only when that adds something to the station already in the text.
        if (!reply.duplicate_operator.isEmpty() && reply.duplicate_operator != reply.duplicate_station) {
            text += tr(" (operator %1)").arg(reply.duplicate_operator);
        }
        services_.boxes->warning(nullptr, tr("Data Duplikat"), text);
        return;
    }
    case ServerSaveReply::Kind::failed:
        services_.boxes->error(nullptr, tr("Error"),
                               tr("Gagal menyimpan QSO: %1").arg(mask_secrets(reply.error)));
        follow_log();
        return;
    // A queued contact counts as accepted, so the form is cleared just as for a saved one.
    case ServerSaveReply::Kind::saved:
    case ServerSaveReply::Kind::queued:
        // The operator may have gone on typing the next contact meanwhile: that one stays.
        if (callsign_entry->text().trimmed().toUpper() == call) {
            reset_form();
        }
        follow_log();
        return;
    }
}

void LoggerApp::remove_row_server(int index, const std::optional<RowIdentity>& shown) {
    // Without the identity of the row shown, the worker would have nothing to check the position
    // against, so the request ends as stale without being sent.
    if (!shown) {
        server_removed(ServerRemoveReply{ServerRemoveReply::Kind::stale, 0, {}});
        return;
    }
    server_link_->remove(index, *shown, ++server_request_);
}

void LoggerApp::server_removed(const ServerRemoveReply& reply) {
    // Asked for before any box and for every kind of reply, as the stale message tells the
    // operator that the table was reloaded.
    follow_log();
    switch (reply.kind) {
    case ServerRemoveReply::Kind::stale:
        services_.boxes->warning(nullptr, tr("Peringatan"),
                                 tr("File log telah berubah, tidak ada data yang dihapus. "
                                    "Tabel telah dimuat ulang."));
        return;
    case ServerRemoveReply::Kind::failed:
        services_.boxes->error(nullptr, tr("Error"),
                               tr("Gagal menghapus data: %1").arg(mask_secrets(reply.error)));
        return;
    case ServerRemoveReply::Kind::removed:
    case ServerRemoveReply::Kind::queued:
        refresh_removed_window();
        services_.boxes->information(nullptr, tr("Sukses"), tr("Data QSO telah dihapus."));
        return;
    }
}

void LoggerApp::show_server_status(const ServerStatus& status) {
    if (status.connected) {
        QString text =
            status.new_server ? tr("SERVER BARU: %1 QSO, %2 stasiun") : tr("SERVER: %1 QSO, %2 stasiun");
        text = text.arg(status.contacts).arg(status.stations);
        if (status.absent > 0) {
            text += tr(", %1 tidak ada di server").arg(status.absent);
        }
        server_label->setText(text);
        set_label_color(server_label, online_color);
    } else {
        server_label->setText(tr("SERVER: offline, %1 menunggu").arg(status.waiting));
        set_label_color(server_label, offline_color);
    }
    QString tip = mask_secrets(status.error);
    // An error takes precedence over the explanation of a new server. With neither, the empty tip
    // clears the one left by an earlier status.
    if (status.new_server && tip.isEmpty()) {
        tip = tr("Server event ini baru bagi log ini (dibuat ulang, dipulihkan dari cadangan, atau database "
                 "lain). "
                 "QSO stasiun ini yang tidak ada di server dikirim ulang; QSO stasiun lain yang tidak ada di "
                 "server tetap disimpan dan ditandai.");
    }
    server_label->setToolTip(tip);
    // The index in the status rows serves as the position in the log: with rows 1 and 2 of three
    // absent, the list is 1, 2. It is handed over even when the status has no rows, then empty.
    std::vector<qsizetype> absent;
    if (status.rows) {
        for (size_t i = 0; i < status.rows->size(); ++i) {
            if ((*status.rows)[i].state == RowMeta::State::absent) {
                absent.push_back(static_cast<qsizetype>(i));
            }
        }
    }
    table_model_->set_marked_positions(std::move(absent));
    common::Json kept = common::Json::array();
    QStringList reasons;
    for (const RefusedContact& contact : status.refused) {
        kept.push_back(contact.record);
        reasons.append(contact.reason);
    }
    table_model_->set_kept_aside(kept, reasons);
    // A failure that waiting does not mend (the schema, the setting, TLS, rights) is said once, plainly.
    if (status.fatal && !status.error.isEmpty() && status.error != server_error_shown_) {
        server_error_shown_ = status.error;
        services_.boxes->error(nullptr, tr("Error"), tr("Server event: %1").arg(mask_secrets(status.error)));
    }
}

void LoggerApp::show_files_failed(const QString& error) {
    services_.boxes->error(nullptr, tr("Error"), tr("Gagal menulis file lokal event: %1").arg(error));
}

void LoggerApp::show_outbox_refused(const QStringList& contacts) {
    // Both values go into one arg call, which fills the places in a single pass: a percent sign
    // and digit inside the path or a contact's text is not taken for a place to fill.
    services_.boxes->warning(
        nullptr, tr("Data Duplikat"),
        tr("QSO berikut ditolak server dan dipindahkan dari log event ke %1 (ditandai di tabel):\n%2")
            .arg(refused_path(QStringLiteral("logs"), event_name_),
                 mask_secrets(contacts.join(QLatin1Char('\n')))));
}

} // namespace logger
