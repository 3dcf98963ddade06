#include "tandamo/ui/logger_app.h"

#include "common/paths.h"
#include "common/ui/theme.h"
#include "tandamo/cards/default_settings.h"
#include "tandamo/cards/name_lookup.h"
#include "tandamo/ui/batch_run.h"
#include "tandamo/ui/contact_list_view.h"
#include "tandamo/ui/settings_window.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace tandamo {

using common::text_member;

namespace {

// Bytes of the two event files up to which they are read at the same time.
constexpr qint64 read_side_by_side_below = qint64(64) << 20;

const char* const header_titles[] = {"DATE", "TIME", "CALLSIGN", "NAME", "MODE", "BAND", "FREQ", "ACTION"};

QLabel* status_label(const QString& text, const char* name, const char* color) {
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(name));
    label->setFont(common_ui::ui_font(14, true));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
    return label;
}

QPushButton* status_button(const QString& text, const char* name, int width, const char* fill,
                           const char* hover) {
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setFont(common_ui::ui_font(12, true));
    button->setFixedSize(width, 28);
    common_ui::style_button(button, QLatin1String(fill), QLatin1String(hover));
    return button;
}

} // namespace

LoggerApp::LoggerApp(common_ui::Services services, QWidget* parent) : QWidget(parent), services_(services) {
    const common::Status loaded = load_from_file();
    if (!loaded) {
        startup_failed_ = true;
        services_.boxes->error(nullptr, QStringLiteral("Error"),
                               QStringLiteral("Gagal membaca settings: %1").arg(loaded.error()));
        return;
    }
    const QDir work(common::working_dir());
    for (const char* folder : {"logs", "qsl_output", "image"}) {
        common::ensure_folder(work.absoluteFilePath(QLatin1String(folder)));
    }
    // Installed, the program directory holds only the executables: the installed resources
    // take its place in the search for the background and the fonts.
    const QString installed = common::installed_data_dir(common::program_dir());
    const QString resources = common::resources_dir();
    renderer_ = std::make_unique<CardRenderer>(
        CardFolders{work.absolutePath(), installed.isEmpty() ? common::program_dir() : resources, resources});
    setup_ui();
    refresh_app_state();
}

LoggerApp::~LoggerApp() {
    // A run still going uses the renderer: stop it first.
    delete batch_;
}

common::Status LoggerApp::load_from_file() {
    auto loaded = common::load_settings(settings_file_);
    if (!loaded) {
        return common::Status::failure(loaded.error());
    }
    app_settings = loaded->map ? std::move(*loaded.value().map) : default_settings();
    return common::Status::success();
}

bool LoggerApp::save_to_file(QWidget* box_parent, const common::SettingsKeys& keys) {
    auto saved = common::save_owned_settings(settings_file_, app_settings, keys);
    if (!saved) {
        services_.boxes->error(box_parent != nullptr ? box_parent : this, QStringLiteral("Error"),
                               QStringLiteral("Gagal menyimpan settings: %1").arg(saved.error()));
        return false;
    }
    app_settings = std::move(saved).value();
    return true;
}

void LoggerApp::setup_ui() {
    setWindowTitle(QStringLiteral("ADIF Logger "));
    resize(1150, 650);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* status = new QHBoxLayout;
    status->setContentsMargins(30, 20, 30, 10);
    status->setSpacing(0);
    auto* settings_button =
        status_button(QStringLiteral("\u2699 SETTINGS"), "settings_button", 120, "#333333", "#454545");
    connect(settings_button, &QPushButton::clicked, this, &LoggerApp::open_settings_window);
    status->addWidget(settings_button);
    status->addSpacing(20);
    event_label_ = status_label(QStringLiteral("Nama Event: -"), "event_label", "#f39c12");
    callsign_label_ = status_label(QStringLiteral("/ My Callsign : -"), "callsign_label", "#3b8ed0");
    status->addWidget(event_label_);
    status->addWidget(callsign_label_);
    status->addStretch(1);
    batch_button_ = status_button(QStringLiteral("PDF QSL SEMUA"), "batch_button", 160, "#16a085", "#138d75");
    connect(batch_button_, &QPushButton::clicked, this, &LoggerApp::download_qsl_semua);
    status->addWidget(batch_button_);
    root->addLayout(status);

    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("list_header"));
    header->setFixedHeight(35);
    header->setStyleSheet(QStringLiteral("#list_header { background: #1f538d; }"));
    auto* header_row = new QHBoxLayout(header);
    header_row->setContentsMargins(0, 0, 0, 0);
    header_row->setSpacing(0);
    for (const char* title : header_titles) {
        auto* label = new QLabel(QLatin1String(title));
        label->setFont(common_ui::ui_font(12, true));
        label->setAlignment(Qt::AlignCenter);
        label->setContentsMargins(list_layout::cell_padding, 0, list_layout::cell_padding, 0);
        label->setFixedWidth(list_layout::column_width);
        header_row->addWidget(label);
    }
    header_row->addStretch(1);
    auto* header_box = new QHBoxLayout;
    header_box->setContentsMargins(20, 0, 20, 0);
    header_box->addWidget(header);
    root->addLayout(header_box);

    model_ = new ContactListModel(this);
    list_ = new ContactListView;
    list_->setObjectName(QStringLiteral("contact_list"));
    list_->set_model(model_);
    connect(list_, &ContactListView::pdf_requested, this,
            [this](int row) { download_qsl_spesifik(model_->contact_at(row)); });
    auto* rows_box = new QHBoxLayout;
    rows_box->setContentsMargins(20, 0, 20, 20);
    rows_box->addWidget(list_);
    root->addLayout(rows_box, 1);
}

