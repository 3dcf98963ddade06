// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/settings_window.h"

#include "common/frequency.h"
#include "common/paths.h"
#include "common/ui/language_menu.h"
#include "common/ui/theme.h"
#include "common/ui/window_keys.h"
#include "logger/log/current_event.h"
#include "logger/log/event_files.h"
#include "logger/server/event_server.h"
#include "logger/server/secret_mask.h"
#include "logger/server/server_settings.h"
#include "logger/ui/rig_settings_row.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <thread>

namespace logger {

namespace {

// Builds the station settings form and moves its values between the widgets and the owner's
// settings map. The widgets are made first and loaded afterwards. A mode picked by the user
// refills the bands and takes the first, which in turn sets the frequency; loading bypasses this
// chain so that saved values survive. A save checks the fields that can be refused before it
// changes the map, then writes the file and refreshes the main window. The server test runs on a
// detached thread and answers through the inbox.
constexpr int label_width = 120;
constexpr int field_width = 200;
constexpr int row_height = 30;

// The event used when the settings name none, and the one that hapus_event_terpilih refuses to
// delete.
const QString daily_log = QString::fromLatin1(daily_log_event);

// An option menu shows its choice even when the choice is not among its values (a band kept in
// the settings file that the mode does not offer): such a choice is shown as the placeholder.
void set_choice(QComboBox* menu, const QString& choice) {
    const int index = menu->findText(choice);
    menu->setPlaceholderText(index < 0 ? choice : QString());
    menu->setCurrentIndex(index);
}

// The counterpart of set_choice, which keeps an off-list choice in the placeholder. A saved band
// "6m" under SSB has index -1 and is read back as "6m", so a save does not lose it.
QString choice_of(const QComboBox* menu) {
    return menu->currentIndex() >= 0 ? menu->currentText() : menu->placeholderText();
}

// The choice is set last, because filling an empty menu can select its first item.
void set_values(QComboBox* menu, const QStringList& values, const QString& choice) {
    menu->clear();
    menu->addItems(values);
    set_choice(menu, choice);
}

QComboBox* make_option_menu(const QString& object_name) {
    auto* menu = new QComboBox;
    menu->setObjectName(object_name);
    menu->setFixedSize(field_width, row_height);
    // An off-list choice reads like any other, not like a hint.
    QPalette palette = menu->palette();
    palette.setColor(QPalette::PlaceholderText, Qt::white);
    menu->setPalette(palette);
    return menu;
}

QLineEdit* make_entry(const QString& object_name, const QString& placeholder, bool upper_case) {
    auto* entry = new QLineEdit;
    entry->setObjectName(object_name);
    entry->setPlaceholderText(placeholder);
    entry->setFixedSize(field_width, row_height);
    if (upper_case) {
        common_ui::force_upper_case(entry);
    }
    return entry;
}

} // namespace

// The keys handed to the owner's save. A setting that save_and_close newly puts into the map has
// to be listed here as well, or the change stays in memory only.
const common::SettingsKeys& station_settings_keys() {
    static const common::SettingsKeys keys = {"event_name", "my_call",   "operator",     "my_grid",
                                              "freq",       "mode",      "band",         "rig_model",
                                              "rig_port",   "rig_speed", "event_server", "language"};
    return keys;
}

// Centres a window of 85% of the screen's height, at most 720. On 1920x1080 the height is min(720,
// 918) = 720, left is 960 - 275 = 685 and top is 540 - 360 = 180. On 1366x768 the height is 652,
// cut down from 652.8, at left 408 and top 58.
QRect settings_window_geometry(const QSize& screen) {
    constexpr int width = 550;
    const int height = std::min(720, static_cast<int>(screen.height() * 0.85));
    const int left = screen.width() / 2 - width / 2;
    const int top = screen.height() / 2 - height / 2;
    return QRect(left, top, width, height);
}

// A given parent takes precedence over the owner's widget. The window stays above others, so its
// message boxes take it as their parent to appear over it and not behind.
SettingsWindow::SettingsWindow(SettingsOwner* owner, QWidget* parent)
    : QWidget(parent != nullptr ? parent : owner->owner_widget(), Qt::Window | Qt::WindowStaysOnTopHint),
      owner_(owner) {
    setObjectName(QStringLiteral("settings_window"));
    common_ui::close_on_escape(this);
    setWindowTitle(tr("Station & Event Settings"));

    // The parent's screen is used so that the window opens on the same monitor; without any screen
    // the default size and place remain.
    QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->geometry();
        const QRect geometry = settings_window_geometry(area.size());
        resize(geometry.size());
        // The computed place is relative to the screen's own corner. On a second monitor that
        // begins at x = 1920, a left of 685 becomes 2605.
        move(area.topLeft() + geometry.topLeft());
    }

