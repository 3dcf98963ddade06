// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/ui/settings_window.h"

#include "common/ui/language_menu.h"
#include "common/ui/theme.h"
#include "common/ui/window_keys.h"
#include "tandamo/cards/card_renderer.h"
#include "tandamo/ui/logger_app.h"
#include "tandamo/ui/preview_canvas.h"

#include <QColor>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tandamo {

using common::text_member;

namespace {

QLabel* styled_label(const QString& text, int size, bool bold, const char* color = nullptr) {
    auto* label = new QLabel(text);
    label->setFont(common_ui::ui_font(size, bold));
    if (color != nullptr) {
        label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
    }
    return label;
}

// Derives the button's second colour from the chosen one by dividing its brightness by 1.15, so
// the pair stays matched whatever colour is picked.
void fill_color_button(QPushButton* button, const QString& color) {
    common_ui::style_button(button, color, QColor::fromString(color).darker(115).name(),
                            QStringLiteral("#000000"));
}

// A stand-in for a worked station when the list is empty; not the station's own call, which a card
// never shows.
constexpr const char* sample_call = "YB1ABC";

} // namespace

// The result is relative to the screen's own corner. For 1920 x 1080, 85 % of the height is 918,
// so the cap of 850 applies and the window stands at (485, 115). For 1366 x 768 the height is 652
// and the corner (208, 58).
QRect layout_window_geometry(const QSize& screen) {
    constexpr int width = 950;
    const int height = std::min(850, static_cast<int>(screen.height() * 0.85));
    return QRect(screen.width() / 2 - width / 2, screen.height() / 2 - height / 2, width, height);
}

