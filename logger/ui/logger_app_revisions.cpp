// SPDX-License-Identifier: GPL-3.0-or-later
// Corrections and restores of contacts on a shared event: a correction is a new revision of the
// server's row, a restore undoes the row's removal mark. Offline they wait in the outbox; a
// correction that meets a row changed meanwhile is never written before the operator has seen both.
#include "logger/log/contact_edit.h"
#include "logger/server/secret_mask.h"
#include "logger/ui/conflict_window.h"
#include "logger/ui/contact_table.h"
#include "logger/ui/edit_window.h"
#include "logger/ui/logger_app.h"
#include "logger/ui/logger_app_parts.h"

#include <QPushButton>

namespace logger {

void LoggerApp::simpan_edit_server(EditWindow* window) {
    if (!window->simpan_button()->isEnabled()) {
        return; // the server has not answered the last "Simpan" yet
    }
    ContactRecord values = window->values();
    if (edit_refused(window, values)) {
        return;
    }
    const Json mine = edited_record(window->before(), values);
    const quint64 request = ++server_request_;
    revisions_[request] = PendingRevision{window, mine, false};
    window->set_waiting(true);
    server_link_->revise(window->server_uuid(), mine, window->base_revision(), request, window->before());
}

void LoggerApp::restore_server(const QString& uuid, const Json& record) {
    if (restore_refused(record, removed_window_)) {
        return;
    }
    const quint64 request = ++server_request_;
    revisions_[request] = PendingRevision{nullptr, record, true};
    server_link_->restore(uuid, request);
}

void LoggerApp::server_revised(const ServerRevisionReply& reply) {
    if (take_digital_fill_reply(reply)) {
        return;
    }
    const auto found = revisions_.find(reply.request);
    // A revision of an earlier run, sent from the outbox now: only a refusal needs the operator.
    PendingRevision pending =
        found != revisions_.end() ? found->second : PendingRevision{nullptr, reply.sent, reply.restore};
    const bool waiting_again = reply.kind == ServerRevisionReply::Kind::queued;
    if (found != revisions_.end() && !waiting_again) {
        revisions_.erase(found);
    }
    EditWindow* window = pending.window;
    QWidget* over = window != nullptr ? static_cast<QWidget*>(window) : removed_window_.data();
    if (window != nullptr) {
        window->set_waiting(false);
    }
    switch (reply.kind) {
    case ServerRevisionReply::Kind::applied:
        if (window != nullptr) {
            window->close();
        }
        break;
    case ServerRevisionReply::Kind::queued:
        if (window != nullptr) {
            window->close();
        } else if (pending.restore) {
            services_.boxes->information(removed_window_, tr("Info"),
                                         tr("Server tidak terhubung: QSO %1 dikembalikan saat server "
                                            "terhubung lagi.")
                                             .arg(common::text_member(pending.mine, "call")));
        }
        break;
    case ServerRevisionReply::Kind::conflict:
        if (reply.row.removed) {
            if (window != nullptr) {
                window->close();
            }
            services_.boxes->warning(
                nullptr, tr("Peringatan"),
                tr("QSO %1 telah dihapus di server oleh %2; perubahan tidak disimpan.")
                    .arg(common::text_member(reply.row.record, "call"), reply.row.changed_station));
            break;
        }
        show_conflict(reply, pending.mine, window);
        break;
    case ServerRevisionReply::Kind::failed:
        if (reply.duplicate) {
            services_.boxes->warning(over, tr("Data Duplikat"), mask_secrets(reply.error));
        } else if (pending.restore) {
            services_.boxes->error(over, tr("Error"),
                                   tr("Gagal mengembalikan data: %1").arg(mask_secrets(reply.error)));
        } else {
            services_.boxes->error(over, tr("Error"),
                                   tr("Gagal menyimpan perubahan: %1").arg(mask_secrets(reply.error)));
        }
        break;
    }
    if (pending.restore) {
        refresh_removed_window();
    }
}

void LoggerApp::show_conflict(const ServerRevisionReply& reply, const Json& mine, EditWindow* window) {
    auto* conflict =
        new ConflictWindow(reply.row, mine, window != nullptr ? static_cast<QWidget*>(window) : this);
    const QPointer<EditWindow> edit = window;
    // The operator has now seen the server's version: a further "Simpan" starts from it.
    if (window != nullptr) {
        window->start_from(reply.row.record, reply.row.revision);
    }
    connect(conflict, &ConflictWindow::keep_mine, this, [this, edit, row = reply.row, mine] {
        const quint64 request = ++server_request_;
        revisions_[request] = PendingRevision{edit, mine, false};
        if (edit != nullptr) {
            edit->set_waiting(true);
        }
        server_link_->revise(row.uuid, mine, row.revision, request, row.record);
    });
    connect(conflict, &ConflictWindow::keep_server, this, [edit] {
        // The files hold the server's version already.
        if (edit != nullptr) {
            edit->close();
        }
    });
    conflict->show();
}

} // namespace logger
