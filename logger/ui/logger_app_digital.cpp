// SPDX-License-Identifier: GPL-3.0-or-later
// Contacts logged by the digital-mode program: saved as a typed contact is, with their outcome in
// the strip instead of a box.
#include "logger/log/event_log.h"
#include "logger/ui/contact_table.h"
#include "logger/ui/digital_status.h"
#include "logger/ui/logger_app.h"

namespace logger {

void LoggerApp::take_digital_contact(const WsjtxQsoLogged& qso) {
    const common::Status started = start_details_worker(
        lookup_job(qso.dx_call.trimmed().toUpper()), lookup_inbox_.channel(),
        [this, qso](const ContactDetails& details) { simpan_log_digital(qso, details); });
    if (!started) {
        simpan_log_digital(qso, ContactDetails{});
    }
}

void LoggerApp::simpan_log_digital(const WsjtxQsoLogged& qso, const ContactDetails& details) {
    SaveRequest request = digital_save_request(qso, details);
    const QString contact =
        QStringLiteral("%1 %2")
            .arg(request.mode.value_or(QString()).toUpper(), request.call.trimmed().toUpper())
            .trimmed();
    if (app_settings.empty()) {
        show_digital_outcome(contact, SaveOutcome::Kind::failed, tr("lakukan setting terlebih dahulu"));
        return;
    }
    request.log_json = log_json;
    request.log_adif = log_adif;
    if (server_link_->is_open()) {
        // The shared event's duplicate rule and files; the answer comes to take_digital_server_reply.
        const quint64 id = ++server_request_;
        digital_server_saves_[id] = contact;
        server_link_->save(new_contact_record(request, app_settings).to_json(), id);
        return;
    }
    const SaveOutcome outcome = table_model_->save(request, app_settings);
    // The table shows the file as it is now, whatever became of the save.
    muat_tabel();
    if (outcome.kind == SaveOutcome::Kind::saved && !outcome.moved_aside_to.isEmpty()) {
        digital_status_->show_message(QStringLiteral("%1 tersimpan; file log lama dipindahkan ke %2")
                                          .arg(contact, outcome.moved_aside_to),
                                      QStringLiteral("#f39c12"));
        return;
    }
    show_digital_outcome(contact, outcome.kind, outcome.error);
}

bool LoggerApp::take_digital_server_reply(const ServerSaveReply& reply) {
    const auto it = digital_server_saves_.find(reply.request);
    if (it == digital_server_saves_.end()) {
        return false;
    }
    const QString contact = it->second;
    digital_server_saves_.erase(it);
    muat_tabel();
    switch (reply.kind) {
    case ServerSaveReply::Kind::saved:
    case ServerSaveReply::Kind::queued:
        show_digital_outcome(contact, SaveOutcome::Kind::saved);
        break;
    case ServerSaveReply::Kind::duplicate:
        show_digital_outcome(contact, SaveOutcome::Kind::duplicate);
        break;
    case ServerSaveReply::Kind::failed:
        show_digital_outcome(contact, SaveOutcome::Kind::failed, reply.error);
        break;
    }
    return true;
}

void LoggerApp::show_digital_outcome(const QString& contact, SaveOutcome::Kind kind, const QString& detail) {
    switch (kind) {
    case SaveOutcome::Kind::saved:
        digital_status_->show_message(contact + tr(" tersimpan"), QStringLiteral("#2ecc71"));
        return;
    case SaveOutcome::Kind::duplicate:
        digital_status_->show_message(contact + tr(" duplikat, tidak disimpan"), QStringLiteral("#f39c12"));
        return;
    case SaveOutcome::Kind::failed:
    case SaveOutcome::Kind::empty_call:
        digital_status_->show_message(contact + tr(" tidak disimpan: ") + detail, QStringLiteral("red"));
        return;
    }
}

} // namespace logger
