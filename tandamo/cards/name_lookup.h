// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandamo {

// Callsign -> holder's name of an event's JSON log, parsed once per table rebuild rather than
// once per row. The names are held in a few buffers behind tables of offsets (some tens of bytes a
// callsign), and a copy shares them.
class NameIndex {
public:
    // An absent file gives an empty index; an unreadable one prints a console message and gives
    // an empty index.
    static NameIndex load(const QString& event_log_path);
    // The same without the console message: an absent file gives an empty index, a file that
    // cannot be read or is no JSON list of records gives the reason. Arrays and objects nested more
    // than 64 deep, or anything but whitespace after the list, make the file unreadable.
    static common::Result<NameIndex> read(const QString& event_log_path);

    // The first record's name as stored, "-" when there is none.
    QString name_for(QStringView call) const;
    // The first record's name upper-cased for the card; nothing when there is no record or the
    // name is missing or empty.
    std::optional<QString> guest_name(const QString& call) const;

    bool empty() const { return size() == 0; }
    // Number of distinct callsigns.
    qsizetype size() const;

    // Test hook: a log longer than `bytes` is read in pieces of about that size (0 restores the
    // default).
    static void set_piece_size_for_testing(qsizetype bytes);

    // Upper-cased call (UTF-8) -> name of its first record (nothing when that record has no name).
    class Names;

private:
    std::shared_ptr<const Names> names_;
};

// Name for a callsign from the event log at `event_log_path`, upper-cased, for the card: nothing
// when the file is missing, there is no match or the name is empty. A file that cannot be read or
// parsed prints "Debug: Gagal membaca file event json: {error}" and gives nothing.
std::optional<QString> get_guest_name_from_event(const QString& call, const QString& event_log_path);

} // namespace tandamo
