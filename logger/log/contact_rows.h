// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/record_update.h"
#include "logger/log/event_log.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace logger {

// A log nested deeper than this (the array itself being the first level) is unreadable, as is one
// with anything but whitespace after its array: the house style never goes deeper than two levels.
inline constexpr int max_log_depth = common::max_json_depth;

// The members of a record that the table shows, the duplicate rule compares, a removal checks or
// the logbook prints.
enum class RowField { call, name, prov, operator_, date, band, mode, freq, rst_s, rst_r, time, count };
inline constexpr size_t row_field_count = static_cast<size_t>(RowField::count);

// One record of an event log, read without building the whole document: every value as text, "-"
// for a missing member. Values stay UTF-8 until a cell is painted, and they share one block with
// where each of them ends, so that a big event costs one parse, no conversions, one allocation
// and about 25 bytes beside the values per record.
struct ContactRow {
    qsizetype position = 0;    // 0-based place in the file's array
    std::uint32_t strings = 0; // bit per field whose member is a JSON string
    std::uint32_t numbers = 0; // bit per field whose member is a JSON number

    ContactRow() = default;
    ContactRow(const ContactRow& other) { *this = other; }
    ContactRow(ContactRow&&) noexcept = default;
    ContactRow& operator=(const ContactRow& other);
    ContactRow& operator=(ContactRow&&) noexcept = default;

    // Takes the fields' values, in field order.
    void set_values(const std::array<std::string_view, row_field_count>& values);
    // The values one after another, and where the value of a field ends in them.
    std::string_view values() const {
        return block_ ? std::string_view(text_start(), end_at(row_field_count - 1)) : std::string_view();
    }
    std::uint32_t end_of(size_t field) const { return block_ ? end_at(field) : 0; }

    std::string_view value(RowField field) const {
        if (!block_) {
            return std::string_view();
        }
        const auto i = static_cast<size_t>(field);
        const std::uint32_t begin = i == 0 ? 0 : end_at(i - 1);
        return std::string_view(text_start() + begin, end_at(i) - begin);
    }
    QString text(RowField field) const {
        const std::string_view v = value(field);
        return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
    }
    bool is_string(RowField field) const { return (strings >> static_cast<int>(field)) & 1u; }
    // A string or a number, as common::text_member reads it.
    bool has_text(RowField field) const { return ((strings | numbers) >> static_cast<int>(field)) & 1u; }
    bool operator==(const ContactRow& other) const {
        return position == other.position && strings == other.strings && numbers == other.numbers &&
               values() == other.values() && ends_equal(other);
    }

private:
    // The block: the width of an end (2 or 4 bytes), each field's end in that width, the values.
    std::size_t width() const { return static_cast<unsigned char>(block_[0]); }
    const char* text_start() const { return block_.get() + 1 + row_field_count * width(); }
    std::uint32_t end_at(size_t i) const {
        const char* at = block_.get() + 1 + i * width();
        if (width() == 2) {
            std::uint16_t end;
            std::memcpy(&end, at, 2);
            return end;
        }
        std::uint32_t end;
        std::memcpy(&end, at, 4);
        return end;
    }
    bool ends_equal(const ContactRow& other) const;

    std::unique_ptr<char[]> block_;
};

struct ContactRows {
    EventLog::State state = EventLog::State::missing;
    std::vector<ContactRow> rows; // file order; elements that are not objects have no row
    qsizetype elements = 0;       // of the array, rows or not
    // Whether the text read is exactly the house-style text of its array (checked when asked for).
    bool house_style = false;
    QString error;
};

enum class StyleCheck { skip, check };

// The rows of a log's text, read in one pass; a text that is not a JSON array gives none. As with
// common::parse_json, nesting deeper than common::max_json_depth or anything but whitespace after
// the array (a NUL byte included) makes the text unreadable. With StyleCheck::check the same pass
// finds whether the text is in the house style.
ContactRows parse_contact_rows(const QByteArray& bytes, StyleCheck style = StyleCheck::check);

// The bytes of the file at `path`, with room behind them for the fast JSON reader.
common::Result<QByteArray> read_log_bytes(const QString& path);

// Rows read again after every change of the file. A file that only grew by appended records (as a
// save of another program leaves it) costs the reading and the parse of the new records and a look
// at the bytes around the kept text's ends; anything else is read whole, piece by piece, so that
// the file's text is never held whole beside its parse. What is kept of the text is where each
// element begins and the bytes at both ends of the file: a change reads what else it needs from
// the file, under the event's lock.
// A file as this program last wrote it, under the event's lock, is not read again while its size,
// times and inode stay as they were then; nor is one read once its time stamps lay in the past.
class ContactRowsCache {
public:
    const ContactRows& reload(const QString& path);
    // After this program wrote `tail` over the file read last from `offset` to its end: the kept
    // rows follow without reading the file.
    void took_tail(qsizetype offset, const QByteArray& tail);
    // After this program wrote `tail` over the file read last from `offset` to its end, the tail
    // holding the elements from `first_element` on (common::update_records), of which the last
    // `unchanged` stand as they stood before: the kept rows follow, those before first_element
    // untouched and those of the unchanged elements only moved.
    void took_splice(qsizetype first_element, qsizetype offset, const QByteArray& tail, qsizetype unchanged = 0);
    // Whether the file is as this cache last read or wrote it, without reading it.
    bool unchanged(const QString& path) const {
        return path == path_ && stamp_ && trusted_ && stamp_of(path) == stamp_;
    }
    // The file changed in a way that only a new reading tells.
    void forget();

