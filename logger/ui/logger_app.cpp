#include "logger/ui/logger_app.h"

#include "common/adif_writer.h"
#include "common/paths.h"
#include "common/ui/theme.h"
#include "logger/log/adif_export.h"
#include "logger/log/card_maker.h"
#include "logger/log/contact_removal.h"
#include "logger/log/current_event.h"
#include "logger/log/event_files.h"
#include "logger/log/event_log.h"
#include "logger/log/worked_before.h"
#include "logger/lookup/registry_client.h"
#include "logger/report/logbook_report.h"
#include "logger/ui/contact_table.h"
#include "logger/ui/digital_status.h"
#include "logger/ui/rig_status.h"
#include "logger/ui/settings_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace logger {

namespace {

const QString missing_detail = QStringLiteral("-");
const QString default_report = QStringLiteral("59");
const QString name_color = QStringLiteral("#3498db");
const QString prov_color = QStringLiteral("#bdc3c7");
const QString export_folder = QStringLiteral("adif_exports");
const QString report_folder = QStringLiteral("laporan");

RowIdentity identity_of(const ContactRow& row) {
    return RowIdentity{row.text(RowField::call), row.text(RowField::date), row.text(RowField::time)};
}

int floor_div(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

QLineEdit* make_entry(QWidget* parent, const char* name, const QString& placeholder, int width) {
    auto* entry = new QLineEdit(parent);
    entry->setObjectName(QString::fromLatin1(name));
    entry->setPlaceholderText(placeholder);
    entry->setFixedSize(width, 35);
    return entry;
}

QPushButton* make_button(QWidget* parent, const char* name, const QString& text, int width,
                         const QString& fill, const QString& hover) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(width, 35);
    button->setFocusPolicy(Qt::TabFocus);
    common_ui::style_button(button, fill, hover);
    return button;
}

// A label at the right of the information strip, for the state of a link.
QLabel* make_strip_label(QWidget* strip, const char* name) {
    auto* label = new QLabel(strip);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(common_ui::ui_font(12, true));
    label->setTextFormat(Qt::PlainText);
    // A crowded strip cuts its texts short rather than widening the window.
    label->setMinimumWidth(1);
    return label;
}

} // namespace

QRect logger_window_geometry(const QSize& screen) {
    const int width = 1350;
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
    if (!load_from_file()) {
        return;
    }
    startup_ok_ = true;
    setWindowTitle(QStringLiteral("ADIF QSO LOGGER"));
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
    // Saves still queued reach the server or the outbox before the window goes.
    if (server_link_ != nullptr) {
        server_link_->close();
    }
}

bool LoggerApp::load_from_file() {
    auto loaded = common::load_settings(settings_file);
    if (!loaded) {
        services_.boxes->error(nullptr, QStringLiteral("Error"),
                               QStringLiteral("Gagal membaca settings: %1").arg(loaded.error()));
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
        services_.boxes->error(box_parent, QStringLiteral("Error"),
                               QStringLiteral("Gagal menyimpan settings: %1").arg(saved.error()));
        return false;
    }
    app_settings = std::move(saved).value();
    return true;
}

