// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings_store.h"
#include "logger/lookup/lookup_worker.h"
#include "logger/rig/rig_link.h"

#include <QObject>
#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace logger {

// The rig rows of the station settings window: the rig chosen by maker and name from the linked
// Hamlib's list (searchable as typed), its port and, for a rig on a serial port, the port's speed;
// and "Tes", which connects once off the UI thread and shows the frequency read or the error.
class RigSettingsRow final : public QObject {
    Q_OBJECT
public:
    explicit RigSettingsRow(QObject* parent);

    QComboBox* model_menu() const { return model_menu_; }
    QLineEdit* port_entry() const { return port_entry_; }
    QComboBox* speed_menu() const { return speed_menu_; }
    QPushButton* test_button() const { return test_button_; }
    QLabel* result_label() const { return result_label_; }

    // A saved `rig_model` number chooses its rig; one that the linked Hamlib lacks is kept as it is.
    void load(const common::SettingsMap& settings);
    // The refusal of the typed values, if any: a rig that is neither in the list nor a number.
    std::optional<QString> refusal() const;
    // Writes `rig_model`, `rig_port` and `rig_speed` (a serial rig's chosen speed; removed
    // otherwise); an empty port removes `rig_port` (no rig), and a station that never had a rig
    // gets no rig keys.
    void store(common::SettingsMap& settings) const;
    void test_rig();
    // The model that the menu's text names: a rig of the list by its name, or the only one whose
    // name holds the text ("7300"), or else a model number.
    std::optional<int> chosen_model() const;

private:
    void model_chosen();
    void show_result(const QString& text, const QString& color);
    int chosen_speed() const;

    QComboBox* model_menu_ = nullptr;
    QLineEdit* port_entry_ = nullptr;
    QComboBox* speed_menu_ = nullptr;
    QPushButton* test_button_ = nullptr;
    QLabel* result_label_ = nullptr;
    quint64 test_sequence_ = 0;
    LookupInbox inbox_{this};
};

} // namespace logger
