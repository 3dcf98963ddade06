// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/ui/logger_app.h"

#include "common/paths.h"
#include "common/step_runner.h"
#include "common/ui/screen_fit.h"
#include "common/ui/theme.h"
#include "tandamo/cards/card_folders.h"
#include "tandamo/cards/default_settings.h"
#include "tandamo/cards/name_lookup.h"
#include "tandamo/cards/sent_marks.h"
#include "tandamo/cards/station_cards.h"
#include "tandamo/ui/batch_run.h"
#include "tandamo/ui/contact_list_view.h"
#include "tandamo/ui/main_menu.h"
#include "tandamo/ui/settings_window.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace tandamo {

using common::text_member;

namespace {

const char* const header_titles[] = {
    QT_TRANSLATE_NOOP("tandamo::LoggerApp", "DATE"),     QT_TRANSLATE_NOOP("tandamo::LoggerApp", "TIME"),
    QT_TRANSLATE_NOOP("tandamo::LoggerApp", "CALLSIGN"), QT_TRANSLATE_NOOP("tandamo::LoggerApp", "NAME"),
    QT_TRANSLATE_NOOP("tandamo::LoggerApp", "MODE"),     QT_TRANSLATE_NOOP("tandamo::LoggerApp", "BAND"),
    QT_TRANSLATE_NOOP("tandamo::LoggerApp", "FREQ"),     QT_TRANSLATE_NOOP("tandamo::LoggerApp", "ACTION")};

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

// Shows a strip wider than itself from a sideways offset, as the list below it is scrolled; as
// wide as the strip needs, and never narrower than itself.
class ScrolledStrip final : public QWidget {
public:
    explicit ScrolledStrip(QWidget* strip) : strip_(strip) {
        strip_->setParent(this);
        setFixedHeight(strip_->height());
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    void scroll_to(int offset) {
        offset_ = offset;
        place();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place() {
        strip_->setGeometry(-offset_, 0, std::max(width() + offset_, strip_->sizeHint().width()), height());
    }

    QWidget* strip_;
    int offset_ = 0;
};

constexpr const char* settings_file_name = "settings.json";

// The fields the list reads beside the usual ones: those a station put in its data box, and
// whether a card was sent.
QStringList list_fields(const common::SettingsMap& settings) {
    return card_field_names(settings) << QStringLiteral("QSL_SENT");
}

// The settings file into `settings`; the card maker's default map when the file is missing.
common::Status read_settings(const QString& file, common::SettingsMap& settings) {
    auto loaded = common::load_settings(file);
    if (!loaded) {
        return common::Status::failure(loaded.error());
    }
    settings = loaded->map ? std::move(*loaded.value().map) : default_settings();
    return common::Status::success();
}

} // namespace

struct LoggerApp::Beginning {
    common::Status loaded = common::Status::success();
    common::SettingsMap settings;
    std::shared_ptr<QThreadPool> pool = std::make_shared<QThreadPool>();
    std::optional<QFuture<AdifContacts>> first_list;
};

std::shared_ptr<LoggerApp::Beginning> LoggerApp::begin() {
    auto begun = std::make_shared<Beginning>();
    begun->loaded = read_settings(QLatin1String(settings_file_name), begun->settings);
    if (!begun->loaded) {
        return begun;
    }
    begun->first_list = read_list(begun->settings, begun->pool.get());
    return begun;
}

LoggerApp::LoggerApp(common_ui::Services services, QWidget* parent) : LoggerApp(services, begin(), parent) {}

LoggerApp::LoggerApp(common_ui::Services services, std::shared_ptr<Beginning> begun, QWidget* parent)
    : QWidget(parent), services_(services), read_pool_(begun->pool) {
    if (!begun->loaded) {
        startup_failed_ = true;
        services_.boxes->error(nullptr, tr("Error"),
                               tr("Gagal membaca settings: %1").arg(begun->loaded.error()));
        return;
    }
    app_settings = std::move(begun->settings);
    first_list_ = std::move(begun->first_list);
    const QDir work(common::working_dir());
    renderer_ = std::make_unique<CardRenderer>(station_card_folders());
    for (const char* folder : {"logs", "qsl_output", "image"}) {
        common::ensure_folder(work.absoluteFilePath(QLatin1String(folder)));
    }
    setup_ui();
    refresh_app_state();
}

LoggerApp::~LoggerApp() {
    // A run or a reading still going uses the renderer: stop it first.
    delete batch_;
    read_pool_->waitForDone();
}

common::Status LoggerApp::load_from_file() {
    return read_settings(settings_file_, app_settings);
}

bool LoggerApp::save_to_file(QWidget* box_parent, const common::SettingsKeys& keys) {
    auto saved = common::save_owned_settings(settings_file_, app_settings, keys);
    if (!saved) {
        services_.boxes->error(box_parent != nullptr ? box_parent : this, tr("Error"),
                               tr("Gagal menyimpan settings: %1").arg(saved.error()));
        return false;
    }
    app_settings = std::move(saved).value();
    return true;
}

void LoggerApp::setup_ui() {
    setWindowTitle(tr("ADIF Logger "));
    resize(common_ui::size_within_screen(this, QSize(1150, 650)));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* status = new QHBoxLayout;
    status->setContentsMargins(30, 20, 30, 10);
    status->setSpacing(0);
    auto* settings_button =
        status_button(tr("\u2699 SETTINGS"), "settings_button", 120, "#333333", "#454545");
    connect(settings_button, &QPushButton::clicked, this, &LoggerApp::open_settings_window);
    status->addWidget(settings_button);
    status->addSpacing(20);
    event_label_ = status_label(tr("Nama Event: -"), "event_label", "#f39c12");
    callsign_label_ = status_label(tr("/ My Callsign : -"), "callsign_label", "#3b8ed0");
    // A long event name is cut short rather than pushing the buttons past a small screen's edge.
    for (QLabel* label : {event_label_, callsign_label_}) {
        label->setMinimumWidth(1);
        status->addWidget(label);
    }
    status->addStretch(1);
    batch_button_ = status_button(tr("PDF QSL SEMUA"), "batch_button", 160, "#16a085", "#138d75");
    connect(batch_button_, &QPushButton::clicked, this, &LoggerApp::download_qsl_semua);
    status->addWidget(batch_button_);
    status->addSpacing(10);
    status->addWidget(setup_publish_button());
    root->addLayout(status);
    root->addWidget(publish_progress_);

    auto* header = new QFrame;
    header->setObjectName(QStringLiteral("list_header"));
    header->setFixedHeight(35);
    header->setStyleSheet(QStringLiteral("#list_header { background: #1f538d; }"));
    auto* header_row = new QHBoxLayout(header);
    header_row->setContentsMargins(0, 0, 0, 0);
    header_row->setSpacing(0);
    for (const char* title : header_titles) {
        auto* label = new QLabel(tr(title));
        label->setFont(common_ui::ui_font(12, true));
        label->setAlignment(Qt::AlignCenter);
        label->setContentsMargins(list_layout::cell_padding, 0, list_layout::cell_padding, 0);
        label->setFixedWidth(list_layout::column_width);
        header_row->addWidget(label);
    }
    header_row->addStretch(1);
    auto* header_clip = new ScrolledStrip(header);
    auto* header_box = new QHBoxLayout;
    header_box->setContentsMargins(20, 0, 20, 0);
    header_box->addWidget(header_clip);
    root->addLayout(header_box);

    model_ = new ContactListModel(this);
    list_ = new ContactListView;
    list_->setObjectName(QStringLiteral("contact_list"));
    list_->set_model(model_);
    // Queued: the names are read after the paint, not during it.
    connect(list_, &ContactListView::painted, this, &LoggerApp::list_painted, Qt::QueuedConnection);
    connect(list_, &ContactListView::pdf_requested, this,
            [this](int row) { download_qsl_spesifik(model_->contact_at(row)); });
    // A window narrower than the columns (a 1,024-px screen) scrolls the list sideways, and the
    // header strip with it.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(list_->horizontalScrollBar(), &QScrollBar::valueChanged, header_clip, &ScrolledStrip::scroll_to);
    auto* rows_box = new QHBoxLayout;
    rows_box->setContentsMargins(20, 0, 20, 20);
    rows_box->addWidget(list_);
    root->addLayout(rows_box, 1);
    // Last: the menus take the actions made above.
    root->setMenuBar(make_main_menu(*this));
}

void LoggerApp::refresh_app_state() {
    const QString event = text_member(app_settings, "event_name", QStringLiteral("DAILY"));
    const QString my_call = text_member(app_settings, "my_call", QStringLiteral("N0CALL"));
    log_file_ = QStringLiteral("logs/%1.adi").arg(event);
    setWindowTitle(tr("Generate Qsl to Pdf 7ZQK - %1 [%2]").arg(my_call, event));
    event_label_->setText(tr("Nama Event: %1").arg(event));
    callsign_label_->setText(tr(" / My Callsign : %1").arg(my_call));
    muat_tabel();
}

QString LoggerApp::event_log_json() const {
    return QStringLiteral("logs/%1.json")
        .arg(text_member(app_settings, "event_name", QStringLiteral("DAILY")));
}

std::vector<AdifContact> LoggerApp::parse_adif_to_list() const {
    // The fields a station put in its data box are read too.
    return tandamo::parse_adif_to_list(log_file_, list_fields(app_settings));
}

QString LoggerApp::get_name_from_json(const QString& call) const {
    return NameIndex::load(event_log_json()).name_for(call);
}

QString LoggerApp::output_folder() const {
    return QDir(common::working_dir()).absoluteFilePath(QStringLiteral("qsl_output"));
}

QString LoggerApp::event_name() const {
    return text_member(app_settings, "event_name", QStringLiteral("DAILY"));
}

QFuture<AdifContacts> LoggerApp::read_list() {
    return read_list(app_settings, read_pool_.get());
}

QFuture<AdifContacts> LoggerApp::read_list(const common::SettingsMap& settings, QThreadPool* pool) {
    const QString event = text_member(settings, "event_name", QStringLiteral("DAILY"));
    return QtConcurrent::run(pool, &read_live_adif, QStringLiteral("logs/%1.adi").arg(event),
                             QStringLiteral("logs/%1.json").arg(event), common::adif_station(settings),
                             list_fields(settings));
}

void LoggerApp::muat_tabel() {
    // The first table of the run was started with the settings it is built for.
    QFuture<AdifContacts> reading = first_list_ ? std::move(*first_list_) : read_list();
    first_list_.reset();
    const quint64 number = ++readings_;
    // The window paints and takes input while the file is read; the contacts come in one reset,
    // and the names follow in one update when they are read.
    model_->expect_contacts();
    update_batch_button();
    auto* watcher = new QFutureWatcher<AdifContacts>(this);
    connect(watcher, &QFutureWatcher<AdifContacts>::finished, this, [this, watcher, number] {
        watcher->deleteLater();
        if (number != readings_) {
            return; // a newer reading follows
        }
        model_->set_contacts(watcher->future().takeResult(), output_folder());
        update_batch_button();
        if (painted_) {
            read_names();
        }
    });
    watcher->setFuture(reading);
}

bool LoggerApp::list_loading() const {
    return model_ != nullptr && model_->contacts_pending();
}

void LoggerApp::read_names() {
    // The renderer keeps the names for its cards, so that a long log is read once for both.
    auto* watcher = new QFutureWatcher<NameIndex>(this);
    connect(watcher, &QFutureWatcher<NameIndex>::finished, this, [this, watcher, reading = readings_] {
        watcher->deleteLater();
        take_names(reading, watcher->result());
    });
    watcher->setFuture(
        QtConcurrent::run(read_pool_.get(), &CardRenderer::event_names, renderer_.get(), event_name()));
}

void LoggerApp::take_names(quint64 reading, const NameIndex& names) {
    if (reading == readings_) {
        model_->set_names(names);
    }
}

void LoggerApp::list_painted() {
    if (!painted_) {
        painted_ = true;
        // Contacts still being read are named once they arrive.
        if (!model_->contacts_pending()) {
            read_names();
        }
    }
}

namespace {

// What a card of one station-day did, as the window shows it.
struct SingleCard {
    StationDayCards made;
    common::Result<SentMarks> marked = common::Result<SentMarks>::failure(QString());
};

} // namespace

void LoggerApp::download_qsl_spesifik(const AdifContact& contact) {
    // None while the whole list is made, or the list is being read again; cards asked for meanwhile
    // wait their turn on the runner.
    if (batch_running() || list_loading()) {
        return;
    }
    // The card, the name lookup and the log's update read and write whole files: on the runner,
    // with the list's contacts shared rather than copied.
    std::shared_ptr<const AdifContacts> listed = model_->rows().contacts;
    std::shared_ptr<CardRenderer> renderer = renderer_;
    steps_->run(
        ContactListModel::tr("PDF QSL"),
        [listed, renderer, contact, settings = app_settings, folder = output_folder(),
         files = event_log_files(common::working_dir(), app_settings),
         today = services_.clock->now_utc().date()](common::StepControl&) {
            // The card confirms every contact of the station's day, the row's among them.
            const AdifContacts* source = listed.get();
            StationDay day = station_day_of(*source, contact);
            AdifContacts alone;
            if (day.empty() && !text_member(contact, "CALL").isEmpty()) {
                alone = AdifContacts::from_list({contact});
                source = &alone;
                day = {0};
            }
            SingleCard card;
            card.made = make_station_day_cards(*renderer, *source, day, settings, folder);
            if (card.made.status) {
                // The event's log records that the card confirms these contacts.
                std::vector<size_t> confirmed;
                for (const CardPlan& plan : card.made.made) {
                    confirmed.insert(confirmed.end(), plan.contacts.begin(), plan.contacts.end());
                }
                card.marked = mark_sent(files, *source, confirmed, today);
            }
            return card;
        },
        [this, call = text_member(contact, "CALL")](const SingleCard& card) {
            model_->cards_written();
            if (!card.made.status) {
                services_.boxes->error(this, tr("Error"),
                                       tr("Gagal membuat QSL: %1").arg(card.made.status.error()));
                return;
            }
            services_.boxes->information(this, tr("Success"), tr("QSL untuk %1 berhasil dibuat!").arg(call));
            if (!card.marked) {
                services_.boxes->error(this, QStringLiteral("Error"),
                                       tr("Gagal menandai QSL terkirim: %1").arg(card.marked.error()));
            }
            open_output_folder();
        });
}

struct LoggerApp::BatchPlan {
    AdifContacts contacts;
    common::Json settings;
    QString output_folder;
    std::vector<CardPlan> plans;
    CardsInFolder split;
};

bool LoggerApp::batch_running() const {
    return planning_ || (batch_ != nullptr && batch_->running());
}

void LoggerApp::update_batch_button() {
    batch_button_->setEnabled(!batch_running() && !list_loading());
}

void LoggerApp::download_qsl_semua() {
    if (batch_running() || list_loading()) {
        return;
    }
    // The plans of a long event and the look at the folder's card index take longer than a frame:
    // on a worker, from the list's contacts as they are now. The run takes its own copy of them,
    // made there too.
    planning_ = true;
    update_batch_button();
    auto* watcher = new QFutureWatcher<BatchPlan>(this);
    connect(watcher, &QFutureWatcher<BatchPlan>::finished, this, [this, watcher] {
        watcher->deleteLater();
        // Still planning while the question is asked, so that no second run starts under the box.
        start_batch(watcher->future().takeResult());
        planning_ = false;
        update_batch_button();
    });
    watcher->setFuture(QtConcurrent::run(
        read_pool_.get(), [listed = model_->rows().contacts, settings = app_settings, folder = output_folder()] {
            BatchPlan plan{*listed, settings, folder, {}, {}};
            // A card per station-day; those already in the folder as they would be made now are
            // made again only when asked.
            plan.plans = batch_plans(plan.contacts, plan.settings);
            plan.split = cards_in_folder(plan.contacts, plan.plans, plan.output_folder);
            return plan;
        }));
}

void LoggerApp::start_batch(BatchPlan plan) {
    std::vector<CardPlan> plans = std::move(plan.plans);
    if (!plan.split.made.empty()) {
        const auto answer = services_.boxes->question_or_close(
            this, tr("PDF QSL SEMUA"), tr("Buat ulang %1 kartu yang sudah ada?").arg(plan.split.made.size()));
        if (answer == common_ui::MessageBoxes::Answer::closed) {
            return;
        }
        if (answer == common_ui::MessageBoxes::Answer::no) {
            plans = std::move(plan.split.to_make);
        }
    }
    delete batch_;
    batch_ = new BatchRun(*renderer_, std::move(plan.contacts), std::move(plans), plan.settings,
                          plan.output_folder, event_log_files(common::working_dir(), plan.settings),
                          services_.clock->now_utc().date(), this);
    connect(batch_, &BatchRun::finished, this, &LoggerApp::on_batch_finished);
    batch_->start();
}

void LoggerApp::on_batch_finished() {
    update_batch_button();
    model_->cards_written();
    const BatchResult& result = batch_->result();
    services_.boxes->information(this, tr("Selesai"), batch_summary(result));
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