    // A copy of what this cache keeps but its rows, for a worker to read the file through while
    // the rows stay where the window shows them. The copy reads and writes as this cache would;
    // what it read since is taken back with absorb().
    ContactRowsCache lend_text() const;
    enum class Absorbed { refused, same, appended, replaced };
    // Takes what `lent` (made by lend_text() of this cache) read since: nothing (same), the
    // records appended to the file, or all of them. Refused, and nothing changes, when this cache
    // changed after the lending or `lent` was made by another.
    Absorbed absorb(ContactRowsCache&& lent);
    // What absorb(lent) would do; for `appended`, lent.rows() are the new rows.
    Absorbed absorbing(const ContactRowsCache& lent) const;
    const ContactRows& rows() const { return rows_; }
    // A new number after every change of what is kept (a reading that found the same rows keeps it).
    quint64 generation() const { return generation_; }
    // The file's length at the last reading or write; 0 unless its rows are ok.
    qsizetype size() const { return size_; }
    // Whether the file's text is exactly the house-style text of its array.
    bool house_style() const { return rows_.state == EventLog::State::ok && rows_.house_style; }

    // The rest is read from the file, which must be as this cache last read or wrote it (the
    // caller holds the event's lock and found it so with reload()).
    // The whole text.
    common::Result<QByteArray> read_text() const;
    // The element at `position` of a house-style log, read alone; none when it is no object, is
    // not there, or the file does not hold what was kept.
    std::optional<Json> record(qsizetype position) const;
    // For common::update_records of a change from `first` on: the file's text from the element
    // `first` on (all of it for the first element). None unless the log is in the house style.
    std::optional<common::KnownLogText> known_text(qsizetype first) const;
    // What goes in place of the last two bytes ("\n]") of a house-style log that holds at least one
    // record, so that it holds `record` too (house_record_tail); none for any other log.
    std::optional<QByteArray> house_record_tail(const Json& record) const;
    // Hands the records of a house-style log to `take` in file order, some thousands at a time,
    // each piece read from the file alone; none when where its elements begin is not known.
    std::optional<common::Status> for_each_records(const std::function<common::Status(const Json&)>& take) const;

private:
    bool append_rest(qsizetype kept, const char* rest, qsizetype size);
    qsizetype kept_end() const;
    // Reads the file at path_ whole; false, with nothing changed, when its rows are the kept ones.
    bool read_whole();
    // The kept ends after the text from `offset` on became `tail`.
    void follow_edges(qsizetype offset, const char* tail, qsizetype tail_size);
    QByteArray read_range(qsizetype from, qsizetype size) const;

    // What stat() says of the file, to see that it did not change.
    struct Stamp {
        qint64 size = -1, modified_ns = 0, changed_ns = 0;
        quint64 device = 0, inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    static std::optional<Stamp> stamp_of(const QString& path);
    bool read_appended(const Stamp& now);
    void take_stamp(bool written);

    // A new number, after every change of what the cache keeps.
    void changed();

    QString path_;
    ContactRows rows_;
    qsizetype size_ = 0;
    QByteArray head_, end_; // the file's first and last bytes, at most edge_bytes (+ a little) each
    // Of a house-style log: where each element's line begins (the line end before it), when every
    // element was found there; else empty.
    QList<qsizetype> starts_;
    bool located_ = false;
    std::optional<size_t> text_hash_; // of the text as last read whole, until it changes
    std::optional<Stamp> stamp_; // none: read the file at the next reload
    bool trusted_ = false;       // the stamp proves the file unchanged while it stays
    quint64 generation_ = 0;
    // Of a lent copy: the generation it was lent at, and how many elements it keeps no rows of.
    quint64 lent_from_ = 0;
    qsizetype lent_base_ = 0;
};

// How a change under the event's lock left the log's text, for whoever keeps its rows to follow:
// from `offset` on it is `tail`, holding the elements from `first_index` on. An offset of 0 means
// that the file must be read again.
struct LogSplice {
    qsizetype first_index = 0;
    qsizetype offset = 0;
    QByteArray tail;
    qsizetype unchanged = 0; // elements at the tail's end that stand as they stood

    void apply_to(ContactRowsCache& cache) const {
        if (offset > 0) {
            cache.took_splice(first_index, offset, tail, unchanged);
        } else {
            cache.forget();
        }
    }
};

// The duplicate rule over rows: the first row, in file order, whose call, date, band and frequency
// are JSON strings equal to these.
// The row at file position `skip`, when given, is not compared (the record being corrected).
const ContactRow* find_duplicate_row(const std::vector<ContactRow>& rows, const QString& call,
                                     const QString& date, const QString& band, const QString& freq,
                                     std::optional<qsizetype> skip = std::nullopt);

// Whether `bytes` are exactly what writing the JSON value they hold in the house style gives.
bool is_house_text(const QByteArray& bytes);

// The house-style text of the log `bytes` (a JSON array) with `record` appended. A file that is in
// the house style gets the record's text spliced in before its closing bracket, which gives the
// same bytes as writing the whole array again; any other array is parsed and written whole.
// `house_style`, when known, says whether `bytes` are in the house style; else they are checked.
common::Result<QByteArray> append_house_record(const QByteArray& bytes, const Json& record,
                                               std::optional<bool> house_style = std::nullopt);

// For a log `bytes` in the house style that holds at least one record: what goes in place of its
// last two bytes ("\n]") so that it holds `record` too, in the house style. None for any other log.
std::optional<QByteArray> house_record_tail(const QByteArray& bytes, const Json& record);

} // namespace logger
