// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/rig_settings_row.h"

#include "common/band_plan.h"
#include "common/ui/theme.h"
#include "logger/ui/logger_app.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <thread>

namespace logger {

namespace {

// Turns what is typed or picked in the rig fields into settings, and back. chosen_model is the one
// reading of the menu's text: the speed menu's visibility, the refusal, the store and the test all
// rely on it. A form calls load first, and refusal before store, since store puts the default
// model in place of a text that names none. A test reads the rig on a detached thread and posts
// its answer through the inbox, where a sequence number drops outdated results.
constexpr int field_width = 200;
constexpr int row_height = 30;

// Accepts a positive whole number with spaces around it: " 12 " gives 12, while "0", "-1", "12a"
// and an empty text give nothing. load parses the saved speed with it too.
std::optional<int> model_number(const QString& text) {
    bool ok = false;
    const int model = text.trimmed().toInt(&ok);
    return ok && model > 0 ? std::optional(model) : std::nullopt;
}

// A rig that is neither this Hamlib's nor in its list still shows, by its number.
QString unknown_model_label(int number) {
    return RigSettingsRow::tr("Model %1").arg(number);
}

} // namespace

// The widgets are created without a parent; the form that adds them to its layout becomes their
// owner.
RigSettingsRow::RigSettingsRow(QObject* parent) : QObject(parent) {
    model_menu_ = new QComboBox;
    model_menu_->setObjectName(QStringLiteral("rig_model_menu"));
    model_menu_->setFixedSize(field_width, row_height);
    model_menu_->setEditable(true);
    // Typed text is a search, so Enter must not add it to the list as an entry without a model
    // number.
    model_menu_->setInsertPolicy(QComboBox::NoInsert);
    model_menu_->setMaxVisibleItems(15);
    model_menu_->setToolTip(tr("Pilih rig, atau ketik merek atau nama untuk mencari. "
                               "Hamlib NET rigctl: rig melalui rigctld."));
    for (const RigModel& model : rig_models()) {
        model_menu_->addItem(model.label(), model.number);
    }
    // Any part of the name finds the rig: "7300" gives "Icom IC-7300".
    model_menu_->completer()->setFilterMode(Qt::MatchContains);
    model_menu_->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    model_menu_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // Connected only after the list is filled: adding items can emit these signals, and
    // model_chosen uses the port and speed widgets, which do not exist yet. Typing changes the
    // text without changing the index, so both signals are needed.
    connect(model_menu_, &QComboBox::currentIndexChanged, this, &RigSettingsRow::model_chosen);
    connect(model_menu_, &QComboBox::editTextChanged, this, &RigSettingsRow::model_chosen);

    port_entry_ = new QLineEdit;
    port_entry_->setObjectName(QStringLiteral("rig_port_entry"));
    port_entry_->setToolTip(tr("host:port untuk rigctld, atau port serial (misal /dev/ttyUSB0)"));
    port_entry_->setFixedSize(field_width, row_height);

    speed_menu_ = new QComboBox;
    speed_menu_->setObjectName(QStringLiteral("rig_speed_menu"));
    speed_menu_->setFixedSize(100, row_height);
    speed_menu_->setToolTip(tr("Kecepatan port serial (baud)"));
    // The value 0 means that no speed is set: store then removes "rig_speed".
    speed_menu_->addItem(tr("Bawaan"), 0);
    for (const int speed : rig_speeds()) {
        speed_menu_->addItem(QString::number(speed), speed);
    }

    test_button_ = new QPushButton(tr("Tes"));
    test_button_->setObjectName(QStringLiteral("rig_test_button"));
    test_button_->setFixedSize(100, row_height);
    common_ui::style_button(test_button_, QLatin1String(common_ui::theme::accent),
                            QLatin1String(common_ui::theme::accent_hover));
    connect(test_button_, &QPushButton::clicked, this, &RigSettingsRow::test_rig);

    result_label_ = new QLabel;
    result_label_->setObjectName(QStringLiteral("rig_test_label"));
    result_label_->setTextFormat(Qt::PlainText);
    // One line of a fixed height, so that the form does not move as results come and go.
    result_label_->setFixedHeight(row_height);
    // Lets a long result be cut off instead of widening the form; show_result puts the full text
    // in the tooltip.
    result_label_->setMinimumWidth(1);
    // Sets the speed menu and the port hint for the initial choice, so it has to follow the
    // creation of both.
    model_chosen();
}

void RigSettingsRow::load(const common::SettingsMap& settings) {
    const int number = model_number(common::text_member(settings, "rig_model")).value_or(default_rig_model);
    int index = model_menu_->findData(number);
    // The added entry lets chosen_model turn the label back into the number, so a save keeps a
    // model that the list lacks.
    if (index < 0) {
        model_menu_->addItem(unknown_model_label(number), number);
        index = model_menu_->count() - 1;
    }
    model_menu_->setCurrentIndex(index);
    port_entry_->setText(common::text_member(settings, "rig_port"));
    // A missing or unreadable speed becomes 0, the first entry. A speed that is not in the list
    // gives index -1, which is raised to 0 below.
    const int speed =
        speed_menu_->findData(model_number(common::text_member(settings, "rig_speed")).value_or(0));
    speed_menu_->setCurrentIndex(std::max(speed, 0));
    // Needed even after setCurrentIndex, which emits nothing when the index was already the
    // current one.
    model_chosen();
}

// Tries a full name first, ignoring case, then a part found in exactly one name, then a plain
// number.
std::optional<int> RigSettingsRow::chosen_model() const {
    const QString text = model_menu_->currentText().trimmed();
    if (const int index = model_menu_->findText(text, Qt::MatchFixedString); index >= 0) {
        return model_menu_->itemData(index).toInt();
    }
    std::optional<int> only;
    int found = 0;
    // An empty text is contained in every name, so the search is skipped for it and the result is
    // nothing.
    for (int index = 0; index < model_menu_->count() && !text.isEmpty(); ++index) {
        if (model_menu_->itemText(index).contains(text, Qt::CaseInsensitive)) {
            only = model_menu_->itemData(index).toInt();
            ++found;
        }
    }
    // A part of two or more names is ambiguous and counts only as a number. Thus "12" gives the
    // rig when a single name contains it, but model 12 when several do or none does.
    return found == 1 ? only : model_number(text);
}

// isHidden tells whether the menu itself was hidden, so the answer is right even before the window
// is shown, when isVisible would still be false.
int RigSettingsRow::chosen_speed() const {
    return speed_menu_->isHidden() ? 0 : speed_menu_->currentData().toInt();
}

void RigSettingsRow::model_chosen() {
    const std::optional<int> number = chosen_model();
    const RigModel* model = number ? find_rig_model(*number) : nullptr;
    // A rig of unknown kind may be on a serial port: its speed stays to be set.
    const bool serial = model == nullptr || model->serial;
    speed_menu_->setHidden(!serial);
    port_entry_->setPlaceholderText(number == default_rig_model ? QString::fromLatin1(default_rig_port)
                                    : serial                    ? QStringLiteral("/dev/ttyUSB0")
                                                                : QString());
}

// Without a port there is no rig to save, so an unreadable model is no reason to refuse the form
// then.
std::optional<QString> RigSettingsRow::refusal() const {
    if (port_entry_->text().trimmed().isEmpty() || chosen_model()) {
        return std::nullopt;
    }
    return tr("Model rig tidak valid: %1").arg(model_menu_->currentText());
}

void RigSettingsRow::store(common::SettingsMap& settings) const {
    const QString port = port_entry_->text().trimmed();
    // The saved model and speed are left alone, so load offers the same rig again when a port is
    // next entered.
    if (port.isEmpty()) {
        settings.erase("rig_port");
        return;
    }
    common::set_setting(settings, "rig_model", chosen_model().value_or(default_rig_model));
    common::set_setting(settings, "rig_port", common::utf8(port));
    // A hidden menu also gives 0, so changing to a rig without a serial port drops the old speed.
    if (const int speed = chosen_speed(); speed > 0) {
        common::set_setting(settings, "rig_speed", speed);
    } else {
        settings.erase("rig_speed");
    }
}

void RigSettingsRow::test_rig() {
    const std::optional<int> model = chosen_model();
    if (!model) {
        show_result(tr("Model rig tidak valid: %1").arg(model_menu_->currentText()), QStringLiteral("red"));
        return;
    }
    // What is tested is what the save keeps: an empty port of rigctld's model is its usual address.
    if (port_entry_->text().trimmed().isEmpty() && *model == default_rig_model) {
        port_entry_->setText(QString::fromLatin1(default_rig_port));
    }
    // Plain values are gathered here because the thread must not touch the widgets.
    const RigSettings rig{*model, port_entry_->text().trimmed(), chosen_speed()};
    // If test 2 starts while test 1 is waiting, the answer of test 1 finds the counter at 2 and is
    // dropped.
    const quint64 sequence = ++test_sequence_;
    show_result(tr("Menghubungkan..."), QStringLiteral("orange"));
    auto done = [this, sequence](const common::Result<RigReading>& reading) {
        if (sequence != test_sequence_) {
            return;
        }
        if (reading) {
            show_result(tr("%1 MHz %2").arg(common::mhz_text(reading->freq_hz), reading->mode),
                        QStringLiteral("#2ecc71"));
        } else {
            show_result(tr("Gagal: %1").arg(reading.error()), QStringLiteral("red"));
        }
    };
    try {
        // The callback changes widgets, so the thread posts it through the channel instead of
        // calling it.
        std::thread([rig, channel = inbox_.channel(), done] {
            const common::Result<RigReading> reading = read_rig_once(rig);
            channel->post([done, reading] { done(reading); });
        }).detach();
    } catch (const std::system_error& e) {
        // std::thread throws when the system cannot start a thread; this is still the UI thread,
        // so the callback is run directly.
        done(common::Status::failure(QString::fromUtf8(e.what())));
    }
}

void RigSettingsRow::show_result(const QString& text, const QString& color) {
    result_label_->setText(text);
    result_label_->setToolTip(text);
    set_label_color(result_label_, color);
}

} // namespace logger
