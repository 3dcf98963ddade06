// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace common {

// The members of an event log's record that the programs read as text, in this order: "call",
// "name", "prov", "operator", "date", "band", "mode", "freq", "rst_s", "rst_r", "time".
inline constexpr std::size_t record_member_count = 11;

// Whether `key`, as long as `name`, is `name`: a compare of known length, which the compiler makes a
// few loads.
template <std::size_t N>
inline bool is_member_name(std::string_view key, const char (&name)[N]) {
    return std::memcmp(key.data(), name, N - 1) == 0;
}

// The place of `key` in that order; -1 for any other member.
inline int record_member(std::string_view key) {
    // Called for every member of every record: pick the candidate by length and first letter.
    switch (key.size()) {
    case 4:
        switch (key[0]) {
        case 'c':
            return is_member_name(key, "call") ? 0 : -1;
        case 'n':
            return is_member_name(key, "name") ? 1 : -1;
        case 'p':
            return is_member_name(key, "prov") ? 2 : -1;
        case 'd':
            return is_member_name(key, "date") ? 4 : -1;
        case 'b':
            return is_member_name(key, "band") ? 5 : -1;
        case 'm':
            return is_member_name(key, "mode") ? 6 : -1;
        case 'f':
            return is_member_name(key, "freq") ? 7 : -1;
        case 't':
            return is_member_name(key, "time") ? 10 : -1;
        default:
            return -1;
        }
    case 5:
        return is_member_name(key, "rst_s") ? 8 : is_member_name(key, "rst_r") ? 9 : -1;
    case 8:
        return is_member_name(key, "operator") ? 3 : -1;
    default:
        return -1;
    }
}

} // namespace common