void LoggerApp::refresh_app_state() {
    const QString event = text_member(app_settings, "event_name", QStringLiteral("DAILY"));
    const QString my_call = text_member(app_settings, "my_call", QStringLiteral("N0CALL"));
    log_file_ = QStringLiteral("logs/%1.adi").arg(event);
    setWindowTitle(QStringLiteral("Generate Qsl to Pdf 7ZQK - %1 [%2]").arg(my_call, event));
    event_label_->setText(QStringLiteral("Nama Event: %1").arg(event));
    callsign_label_->setText(QStringLiteral(" / My Callsign : %1").arg(my_call));
    muat_tabel();
}

QString LoggerApp::event_log_json() const {
    return QStringLiteral("logs/%1.json")
        .arg(text_member(app_settings, "event_name", QStringLiteral("DAILY")));
}

std::vector<AdifContact> LoggerApp::parse_adif_to_list() const {
    // The fields a station put in its data box are read too.
    return tandamo::parse_adif_to_list(log_file_, card_field_names(app_settings));
}

QString LoggerApp::get_name_from_json(const QString& call) const {
    return NameIndex::load(event_log_json()).name_for(call);
}

QString LoggerApp::output_folder() const {
    return QDir(common::working_dir()).absoluteFilePath(QStringLiteral("qsl_output"));
}

NameIndex LoggerApp::event_names() const {
    // The renderer keeps the index for its cards, so that a long log is read once for both.
    return renderer_->event_names(text_member(app_settings, "event_name", QStringLiteral("DAILY")));
}

void LoggerApp::muat_tabel() {
    const QString names_file = event_log_json();
    const QStringList fields = card_field_names(app_settings);
    // The two files are read side by side, unless they are so long that holding both readings at
    // once would cost more memory than the time saved is worth: then one after the other.
    if (QFileInfo(names_file).size() + QFileInfo(log_file_).size() <= read_side_by_side_below) {
        QFuture<AdifContacts> contacts = QtConcurrent::run(&read_pool_, &read_adif_file, log_file_, fields);
        const NameIndex names = event_names();
        model_->set_contacts(contacts.takeResult(), names, output_folder());
        return;
    }
    const NameIndex names = event_names();
    model_->set_contacts(read_adif_file(log_file_, fields), names, output_folder());
}

void LoggerApp::download_qsl_spesifik(const AdifContact& contact) {
    if (batch_ != nullptr && batch_->running()) {
        return;
    }
    const common::Result<QString> written = renderer_->create_qsl(make_card_payload(contact, app_settings));
    model_->cards_written();
    if (!written) {
        services_.boxes->error(this, QStringLiteral("Error"),
                               QStringLiteral("Gagal membuat QSL: %1").arg(written.error()));
        return;
    }
    services_.boxes->information(
        this, QStringLiteral("Success"),
        QStringLiteral("QSL untuk %1 berhasil dibuat!").arg(text_member(contact, "CALL")));
    open_output_folder();
}

void LoggerApp::download_qsl_semua() {
    if (batch_ != nullptr && batch_->running()) {
        return;
    }
    // The run takes the list's compact contacts: a long event is not copied out as maps.
    AdifContacts contacts = model_->contact_list();
    AdifContacts without_card = contacts_without_card(contacts, output_folder());
    const size_t made = contacts.size() - without_card.size();
    if (made > 0) {
        const auto answer = services_.boxes->question_or_close(
            this, QStringLiteral("PDF QSL SEMUA"),
            QStringLiteral("Buat ulang %1 kartu yang sudah ada?").arg(made));
        if (answer == common_ui::MessageBoxes::Answer::closed) {
            return;
        }
        if (answer == common_ui::MessageBoxes::Answer::no) {
            contacts = std::move(without_card);
        }
    }
    delete batch_;
    batch_ = new BatchRun(*renderer_, std::move(contacts), app_settings, this);
    connect(batch_, &BatchRun::finished, this, &LoggerApp::on_batch_finished);
    batch_button_->setEnabled(false);
    batch_->start();
}

void LoggerApp::on_batch_finished() {
    batch_button_->setEnabled(true);
    model_->cards_written();
    const BatchResult& result = batch_->result();
    services_.boxes->information(this, QStringLiteral("Selesai"), batch_summary(result));
    // A cancelled run, or one that made nothing, shows its count without opening a file browser.
    if (!result.cancelled && result.written > 0) {
        open_output_folder();
    }
}

void LoggerApp::open_output_folder() {
    const QString folder = output_folder();
    if (QFileInfo(folder).isDir()) {
        const common::Status opened = services_.shell->open_folder(folder);
        if (!opened) {
            qWarning("%s", qPrintable(opened.error()));
        }
    }
}

void LoggerApp::open_settings_window() {
    auto* window = new SettingsWindow(this);
    window->show();
}

} // namespace tandamo
