#pragma once

#include "logger/log/event_log.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace logger {

// The members of a record that the table shows, the duplicate rule compares or a removal checks.
enum class RowField { call, name, prov, operator_, date, band, mode, freq, rst_s, rst_r, time, count };

// One record of an event log, read without building the whole document: every value as text, "-"
// for a missing member. Values stay UTF-8 until a cell is painted, so that a big event costs one
// parse and no conversions.
struct ContactRow {
    qsizetype position = 0; // 0-based place in the file's array
    std::array<std::string, static_cast<size_t>(RowField::count)> values;
    std::uint32_t strings = 0; // bit per field whose member is a JSON string
    std::uint32_t numbers = 0; // bit per field whose member is a JSON number

    const std::string& value(RowField field) const { return values[static_cast<size_t>(field)]; }
    QString text(RowField field) const { return QString::fromStdString(value(field)); }
    bool is_string(RowField field) const { return (strings >> static_cast<int>(field)) & 1u; }
    // A string or a number, as common::text_member reads it.
    bool has_text(RowField field) const { return ((strings | numbers) >> static_cast<int>(field)) & 1u; }
};

struct ContactRows {
    EventLog::State state = EventLog::State::missing;
    std::vector<ContactRow> rows; // file order; elements that are not objects have no row
    qsizetype elements = 0;       // of the array, rows or not
    QString error;
};

// Logs of this size and more are parsed in pieces on several threads.
inline constexpr qsizetype read_in_pieces_from_bytes = 512 * 1024;

// The rows of a log's text, read in one pass; a text that is not a JSON array gives none. As with
// common::parse_json, nesting deeper than common::max_json_depth or anything but whitespace after
// the array (a NUL byte included) makes the text unreadable.
ContactRows parse_contact_rows(const QByteArray& bytes);

// Rows read again after every change of the file. A file that only grew by appended records (as a
// save leaves it) costs a comparison and the parse of the new records; anything else is read whole.
class ContactRowsCache {
public:
    // `with_house_style`: a whole read also checks, on the side, whether the file is in the house style.
    const ContactRows& reload(const QString& path, bool with_house_style = false);
    const ContactRows& rows() const { return rows_; }
    // The file's content at the last reload; empty unless its rows are ok.
    const QByteArray& bytes() const { return bytes_; }
    // Whether bytes() are exactly the house-style text of their array. Checked once per file read
    // whole; records appended since are checked alone.
    bool house_style();

private:
    bool append_new_records(const QByteArray& bytes);
    void take_whole(QByteArray bytes, bool with_house_style);

    QString path_;
    QByteArray bytes_;
    ContactRows rows_;
    std::optional<bool> house_style_; // none: not checked yet
};

// The duplicate rule over rows: the first row, in file order, whose call, date, band and frequency
// are JSON strings equal to these.
const ContactRow* find_duplicate_row(const std::vector<ContactRow>& rows, const QString& call,
                                     const QString& date, const QString& band, const QString& freq);

// Whether `bytes` are exactly what writing the JSON value they hold in the house style gives.
bool is_house_text(const QByteArray& bytes);

// The house-style text of the log `bytes` (a JSON array) with `record` appended. A file that is in
// the house style gets the record's text spliced in before its closing bracket, which gives the
// same bytes as writing the whole array again; any other array is parsed and written whole.
// `house_style`, when known, says whether `bytes` are in the house style; else they are checked.
common::Result<QByteArray> append_house_record(const QByteArray& bytes, const Json& record,
                                               std::optional<bool> house_style = std::nullopt);

} // namespace logger