    // Has to come before the loading, which writes into the widgets created here.
    setup_ui();
    load_current_values();
}

// The frequency in MHz proposed when a band is picked. Names are in lower case, because
// update_freq_by_band lowers the band before it compares.
const std::vector<std::pair<QString, QString>>& SettingsWindow::band_freq_defaults() {
    static const std::vector<std::pair<QString, QString>> defaults = {
        {QStringLiteral("2m"), QStringLiteral("144.500")},
        {QStringLiteral("70cm"), QStringLiteral("430.000")},
        {QStringLiteral("10m"), QStringLiteral("28.400")},
        {QStringLiteral("11m"), QStringLiteral("27.205")},
        {QStringLiteral("15m"), QStringLiteral("21.250")},
        {QStringLiteral("20m"), QStringLiteral("14.250")},
        {QStringLiteral("40m"), QStringLiteral("7.150")},
        {QStringLiteral("80m"), QStringLiteral("3.850")},
    };
    return defaults;
}

// Widgets are created without a parent and get one when their layout is attached. Heading and
// scroll area are fixed parts of the window; the form and the save button scroll together.
void SettingsWindow::setup_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* heading = new QLabel(tr("CONFIGURATION"));
    heading->setObjectName(QStringLiteral("heading_label"));
    heading->setFont(common_ui::ui_font(18, true));
    heading->setAlignment(Qt::AlignCenter);
    heading->setContentsMargins(0, 15, 0, 15);
    root->addWidget(heading);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settings_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* scroll_holder = new QVBoxLayout;
    scroll_holder->setContentsMargins(10, 0, 10, 0);
    scroll_holder->addWidget(scroll);
    root->addLayout(scroll_holder, 1);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("settings_content"));
    scroll->setWidget(content);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    content_layout->setSpacing(0);

    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("settings_form"));
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    content_layout->addWidget(form);

    int row = 0;
    // Puts a label and its field into columns 0 and 1 and moves on to the next row. A button meant
    // for column 2 of the same row therefore has to be added before this is called.
    const auto add_row = [&](const QString& label_text, QWidget* field) {
        auto* label = new QLabel(label_text);
        label->setFixedSize(label_width, row_height);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };

    event_menu_ = make_option_menu(QStringLiteral("event_menu"));
    // textActivated is emitted only for a pick by the user, so filling the menus from code does
    // not overwrite the entry; the mode and band menus depend on this too.
    connect(event_menu_, &QComboBox::textActivated, this, &SettingsWindow::sync_event_entry);
    auto* delete_button = new QPushButton(tr("Hapus Event"));
    delete_button->setObjectName(QStringLiteral("delete_event_button"));
    delete_button->setFixedSize(100, row_height);
    common_ui::style_button(delete_button, QStringLiteral("#c0392b"), QStringLiteral("#e74c3c"));
    connect(delete_button, &QPushButton::clicked, this, &SettingsWindow::hapus_event_terpilih);
    grid->addWidget(delete_button, row, 2);
    add_row(tr("Pilih Event Ada :"), event_menu_);

    event_entry_ = make_entry(QStringLiteral("event_entry"), tr("Misal: HUT_SULTENG"), true);
    add_row(tr("Buat Event Baru :"), event_entry_);
    my_call_entry_ = make_entry(QStringLiteral("my_call_entry"), QString(), true);
    add_row(tr("My Call :"), my_call_entry_);
    operator_entry_ = make_entry(QStringLiteral("operator_entry"), tr("Callsign Operator"), true);
    add_row(tr("Operator :"), operator_entry_);
    grid_entry_ = make_entry(QStringLiteral("grid_entry"), QString(), true);
    add_row(tr("My Grid :"), grid_entry_);

    mode_menu_ = make_option_menu(QStringLiteral("mode_menu"));
    // The modes come from the owner's table, the same one that update_band_list searches, so each
    // mode offered here is found there.
    for (const auto& [mode, bands] : owner_->logic()) {
        mode_menu_->addItem(mode);
    }
    connect(mode_menu_, &QComboBox::textActivated, this, &SettingsWindow::update_band_list);
    add_row(tr("Mode :"), mode_menu_);

    band_menu_ = make_option_menu(QStringLiteral("band_menu"));
    // Only a first filling: load_current_values replaces it with the bands of the saved mode.
    band_menu_->addItems({QStringLiteral("40m"), QStringLiteral("15m"), QStringLiteral("20m")});
    connect(band_menu_, &QComboBox::textActivated, this, &SettingsWindow::update_freq_by_band);
    add_row(tr("Band :"), band_menu_);

    freq_entry_ = make_entry(QStringLiteral("freq_entry"), QString(), false);
    add_row(tr("Freq (MHz) :"), freq_entry_);

    // Each language by its own name; the choice takes effect at the next start.
    language_menu_ = make_option_menu(QStringLiteral("language_menu"));
    common_ui::fill_language_menu(language_menu_);
    add_row(tr("Bahasa :"), language_menu_);

    // Owned by the window but not a widget itself: its fields are placed one by one, and the
    // grid's widget becomes their parent.
    rig_row_ = new RigSettingsRow(this);
    grid->addWidget(rig_row_->test_button(), row, 2);
    add_row(tr("Rig :"), rig_row_->model_menu());
    grid->addWidget(rig_row_->speed_menu(), row, 2);
    add_row(tr("Port rig :"), rig_row_->port_entry());
    // The result takes columns 1 and 2 of a row of its own, and the increment leaves `row` at the
    // first free one.
    grid->addWidget(rig_row_->result_label(), row++, 1, 1, 2);
    // Takes the row by value and fills two rows, so a field added after this call would have to
    // start at row + 2.
    add_server_rows(grid, row);
    // The empty column 3 takes the spare width, which keeps the fields together at the left.
    grid->setColumnStretch(3, 1);

    // "&&" shows one "&" rather than marking a shortcut key.
    auto* save_button = new QPushButton(tr("Save && Switch Event"));
    save_button->setObjectName(QStringLiteral("save_button"));
    save_button->setFixedHeight(40);
    common_ui::style_button(save_button, QStringLiteral("green"), QStringLiteral("#006400"));
    connect(save_button, &QPushButton::clicked, this, &SettingsWindow::save_and_close);
    auto* save_holder = new QVBoxLayout;
    save_holder->setContentsMargins(20, 20, 20, 20);
    save_holder->addWidget(save_button);
    content_layout->addLayout(save_holder);
    content_layout->addStretch(1);
}

