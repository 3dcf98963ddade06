// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace common_ui {

// The language of the windows, "id" or "en": the command line's when given, else the `language`
// of the settings file, else Indonesian, whatever the system's locale.
QString chosen_language(const QString& from_command_line, const QString& settings_file);

// Installs the translations of `language` into the application: for English the programs' own
// (their texts are written in Indonesian) and Qt's; for Indonesian, Qt's own texts (buttons of its
// boxes and dialogs, an entry's menu), which Qt does not ship in Indonesian.
void install_translations(const QString& language);

} // namespace common_ui
