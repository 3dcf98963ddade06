// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace common {

// The members of an event log's record that the programs read as text, in this order: "call",
// "name", "prov", "operator", "date", "band", "mode", "freq", "rst_s", "rst_r", "time".
inline constexpr std::size_t record_member_count = 11;

// The place of `key` in that order; -1 for any other member.
inline int record_member(std::string_view key) {
    // Called for every member of every record: pick the candidate by length and first letter.
    const auto is = [&key](const char* name, int index) {
        return std::memcmp(key.data(), name, key.size()) == 0 ? index : -1;
    };
    switch (key.size()) {
    case 4:
        switch (key[0]) {
        case 'c':
            return is("call", 0);
        case 'n':
            return is("name", 1);
        case 'p':
            return is("prov", 2);
        case 'd':
            return is("date", 4);
        case 'b':
            return is("band", 5);
        case 'm':
            return is("mode", 6);
        case 'f':
            return is("freq", 7);
        case 't':
            return is("time", 10);
        default:
            return -1;
        }
    case 5:
        return key[4] == 's' ? is("rst_s", 8) : is("rst_r", 9);
    case 8:
        return is("operator", 3);
    default:
        return -1;
    }
}

} // namespace common