// Takes the sample contact and colours first, because the form's buttons are filled with them,
// then builds the scrolling panel on the left and the preview on the right. The first picture is
// drawn at the very end, when the sliders and the canvas all exist.
SettingsWindow::SettingsWindow(LoggerApp* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), owner_(parent) {
    setObjectName(QStringLiteral("settings_window"));
    common_ui::close_on_escape(this);
    // Closing destroys the window, so nothing may use it, or a pointer to it, after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Settings & QSL Preview"));
    // Kept inside the screen, so that SAVE SETTINGS is reachable on a small one: the left panel scrolls.
    QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        const QRect geometry = layout_window_geometry(area.size());
        resize(geometry.size());
        // The geometry assumes a screen starting at (0, 0). Adding the available area's corner
        // puts the window on the right monitor and clear of a task bar at the top or left.
        move(area.topLeft() + geometry.topLeft());
    } else {
        resize(950, 850);
    }

    const common::Json& settings = owner_->app_settings;
    const AdifContacts& listed = owner_->contact_model().contact_list();
    if (!listed.empty()) {
        // For a real contact sample_name_ stays unset, so preview_card leaves the choice of name
        // to the renderer.
        sample_contact_ = listed.at(listed.size() - 1);
    } else {
        // The time is taken in UTC and written as ADIF does: eight digits for the date and six for
        // the time, without separators.
        const QDateTime now = owner_->services().clock->now_utc();
        sample_contact_ = {{"CALL", sample_call},
                           {"QSO_DATE", common::utf8(now.toString(QStringLiteral("yyyyMMdd")))},
                           {"TIME_ON", common::utf8(now.toString(QStringLiteral("HHmmss")))},
                           {"MODE", "SSB"},
                           {"BAND", "40M"},
                           {"FREQ", "7.135"},
                           {"RST_SENT", "59"},
                           {"RST_RCVD", "59"},
                           {"GRIDSQUARE", "OI33"}};
        sample_name_ = tr("PREVIEW NAME");
    }
    // The window starts from the card: what the settings lack starts where the card puts it.
    call_color_ = card_color(settings, "call_color").name(QColor::HexRgb);
    name_color_ = card_color(settings, "name_color").name(QColor::HexRgb);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settings_panel"));
    scroll->setFixedWidth(400);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The selector names the panel's own object, so that the background and border do not spread
    // to the widgets inside it.
    scroll->setStyleSheet(QStringLiteral("#settings_panel { background: %1; border-radius: 6px; }")
                              .arg(QLatin1String(common_ui::theme::frame)));
    auto* panel = new QWidget;
    auto* form = new QVBoxLayout(panel);
    form->setContentsMargins(0, 10, 0, 10);
    form->setSpacing(10);

    auto* title = styled_label(tr("CONFIGURATION"), 18, true);
    title->setAlignment(Qt::AlignCenter);
    form->addWidget(title);

    auto* status = new QHBoxLayout;
    status->setSpacing(0);
    status->addStretch(1);
    status->addWidget(
        styled_label(tr("Event: %1").arg(text_member(settings, "event_name", QStringLiteral("DAILY"))), 13,
                     true, "#f39c12"));
    status->addWidget(
        styled_label(tr(" / My Call: %1").arg(text_member(settings, "my_call", QStringLiteral("N0CALL"))), 13,
                     true, "#3b8ed0"));
    status->addStretch(1);
    form->addLayout(status);

    auto* colors_title = styled_label(tr("TEXT COLORS"), 14, true, "#f39c12");
    colors_title->setAlignment(Qt::AlignCenter);
    form->addWidget(colors_title);
    call_color_button_ = color_button(tr("PILIH WARNA CALLSIGN"), "call_color_button", call_color_);
    connect(call_color_button_, &QPushButton::clicked, this, &SettingsWindow::pick_call_color);
    name_color_button_ = color_button(tr("PILIH WARNA NAMA"), "name_color_button", name_color_);
    connect(name_color_button_, &QPushButton::clicked, this, &SettingsWindow::pick_name_color);
    for (QPushButton* button : {call_color_button_, name_color_button_}) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(20, 0, 20, 0);
        row->addWidget(button);
        form->addLayout(row);
    }

    auto* position_title = styled_label(tr("ADJUST POSITION (SLIDER)"), 14, true, "#f39c12");
    position_title->setAlignment(Qt::AlignCenter);
    form->addSpacing(10);
    form->addWidget(position_title);
    // The upper limits are the card's coordinate range of 800 x 450; at 0.6 scale this is the 480
    // x 270 canvas. The keys are string literals because sliders_ keeps the bare pointers. A row
    // added or removed here also changes the count that update_preview waits for.
    const struct {
        const char* label;
        const char* key;
        int high;
    } fields[] = {
        {"Callsign X:", "call_x", 800}, {"Callsign Y:", "call_y", 450}, {"My Name X:", "name_x", 800},
        {"My Name Y:", "name_y", 450},  {"Data Box X:", "box_x", 800},  {"Data Box Y:", "box_y", 450},
    };
    for (const auto& field : fields) {
        form->addWidget(create_slider_field(QLatin1String(field.label), field.key, 0, field.high));
    }

    // The language of both programs, from their next start.
    auto* language_row = new QHBoxLayout;
    language_row->setContentsMargins(20, 10, 20, 0);
    language_row->addWidget(styled_label(tr("Bahasa :"), 12, false));
    language_menu_ = new QComboBox;
    language_menu_->setObjectName(QStringLiteral("language_menu"));
    language_menu_->setFixedHeight(28);
    common_ui::fill_language_menu(language_menu_);
    common_ui::show_language(language_menu_, settings);
    language_row->addWidget(language_menu_, 1);
    form->addLayout(language_row);

    auto* save = new QPushButton(tr("SAVE SETTINGS"));
    save->setObjectName(QStringLiteral("save_settings_button"));
    save->setFont(common_ui::ui_font(13, true));
    save->setFixedHeight(40);
    common_ui::style_button(save, QStringLiteral("#28a745"), QStringLiteral("#218838"));
    connect(save, &QPushButton::clicked, this, &SettingsWindow::save_settings);
    auto* save_row = new QHBoxLayout;
    save_row->setContentsMargins(20, 30, 20, 30);
    save_row->addWidget(save);
    form->addLayout(save_row);
    form->addStretch(1);
    // The panel is handed over only once its layout is in place, as QScrollArea requires; from
    // here the scroll area owns it.
    scroll->setWidget(panel);

    auto* left = new QVBoxLayout;
    left->setContentsMargins(10, 10, 10, 10);
    left->addWidget(scroll);
    grid->addLayout(left, 0, 0);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(10, 10, 10, 10);
    right->setSpacing(10);
    auto* preview_title = styled_label(tr("LIVE PREVIEW (Canvas Scale)"), 14, true);
    preview_title->setAlignment(Qt::AlignCenter);
    right->addWidget(preview_title);
    preview_ = new PreviewCanvas;
    preview_->setObjectName(QStringLiteral("preview"));
    right->addWidget(preview_, 0, Qt::AlignHCenter);
    right->addStretch(1);
    grid->addLayout(right, 0, 1);

    // Nothing has been drawn up to here, since the sliders got their start values before their
    // signals were connected.
    update_preview();
}

QPushButton* SettingsWindow::color_button(const QString& text, const char* name, const QString& color) {
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setFixedHeight(28);
    fill_color_button(button, color);
    return button;
}

// Builds one labelled slider and registers it in sliders_, from which current_settings reads it
// back. A saved position outside the range starts at the nearest end: a call_x of 900 shows as
// 800, and 800 is what a save then writes.
QWidget* SettingsWindow::create_slider_field(const QString& label, const char* key, int low, int high) {
    const int start = std::clamp(card_position(owner_->app_settings, key), low, high);
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("%1_field").arg(QLatin1String(key)));
    frame->setStyleSheet(QStringLiteral("#%1_field { background: #2b2b2b; }").arg(QLatin1String(key)));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(10, 5, 10, 5);
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->addWidget(styled_label(label, 12, false));
    top->addStretch(1);
    auto* value_label = styled_label(QString::number(start), 12, true, "#3b8ed0");
    value_label->setObjectName(QStringLiteral("%1_value").arg(QLatin1String(key)));
    // Wide enough for the largest value, so that the label never jumps while dragging.
    value_label->setMinimumWidth(value_label->fontMetrics().horizontalAdvance(QString::number(high)));
    value_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(value_label);
    column->addLayout(top);

    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("%1_slider").arg(QLatin1String(key)));
    slider->setRange(low, high);
    slider->setSingleStep(1);
    // The value is set before the connection below, so that building the form does not start a
    // redraw for each slider.
    slider->setValue(start);
    connect(slider, &QSlider::valueChanged, this,
            [this, value_label](int value) { on_slider_move(value, value_label); });
    column->addWidget(slider);
    // Only the pointer to the key is stored, so the text must outlive the window, as a string
    // literal does.
    sliders_.emplace_back(key, slider);
    return frame;
}

