// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/language_menu.h"

#include <QComboBox>
#include <QCoreApplication>

namespace common_ui {

void fill_language_menu(QComboBox* menu) {
    // The order of the entries matters: show_language selects by index, 0 for "id" and 1 for "en",
    // while store_language reads the code from the item data.
    menu->addItem(QStringLiteral("Bahasa Indonesia"), QStringLiteral("id"));
    menu->addItem(QStringLiteral("English"), QStringLiteral("en"));
    menu->setToolTip(
        QCoreApplication::translate("common_ui::LanguageMenu", "Berlaku saat program dibuka lagi."));
}

void show_language(QComboBox* menu, const common::SettingsMap& settings) {
    // Any text other than "en" selects Indonesian.
    menu->setCurrentIndex(common::text_member(settings, "language") == QStringLiteral("en") ? 1 : 0);
}

void store_language(const QComboBox* menu, common::SettingsMap& settings) {
    const QString language = menu->currentData().toString();
    // Without the second test, going back from "en" to "id" would leave the stored "en" in place.
    if (language != QStringLiteral("id") || settings.contains("language")) {
        common::set_setting(settings, "language", common::utf8(language));
    }
}

} // namespace common_ui
