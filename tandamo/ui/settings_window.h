// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings_store.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QComboBox;
class QPushButton;
class QSlider;

namespace tandamo {

class LoggerApp;
class PreviewCanvas;

// Where the layout window stands on a screen of `screen` size: 950 wide, min(850, 85 % of the
// screen) high, centred.
QRect layout_window_geometry(const QSize& screen);

// The card layout window: callsign and name colours, the positions of callsign, name and data box,
// and a live preview at 0.6 scale that is the card itself, drawn by the card renderer from the
// window's current values and a sample contact. Changes stay in the window until "SAVE SETTINGS".
class SettingsWindow final : public QWidget {
    Q_OBJECT

public:
    // The settings keys that this window sets, in this order.
    static const common::SettingsKeys& layout_keys();

    explicit SettingsWindow(LoggerApp* parent);

    void pick_call_color();
    void pick_name_color();
    QWidget* create_slider_field(const QString& label, const char* key, int low, int high);
    void on_slider_move(int value, QLabel* value_label);
    void update_preview();
    void save_settings();

    // The settings the card would be drawn with now: the saved map with the window's values.
    common::Json current_settings() const;
    // The contact the preview shows: the newest contact of the list, as its card shows it; in an
    // empty list a worked station's sample with "PREVIEW NAME", and now as its time.
    const common::Json& sample_contact() const { return sample_contact_; }
    // The card that the preview shows with `settings`.
    QImage preview_card(const common::Json& settings) const;

    const QString& call_color() const { return call_color_; }
    const QString& name_color() const { return name_color_; }
    PreviewCanvas* preview() const { return preview_; }

private:
    // Opens the colour picker on `color`; a choice becomes the colour, fills its button and repaints.
    void pick_color(QString& color, QPushButton* button, const QString& title);
    QPushButton* color_button(const QString& text, const char* name, const QString& color);

    LoggerApp* owner_;
    QString call_color_;
    QString name_color_;
    QPushButton* call_color_button_ = nullptr;
    QPushButton* name_color_button_ = nullptr;
    // In the order of the form: call_x, call_y, name_x, name_y, box_x, box_y.
    std::vector<std::pair<const char*, QSlider*>> sliders_;
    PreviewCanvas* preview_ = nullptr;
    QComboBox* language_menu_ = nullptr;
    common::Json sample_contact_;
    // Replaces the event log's name for the sample of an empty list.
    std::optional<QString> sample_name_;
};

} // namespace tandamo