void LoggerApp::setup_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    heading_label = new QLabel(QStringLiteral("7ZQK LOGGER AMATIR"), this);
    heading_label->setObjectName(QStringLiteral("heading_label"));
    heading_label->setFont(common_ui::ui_font(24, true));
    heading_label->setAlignment(Qt::AlignCenter);
    root->addSpacing(15);
    root->addWidget(heading_label);
    root->addSpacing(15);

    auto* input_frame = new QFrame(this);
    input_frame->setObjectName(QStringLiteral("input_frame"));
    input_frame->setStyleSheet(QStringLiteral("QFrame#input_frame { background: %1; border-radius: 6px; }")
                                   .arg(QLatin1String(common_ui::theme::frame)));
    auto* grid = new QGridLayout(input_frame);
    grid->setContentsMargins(10, 15, 10, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(15);

    callsign_entry = make_entry(input_frame, "callsign_entry", QStringLiteral("CALLSIGN LAWAN"), 150);
    common_ui::force_upper_case(callsign_entry);
    cari_button =
        make_button(input_frame, "cari_button", QStringLiteral("CARI"), 60,
                    QLatin1String(common_ui::theme::accent), QLatin1String(common_ui::theme::accent_hover));
    rst_s_entry = make_entry(input_frame, "rst_s_entry", QStringLiteral("SENT"), 55);
    rst_s_entry->setText(default_report);
    rst_r_entry = make_entry(input_frame, "rst_r_entry", QStringLiteral("RCVD"), 55);
    rst_r_entry->setText(default_report);
    save_button = make_button(input_frame, "save_button", QStringLiteral("SAVE QSO"), 120,
                              QStringLiteral("#28a745"), QStringLiteral("#218838"));
    save_button->setFont(common_ui::ui_font(12, true));
    qsl_button = make_button(input_frame, "qsl_button", QStringLiteral("Generate QSL"), 110,
                             QStringLiteral("#9b59b6"), QStringLiteral("#8e44ad"));
    pdf_button = make_button(input_frame, "pdf_button", QStringLiteral("Create PDF"), 100,
                             QStringLiteral("#e74c3c"), QStringLiteral("#c0392b"));
    adif_button = make_button(input_frame, "adif_button", QStringLiteral("Create ADIF"), 100,
                              QStringLiteral("#f39c12"), QStringLiteral("#d68910"));
    // No hover colour of its own: the theme's hover applies, as on every other plain button.
    settings_button = make_button(input_frame, "settings_button", QStringLiteral("⚙ Settings"), 100,
                                  QStringLiteral("#333333"), QLatin1String(common_ui::theme::accent_hover));

    grid->addWidget(callsign_entry, 0, 0);
    grid->addWidget(cari_button, 0, 1);
    grid->addWidget(rst_s_entry, 0, 2);
    grid->addWidget(rst_r_entry, 0, 3);
    grid->addWidget(save_button, 0, 4);
    grid->addWidget(qsl_button, 0, 5, Qt::AlignRight);
    grid->addWidget(pdf_button, 0, 6);
    grid->addWidget(adif_button, 0, 7);
    grid->addWidget(settings_button, 0, 8);
    grid->setColumnStretch(5, 1);

    auto* info_strip = new QFrame(input_frame);
    info_strip->setObjectName(QStringLiteral("info_strip"));
    info_strip->setStyleSheet(
        QStringLiteral("QFrame#info_strip { background: #1a1a1a; border-radius: 6px; }"));
    auto* info = new QHBoxLayout(info_strip);
    info->setContentsMargins(20, 4, 20, 4);
    info->setSpacing(40);
    name_label = new QLabel(QStringLiteral("Nama: -"), info_strip);
    name_label->setObjectName(QStringLiteral("name_label"));
    name_label->setFont(common_ui::ui_font(12, true));
    set_label_color(name_label, name_color);
    prov_label = new QLabel(QStringLiteral("Provinsi: -"), info_strip);
    prov_label->setObjectName(QStringLiteral("prov_label"));
    prov_label->setFont(common_ui::ui_font(12));
    set_label_color(prov_label, prov_color);
    info->addWidget(name_label);
    info->addWidget(prov_label);
    dupe_label = make_strip_label(info_strip, "dupe_label");
    info->addWidget(dupe_label);
    info->addStretch(1);
    digital_label = make_strip_label(info_strip, "digital_label");
    info->addWidget(digital_label);
    digital_status_ = new DigitalStatus(digital_label, info_strip, app_settings, this);
    connect(digital_status_, &DigitalStatus::log_changed, this, &LoggerApp::muat_tabel);
    connect(digital_status_, &DigitalStatus::server_save, this, &LoggerApp::simpan_log_digital_server);
    rig_label = make_strip_label(info_strip, "rig_label");
    info->addWidget(rig_label);
    rig_status_ = new RigStatus(rig_label, app_settings, this);
    server_label = new QLabel(info_strip);
    server_label->setObjectName(QStringLiteral("server_label"));
    server_label->setFont(common_ui::ui_font(12, true));
    server_label->hide();
    info->addWidget(server_label);
    grid->addWidget(info_strip, 1, 0, 1, 9);

    auto* input_area = new QHBoxLayout;
    input_area->setContentsMargins(20, 10, 20, 10);
    input_area->addWidget(input_frame);
    root->addLayout(input_area);

    auto* table_area = new QVBoxLayout;
    table_area->setContentsMargins(20, 0, 20, 10);
    table_area->setSpacing(0);
    table_area->addWidget(make_table_header(this));
    contact_table = new QTableView(this);
    table_model_ = new ContactTableModel(this);
    contact_table->setModel(table_model_);
    configure_table_view(contact_table);
    table_delegate_ = new ContactTableDelegate(contact_table);
    contact_table->setItemDelegate(table_delegate_);
    table_area->addWidget(contact_table, 1);
    root->addLayout(table_area, 1);

    server_link_ = new EventServerLink(this);
    connect(server_link_, &EventServerLink::save_finished, this, &LoggerApp::server_saved);
    connect(server_link_, &EventServerLink::remove_finished, this, &LoggerApp::server_removed);
    connect(server_link_, &EventServerLink::status_changed, this, &LoggerApp::show_server_status);
    connect(server_link_, &EventServerLink::files_changed, this, &LoggerApp::muat_tabel);
    connect(server_link_, &EventServerLink::outbox_refused, this, &LoggerApp::show_outbox_refused);
    connect(server_link_, &EventServerLink::files_failed, this, &LoggerApp::show_files_failed);

    connect(callsign_entry, &QLineEdit::returnPressed, this, &LoggerApp::start_lookup_thread);
    connect(cari_button, &QPushButton::clicked, this, &LoggerApp::start_lookup_thread);
    connect(callsign_entry, &QLineEdit::textEdited, this, &LoggerApp::forget_lookup_details);
    // The callsign, the event's rows and the rig's band and frequency all change the answer.
    connect(callsign_entry, &QLineEdit::textChanged, this, &LoggerApp::update_dupe_strip);
    connect(table_model_, &QAbstractItemModel::modelReset, this, &LoggerApp::update_dupe_strip);
    connect(rig_status_, &RigStatus::changed, this, &LoggerApp::update_dupe_strip);
    connect(rst_s_entry, &QLineEdit::returnPressed, this, [this] { rst_r_entry->setFocus(); });
    connect(rst_r_entry, &QLineEdit::returnPressed, this, &LoggerApp::simpan_log);
    connect(save_button, &QPushButton::clicked, this, &LoggerApp::simpan_log);
    connect(qsl_button, &QPushButton::clicked, this, &LoggerApp::buka_aplikasi_qsl);
    connect(pdf_button, &QPushButton::clicked, this, &LoggerApp::generate_pdf);
    connect(adif_button, &QPushButton::clicked, this, &LoggerApp::manual_generate_adif);
    connect(settings_button, &QPushButton::clicked, this, &LoggerApp::open_settings_window);
    // The row is taken as it is shown at the click; the removal itself runs after the view's own
    // mouse handling, since it asks a modal question and rebuilds the model.
    connect(table_delegate_, &ContactTableDelegate::remove_clicked, this, [this](int position) {
        const ContactRow* row = table_model_->row_at_position(position);
        if (row == nullptr) {
            return;
        }
        const RowIdentity shown = identity_of(*row);
        QTimer::singleShot(0, this, [this, position, shown] { remove_row(position, shown); });
    });
}

