#pragma once

#include "logger/ui/settings_owner.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;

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

private:
    void setup_ui();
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
    QLineEdit* freq_entry_ = nullptr;
    RigSettingsRow* rig_row_ = nullptr;
};

} // namespace logger
