// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings_store.h"
#include "common/ui/services.h"
#include "logger/ui/logic_data.h"

class QWidget;

namespace logger {

// What the station settings window needs of the main window that opened it: the settings map it
// edits in place, the mode table, the save of the settings file and the refresh.
class SettingsOwner {
public:
    virtual ~SettingsOwner() = default;
    virtual common::SettingsMap& settings_map() = 0;
    virtual const LogicData& logic() const = 0;
    // Writes the `keys` of the map into settings.json as the file is now (the card maker's keys
    // keep their values there); on failure shows "Gagal menyimpan settings: {error}" over
    // `box_parent` (the settings window, which is kept on top) and returns false.
    virtual bool save_to_file(QWidget* box_parent, const common::SettingsKeys& keys) = 0;
    virtual void refresh_app_state() = 0;
    virtual common_ui::Services services() const = 0;
    virtual QWidget* owner_widget() = 0;
};

} // namespace logger
