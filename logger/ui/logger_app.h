// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings_store.h"
#include "common/ui/services.h"
#include "logger/digital/digital_pipeline.h"
#include "logger/log/adif_export.h"
#include "logger/log/adif_import.h"
#include "logger/log/contact_edit.h"
#include "logger/log/contact_removal.h"
#include "logger/log/contact_rows.h"
#include "logger/lookup/callsign_cache.h"
#include "logger/lookup/lookup_worker.h"
#include "logger/report/logbook_report.h"
#include "logger/server/event_server.h"
#include "logger/ui/logic_data.h"
#include "logger/ui/removed_window.h"
#include "logger/ui/settings_owner.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <deque>
#include <map>
#include <optional>
#include <set>

class QAction;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace common {
class StepRunner;
}

namespace logger {

class ContactTableDelegate;
class ContactTableModel;
class DigitalStatus;
class EditWindow;
class RigStatus;
class TableHeader;

// Width 1350 (the screen's width when narrower), height min(850, 85 % of the screen), centred on
// a screen of `screen` size.
QRect logger_window_geometry(const QSize& screen);

// The logger's main window: the entry form, the lookup strip and the event's contact table. It owns
// the settings map and the run-time state for the whole run.
class LoggerApp final : public QWidget, public SettingsOwner {
    Q_OBJECT
public:
    explicit LoggerApp(common_ui::Services services, QWidget* parent = nullptr);
    ~LoggerApp() override;

    // False when start-up failed (the settings file could not be read); the program must then end.
    bool startup_ok() const { return startup_ok_; }

    // SettingsOwner
    common::SettingsMap& settings_map() override { return app_settings; }
    const LogicData& logic() const override { return logic_data; }
    // The box of a failed write has no parent unless a window kept on top asks for it. The map
    // becomes the file as written, with the card maker's current keys.
    bool save_to_file(QWidget* box_parent, const common::SettingsKeys& keys) override;
    void refresh_app_state() override;
    common_ui::Services services() const override { return services_; }
    QWidget* owner_widget() override { return this; }

    // Reads settings.json into app_settings; on failure shows the error and returns false.
    bool load_from_file();
    void setup_ui();
    void reset_form();
    void simpan_log();
    void muat_tabel();
    // The table follows what another program changed in the log (a second logger, the shared
    // event's mirror, the digital-mode program's contacts): read on the runner, appended records
    // only when the log just grew.
    void follow_log();
    void hapus_log(int index);
    // Opens the edit window on the record at `index` of the file (read on the runner when the
    // table is older than the file, or a step runs).
    void edit_log(int index);
    // The edit window's "Simpan": the correction written on the runner, its refusals in boxes over
    // the window, which waits meanwhile and closes once the record is written.
    void simpan_edit(EditWindow* window);
    // Puts the removed contact `contact`, at `list_index` of the event's removed list as read, back
    // into the log on the runner, under the duplicate rule; undo_removal does so with the last one
    // removed, once the removals and restores asked before it are made. `from_list`: asked in the
    // "Terhapus" list, over which its boxes come.
    void restore_removed(qsizetype list_index, const RemovedContact& contact, bool from_list = false);
    void undo_removal();
    // "Terhapus…": the event's removed contacts, to bring one back.
    void open_removed_window();
    void manual_generate_adif();
    // "Import ADIF": another program's ADIF file into the current event (chosen in a dialog, or
    // given as `file`).
    void import_adif();
    void import_adif_from(const QString& file);
    void generate_pdf();
    void start_lookup_thread();
    // Contacts logged by the digital-mode program are saved off the UI thread, as a typed contact
    // is, without touching the form; this tells that work where the event's files and the cache
    // are now.
    void update_digital_context();
    // A contact logged by the digital-mode program, for the shared event's server.
    void simpan_log_digital_server(const DigitalServerSave& save);
    // The registry's name and province for such contacts saved with "-": a revision of each on the
    // server.
    void fill_digital_server(const DigitalServerFill& fill);
    // Shows "DUPE" or what the event already holds for the callsign being typed.
    void update_dupe_strip();
    // The window's part of one lookup step, on the UI thread. Steps of a lookup that is no longer
    // the latest, or whose callsign has left the entry, change nothing.
    void lookup_process(const LookupJob& job, const LookupStep& step);
    // The window's part of the registry steps of a lookup.
    void lookup_sdppi_online(const LookupStep& step);
    void buka_aplikasi_qsl();
    void open_settings_window();
    // "Statistik": the current event in pictures, in a window of its own.
    void open_statistics_window();
    // Where a successful lookup sends the operator next.
    void focus_report_sent();

