// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/file_stamp.h"

#include <filesystem>
#include <system_error>

namespace tandamo {

// Reads size and modification time through the error-code overloads, so a file that is missing or
// cannot be queried gives nothing instead of throwing.
std::optional<FileStamp> stamp_of(const QString& path) {
    const std::filesystem::path file(path.toStdU16String());
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        return std::nullopt;
    }
    const auto modified = std::filesystem::last_write_time(file, error);
    if (error) {
        return std::nullopt;
    }
    // With the path in the stamp, two files of equal size and time still compare unequal.
    return FileStamp{path, std::int64_t(size), std::int64_t(modified.time_since_epoch().count())};
}

} // namespace tandamo
