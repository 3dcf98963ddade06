// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/big_integers.h"

#include <algorithm>

namespace common {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the digits of a whole number without leading zeros name more than 64 bits hold.
bool beyond_64_bits(std::string_view digits, bool negative) {
    const std::string_view most = negative ? std::string_view("9223372036854775808") : "18446744073709551615";
    return digits.size() != most.size() ? digits.size() > most.size() : digits > most;
}

} // namespace

std::optional<std::string> with_big_integers_as_doubles(std::string_view text) {
    std::string widened;
    size_t kept = 0; // of the text, copied into `widened`
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '"') {
            // Past the string, escapes and all.
            for (++at; at < text.size() && text[at] != '"'; at += text[at] == '\\' ? 2 : 1) {
            }
            ++at;
            continue;
        }
        if (text[at] != '-' && !is_digit(text[at])) {
            ++at;
            continue;
        }
        const bool negative = text[at] == '-';
        const size_t digits = at + (negative ? 1 : 0);
        size_t end = digits;
        while (end < text.size() && is_digit(text[end])) {
            ++end;
        }
        const bool whole = end == text.size() || (text[end] != '.' && text[end] != 'e' && text[end] != 'E');
        if (whole && end > digits && text[digits] != '0' &&
            beyond_64_bits(text.substr(digits, end - digits), negative)) {
            widened.append(text.substr(kept, end - kept)).append(".0");
            kept = end;
        }
        // A fraction or an exponent is passed over with the rest of the number.
        while (end < text.size() && (is_digit(text[end]) || text[end] == '.' || text[end] == 'e' ||
                                     text[end] == 'E' || text[end] == '+' || text[end] == '-')) {
            ++end;
        }
        at = std::max(end, at + 1);
    }
    if (kept == 0) {
        return std::nullopt;
    }
    widened.append(text.substr(kept));
    return widened;
}

} // namespace common