void LoggerApp::refresh_app_state() {
    const CurrentEvent event = current_event(app_settings);
    event_name_ = event.name;
    log_json = event_log_path(event.name);
    log_adif = event_adif_path(event.name);
    const QString my_call = common::text_member(app_settings, "my_call", QStringLiteral("Station"));
    setWindowTitle(QStringLiteral("Logger - %1 | EVENT: %2").arg(my_call, event.name));
    // After a kill between the log write and the ADIF line the two files disagree until here; a
    // failure is retried by the next save.
    if (table_model_ != nullptr) {
        table_model_->reconcile_adif(log_json, log_adif, common::station_callsign(app_settings));
    }
    connect_event_server();
    update_digital_context();
    muat_tabel();
    if (rig_status_ != nullptr) {
        rig_status_->apply_settings();
        digital_status_->apply_settings();
    }
    if (!event.refused.isEmpty()) {
        services_.boxes->warning(nullptr, QStringLiteral("Peringatan"),
                                 QStringLiteral("Nama Event tidak valid: %1\nLog memakai event %2.")
                                     .arg(shown_event_name(event.refused), event.name));
    }
}

void LoggerApp::reset_form() {
    callsign_entry->clear();
    tmp_name = missing_detail;
    tmp_prov = missing_detail;
    tmp_grid.clear();
    name_label->setText(QStringLiteral("Nama: -"));
    set_label_color(name_label, name_color);
    prov_label->setText(QStringLiteral("Provinsi: -"));
    rst_s_entry->setText(default_report);
    rst_r_entry->setText(default_report);
    callsign_entry->setFocus();
}

