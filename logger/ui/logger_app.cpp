// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/logger_app.h"

#include "common/adif_writer.h"
#include "common/paths.h"
#include "common/step_runner.h"
#include "logger/log/card_maker.h"
#include "logger/log/current_event.h"
#include "logger/log/event_files.h"
#include "logger/log/event_log.h"
#include "logger/ui/contact_table.h"
#include "logger/ui/digital_status.h"
#include "logger/ui/logger_app_parts.h"
#include "logger/ui/rig_status.h"
#include "logger/ui/settings_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace logger {

namespace {

int floor_div(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

QRect logger_window_geometry(const QSize& screen) {
    // Never wider than the screen: on a 1,024-px one the window takes its whole width.
    const int width = std::min(1350, screen.width());
    const int height = std::min(850, static_cast<int>(screen.height() * 0.85));
    const int left = floor_div(screen.width(), 2) - floor_div(width, 2);
    const int top = floor_div(screen.height(), 2) - floor_div(height, 2);
    return QRect(left, top, width, height);
}

void set_label_color(QLabel* label, const QString& color) {
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
}

LoggerApp::LoggerApp(common_ui::Services services, QWidget* parent)
    : QWidget(parent), settings_file(QStringLiteral("settings.json")),
      db_file(QDir(common::program_data_dir(common::program_dir()))
                  .filePath(QString::fromLatin1(cache_file_name))),
      logic_data(default_logic_data()), app_settings(common::SettingsMap::object()), tmp_name(missing_detail),
      tmp_prov(missing_detail), services_(services) {
    common::ensure_folder(QStringLiteral("logs"));
    remove_leftover_temporary_files(QStringLiteral("logs"));
    // What interrupted logbooks and exports left; the folders themselves are made when first used.
    remove_leftover_output_files(report_folder);
    remove_leftover_output_files(export_folder);
    if (!load_from_file()) {
        return;
    }
    startup_ok_ = true;
    setWindowTitle(tr("ADIF QSO LOGGER"));
    setup_ui();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(logger_window_geometry(screen->size()));
    }
    refresh_app_state();
    // Once the window is up the operator types the callsign; one who already has (and went on to the
    // reports after a lookup) keeps the focus where it is.
    QTimer::singleShot(100, this, [this] {
        if (callsign_entry->text().isEmpty()) {
            callsign_entry->setFocus();
        }
    });
}

LoggerApp::~LoggerApp() {
    // A step still running stops or finishes while the window is whole; its result is dropped.
    delete steps_;
    steps_ = nullptr;
    // Saves still queued reach the server or the outbox before the window goes.
    if (server_link_ != nullptr) {
        server_link_->finish();
    }
}

bool LoggerApp::load_from_file() {
    auto loaded = common::load_settings(settings_file);
    if (!loaded) {
        services_.boxes->error(nullptr, tr("Error"), tr("Gagal membaca settings: %1").arg(loaded.error()));
        return false;
    }
    if (loaded->map) {
        app_settings = std::move(*loaded.value().map);
    }
    return true;
}

bool LoggerApp::save_to_file(QWidget* box_parent, const common::SettingsKeys& keys) {
    auto saved = common::save_owned_settings(settings_file, app_settings, keys);
    if (!saved) {
        services_.boxes->error(box_parent, tr("Error"),
                               tr("Gagal menyimpan settings: %1").arg(saved.error()));
        return false;
    }
    app_settings = std::move(saved).value();
    return true;
}

void LoggerApp::refresh_app_state() {
    const CurrentEvent event = current_event(app_settings);
    event_name_ = event.name;
    log_json = event_log_path(event.name);
    log_adif = event_adif_path(event.name);
    const QString my_call = common::text_member(app_settings, "my_call", QStringLiteral("Station"));
    setWindowTitle(tr("Logger - %1 | EVENT: %2").arg(my_call, event.name));
    // After a kill between the log write and the ADIF line the two files disagree until here; a
    // failure is retried by the next save.
    // A big log is read after the window paints.
    if (table_model_ != nullptr) {
        table_model_->open_log(log_json, log_adif, common::adif_station(app_settings), steps_);
    }
    connect_event_server();
    update_digital_context();
    if (table_model_ != nullptr && !table_model_->filling()) {
        muat_tabel();
    }
    watch_log();
    if (rig_status_ != nullptr) {
        rig_status_->apply_settings();
        digital_status_->apply_settings();
    }
    if (!event.refused.isEmpty()) {
        services_.boxes->warning(nullptr, tr("Peringatan"),
                                 tr("Nama Event tidak valid: %1\nLog memakai event %2.")
                                     .arg(shown_event_name(event.refused), event.name));
    }
}

void LoggerApp::buka_aplikasi_qsl() {
    const QString working = common::working_dir();
    const QString program = find_card_maker({working, common::program_dir()});
    if (program.isEmpty()) {
        services_.boxes->warning(
            nullptr, tr("File Tidak Ditemukan"),
            tr("File '%1' tidak ditemukan di folder aplikasi.").arg(card_maker_file_name()));
        return;
    }
    if (const common::Status started = services_.shell->start_program(program, working); !started) {
        services_.boxes->error(nullptr, tr("Error"),
                               tr("Gagal membuka aplikasi QSL: %1").arg(started.error()));
    }
}

void LoggerApp::open_settings_window() {
    auto* window = new SettingsWindow(this, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void LoggerApp::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, whatever settings windows are still open.
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        QCoreApplication::quit();
    }
}

} // namespace logger