// Slider moves change no stored setting: the new value stays in the slider, and the redraw picks
// it up through current_settings.
void SettingsWindow::on_slider_move(int value, QLabel* value_label) {
    value_label->setText(QString::number(value));
    update_preview();
}

void SettingsWindow::pick_color(QString& color, QPushButton* button, const QString& title) {
    // The dialog belongs to this window, so it stays above it while the window is kept on top.
    const std::optional<QString> chosen = owner_->services().color_picker->pick(this, color, title);
    // A dismissed dialog and a text that is no colour both end up as an invalid QColor, so one
    // check covers them and the old colour stays.
    const QColor picked = chosen ? QColor::fromString(*chosen) : QColor();
    if (!picked.isValid()) {
        return;
    }
    // `color` refers to call_color_ or name_color_ itself, so this assignment changes the member.
    // The HexRgb form keeps it as "#rrggbb", without alpha, the same form the constructor starts
    // from.
    color = picked.name(QColor::HexRgb);
    fill_color_button(button, color);
    update_preview();
}

void SettingsWindow::pick_call_color() {
    pick_color(call_color_, call_color_button_, tr("Pilih Warna Callsign"));
}

void SettingsWindow::pick_name_color() {
    pick_color(name_color_, name_color_button_, tr("Pilih Warna Nama"));
}

// Starts from a full copy of the owner's settings, so that keys without a control here, such as
// event_name, still reach the renderer. The language is not set here, since the preview does not
// need it; save_settings adds it.
common::Json SettingsWindow::current_settings() const {
    common::Json settings = owner_->app_settings;
    common::set_setting(settings, "call_color", common::utf8(call_color_));
    common::set_setting(settings, "name_color", common::utf8(name_color_));
    for (const auto& [key, slider] : sliders_) {
        common::set_setting(settings, key, slider->value());
    }
    return settings;
}

void SettingsWindow::update_preview() {
    // While the form is being built some sliders or the canvas are still missing, and a card drawn
    // then would mix the window's values with saved ones. The 6 must match the number of rows in
    // the constructor's table.
    if (sliders_.size() != 6 || preview_ == nullptr) {
        return;
    }
    // The card as the renderer makes it, shrunk to the canvas: what the sliders show is where the
    // card puts it. The renderer keeps the resized background, so a redraw costs a card's drawing.
    const QImage card = preview_card(current_settings());
    const QSize size(PreviewCanvas::canvas_width, PreviewCanvas::canvas_height);
    QImage picture;
    if (card.isNull()) {
        // A background that cannot be decoded makes no card.
        picture = QImage(size, QImage::Format_RGB32);
        picture.fill(QColor(QStringLiteral("#2c3e50")));
    } else {
        // The aspect ratio is ignored so that the picture fills the canvas exactly, without a gap
        // from rounding.
        picture = card.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    preview_->set_picture(std::move(picture));
}

// Passes a name only for the made-up sample of an empty list; otherwise it uses the overload
// without one.
QImage SettingsWindow::preview_card(const common::Json& settings) const {
    return sample_name_ ? owner_->renderer().render_card(sample_contact_, settings, *sample_name_)
                        : owner_->renderer().render_card(sample_contact_, settings);
}

// Names what save_settings hands to save_to_file: the two colours, the six slider keys and the
// language. A new control in this window needs its key here as well as in current_settings.
const common::SettingsKeys& SettingsWindow::layout_keys() {
    static const common::SettingsKeys keys = {"call_color", "name_color", "call_x", "call_y",  "name_x",
                                              "name_y",     "box_x",      "box_y",  "language"};
    return keys;
}

void SettingsWindow::save_settings() {
    // The owner's settings are replaced in memory before the file is written, and they stay
    // replaced if writing fails. That is why refresh_app_state runs in both cases, bringing the
    // main window in line with them.
    owner_->app_settings = current_settings();
    common_ui::store_language(language_menu_, owner_->app_settings);
    // The box belongs to this window: it is kept on top and would hide a box of the main window.
    const bool saved = owner_->save_to_file(this, layout_keys());
    owner_->refresh_app_state();
    // On failure the window stays open with its values, so that the user can try again.
    if (!saved) {
        return;
    }
    owner_->services().boxes->information(this, tr("Success"), tr("Settings berhasil disimpan!"));
    // This comes last because closing also deletes the window.
    close();
}

} // namespace tandamo