void LoggerApp::simpan_log() {
    if (app_settings.empty()) {
        services_.boxes->warning(nullptr, QStringLiteral("Konfigurasi Diperlukan"),
                                 QStringLiteral("Lakukan setting terlebih dahulu!"));
        open_settings_window();
        return;
    }
    SaveRequest request;
    request.log_json = log_json;
    request.log_adif = log_adif;
    request.call = callsign_entry->text();
    request.name = tmp_name;
    request.prov = tmp_prov;
    request.grid = tmp_grid;
    request.rst_s = rst_s_entry->text();
    request.rst_r = rst_r_entry->text();
    request.utc = services_.clock->now_utc();
    request.draw_seconds = [this] { return services_.random->uniform_int(10, 15); };
    if (const auto rig = rig_status_->values()) {
        request.freq = rig->freq;
        request.mode = rig->mode;
        request.band = rig->band;
    }
    if (server_link_->is_open()) {
        simpan_log_server(request);
        return;
    }
    const SaveOutcome outcome = table_model_->save(request, app_settings);
    if (!outcome.moved_aside_to.isEmpty()) {
        services_.boxes->warning(nullptr, QStringLiteral("Peringatan"),
                                 QStringLiteral("File log tidak dapat dibaca dan telah dipindahkan ke:\n%1")
                                     .arg(outcome.moved_aside_to));
    }
    switch (outcome.kind) {
    case SaveOutcome::Kind::empty_call:
        return;
    case SaveOutcome::Kind::duplicate:
        services_.boxes->warning(nullptr, QStringLiteral("Data Duplikat"),
                                 QStringLiteral("Data dengan %1 sudah tersimpan pada %2")
                                     .arg(outcome.call, outcome.duplicate_time));
        return;
    case SaveOutcome::Kind::failed:
        services_.boxes->error(nullptr, QStringLiteral("Error"),
                               QStringLiteral("Gagal menyimpan QSO: %1").arg(outcome.error));
        // The log may have been written before the failure; the table shows what the file holds.
        muat_tabel();
        return;
    case SaveOutcome::Kind::saved:
        reset_form();
        muat_tabel();
        return;
    }
}

void LoggerApp::muat_tabel() {
    if (table_model_ != nullptr) {
        table_model_->reload(log_json);
    }
}

void LoggerApp::hapus_log(int index) {
    const ContactRow* row = table_model_->row_at_position(index);
    // A position that no row shows can only come from a table older than the file.
    remove_row(index, row != nullptr ? std::optional(identity_of(*row)) : std::nullopt);
}

void LoggerApp::remove_row(int index, const std::optional<RowIdentity>& shown) {
    if (!services_.boxes->question(nullptr, QStringLiteral("Konfirmasi"),
                                   QStringLiteral("Hapus data QSO ini?"))) {
        return;
    }
    if (server_link_->is_open()) {
        remove_row_server(index, shown);
        return;
    }
    const RemovalOutcome outcome =
        shown ? remove_contact(log_json, log_adif, index, *shown, common::station_callsign(app_settings))
              : RemovalOutcome{RemovalOutcome::Kind::stale, {}};
    switch (outcome.kind) {
    case RemovalOutcome::Kind::missing_log:
        // Nothing to remove and nothing to say; the table shows that the log is gone.
        muat_tabel();
        return;
    case RemovalOutcome::Kind::stale:
        muat_tabel();
        services_.boxes->warning(nullptr, QStringLiteral("Peringatan"),
                                 QStringLiteral("File log telah berubah, tidak ada data yang dihapus. "
                                                "Tabel telah dimuat ulang."));
        return;
    case RemovalOutcome::Kind::failed:
        muat_tabel();
        services_.boxes->error(nullptr, QStringLiteral("Error"),
                               QStringLiteral("Gagal menghapus data: %1").arg(outcome.error));
        return;
    case RemovalOutcome::Kind::removed:
        muat_tabel();
        services_.boxes->information(nullptr, QStringLiteral("Sukses"),
                                     QStringLiteral("Data QSO telah dihapus."));
        return;
    }
}

