// SPDX-License-Identifier: GPL-3.0-or-later
// The card maker's ADIF reader on any bytes: it never crashes and every contact it gives is an
// object of texts.
#include "tandamo/cards/adif_reader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const tandamo::AdifContact& contact : tandamo::parse_adif_text(bytes)) {
        if (!contact.is_object()) {
            std::abort();
        }
        for (const auto& [field, value] : contact.items()) {
            if (!value.is_string()) {
                std::abort();
            }
        }
    }
    return 0;
}
