// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace tandamo {

// Identity of a file's content as far as the file system tells: a cached copy of a file is used
// while its stamp is unchanged.
struct FileStamp {
    QString path;
    std::int64_t size = -1;
    std::int64_t modified = 0; // file-system clock ticks; only compared
    bool operator==(const FileStamp&) const = default;
};

// The stamp of `path`, nothing when the file does not exist. Reads no time zone, so that it is
// cheap and safe on every thread.
std::optional<FileStamp> stamp_of(const QString& path);

} // namespace tandamo
