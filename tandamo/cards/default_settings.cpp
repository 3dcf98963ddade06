// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/default_settings.h"

namespace tandamo {

// Builds a fresh JSON object on each call, so a caller can change its map freely. call_x is 40
// here, while card_position falls back to 400 when the key is absent.
common::SettingsMap default_settings() {
    common::SettingsMap map = common::SettingsMap::object();
    map["event_name"] = "DAILY";
    map["my_call"] = "N0CALL";
    map["call_color"] = "#00ff00";
    map["name_color"] = "#ffffff";
    map["call_x"] = 40;
    map["call_y"] = 40;
    map["name_x"] = 40;
    map["name_y"] = 100;
    map["box_x"] = 40;
    map["box_y"] = 150;
    return map;
}

} // namespace tandamo