// Fills `row` with the label, entry and test button, and the row below with the answer, which is
// hidden until there is one.
void SettingsWindow::add_server_rows(QGridLayout* grid, int row) {
    auto* label = new QLabel(tr("Server event :"));
    label->setFixedSize(label_width, row_height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    event_server_entry_ =
        make_entry(QStringLiteral("event_server_entry"), tr("host=... dbname=... user=..."), false);
    event_server_entry_->setToolTip(
        tr("Connection string PostgreSQL, tanpa password (password di ~/.pgpass). "
           "Kosong: event hanya di file lokal."));
    event_server_test_button_ = new QPushButton(tr("Tes"));
    event_server_test_button_->setObjectName(QStringLiteral("event_server_test_button"));
    event_server_test_button_->setFixedSize(100, row_height);
    common_ui::style_button(event_server_test_button_, QLatin1String(common_ui::theme::accent),
                            QLatin1String(common_ui::theme::accent_hover));
    connect(event_server_test_button_, &QPushButton::clicked, this, &SettingsWindow::test_event_server);
    grid->addWidget(label, row, 0);
    grid->addWidget(event_server_entry_, row, 1);
    grid->addWidget(event_server_test_button_, row, 2);

    event_server_answer_ = new QLabel;
    event_server_answer_->setObjectName(QStringLiteral("event_server_answer"));
    event_server_answer_->setWordWrap(true);
    event_server_answer_->setTextFormat(Qt::PlainText);
    // A wrapping label needs a known width to work out its height: 120 + 200 + 100 for the three
    // columns and 2 * 10 for the gaps, 440 in all.
    event_server_answer_->setFixedWidth(label_width + field_width + 100 + 2 * 10);
    event_server_answer_->hide();
    grid->addWidget(event_server_answer_, row + 1, 0, 1, 3);
}

void SettingsWindow::show_server_answer(const QString& text, bool ok) {
    // An error can repeat parts of the typed connection string, so the text is masked here, where
    // every answer passes.
    event_server_answer_->setText(mask_secrets(text));
    event_server_answer_->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                            .arg(ok ? QStringLiteral("#2ecc71") : QStringLiteral("#e74c3c")));
    event_server_answer_->show();
}