void LoggerApp::manual_generate_adif() {
    const QString folder = QDir(common::working_dir()).absoluteFilePath(export_folder);
    const AdifExportOutcome outcome =
        export_event_adif(log_json, folder, event_name_, common::station_callsign(app_settings));
    switch (outcome.kind) {
    case AdifExportOutcome::Kind::missing_log:
        services_.boxes->warning(nullptr, QStringLiteral("Peringatan"),
                                 QStringLiteral("Data log JSON tidak ditemukan."));
        return;
    case AdifExportOutcome::Kind::empty_log:
        services_.boxes->warning(nullptr, QStringLiteral("Peringatan"),
                                 QStringLiteral("Data JSON masih kosong."));
        return;
    case AdifExportOutcome::Kind::failed:
        services_.boxes->error(nullptr, QStringLiteral("Error"),
                               QStringLiteral("Gagal generate ADIF: %1").arg(outcome.error));
        return;
    case AdifExportOutcome::Kind::exported:
        break;
    }
    services_.boxes->information(
        nullptr, QStringLiteral("Success"),
        QStringLiteral("File ADIF berhasil diperbarui!\nLokasi: %1").arg(export_folder));
    if (const common::Status opened = services_.shell->open_folder(folder); !opened) {
        services_.boxes->error(nullptr, QStringLiteral("Error"),
                               QStringLiteral("Gagal generate ADIF: %1").arg(opened.error()));
    }
}

void LoggerApp::generate_pdf() {
    LogbookRequest request;
    request.log_json = log_json;
    request.report_folder = QDir(common::working_dir()).absoluteFilePath(report_folder);
    request.settings = app_settings;
    const common::Result<LogbookReport> report =
        table_model_ != nullptr ? table_model_->write_logbook(request) : write_logbook_report(request);
    const auto failed = [this](const QString& error) {
        services_.boxes->error(nullptr, QStringLiteral("Error"),
                               QStringLiteral("Gagal membuat PDF: %1").arg(error));
    };
    if (!report) {
        failed(report.error());
        return;
    }
    switch (report->kind) {
    case LogbookReport::Kind::no_log:
        services_.boxes->warning(nullptr, QStringLiteral("Peringatan"),
                                 QStringLiteral("Belum ada data log untuk dibuatkan PDF."));
        return;
    case LogbookReport::Kind::empty_log:
        services_.boxes->warning(nullptr, QStringLiteral("Peringatan"), QStringLiteral("Data log kosong."));
        return;
    case LogbookReport::Kind::written:
        break;
    }
    services_.boxes->information(nullptr, QStringLiteral("Success"),
                                 QStringLiteral("PDF Berhasil Disimpan!\nFile: %1").arg(report->file_name));
    if (const common::Status opened = services_.shell->open_folder(request.report_folder); !opened) {
        failed(opened.error());
    }
}

namespace {

QString typed_callsign(const QLineEdit* entry) {
    return entry->text().toUpper().trimmed();
}

} // namespace

void LoggerApp::start_lookup_thread() {
    const QString callsign = typed_callsign(callsign_entry);
    if (callsign.size() < 3) {
        return;
    }
    LookupJob job = lookup_job(callsign);
    job.sequence = ++lookup_sequence_;
    lookup_details_shown_ = true;
    const common::Status started = start_lookup_worker(
        std::move(job), lookup_inbox_.channel(),
        [this](const LookupJob& of, const LookupStep& step) { lookup_process(of, step); });
    if (!started) {
        show_lookup_name(QStringLiteral("Error: ") + started.error(), QStringLiteral("red"));
    }
}

void LoggerApp::update_dupe_strip() {
    const QString call = typed_callsign(callsign_entry);
    if (call.size() < 3) {
        dupe_label->clear();
        return;
    }
    // The values that a save made now would compare.
    StationValues station = station_values(app_settings);
    if (const auto rig = rig_status_->values()) {
        station.band = rig->band;
        station.freq = rig->freq;
    }
    const WorkedBefore worked =
        worked_before(table_model_->kept_rows(), call, yyyymmdd(services_.clock->now_utc().toUTC().date()),
                      station.band, station.freq);
    dupe_label->setText(worked_before_text(worked));
    set_label_color(dupe_label, worked.dupe ? QStringLiteral("red") : QStringLiteral("#f39c12"));
}

