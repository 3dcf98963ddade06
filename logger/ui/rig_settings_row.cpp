// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/rig_settings_row.h"

#include "common/band_plan.h"
#include "common/ui/theme.h"
#include "logger/ui/logger_app.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <thread>

namespace logger {

namespace {

std::optional<int> model_number(const QString& text) {
    bool ok = false;
    const int model = text.trimmed().toInt(&ok);
    return ok && model > 0 ? std::optional(model) : std::nullopt;
}

} // namespace

RigSettingsRow::RigSettingsRow(QObject* parent) : QObject(parent) {
    field_ = new QWidget;
    field_->setObjectName(QStringLiteral("rig_field"));
    field_->setFixedSize(200, 30);
    auto* layout = new QHBoxLayout(field_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    model_entry_ = new QLineEdit;
    model_entry_->setObjectName(QStringLiteral("rig_model_entry"));
    model_entry_->setPlaceholderText(tr("Model"));
    model_entry_->setToolTip(tr("Nomor model Hamlib (2: rigctld)"));
    model_entry_->setFixedSize(50, 30);
    port_entry_ = new QLineEdit;
    port_entry_->setObjectName(QStringLiteral("rig_port_entry"));
    port_entry_->setPlaceholderText(QString::fromLatin1(default_rig_port));
    port_entry_->setToolTip(tr("host:port untuk model 2, atau port serial"));
    port_entry_->setFixedHeight(30);
    layout->addWidget(model_entry_);
    layout->addWidget(port_entry_, 1);

    test_button_ = new QPushButton(tr("Tes"));
    test_button_->setObjectName(QStringLiteral("rig_test_button"));
    test_button_->setFixedSize(100, 30);
    common_ui::style_button(test_button_, QLatin1String(common_ui::theme::accent),
                            QLatin1String(common_ui::theme::accent_hover));
    connect(test_button_, &QPushButton::clicked, this, &RigSettingsRow::test_rig);

    result_label_ = new QLabel;
    result_label_->setObjectName(QStringLiteral("rig_test_label"));
    result_label_->setTextFormat(Qt::PlainText);
    // One line of a fixed height, so that the form does not move as results come and go.
    result_label_->setFixedHeight(30);
    result_label_->setMinimumWidth(1);
}

void RigSettingsRow::load(const common::SettingsMap& settings) {
    model_entry_->setText(common::text_member(settings, "rig_model", QString::number(default_rig_model)));
    port_entry_->setText(common::text_member(settings, "rig_port"));
}

std::optional<QString> RigSettingsRow::refusal() const {
    if (port_entry_->text().trimmed().isEmpty() || model_number(model_entry_->text())) {
        return std::nullopt;
    }
    return tr("Model rig tidak valid: %1").arg(model_entry_->text());
}

void RigSettingsRow::store(common::SettingsMap& settings) const {
    const QString port = port_entry_->text().trimmed();
    if (port.isEmpty()) {
        settings.erase("rig_port");
        return;
    }
    common::set_setting(settings, "rig_model",
                        model_number(model_entry_->text()).value_or(default_rig_model));
    common::set_setting(settings, "rig_port", common::utf8(port));
}

void RigSettingsRow::test_rig() {
    const std::optional<int> model = model_number(model_entry_->text());
    if (!model) {
        show_result(tr("Model rig tidak valid: %1").arg(model_entry_->text()), QStringLiteral("red"));
        return;
    }
    // What is tested is what the save keeps: an empty port of rigctld's model is its usual address.
    if (port_entry_->text().trimmed().isEmpty() && *model == default_rig_model) {
        port_entry_->setText(QString::fromLatin1(default_rig_port));
    }
    const RigSettings rig{*model, port_entry_->text().trimmed()};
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
        std::thread([rig, channel = inbox_.channel(), done] {
            const common::Result<RigReading> reading = read_rig_once(rig);
            channel->post([done, reading] { done(reading); });
        }).detach();
    } catch (const std::system_error& e) {
        done(common::Status::failure(QString::fromUtf8(e.what())));
    }
}

void RigSettingsRow::show_result(const QString& text, const QString& color) {
    result_label_->setText(text);
    result_label_->setToolTip(text);
    set_label_color(result_label_, color);
}

} // namespace logger