// Tests what is typed, not what is saved. An empty entry is a valid choice and is answered at
// once; a string that does not parse is answered with its error. Neither starts a thread.
void SettingsWindow::test_event_server() {
    const QString conninfo = event_server_entry_->text().trimmed();
    if (conninfo.isEmpty()) {
        show_server_answer(tr("Server event kosong: event hanya di file lokal."), true);
        return;
    }
    if (const auto options = event_server_options(conninfo); !options) {
        show_server_answer(options.error(), false);
        return;
    }
    // The same conversion as in save_and_close, so the test asks for the event that a save would
    // use: "hut sulteng" becomes "HUT_SULTENG".
    const QString event = event_entry_->text().replace(QLatin1Char(' '), QLatin1Char('_')).toUpper();
    // Numbers the test. The callback holds its own number and compares it with the newest when the
    // answer arrives.
    const quint64 test = ++server_test_;
    show_server_answer(tr("Menghubungi server..."), true);
    auto channel = inbox_.channel();
    const auto answered = [this, test](const common::Result<QString>& answer) {
        if (test == server_test_) { // an older test's answer is not shown over a newer one
            show_server_answer(answer ? answer.value() : answer.error(), answer.ok());
        }
    };
    try {
        // Detached: a server that does not answer must not hold the window or the program.
        std::thread([conninfo, event, channel, answered] {
            // This can block for long, so it works on captured copies only. The callback touches
            // the label and is therefore posted through the channel.
            const common::Result<QString> answer = probe_event_server(conninfo, event);
            channel->post([answered, answer] { answered(answer); });
        }).detach();
    } catch (const std::system_error& e) {
        // The thread could not be started, so no answer will be posted and the error is shown from
        // here.
        show_server_answer(QString::fromUtf8(e.what()), false);
    }
}

// The owner's services must hold message boxes, as the pointer is dereferenced as it is.
common_ui::MessageBoxes& SettingsWindow::boxes() const {
    return *owner_->services().boxes;
}

// The folder is found from the working directory at each call; listing and deleting both use it,
// so they see the same files.
QString SettingsWindow::logs_dir() const {
    return QDir(common::working_dir()).filePath(QStringLiteral("logs"));
}

QStringList SettingsWindow::get_logs_list() const {
    return list_events(logs_dir());
}

