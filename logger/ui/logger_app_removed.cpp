// SPDX-License-Identifier: GPL-3.0-or-later
// The "Terhapus" list: the event's removed contacts (from its removed file, or from the shared
// event's server), and the restore of a chosen one.
#include "logger/server/secret_mask.h"
#include "logger/ui/logger_app.h"
#include "logger/ui/removed_window.h"

#include <algorithm>

namespace logger {

// Lists the contacts removed from the current event and brings a chosen one back. The window is
// tied to the event it was opened on, and refresh_removed_window fills it: at once from the local
// file, or, while the server link is open, through a numbered request that server_removed_listed
// answers later. A local entry carries its place in the file and no uuid, a server entry a uuid
// and the place -1; restore_entry chooses its way by the uuid. The undo shares
// server_removed_listed under a request number of its own and restores without showing a list.
void LoggerApp::open_removed_window() {
    if (removed_window_ != nullptr && removed_window_->event() != event_name_) {
        removed_window_->close();
    }
    if (removed_window_ == nullptr) {
        removed_window_ = new RemovedWindow(event_name_, this);
        connect(removed_window_, &RemovedWindow::reload_requested, this, &LoggerApp::refresh_removed_window);
        connect(removed_window_, &RemovedWindow::restore_requested, this, &LoggerApp::restore_entry);
    }
    removed_window_->show();
    removed_window_->raise();
    removed_window_->activateWindow();
    refresh_removed_window();
}

// Also called when the server has answered a restore, which can happen with no list open; hence
// the early return.
void LoggerApp::refresh_removed_window() {
    if (removed_window_ == nullptr) {
        return;
    }
    // The list belongs to the event it was opened on.
    if (removed_window_->event() != event_name_) {
        removed_window_->close();
        return;
    }
    if (server_link_->is_open()) {
        removed_window_->show_message(tr("Memuat daftar dari server…"));
        // Only the newest request is remembered. If reloads 7 and 8 are both under way, the answer
        // to 7 no longer matches and is ignored.
        removed_list_request_ = ++server_request_;
        server_link_->list_removed(removed_list_request_);
        return;
    }
    const auto removed = read_removed_contacts(log_json);
    if (!removed) {
        removed_window_->show_message(tr("Gagal membaca QSO terhapus: %1").arg(removed.error()));
        return;
    }
    std::vector<RemovedListEntry> entries;
    entries.reserve(removed->size());
    // Runs backwards, so the file's last entry is shown first, while each entry keeps its place in
    // the file: of three contacts the top one has index 2. The index is signed because an empty
    // list starts at -1 and the loop must end below 0.
    for (qsizetype i = static_cast<qsizetype>(removed->size()) - 1; i >= 0; --i) {
        const RemovedContact& contact = removed.value()[static_cast<size_t>(i)];
        entries.push_back(RemovedListEntry{contact.removed_utc, contact.removed_by, contact.record, i, {}});
    }
    removed_window_->set_entries(std::move(entries));
}

void LoggerApp::restore_entry(const RemovedListEntry& entry) {
    if (!entry.uuid.isEmpty()) {
        restore_server(entry.uuid, entry.record);
        return;
    }
    // The list may have changed since it was shown (another logger in this folder): the contact
    // shown is the one restored, or none.
    const auto removed = read_removed_contacts(log_json);
    // The order matters: the read and both bounds are checked before the element is touched. The
    // removal time is compared as well, since the same record may have been removed twice.
    const bool same = removed && entry.list_index >= 0 &&
                      entry.list_index < static_cast<qsizetype>(removed->size()) &&
                      removed.value()[static_cast<size_t>(entry.list_index)].record == entry.record &&
                      removed.value()[static_cast<size_t>(entry.list_index)].removed_utc == entry.removed_utc;
    if (!same) {
        services_.boxes->warning(removed_window_, tr("Peringatan"),
                                 tr("Daftar QSO terhapus telah berubah. Daftar telah dimuat ulang."));
        refresh_removed_window();
        return;
    }
    restore_removed(entry.list_index, removed.value()[static_cast<size_t>(entry.list_index)], true);
}

void LoggerApp::server_removed_listed(quint64 request, const std::vector<ServerRow>& rows,
                                      const QString& error) {
    if (request == undo_list_request_) {
        // Cleared before the error check, so the number is spent whether the undo succeeds or not.
        undo_list_request_ = 0;
        if (!error.isEmpty()) {
            services_.boxes->error(nullptr, tr("Error"),
                                   tr("Gagal mengembalikan data: %1").arg(mask_secrets(error)));
            return;
        }
        // The newest removal of this station's own contacts: the server lets a station bring back
        // only its own.
        const QString station = server_link_->config().station;
        // Takes the first match, so it relies on the server listing the newest removal first.
        const auto own = std::find_if(rows.begin(), rows.end(),
                                      [&](const ServerRow& row) { return row.station == station; });
        if (own == rows.end()) {
            services_.boxes->information(nullptr, tr("Info"),
                                         tr("Tidak ada QSO terhapus untuk dikembalikan."));
            return;
        }
        restore_server(own->uuid, own->record);
        return;
    }
    // Either a later reload has replaced this request or the window was closed meanwhile.
    if (request != removed_list_request_ || removed_window_ == nullptr) {
        return;
    }
    if (!error.isEmpty()) {
        removed_window_->show_message(
            tr("Daftar QSO terhapus tidak dapat dibaca dari server: %1").arg(mask_secrets(error)));
        return;
    }
    std::vector<RemovedListEntry> entries;
    entries.reserve(rows.size());
    for (const ServerRow& row : rows) {
        // The rows keep the server's order; they are not reversed as the local ones are.
        entries.push_back(RemovedListEntry{row.removed_utc, row.removed_station, row.record, -1, row.uuid});
    }
    removed_window_->set_entries(std::move(entries));
}

} // namespace logger
