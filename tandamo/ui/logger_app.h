// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings_store.h"
#include "common/ui/services.h"
#include "tandamo/cards/adif_reader.h"
#include "tandamo/cards/card_renderer.h"
#include "tandamo/ui/contact_list_model.h"
#include "tandamo/web/site_writer.h"

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenuBar;
class QPushButton;

namespace common {
class StepRunner;
}

namespace tandamo {

class BatchRun;
class ContactListView;

// The card maker's main window: the current event and station, the event's contacts from its live
// ADIF file with the holders' names, a card per contact or for the whole list, and the layout window.
class LoggerApp final : public QWidget {
    Q_OBJECT

public:
    // What the window starts from: its settings and the reading of its first list, begun before the
    // window is built so that the event's files are read while the toolkit's look is set up.
    struct Beginning;
    static std::shared_ptr<Beginning> begin();

    explicit LoggerApp(common_ui::Services services, QWidget* parent = nullptr);
    LoggerApp(common_ui::Services services, std::shared_ptr<Beginning> begun, QWidget* parent = nullptr);
    ~LoggerApp() override;

    // Set when settings.json could not be read; the error box has been shown and the program ends.
    bool startup_failed() const { return startup_failed_; }

    common::SettingsMap app_settings;

    // Reads settings.json into app_settings; the default map when the file is missing.
    common::Status load_from_file();
    // Writes the `keys` of app_settings into settings.json as the file is now (the logger's keys,
    // such as the current event, keep their values there) and takes the file as written into
    // app_settings; on failure shows "Gagal menyimpan settings: {error}" (over `box_parent` when
    // given, else over this window) and returns false.
    bool save_to_file(QWidget* box_parent, const common::SettingsKeys& keys);

    void refresh_app_state();
    // Reads the event's contacts on a worker; the rows shown stay until the new ones arrive.
    void muat_tabel();
    // True while muat_tabel's reading is under way.
    bool list_loading() const;
    std::vector<AdifContact> parse_adif_to_list() const;
    QString get_name_from_json(const QString& call) const;
    // Renders the card of the contact's station-day and records its contacts as sent, on the step
    // runner; the boxes follow when it is done.
    void download_qsl_spesifik(const AdifContact& contact);
    // Renders the card of every listed contact on worker threads behind a progress dialog. Which
    // cards are already made is found on a worker first.
    void download_qsl_semua();
    // "PUBLISH WEB": writes the event's web page into "web/{event}" of the working directory off the
    // window's thread, then shows what was written (or why not) and opens the folder.
    void publish_web();
    QAction* publish_action() const { return publish_action_; }
    common::StepRunner* steps() const { return steps_; }

    const QString& log_file() const { return log_file_; }
    // "qsl_output" of the working directory, where the cards are written.
    QString output_folder() const;
    QString event_log_json() const;
    const common_ui::Services& services() const { return services_; }
    CardRenderer& renderer() { return *renderer_; }
    const ContactListModel& contact_model() const { return *model_; }
    ContactListView* contact_list() const { return list_; }

private:
    QString event_name() const;
    // The contacts of the current event, read on worker threads.
    QFuture<AdifContacts> read_list();
    static QFuture<AdifContacts> read_list(const common::SettingsMap& settings, QThreadPool* pool);
    // The names of the event log for the list shown, read on a worker thread; the list is shown
    // with the contacts, and the names fill it in when they arrive.
    void read_names();
    void take_names(quint64 reading, const NameIndex& names);
    void setup_ui();
    friend QMenuBar* make_main_menu(LoggerApp& app);
    void list_painted();
    void open_settings_window();
    void open_output_folder();
    void on_batch_finished();
    // The cards of the whole list as planned on a worker: asks about the existing ones, then runs.
    struct BatchPlan;
    void start_batch(BatchPlan plan);
    bool batch_running() const;
    // The batch button and action follow whether a list is being read, planned or made.
    void update_batch_button();
    QPushButton* setup_publish_button();
    void on_published(const QString& folder, const common::Result<PublishResult>& published);

    common_ui::Services services_;
    QString settings_file_ = QStringLiteral("settings.json"); // as begin() reads it
    QString log_file_;
    bool startup_failed_ = false;
    // Shared with a publish still running while the window goes.
    std::shared_ptr<CardRenderer> renderer_;

    QLabel* event_label_ = nullptr;
    QLabel* callsign_label_ = nullptr;
    QPushButton* batch_button_ = nullptr;
    QPushButton* publish_button_ = nullptr;
    QAction* publish_action_ = nullptr;
    // Runs the publish off the window's thread, its progress in the strip under the status row.
    common::StepRunner* steps_ = nullptr;
    QWidget* publish_progress_ = nullptr;
    ContactListModel* model_ = nullptr;
    ContactListView* list_ = nullptr;
    BatchRun* batch_ = nullptr;
    // The whole-list cards are being planned on a worker.
    bool planning_ = false;
    // Reads the ADIF file beside the names; its own, so that it never waits behind other work.
    std::shared_ptr<QThreadPool> read_pool_;
    // Started as soon as the settings are read, so that the files are read while the window is built.
    std::optional<QFuture<AdifContacts>> first_list_;
    // Counts the list's readings, so that names arriving after a newer reading are dropped.
    quint64 readings_ = 0;
    // The names are read once the window has painted, so that the start of a long event is not
    // slowed by reading them beside it.
    bool painted_ = false;
};

} // namespace tandamo