void SettingsWindow::sync_event_entry(const QString& event) {
    event_entry_->setText(event);
}

// An unknown mode or one without bands falls back to 40m, so first() never meets an empty list.
// Picking FM offers 2m and 70cm, chooses 2m and thereby sets 144.500.
void SettingsWindow::update_band_list(const QString& mode) {
    const QStringList* bands = bands_of(owner_->logic(), mode);
    const QStringList values =
        bands != nullptr && !bands->isEmpty() ? *bands : QStringList{QStringLiteral("40m")};
    set_values(band_menu_, values, values.first());
    // Called directly, because setting the band from code emits no textActivated.
    update_freq_by_band(values.first());
}

// "2M" and "2m" both give 144.500. A band without a proposal leaves the typed frequency as it is.
void SettingsWindow::update_freq_by_band(const QString& band) {
    const QString key = band.toLower();
    for (const auto& [name, freq] : band_freq_defaults()) {
        if (name == key) {
            freq_entry_->setText(freq);
            return;
        }
    }
}

void SettingsWindow::load_current_values() {
    const common::SettingsMap& settings = owner_->settings_map();
    const QString event = common::text_member(settings, "event_name", daily_log);
    // The saved event is shown even when the folder has no files for it; set_choice then puts it
    // in the placeholder.
    set_values(event_menu_, get_logs_list(), event);
    event_entry_->setText(event);
    my_call_entry_->setText(common::text_member(settings, "my_call", QStringLiteral("N0CALL")));
    operator_entry_->setText(common::text_member(settings, "operator", QStringLiteral("N0CALL")));
    grid_entry_->setText(common::text_member(settings, "my_grid", QStringLiteral("OI33")));
    freq_entry_->setText(common::text_member(settings, "freq", QStringLiteral("7.135")));

    const QString mode = common::text_member(settings, "mode", QStringLiteral("SSB"));
    set_choice(mode_menu_, mode);
    const QStringList* bands = bands_of(owner_->logic(), mode);
    // A saved band that the mode does not offer is kept here, whereas update_band_list goes to the
    // first one offered.
    set_values(band_menu_, bands != nullptr ? *bands : QStringList{QStringLiteral("40m")},
               common::text_member(settings, "band", QStringLiteral("40m")));
    rig_row_->load(settings);
    event_server_entry_->setText(event_server_setting(settings));
    common_ui::show_language(language_menu_, settings);
}

// Deletes the files of the event chosen in the menu; the name typed below it plays no part. The
// steps run from refusal and question to the deletion, and only then are settings and menus
// changed, so that a cancelled or failed deletion leaves them as they were.
void SettingsWindow::hapus_event_terpilih() {
    const QString event = choice_of(event_menu_);
    // The daily log is what the settings fall back to below, so it must stay available.
    if (event == daily_log) {
        boxes().warning(this, tr("Peringatan"),
                        tr("DAILY_LOG adalah log bawaan utama dan tidak boleh dihapus!"));
        return;
    }
    const QString question = tr("Apakah Anda yakin ingin menghapus Event: '%1'?\nSemua data log JSON dan "
                                "ADIF terkait event ini akan dihapus permanen!")
                                 .arg(event);
    if (!boxes().question(this, tr("Konfirmasi Hapus"), question)) {
        return;
    }

    const common::Status deleted = delete_event_files(logs_dir(), event);
    if (!deleted) {
        boxes().error(this, tr("Error"), tr("Gagal menghapus file event: %1").arg(deleted.error()));
        return;
    }
    boxes().information(this, tr("Sukses"), tr("Event '%1' berhasil dihapus.").arg(event));

    common::SettingsMap& settings = owner_->settings_map();
    // Only the event in use needs a replacement; after deleting another one the settings stay
    // untouched.
    if (common::text_member(settings, "event_name") == event) {
        common::set_setting(settings, "event_name", daily_log_event);
        // A failed write is reported by the owner; the switch to DAILY_LOG holds in memory, and the
        // main window must follow it either way, as the event's files are gone.
        owner_->save_to_file(this, {"event_name"});
    }

    // Read from the folder again, now without the deleted event. first() needs at least one name
    // in the list.
    const QStringList events = get_logs_list();
    set_values(event_menu_, events, events.first());
    sync_event_entry(events.first());
    // Comes after the settings have changed, so the main window picks up the event that is now in
    // use.
    owner_->refresh_app_state();
}

