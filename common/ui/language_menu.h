// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/settings_store.h"

class QComboBox;

namespace common_ui {

// The "Bahasa :" menu of both programs' settings windows, for the settings key `language` ("id"
// or "en") that both read when they start: each language by its own name.
void fill_language_menu(QComboBox* menu);
void show_language(QComboBox* menu, const common::SettingsMap& settings);
// Indonesian, the default, writes no key unless one was there.
void store_language(const QComboBox* menu, common::SettingsMap& settings);

} // namespace common_ui
