// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandamo {

// Callsign -> holder's name of an event's JSON log, parsed once per table rebuild rather than
// once per row. The names are held in one buffer behind a table of offsets (some tens of bytes a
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
    class Table {
    public:
        // Adds the call unless it is there already.
        void insert(std::string_view call, const std::optional<std::string_view>& name);
        // Every call of `later` not yet here, in its order.
        void take_new(const Table& later);
        // Room for `count` calls without growing.
        void reserve(qsizetype count);
        // The name of `call`; nothing when the call is missing, and an empty optional inside when its
        // record has no name.
        std::optional<std::optional<std::string_view>> find(std::string_view call) const;
        qsizetype size() const { return count_; }

    private:
        // The entry at `at` of `text_`: its call and name.
        struct Entry {
            std::string_view call;
            std::optional<std::string_view> name;
        };
        Entry entry(size_t at) const;
        // The slot that holds `call`, or the empty slot where it would go.
        size_t slot_of(std::string_view call, size_t hash) const;

        // Per entry: whether it has a name, the call's and the name's lengths as variable-length
        // numbers, the call, the name.
        std::string text_;
        // Open addressing: 0 for an empty slot, else the entry's offset + 1 and bits of its hash.
        std::vector<std::uint64_t> slots_;
        qsizetype count_ = 0;
    };

private:
    std::shared_ptr<const Table> table_;
};

// Name for a callsign from the event log at `event_log_path`, upper-cased, for the card: nothing
// when the file is missing, there is no match or the name is empty. A file that cannot be read or
// parsed prints "Debug: Gagal membaca file event json: {error}" and gives nothing.
std::optional<QString> get_guest_name_from_event(const QString& call, const QString& event_log_path);

} // namespace tandamo
