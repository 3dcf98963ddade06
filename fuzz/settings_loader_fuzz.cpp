// SPDX-License-Identifier: GPL-3.0-or-later
// The settings loader on any bytes: it never crashes; a map it takes is written in the house style
// and read back the same; the card positions read from it stay on the card.
#include "common/house_json.h"
#include "common/settings_store.h"
#include "tandamo/cards/card_renderer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto map = common::parse_settings(bytes);
    if (!map) {
        return 0;
    }
    const auto again = common::parse_settings(common::to_house_json_bytes(map.value()));
    if (!again || again.value() != map.value()) {
        std::abort();
    }
    for (const char* key : {"call_x", "name_x", "box_x"}) {
        const int x = tandamo::setting_int(map.value(), key, 0);
        if (x < 0 || x > 800) {
            std::abort();
        }
    }
    for (const char* key : {"call_y", "name_y", "box_y"}) {
        const int y = tandamo::setting_int(map.value(), key, 0);
        if (y < 0 || y > 450) {
            std::abort();
        }
    }
    return 0;
}
