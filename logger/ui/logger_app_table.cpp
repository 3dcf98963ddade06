// SPDX-License-Identifier: GPL-3.0-or-later
// The contact table's operations: its rebuild from the log, the removal and the correction of a
// contact.
#include "common/adif_writer.h"
#include "common/event_lock.h"
#include "common/step_runner.h"
#include "logger/log/contact_removal.h"
#include "logger/ui/contact_table.h"
#include "logger/ui/edit_window.h"
#include "logger/ui/logger_app.h"
#include "logger/ui/logger_app_parts.h"

#include <QAction>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <utility>

namespace logger {

namespace {
// How soon a reading that found the event kept by another program is tried again.
constexpr int follow_retry_ms = 1000;
} // namespace

RowIdentity identity_of(const ContactRow& row) {
    return RowIdentity{row.text(RowField::call), row.text(RowField::date), row.text(RowField::time)};
}

namespace {

struct RestoreStep {
    RestoreOutcome outcome;
    ContactRowsCache read; // the log as the restore found it, before its change
};

struct EditStep {
    EditOutcome outcome;
    ContactRowsCache read;
};

struct RecordStep {
    std::optional<Json> record;
    ContactRowsCache read;
};

bool same_removal(const RemovedContact& a, const RemovedContact& b) {
    return a.removed_utc == b.removed_utc && a.removed_by == b.removed_by && a.record == b.record;
}

} // namespace

bool LoggerApp::restore_refused(const Json& record, QWidget* over) {
    const QString call = common::text_member(record, "call");
    const ContactRow* dup =
        find_duplicate_row(table_model_->kept_rows(), call, common::text_member(record, "date"),
                           common::text_member(record, "band"), common::text_member(record, "freq"));
    if (dup == nullptr) {
        return false;
    }
    services_.boxes->warning(over, tr("Data Duplikat"),
                             tr("Data dengan %1 sudah tersimpan pada %2")
                                 .arg(call, dup->has_text(RowField::time) ? dup->text(RowField::time)
                                                                          : tr("waktu tidak diketahui")));
    return true;
}

void LoggerApp::restore_removed(qsizetype list_index, const RemovedContact& contact, bool from_list) {
    if (restore_refused(contact.record, from_list ? removed_window_.data() : nullptr)) {
        return;
    }
    ++restores_running_;
    steps_->run(
        tr("Mengembalikan QSO..."),
        [read = table_model_->lend_rows(), log_json = log_json, log_adif = log_adif,
         station = common::adif_station(app_settings), list_index, contact](common::StepControl&) mutable {
            // The list may have moved since it was read (a restore or removal before this one): the
            // contact is looked for, newest first, from where it was.
            RestoreOutcome outcome;
            outcome.kind = RestoreOutcome::Kind::missing;
            if (const auto listed = read_removed_contacts(log_json); listed) {
                for (qsizetype i = std::min(list_index, static_cast<qsizetype>(listed->size()) - 1); i >= 0; --i) {
                    if (same_removal(listed.value()[static_cast<size_t>(i)], contact)) {
                        // Once begun it writes behind the journal: it finishes, also when the window closes.
                        outcome = restore_contact(log_json, log_adif, station, i, &read);
                        break;
                    }
                }
            } else {
                outcome.kind = RestoreOutcome::Kind::failed;
                outcome.error = listed.error();
            }
            return RestoreStep{std::move(outcome), std::move(read)};
        },
        [this, log_json = log_json, from_list](RestoreStep step) {
            --restores_running_;
            if (log_json != this->log_json ||
                !table_model_->take_restore(std::move(step.read), step.outcome, log_json)) {
                follow_log();
            }
            show_restore(step.outcome, from_list);
            refresh_removed_window();
            resume_undos();
        });
}

void LoggerApp::show_restore(const RestoreOutcome& outcome, bool from_list) {
    QWidget* over = from_list ? removed_window_.data() : nullptr;
    switch (outcome.kind) {
    case RestoreOutcome::Kind::restored:
        if (!outcome.error.isEmpty()) {
            services_.boxes->warning(over, tr("Peringatan"), outcome.error);
        }
        return;
    case RestoreOutcome::Kind::duplicate:
        services_.boxes->warning(
            over, tr("Data Duplikat"),
            tr("Data dengan %1 sudah tersimpan pada %2").arg(outcome.call, outcome.duplicate_time));
        return;
    case RestoreOutcome::Kind::missing:
        if (from_list) {
            services_.boxes->warning(over, tr("Peringatan"),
                                     tr("Daftar QSO terhapus telah berubah. Daftar telah dimuat ulang."));
        } else {
            services_.boxes->information(nullptr, tr("Info"), tr("Tidak ada QSO terhapus untuk dikembalikan."));
        }
        return;
    case RestoreOutcome::Kind::failed:
        services_.boxes->error(over, QStringLiteral("Error"), tr("Gagal mengembalikan data: %1").arg(outcome.error));
        return;
    }
}

void LoggerApp::undo_removal() {
    if (server_link_->is_open()) {
        // The server keeps the event's removals: its newest one of this station's is undone.
        undo_list_request_ = ++server_request_;
        server_link_->list_removed(undo_list_request_);
        return;
    }
    // "The last one removed" is known once the removals and restores asked before are made.
    if (removal_running_ || !removals_.empty() || restores_running_ > 0) {
        ++undos_waiting_;
        return;
    }
    const auto removed = read_removed_contacts(log_json);
    if (!removed) {
        services_.boxes->error(nullptr, QStringLiteral("Error"),
                               tr("Gagal mengembalikan data: %1").arg(removed.error()));
        return;
    }
    if (removed->empty()) {
        services_.boxes->information(nullptr, tr("Info"), tr("Tidak ada QSO terhapus untuk dikembalikan."));
        return;
    }
    restore_removed(static_cast<qsizetype>(removed->size()) - 1, removed->back());
}

void LoggerApp::resume_undos() {
    while (undos_waiting_ > 0 && !removal_running_ && removals_.empty() && restores_running_ == 0) {
        --undos_waiting_;
        undo_removal();
    }
}

void LoggerApp::connect_table() {
    undo_action = new QAction(tr("Kembalikan QSO terhapus"), this);
    undo_action->setObjectName(QStringLiteral("undo_action"));
    undo_action->setShortcut(QKeySequence::Undo);
    undo_action->setShortcutContext(Qt::WindowShortcut);
    addAction(undo_action);
    connect(undo_action, &QAction::triggered, this, &LoggerApp::undo_removal);
    // The entries' own undo comes first while they have something to undo.
    for (QLineEdit* entry : {callsign_entry, rst_s_entry, rst_r_entry, late_time_entry}) {
        entry->installEventFilter(this);
    }

    find_action = new QAction(tr("Cari"), this);
    find_action->setObjectName(QStringLiteral("find_action"));
    find_action->setShortcut(QKeySequence::Find);
    find_action->setShortcutContext(Qt::WindowShortcut);
    addAction(find_action);
    connect(find_action, &QAction::triggered, this, [this] {
        filter_entry->setFocus();
        filter_entry->selectAll();
    });
    connect(filter_entry, &QLineEdit::textChanged, table_model_, &ContactTableModel::set_filter);
    filter_entry->installEventFilter(this);
    connect(table_header, &TableHeader::column_clicked, this, [this](int column) {
        table_model_->cycle_sort(column);
        table_header->show_sort(table_model_->sort_column(), table_model_->sort_descending());
    });

    removed_action = new QAction(tr("&Terhapus…"), this);
    removed_action->setObjectName(QStringLiteral("removed_action"));
    connect(removed_action, &QAction::triggered, this, &LoggerApp::open_removed_window);

    edit_action = new QAction(tr("Edit"), this);
    edit_action->setObjectName(QStringLiteral("edit_action"));
    connect(edit_action, &QAction::triggered, this, [this] {
        if (const auto position = selected_position()) {
            edit_log(*position);
        }
    });
    // A double-click, and Enter on the selected row (table_key_filter); the "Hapus" button's cell
    // only removes.
    connect(contact_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != aksi_column) {
            edit_log(index.data(ContactTableModel::file_position_role).toInt());
        }
    });
    contact_table->installEventFilter(this);
    contact_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(contact_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = contact_table->indexAt(at);
        if (!index.isValid()) {
            return;
        }
        contact_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                    QItemSelectionModel::Rows);
        QMenu menu(this);
        menu.addAction(edit_action);
        menu.exec(contact_table->viewport()->mapToGlobal(at));
    });
}

