// SPDX-License-Identifier: GPL-3.0-or-later
// Contacts logged by the digital-mode program: read and saved off the UI thread (see
// digital_pipeline.h), with their outcome in the strip instead of a box. The window tells that work
// where the event's files are and sends the contacts of a shared event to its server.
#include "logger/log/event_log.h"
#include "logger/ui/digital_status.h"
#include "logger/ui/logger_app.h"

namespace logger {

void LoggerApp::update_digital_context() {
    if (digital_status_ == nullptr) {
        return;
    }
    DigitalSaveContext context;
    context.log_json = log_json;
    context.log_adif = log_adif;
    context.settings = app_settings;
    context.db_file = db_file;
    context.salt = secret_salt;
    context.registry = lookup_job(QString()).registry;
    context.server = server_link_ != nullptr && server_link_->is_open();
    digital_status_->pipeline().set_context(std::move(context));
}

void LoggerApp::simpan_log_digital_server(const DigitalServerSave& save) {
    if (!server_link_->is_open()) {
        digital_status_->pipeline().count_server_reply(SaveOutcome::Kind::failed);
        digital_status_->show_outcome(
            {save.contact, SaveOutcome::Kind::failed, tr("event tidak lagi di server"), {}});
        return;
    }
    // The shared event's duplicate rule and files; the answer comes to take_digital_server_reply.
    const quint64 id = ++server_request_;
    digital_server_saves_[id] = save.contact;
    server_link_->save(save.record, id);
}

bool LoggerApp::take_digital_server_reply(const ServerSaveReply& reply) {
    const auto it = digital_server_saves_.find(reply.request);
    if (it == digital_server_saves_.end()) {
        return false;
    }
    const QString contact = it->second;
    digital_server_saves_.erase(it);
    follow_log();
    DigitalOutcome outcome{contact, SaveOutcome::Kind::saved, {}, {}};
    switch (reply.kind) {
    case ServerSaveReply::Kind::saved:
    case ServerSaveReply::Kind::queued:
        break;
    case ServerSaveReply::Kind::duplicate:
        outcome.kind = SaveOutcome::Kind::duplicate;
        break;
    case ServerSaveReply::Kind::failed:
        outcome.kind = SaveOutcome::Kind::failed;
        outcome.error = reply.error;
        break;
    }
    digital_status_->pipeline().count_server_reply(outcome.kind);
    digital_status_->show_outcome(outcome);
    return true;
}

} // namespace logger