    // The event whose files log_json and log_adif are.
    const QString& event_name() const { return event_name_; }

    QString settings_file;
    QString db_file;
    QString secret_salt = QString::fromLatin1(cache_value_salt);
    // The registry's deadline for each lookup.
    int registry_deadline_ms = registry_timeout_ms;
    LogicData logic_data;
    common::SettingsMap app_settings;
    QString log_json;
    QString log_adif;
    // Pending lookup details of the contact being typed.
    QString tmp_name;
    QString tmp_prov;
    QString tmp_grid;

    QLabel* heading_label = nullptr;
    QLineEdit* callsign_entry = nullptr;
    QPushButton* cari_button = nullptr;
    QLineEdit* rst_s_entry = nullptr;
    QLineEdit* rst_r_entry = nullptr;
    // The UTC date and time of a contact logged late; empty for now (Ctrl+T).
    QLineEdit* late_time_entry = nullptr;
    QPushButton* save_button = nullptr;
    QPushButton* qsl_button = nullptr;
    QPushButton* pdf_button = nullptr;
    QPushButton* adif_button = nullptr;
    QPushButton* settings_button = nullptr;
    QAction* statistics_action = nullptr; // "Statistik", in the file menu
    QLabel* name_label = nullptr;
    QLabel* prov_label = nullptr;
    QLabel* dupe_label = nullptr;
    QLabel* digital_label = nullptr;
    QLabel* rig_label = nullptr;
    // Narrows the table's rows as one types (Ctrl+F; Escape clears it).
    QLineEdit* filter_entry = nullptr;
    // The table's column names; a click sorts by the column.
    TableHeader* table_header = nullptr;
    QTableView* contact_table = nullptr;
    // On the table's selected row (also its context menu; Enter and a double-click do the same).
    QAction* edit_action = nullptr;
    // Ctrl+Z: the last removed contact back in its place.
    QAction* undo_action = nullptr;
    // "Cari" (Ctrl+F): to the table's filter.
    QAction* find_action = nullptr;
    QAction* removed_action = nullptr; // "Terhapus…", in Sunting
    // "SERVER: ..." at the strip's right while the event is on a shared server.
    QLabel* server_label = nullptr;
    EventServerLink* event_server() const { return server_link_; }
    // The window's whole-file steps (logbook, export, ...) run here, off the window's thread.
    common::StepRunner* steps() const { return steps_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Enter on the table's selected row opens its correction.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Removes the record at `index` of the log if it is still the one `shown` describes; nothing
    // shown means that the table no longer has the row.
    void remove_row(int index, const std::optional<RowIdentity>& shown);
    // Removals answered "yes", made on the runner one after the other: each is lent the table's
    // reading of the log as the one before left it.
    struct PendingRemoval {
        int index = 0;
        RowIdentity shown;
    };
    std::deque<PendingRemoval> removals_;
    bool removal_running_ = false;
    void start_removal();
    void show_removal(const RemovalOutcome& outcome);
    // The refusals of a correction or a restore that the rows kept show at once: a value refused
    // (the values are tidied as the check does), or a duplicate; the boxes come over the window.
    // The step that writes holds the rule against what it reads since.
    bool edit_refused(EditWindow* window, ContactRecord& values);
    bool restore_refused(const Json& record, QWidget* over);
    void open_edit_window(int index, const std::optional<Json>& record);
    void show_edit(const EditOutcome& outcome, EditWindow* window);
    int restores_running_ = 0;
    int undos_waiting_ = 0; // Ctrl+Z asked while removals or restores were still to be made
    void show_restore(const RestoreOutcome& outcome, bool from_list);
    void resume_undos();
    bool follow_running_ = false;
    bool follow_again_ = false;
    // Tells of another program's change of the log, so that the table follows it before the
    // operator's next save has to read it.
    QFileSystemWatcher* log_watcher_ = nullptr;
    void watch_log();
    // The table's keys, double-click and context menu (logger_app_table.cpp).
    void connect_table();
    // The file position of the table's selected row, if one is selected.
    std::optional<int> selected_position() const;

    common_ui::Services services_;
    bool startup_ok_ = false;
    common::StepRunner* steps_ = nullptr;
    bool logbook_running_ = false;
    bool adif_export_running_ = false;
    void show_adif_export(const AdifExportOutcome& outcome, const QString& folder);
    void show_import(const ImportOutcome& outcome);
    // A shared event's import (logger_app_import.cpp): the file read on the step runner, its
    // records sent to the server in one command, the list written and the summary shown once the
    // server answered.
    void import_adif_server(const QString& file);
    void server_imported(const ServerImportReply& reply);
    struct ServerImport {
        quint64 request = 0;
        QString file;
        QDateTime utc;
        ImportRecords read;
    };
    std::optional<ServerImport> server_import_;
    void show_logbook(const common::Result<LogbookReport>& report, const QString& folder);
    QString event_name_;
    ContactTableModel* table_model_ = nullptr;
    ContactTableDelegate* table_delegate_ = nullptr;
    RigStatus* rig_status_ = nullptr;
    DigitalStatus* digital_status_ = nullptr;

    // What a lookup of `callsign` needs, copied for its worker.
    LookupJob lookup_job(const QString& callsign) const;
    // The server's answer to a save of such a contact, if `reply` is one; false otherwise.
    bool take_digital_server_reply(const ServerSaveReply& reply);
    // Saves of the digital-mode program's contacts sent to the server, by request.
    struct DigitalServerSent {
        QString contact;
        QString callsign; // of a contact sent with "-" whose name is being asked for; else empty
    };
    std::map<quint64, DigitalServerSent> digital_server_saves_;
    // Of contacts sent with "-": the records the server took, waiting for their callsign's name,
    // and answers that came before the server's reply to the save.
    std::map<QString, std::vector<Json>> digital_unnamed_;
    std::map<QString, DigitalServerFill> digital_early_fills_;
    // Revisions that filled in a name: they concern no window and show no box.
    std::set<quint64> digital_fill_revisions_;
    void revise_digital_name(const Json& record, const RegistryDetails& details);
    // True when `reply` answers such a revision.
    bool take_digital_fill_reply(const ServerRevisionReply& reply);
    // Editing the callsign after a lookup: the details shown belong to another callsign.
    void forget_lookup_details();
    void show_lookup_name(const QString& text, const QString& color);
    void show_lookup_province(const QString& province);
    quint64 lookup_sequence_ = 0;
    bool lookup_details_shown_ = false;

    // The shared event server (logger_app_server.cpp): the event's saves and removals go through
    // it while event_server is set.
    void connect_event_server();
    void simpan_log_server(const SaveRequest& request);
    void remove_row_server(int index, const std::optional<RowIdentity>& shown);
    void server_saved(const ServerSaveReply& reply);
    void server_removed(const ServerRemoveReply& reply);
    void show_server_status(const ServerStatus& status);
    void show_outbox_refused(const QStringList& contacts);
    void show_files_failed(const QString& error);
    EventServerLink* server_link_ = nullptr;
    // Numbers of the requests to the server; a revision or restore that waited in the outbox over a
    // restart is answered with 0.
    quint64 server_request_ = 0;

    // Corrections and restores on a shared event (logger_app_revisions.cpp).
    void simpan_edit_server(EditWindow* window);
    void restore_server(const QString& uuid, const Json& record);
    void server_revised(const ServerRevisionReply& reply);
    // The server's row changed after the correction `mine` started from it: the operator chooses.
    void show_conflict(const ServerRevisionReply& reply, const Json& mine, EditWindow* window);
    void server_removed_listed(quint64 request, const std::vector<ServerRow>& rows, const QString& error);
    struct PendingRevision {
        QPointer<EditWindow> window; // gone once closed, or when the correction went to the outbox
        Json mine;                   // as sent
        bool restore = false;
    };
    std::map<quint64, PendingRevision> revisions_;
    quint64 undo_list_request_ = 0;

    // The "Terhapus" list (logger_app_removed.cpp).
    void refresh_removed_window();
    void restore_entry(const RemovedListEntry& entry);
    QPointer<RemovedWindow> removed_window_;
    quint64 removed_list_request_ = 0;
    bool server_save_waiting_ = false;
    QString server_error_shown_;
    // Last, so that it closes first: workers then reach nothing of a window going away.
    LookupInbox lookup_inbox_{this};
};

// Sets the label's text colour, keeping its font.
void set_label_color(QLabel* label, const QString& color);

} // namespace logger