bool LoggerApp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto* entry = qobject_cast<QLineEdit*>(watched);
        if (entry != nullptr && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo) &&
            !entry->isUndoAvailable()) {
            event->ignore();
            return true;
        }
    }
    if (watched == filter_entry && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Back to logging: the filter is cleared and the next key goes to the callsign.
        filter_entry->clear();
        callsign_entry->setFocus();
        return true;
    }
    if (watched == contact_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            edit_action->trigger();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<int> LoggerApp::selected_position() const {
    const QModelIndexList rows = contact_table->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return rows.front().data(ContactTableModel::file_position_role).toInt();
}

namespace {

// The bands of every mode in the table, upper case as records hold them.
QStringList all_bands(const LogicData& logic) {
    QStringList bands;
    for (const auto& [mode, of_mode] : logic) {
        for (const QString& band : of_mode) {
            if (!bands.contains(band.toUpper())) {
                bands.append(band.toUpper());
            }
        }
    }
    return bands;
}

QStringList all_modes(const LogicData& logic) {
    QStringList modes;
    for (const auto& [mode, of_mode] : logic) {
        modes.append(mode);
    }
    return modes;
}

} // namespace

QStringList edit_bands(const LogicData& logic, const Json& before) {
    return choices_with(all_bands(logic), common::text_member(before, "band"));
}

void LoggerApp::edit_log(int index) {
    if (table_model_->follows(log_json) && !steps_->busy()) {
        open_edit_window(index, table_model_->record_at(log_json, index));
        return;
    }
    // The table is older than the file, or a step is about to change it: the record is read after.
    steps_->run(
        tr("Membaca log..."),
        [read = table_model_->lend_rows(), log_json = log_json, index](common::StepControl&) mutable {
            std::optional<Json> record = read_contact_record(log_json, index, &read);
            return RecordStep{std::move(record), std::move(read)};
        },
        [this, log_json = log_json, index](RecordStep step) {
            if (log_json != this->log_json) {
                return; // another event meanwhile: the row asked for is gone
            }
            if (!table_model_->take_reading(std::move(step.read))) {
                follow_log();
            }
            open_edit_window(index, step.record);
        });
}

void LoggerApp::open_edit_window(int index, const std::optional<Json>& record) {
    if (!record || !record->is_object()) {
        services_.boxes->warning(nullptr, tr("Peringatan"),
                                 tr("Data QSO ini tidak ada lagi di file log. Tabel telah dimuat ulang."));
        follow_log();
        return;
    }
    auto* window =
        new EditWindow(index, *record, edit_bands(logic_data, *record), all_modes(logic_data), this);
    if (server_link_->is_open()) {
        // The server's row the table's row stands for, as last told; the worker checks it against
        // the record read here.
        const auto& rows = server_link_->status().rows;
        if (rows && index >= 0 && static_cast<size_t>(index) < rows->size()) {
            window->set_server_row((*rows)[static_cast<size_t>(index)].uuid,
                                   (*rows)[static_cast<size_t>(index)].revision);
        }
    }
    connect(window, &EditWindow::simpan_requested, this, [this, window] { simpan_edit(window); });
    window->show();
}

bool LoggerApp::edit_refused(EditWindow* window, ContactRecord& values) {
    if (const std::optional<QString> refused =
            check_contact_values(values, edit_bands(logic_data, window->before()))) {
        services_.boxes->error(window, tr("Error"), *refused);
        return true;
    }
    // The event as this station holds it (on a shared event, the server holds the rule for all).
    if (const ContactRow* dup = find_duplicate_row(table_model_->kept_rows(), values.call, values.date,
                                                   values.band, values.freq, window->position())) {
        services_.boxes->warning(window, tr("Data Duplikat"),
                                 tr("Data dengan %1 sudah tersimpan pada %2")
                                     .arg(values.call, dup->has_text(RowField::time)
                                                           ? dup->text(RowField::time)
                                                           : tr("waktu tidak diketahui")));
        return true;
    }
    return false;
}

void LoggerApp::simpan_edit(EditWindow* window) {
    if (server_link_->is_open()) {
        simpan_edit_server(window);
        return;
    }
    if (!window->simpan_button()->isEnabled()) {
        return; // the last "Simpan" is being written
    }
    ContactEdit edit;
    edit.log_json = log_json;
    edit.log_adif = log_adif;
    edit.station_call = common::adif_station(app_settings);
    edit.position = window->position();
    edit.before = window->before();
    edit.values = window->values();
    edit.bands = edit_bands(logic_data, edit.before);
    if (edit_refused(window, edit.values)) {
        return;
    }
    window->set_waiting(true);
    steps_->run(
        tr("Menyimpan perubahan..."),
        [read = table_model_->lend_rows(), edit = std::move(edit)](common::StepControl&) mutable {
            // The rows kept were looked at for a duplicate; the lent ones hold what is read since.
            // Once begun it writes behind the journal: it finishes, also when the window closes.
            edit.rows_cache = &read;
            EditOutcome outcome = edit_contact(edit);
            return EditStep{std::move(outcome), std::move(read)};
        },
        [this, log_json = log_json, window = QPointer<EditWindow>(window)](EditStep step) {
            if (log_json != this->log_json ||
                !table_model_->take_edit(std::move(step.read), step.outcome, log_json) ||
                step.outcome.kind != EditOutcome::Kind::saved) {
                follow_log();
            }
            if (window != nullptr) {
                window->set_waiting(false);
            }
            show_edit(step.outcome, window);
        });
}

void LoggerApp::show_edit(const EditOutcome& outcome, EditWindow* window) {
    switch (outcome.kind) {
    case EditOutcome::Kind::invalid:
        services_.boxes->error(window, tr("Error"), outcome.error);
        return;
    case EditOutcome::Kind::duplicate:
        services_.boxes->warning(
            window, tr("Data Duplikat"),
            tr("Data dengan %1 sudah tersimpan pada %2").arg(outcome.call, outcome.duplicate_time));
        return;
    case EditOutcome::Kind::stale:
    case EditOutcome::Kind::missing_log:
        if (window != nullptr) {
            window->close();
        }
        services_.boxes->warning(nullptr, tr("Peringatan"),
                                 tr("File log telah berubah, tidak ada data yang diubah. "
                                    "Tabel telah dimuat ulang."));
        return;
    case EditOutcome::Kind::failed:
        services_.boxes->error(window, tr("Error"), tr("Gagal menyimpan perubahan: %1").arg(outcome.error));
        return;
    case EditOutcome::Kind::saved:
        if (window != nullptr) {
            window->close();
        }
        if (!outcome.adif_error.isEmpty()) {
            services_.boxes->warning(nullptr, tr("Peringatan"),
                                     tr("QSO telah diubah, tetapi file ADIF belum mengikuti: %1\n"
                                        "File ADIF akan dibuat ulang saat logger dibuka lagi.")
                                         .arg(outcome.adif_error));
        }
        return;
    }
}

void LoggerApp::muat_tabel() {
    if (table_model_ != nullptr) {
        table_model_->reload(log_json);
    }
    watch_log();
}

void LoggerApp::watch_log() {
    if (log_watcher_ == nullptr) {
        return;
    }
    const QStringList watched = log_watcher_->files();
    if (watched.size() == 1 && watched.front() == log_json) {
        return;
    }
    if (!watched.isEmpty()) {
        log_watcher_->removePaths(watched);
    }
    // A log not made yet is watched from the first save on, which reads the table again.
    if (QFileInfo::exists(log_json)) {
        log_watcher_->addPath(log_json);
    }
}

void LoggerApp::hapus_log(int index) {
    const ContactRow* row = table_model_->row_at_position(index);
    // A position that no row shows can only come from a table older than the file.
    remove_row(index, row != nullptr ? std::optional(identity_of(*row)) : std::nullopt);
}

void LoggerApp::remove_row(int index, const std::optional<RowIdentity>& shown) {
    if (!services_.boxes->question(nullptr, tr("Konfirmasi"), tr("Hapus data QSO ini?"))) {
        return;
    }
    if (server_link_->is_open()) {
        remove_row_server(index, shown);
        return;
    }
    if (!shown) {
        follow_log();
        show_removal(RemovalOutcome{RemovalOutcome::Kind::stale, {}, {}});
        return;
    }
    removals_.push_back(PendingRemoval{index, *shown});
    if (!removal_running_) {
        start_removal();
    }
}

namespace {

struct RemovalStep {
    RemovalOutcome outcome;
    ContactRowsCache read; // the log as the removal found it, before its change
};

struct FollowStep {
    bool locked = false;
    ContactRowsCache read;
};

} // namespace

void LoggerApp::start_removal() {
    if (removals_.empty()) {
        resume_undos();
        return;
    }
    removal_running_ = true;
    const PendingRemoval next = removals_.front();
    removals_.pop_front();
    steps_->run(
        tr("Menghapus QSO..."),
        [read = table_model_->lend_rows(), log_json = log_json, log_adif = log_adif, next,
         station = common::adif_station(app_settings),
         utc = services_.clock->now_utc()](common::StepControl&) mutable {
            // Once begun it writes behind the journal: it finishes, also when the window closes.
            RemovalOutcome outcome =
                remove_contact(log_json, log_adif, next.index, next.shown, station, utc, &read);
            return RemovalStep{std::move(outcome), std::move(read)};
        },
        [this, log_json = log_json, index = next.index](RemovalStep step) {
            removal_running_ = false;
            const RemovalOutcome& outcome = step.outcome;
            // A table that changed meanwhile (a save, another event) reads the log again, as does
            // one whose removal found the log changed or gone.
            if (log_json != this->log_json ||
                !table_model_->take_removal(std::move(step.read), outcome, index, log_json) ||
                outcome.kind != RemovalOutcome::Kind::removed) {
                follow_log();
            }
            if (outcome.kind == RemovalOutcome::Kind::removed) {
                // The rows after the removed one moved up by one.
                for (PendingRemoval& waiting : removals_) {
                    if (waiting.index > index) {
                        --waiting.index;
                    }
                }
            }
            show_removal(outcome);
            start_removal();
        });
}

void LoggerApp::show_removal(const RemovalOutcome& outcome) {
    switch (outcome.kind) {
    case RemovalOutcome::Kind::missing_log:
        // Nothing to remove and nothing to say; the table shows that the log is gone.
        return;
    case RemovalOutcome::Kind::stale:
        services_.boxes->warning(nullptr, tr("Peringatan"),
                                 tr("File log telah berubah, tidak ada data yang dihapus. "
                                    "Tabel telah dimuat ulang."));
        return;
    case RemovalOutcome::Kind::failed:
        services_.boxes->error(nullptr, tr("Error"), tr("Gagal menghapus data: %1").arg(outcome.error));
        return;
    case RemovalOutcome::Kind::removed:
        refresh_removed_window();
        services_.boxes->information(nullptr, tr("Sukses"), tr("Data QSO telah dihapus."));
        return;
    }
}

void LoggerApp::follow_log() {
    // Nothing to follow before the table is made, nor once the window's steps are gone.
    if (table_model_ == nullptr || steps_ == nullptr) {
        return;
    }
    if (follow_running_) {
        // Read again once the reading under way is taken.
        follow_again_ = true;
        return;
    }
    if (table_model_->follows(log_json)) {
        return;
    }
    follow_running_ = true;
    steps_->run(
        tr("Memuat ulang log..."),
        [read = table_model_->lend_rows(), log_json = log_json](common::StepControl&) mutable {
            FollowStep step;
            // Under the event's lock: a change written in place is never read half done.
            const auto lock = common::take_event_lock(log_json);
            step.locked = lock.ok();
            if (step.locked) {
                read.reload(log_json);
            }
            step.read = std::move(read);
            return step;
        },
        [this, log_json = log_json](FollowStep step) {
            follow_running_ = false;
            const bool again = std::exchange(follow_again_, false);
            if (!step.locked) {
                // Another program keeps the event; its change is read once it lets go.
                QTimer::singleShot(follow_retry_ms, this, &LoggerApp::follow_log);
                return;
            }
            if (log_json != this->log_json || !table_model_->take_reading(std::move(step.read)) || again) {
                follow_log();
            }
        });
}

} // namespace logger