LookupJob LoggerApp::lookup_job(const QString& callsign) const {
    LookupJob job;
    job.callsign = callsign;
    job.db_file = db_file;
    job.salt = secret_salt;
    job.registry.base_url = registry_base_url(app_settings);
    job.registry.timeout_ms = registry_deadline_ms;
    return job;
}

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
            {save.contact, SaveOutcome::Kind::failed, QStringLiteral("event tidak lagi di server"), {}});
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
    muat_tabel();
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

void LoggerApp::lookup_process(const LookupJob& job, const LookupStep& step) {
    if (job.sequence != lookup_sequence_ || job.callsign != typed_callsign(callsign_entry)) {
        return;
    }
    // An answer can land after an edit was undone; the next edit must drop it all the same.
    lookup_details_shown_ = true;
    switch (step.kind) {
    case LookupStep::Kind::cache_hit:
        tmp_name = step.name;
        tmp_prov = step.province;
        show_lookup_name(QStringLiteral("Nama: ") + step.name, name_color);
        show_lookup_province(step.province);
        return;
    case LookupStep::Kind::failed:
        show_lookup_name(QStringLiteral("Error: ") + step.error, QStringLiteral("red"));
        return;
    case LookupStep::Kind::focus:
        if (tmp_name != missing_detail) {
            focus_report_sent();
        } else {
            callsign_entry->setFocus();
        }
        return;
    default:
        lookup_sdppi_online(step);
        return;
    }
}

void LoggerApp::lookup_sdppi_online(const LookupStep& step) {
    switch (step.kind) {
    case LookupStep::Kind::registry_searching:
        show_lookup_name(QStringLiteral("Mencari di SDPPI..."), QStringLiteral("orange"));
        return;
    case LookupStep::Kind::registry_found:
        tmp_name = step.name;
        tmp_prov = step.province;
        show_lookup_name(QStringLiteral("Nama: %1 (SDPPI)").arg(step.name), QStringLiteral("#2ecc71"));
        show_lookup_province(step.province);
        return;
    case LookupStep::Kind::registry_not_found:
        tmp_name = missing_detail;
        tmp_prov = missing_detail;
        show_lookup_name(QStringLiteral("Nama: Tidak Ditemukan"), QStringLiteral("#e74c3c"));
        show_lookup_province(missing_detail);
        return;
    case LookupStep::Kind::registry_failed:
        // The province goes too: a half-kept record would be saved under the wrong call.
        tmp_name = missing_detail;
        tmp_prov = missing_detail;
        show_lookup_name(step.http_status != 0
                             ? QStringLiteral("Error Koneksi SDPPI (HTTP %1)").arg(step.http_status)
                             : QStringLiteral("Error Koneksi SDPPI"),
                         QStringLiteral("red"));
        show_lookup_province(missing_detail);
        return;
    default:
        return;
    }
}

void LoggerApp::forget_lookup_details() {
    if (!lookup_details_shown_) {
        return;
    }
    lookup_details_shown_ = false;
    tmp_name = missing_detail;
    tmp_prov = missing_detail;
    show_lookup_name(QStringLiteral("Nama: -"), name_color);
    show_lookup_province(missing_detail);
}

void LoggerApp::show_lookup_name(const QString& text, const QString& color) {
    // Registry and cache texts are shown as they are, never read as markup.
    name_label->setTextFormat(Qt::PlainText);
    name_label->setText(text);
    set_label_color(name_label, color);
}

void LoggerApp::show_lookup_province(const QString& province) {
    prov_label->setTextFormat(Qt::PlainText);
    prov_label->setText(QStringLiteral("Provinsi: ") + province);
}

void LoggerApp::buka_aplikasi_qsl() {
    const QString working = common::working_dir();
    const QString program = find_card_maker({working, common::program_dir()});
    if (program.isEmpty()) {
        services_.boxes->warning(
            nullptr, QStringLiteral("File Tidak Ditemukan"),
            QStringLiteral("File '%1' tidak ditemukan di folder aplikasi.").arg(card_maker_file_name()));
        return;
    }
    if (const common::Status started = services_.shell->start_program(program, working); !started) {
        services_.boxes->error(nullptr, QStringLiteral("Error"),
                               QStringLiteral("Gagal membuka aplikasi QSL: %1").arg(started.error()));
    }
}

void LoggerApp::open_settings_window() {
    auto* window = new SettingsWindow(this, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void LoggerApp::focus_report_sent() {
    rst_s_entry->setFocus();
}

void LoggerApp::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, whatever settings windows are still open.
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        QCoreApplication::quit();
    }
}

} // namespace logger
