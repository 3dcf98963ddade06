// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logger/lookup/lookup_worker.h"
#include "logger/ui/settings_owner.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <utility>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace logger {

// The settings keys that this window sets, in the order in which new ones are added to the file.
const common::SettingsKeys& station_settings_keys();

class RigSettingsRow;

// Width 550, height min(720, 85 % of the screen height), centred on a screen of `screen` size.
QRect settings_window_geometry(const QSize& screen);

// The station and event settings window: picks or creates the current event, deletes an event and
// sets the station data that every saved contact carries. It edits the owner's settings map in
// place and asks the owner to save and refresh.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    // Without `parent`, the owner's widget is the parent; the window is top-level either way.
    explicit SettingsWindow(SettingsOwner* owner, QWidget* parent = nullptr);

    // The frequency in MHz proposed when a band is chosen, by lower-case band name.
    static const std::vector<std::pair<QString, QString>>& band_freq_defaults();

    QStringList get_logs_list() const;
    void sync_event_entry(const QString& event);
    void update_band_list(const QString& mode);
    void update_freq_by_band(const QString& band);
    void load_current_values();
    void hapus_event_terpilih();
    void save_and_close();
    // "Tes": one connection to the server typed in the "Server event" row, off the UI thread; the
    // answer or the failure is shown under the row.
    void test_event_server();

private:
    void setup_ui();
    // The "Server event" row and the line of the test's answer under it, from `row` on.
    void add_server_rows(QGridLayout* grid, int row);
    void show_server_answer(const QString& text, bool ok);
    common_ui::MessageBoxes& boxes() const;
    QString logs_dir() const;

    SettingsOwner* owner_;
    QComboBox* event_menu_ = nullptr;
    QLineEdit* event_entry_ = nullptr;
    QLineEdit* my_call_entry_ = nullptr;
    QLineEdit* operator_entry_ = nullptr;
    QLineEdit* grid_entry_ = nullptr;
    QComboBox* mode_menu_ = nullptr;
    QComboBox* band_menu_ = nullptr;
    QComboBox* language_menu_ = nullptr;
    QLineEdit* freq_entry_ = nullptr;
    RigSettingsRow* rig_row_ = nullptr;
    QLineEdit* event_server_entry_ = nullptr;
    QPushButton* event_server_test_button_ = nullptr;
    QLabel* event_server_answer_ = nullptr;
    quint64 server_test_ = 0;
    // Last: answers of a test still running when the window goes reach nothing.
    LookupInbox inbox_{this};
};

} // namespace logger