// The checks run first and each returns at its first refusal, so a refused form leaves the
// settings map unchanged and the window open. Only then do all values go into the map, the file
// and the main window, in that order.
void SettingsWindow::save_and_close() {
    // Spaces become underscores before the check, so "hut sulteng" is checked and saved as
    // "HUT_SULTENG".
    const QString new_event = event_entry_->text().replace(QLatin1Char(' '), QLatin1Char('_')).toUpper();
    if (new_event.isEmpty()) {
        boxes().error(this, tr("Error"), tr("Nama Event tidak boleh kosong!"));
        return;
    }
    // The event name becomes the name of the event's files in "logs".
    if (!is_valid_event_name(new_event)) {
        boxes().error(this, tr("Error"), tr("Nama Event tidak valid: %1").arg(shown_event_name(new_event)));
        return;
    }

    // Into every ADIF line as FREQ: a number, with a dot.
    const std::optional<QString> freq = common::normalized_frequency(freq_entry_->text());
    if (!freq) {
        boxes().error(this, tr("Error"), tr("Frekuensi tidak valid: %1").arg(freq_entry_->text()));
        return;
    }

    // Has to come before rig_row_->store, which would quietly save the default model in place of
    // an unreadable one.
    if (const std::optional<QString> refused = rig_row_->refusal()) {
        boxes().error(this, tr("Error"), *refused);
        return;
    }
    // A password never reaches settings.json: the box says where it belongs.
    const QString event_server = event_server_entry_->text().trimmed();
    // An empty string is allowed and means local files only, so only a typed one is parsed.
    if (!event_server.isEmpty()) {
        if (const auto options = event_server_options(event_server); !options) {
            // The parser's error may quote the string with its password, so it is masked before it
            // is shown.
            boxes().error(this, tr("Error"), mask_secrets(options.error()));
            return;
        }
    }

    const QString my_call = my_call_entry_->text().toUpper();
    const QString op = operator_entry_->text().toUpper();
    common::SettingsMap& settings = owner_->settings_map();
    common::set_setting(settings, "event_name", common::utf8(new_event));
    common::set_setting(settings, "my_call", common::utf8(my_call));
    // An empty operator means that the station's own call is operating: with my call N0CALL the
    // operator is saved as N0CALL too.
    common::set_setting(settings, "operator", common::utf8(op.isEmpty() ? my_call : op));
    common::set_setting(settings, "my_grid", common::utf8(grid_entry_->text().toUpper()));
    common::set_setting(settings, "freq", common::utf8(*freq));
    // choice_of also returns a mode or band that is only in the placeholder, so saving an
    // unchanged form keeps an off-list value.
    common::set_setting(settings, "mode", common::utf8(choice_of(mode_menu_)));
    common::set_setting(settings, "band", common::utf8(choice_of(band_menu_)));
    rig_row_->store(settings);
    // Files stay the default: a station that never set a server gets no key for it.
    if (!event_server.isEmpty() || settings.contains(event_server_key)) {
        // An emptied entry overwrites an existing key with an empty string, because skipping it
        // would leave the old server in use.
        common::set_setting(settings, event_server_key, common::utf8(event_server));
    }
    common_ui::store_language(language_menu_, settings);

    // Passes this window as the parent of the error box and only the keys of this form, so other
    // settings in the file are not written from here.
    const bool saved = owner_->save_to_file(this, station_settings_keys());
    // The new values are in effect either way; after a failed write the window stays open so that
    // the save can be tried again.
    owner_->refresh_app_state();
    if (saved) {
        close();
    }
}

} // namespace logger
