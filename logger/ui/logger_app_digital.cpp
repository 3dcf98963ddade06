// SPDX-License-Identifier: GPL-3.0-or-later
// Contacts logged by the digital-mode program: read and saved off the UI thread (see
// digital_pipeline.h), with their outcome in the strip instead of a box. The window tells that work
// where the event's files are and sends the contacts of a shared event to its server.
#include "logger/log/event_log.h"
#include "logger/ui/digital_status.h"
#include "logger/ui/logger_app.h"

#include <algorithm>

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
    digital_server_saves_[id] = {save.contact,
                                 save.name_pending ? common::text_member(save.record, "call") : QString()};
    server_link_->save(save.record, id);
}

void LoggerApp::fill_digital_server(const DigitalServerFill& fill) {
    const auto waiting = digital_unnamed_.find(fill.callsign);
    if (waiting != digital_unnamed_.end()) {
        const std::vector<Json> records = std::move(waiting->second);
        digital_unnamed_.erase(waiting);
        if (fill.found) {
            for (const Json& record : records) {
                revise_digital_name(record, *fill.found);
            }
        }
    }
    // A save of the callsign still waits for the server's reply: the answer waits for it.
    const bool sent = std::any_of(digital_server_saves_.begin(), digital_server_saves_.end(),
                                  [&](const auto& save) { return save.second.callsign == fill.callsign; });
    if (sent) {
        digital_early_fills_[fill.callsign] = fill;
    }
}

void LoggerApp::revise_digital_name(const Json& record, const RegistryDetails& details) {
    Json filled = record;
    filled["name"] = details.name.toStdString();
    filled["prov"] = details.prov.toStdString();
    // Found by the record as the server took it; a row changed meanwhile by anyone is left as it is.
    const quint64 request = ++server_request_;
    digital_fill_revisions_.insert(request);
    server_link_->revise(QString(), filled, 0, request, record);
}

bool LoggerApp::take_digital_fill_reply(const ServerRevisionReply& reply) {
    const auto it = digital_fill_revisions_.find(reply.request);
    if (it == digital_fill_revisions_.end()) {
        return false;
    }
    // Queued: the answer comes again when the outbox is sent.
    if (reply.kind != ServerRevisionReply::Kind::queued) {
        digital_fill_revisions_.erase(it);
    }
    return true;
}

bool LoggerApp::take_digital_server_reply(const ServerSaveReply& reply) {
    const auto it = digital_server_saves_.find(reply.request);
    if (it == digital_server_saves_.end()) {
        return false;
    }
    const DigitalServerSent sent = it->second;
    digital_server_saves_.erase(it);
    follow_log();
    if (!sent.callsign.isEmpty()) {
        const bool taken =
            reply.kind == ServerSaveReply::Kind::saved || reply.kind == ServerSaveReply::Kind::queued;
        const auto early = digital_early_fills_.find(sent.callsign);
        if (taken && early != digital_early_fills_.end()) {
            if (early->second.found) {
                revise_digital_name(reply.record, *early->second.found);
            }
        } else if (taken) {
            digital_unnamed_[sent.callsign].push_back(reply.record);
        }
        const bool more =
            std::any_of(digital_server_saves_.begin(), digital_server_saves_.end(),
                        [&](const auto& save) { return save.second.callsign == sent.callsign; });
        if (!more && early != digital_early_fills_.end()) {
            digital_early_fills_.erase(early);
        }
    }
    const QString& contact = sent.contact;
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
