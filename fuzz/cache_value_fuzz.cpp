// SPDX-License-Identifier: GPL-3.0-or-later
// The callsign cache's value decoder on any stored text: it never crashes, a value it reads back
// is written again as the same value, and any text written reads back unchanged.
#include "logger/lookup/callsign_cache.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString salt = QString::fromLatin1(logger::cache_value_salt);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString decoded = logger::_decode_text(text, salt);
    if (logger::_decode_text(logger::_encode_text(decoded, salt), salt) != decoded) {
        std::abort();
    }
    if (logger::_decode_text(logger::_encode_text(text, salt), salt) != text) {
        std::abort();
    }
    return 0;
}
