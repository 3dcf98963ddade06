// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings_store.h"
#include "logger/lookup/lookup_worker.h"
#include "logger/rig/rig_link.h"

#include <QObject>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace logger {

// The "Rig" row of the station settings window: Hamlib model number and port, and "Tes", which
// connects once off the UI thread and shows the frequency read or the error.
class RigSettingsRow final : public QObject {
    Q_OBJECT
public:
    explicit RigSettingsRow(QObject* parent);

    QWidget* field() const { return field_; }
    QPushButton* test_button() const { return test_button_; }
    QLabel* result_label() const { return result_label_; }

    void load(const common::SettingsMap& settings);
    // The refusal of the typed values, if any: a model that is not a positive whole number.
    std::optional<QString> refusal() const;
    // Writes `rig_model` and `rig_port`; an empty port removes `rig_port` (no rig), and a station
    // that never had a rig gets no rig keys.
    void store(common::SettingsMap& settings) const;
    void test_rig();

private:
    void show_result(const QString& text, const QString& color);

    QWidget* field_ = nullptr;
    QLineEdit* model_entry_ = nullptr;
    QLineEdit* port_entry_ = nullptr;
    QPushButton* test_button_ = nullptr;
    QLabel* result_label_ = nullptr;
    quint64 test_sequence_ = 0;
    LookupInbox inbox_{this};
};

} // namespace logger
