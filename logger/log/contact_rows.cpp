// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/contact_rows.h"

#include "common/big_integers.h"
#include "common/log_pieces.h"
#include "common/record_members.h"

#include <QCoreApplication>
#include <QFile>
#include <QHashFunctions>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cctype>
#include <charconv>
#include <cstring>
#include <emmintrin.h>
#include <simdjson.h>
#include <sys/stat.h>
#include <time.h>
#include <utility>

namespace logger {

namespace {

namespace dom = simdjson::dom;

static_assert(row_field_count == common::record_member_count && static_cast<int>(RowField::time) == 10,
              "the row's fields are the record's members in common::record_member's order");

int field_of(std::string_view key) {
    return common::record_member(key);
}

// A number as the house writer puts it: whole numbers in decimal, others in the shortest form
// that reads back the same.
std::string number_text(dom::element value) {
    switch (value.type()) {
    case dom::element_type::INT64:
        return std::to_string(value.get_int64().value_unsafe());
    case dom::element_type::UINT64:
        return std::to_string(value.get_uint64().value_unsafe());
    default:
        return common::to_house_json(Json(value.get_double().value_unsafe()));
    }
}

bool is_number(dom::element_type type) {
    return type == dom::element_type::INT64 || type == dom::element_type::UINT64 ||
           type == dom::element_type::DOUBLE;
}

// Whether any byte of `text` is 0x7f or above, sixteen bytes at a time.
bool has_byte_from_7f(std::string_view text) {
    size_t i = 0;
    __m128i found = _mm_setzero_si128();
    const __m128i del = _mm_set1_epi8(0x7f);
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        // Bytes from 0x80 have their top bit; DEL becomes all ones.
        found = _mm_or_si128(found, _mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, del)));
    }
    bool any = _mm_movemask_epi8(found) != 0;
    for (; i < text.size(); ++i) {
        any = any || static_cast<unsigned char>(text[i]) >= 0x7f;
    }
    return any;
}

// The member names of one object, to find one given twice: the written document would keep one.
class MemberNames {
public:
    void clear() {
        names_.clear();
        bits_ = 0;
    }
    // False when `key` was added before.
    bool add(std::string_view key) {
        // Only a name whose bit is taken can be a repeat: most names are looked at once.
        const std::uint64_t bit =
            key.empty() ? 1u
                        : std::uint64_t{1} << ((key.size() * 7 + static_cast<unsigned char>(key[0]) +
                                                static_cast<unsigned char>(key.back()) * 3) &
                                               63u);
        if ((bits_ & bit) != 0 && is_repeated(key)) {
            return false;
        }
        bits_ |= bit;
        names_.push_back(key);
        return true;
    }

private:
    // Member names are short and mostly differ in their length or first letter.
    bool is_repeated(std::string_view key) const {
        for (const std::string_view k : names_) {
            if (k.size() == key.size() &&
                (k.empty() || (k[0] == key[0] && std::memcmp(k.data(), key.data(), k.size()) == 0))) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string_view> names_;
    std::uint64_t bits_ = 0; // one bit per name seen, by a cheap hash of the name
};

// Follows a parsed value and compares the text, token by token, with what the house style writes
// for it; numbers and escaped strings are written by the house writer itself. Containers are
// followed on a stack of their own, never by recursion. The row reader walks a log's records
// itself and asks for each token in turn, so that the text is checked in the same pass.
// ",\n" and the indentation of the deepest line.
constexpr std::array<char, 2 + 4 * (max_log_depth + 2)> line_breaks = [] {
    std::array<char, 2 + 4 * (max_log_depth + 2)> breaks{};
    breaks.fill(' ');
    breaks[0] = ',';
    breaks[1] = '\n';
    return breaks;
}();

class HouseText {
public:
    explicit HouseText(std::string_view text) : text_(text) {}

    // The whole text is the house text of `root`.
    bool whole(dom::element root) { return may_be_house() && value(root, 0) && at_end(); }

    // The house text is ASCII: every other character is escaped, and so is DEL.
    bool may_be_house() {
        if (has_byte_from_7f(text_)) {
            return false;
        }
        escapes_ = std::memchr(text_.data(), '\\', text_.size()) != nullptr;
        return true;
    }
    bool at_end() const { return at_ == text_.size(); }
    bool text(char c) { return expect(c); }
    // What comes before an item whose line is indented `depth` times (after an earlier item, a
    // comma first), or before the closing bracket of a container whose items are.
    bool item(size_t depth, bool first) { return expect(line_break(depth, first)); }
    bool member_name(std::string_view key) { return quoted(key) && expect(std::string_view(": ")); }
    bool string(std::string_view s) { return quoted(s); }
    bool number(std::string_view house_text) { return expect(house_text); }
    // The value at the cursor, written on a line indented `depth` times.
    bool value(dom::element root, size_t depth) {
        base_ = depth;
        depth_ = 0;
        if (!open_or_scalar(root)) {
            return false;
        }
        while (depth_ > 0) {
            Level& level = levels_[depth_ - 1];
            const bool done =
                level.is_array ? level.element == level.elements_end : level.member == level.members_end;
            if (done) {
                const char close = level.is_array ? ']' : '}';
                --depth_;
                if (!expect(line_break(base_ + depth_, true)) || !expect(close)) {
                    return false;
                }
                continue;
            }
            if (!expect(line_break(base_ + depth_, level.first))) {
                return false;
            }
            level.first = false;
            dom::element child;
            if (level.is_array) {
                child = *level.element;
                ++level.element;
            } else {
                const dom::key_value_pair member = *level.member;
                ++level.member;
                if (!level.names.add(member.key) || !member_name(member.key)) {
                    return false;
                }
                child = member.value;
            }
            // May grow the stack: `level` is not used after this.
            if (!open_or_scalar(child)) {
                return false;
            }
        }
        return true;
    }

private:
    struct Level {
        bool is_array = false;
        bool first = true;
        dom::array::iterator element, elements_end;
        dom::object::iterator member, members_end;
        MemberNames names;
    };

    // Parts are short: a plain loop beats a call to memcmp.
    bool expect(std::string_view part) {
        if (text_.size() - at_ < part.size()) {
            return false;
        }
        const char* here = text_.data() + at_;
        for (size_t i = 0; i < part.size(); ++i) {
            if (here[i] != part[i]) {
                return false;
            }
        }
        at_ += part.size();
        return true;
    }
    bool expect(char c) {
        if (at_ >= text_.size() || text_[at_] != c) {
            return false;
        }
        ++at_;
        return true;
    }
    static std::string_view line_break(size_t depth, bool first) {
        return std::string_view(line_breaks.data(), line_breaks.size()).substr(first ? 1 : 0, (first ? 1 : 2) + 4 * depth);
    }
    // The string `s` read from the text at the cursor, as the house writer quotes it: printable
    // ASCII but for the quote and the backslash as it is, the rest escaped. The text being ASCII,
    // a string without an escape in the text is its own text: it only needs passing over.
    bool quoted(std::string_view s) {
        const size_t end = at_ + s.size() + 1;
        if (!escapes_) {
            if (end >= text_.size() || text_[at_] != '"' || text_[end] != '"') {
                return false;
            }
            at_ = end + 1;
            return true;
        }
        return quoted_with_escapes(s);
    }
    bool quoted_with_escapes(std::string_view s) {
        if (text_.size() - at_ >= s.size() + 2 && text_[at_] == '"' && text_[at_ + 1 + s.size()] == '"' &&
            std::memcmp(text_.data() + at_ + 1, s.data(), s.size()) == 0 &&
            std::memchr(s.data(), '\\', s.size()) == nullptr) {
            at_ += s.size() + 2;
            return true;
        }
        return expect(common::to_house_json(Json(std::string(s))));
    }
    bool scalar(dom::element v) {
        switch (v.type()) {
        case dom::element_type::STRING:
            return quoted(v.get_string().value_unsafe());
        case dom::element_type::BOOL:
            return expect(v.get_bool().value_unsafe() ? std::string_view("true") : std::string_view("false"));
        case dom::element_type::NULL_VALUE:
            return expect(std::string_view("null"));
        default:
            return expect(number_text(v));
        }
    }
    // The value's text at the cursor; a container that is not empty is opened on the stack.
    bool open_or_scalar(dom::element v) {
        const dom::element_type type = v.type();
        if (type == dom::element_type::ARRAY) {
            const dom::array array = v.get_array().value_unsafe();
            if (!expect('[')) {
                return false;
            }
            if (array.begin() == array.end()) {
                return expect(']');
            }
            Level& level = push(true);
            level.element = array.begin();
            level.elements_end = array.end();
            return true;
        }
        if (type == dom::element_type::OBJECT) {
            const dom::object object = v.get_object().value_unsafe();
            if (!expect('{')) {
                return false;
            }
            if (object.begin() == object.end()) {
                return expect('}');
            }
            Level& level = push(false);
            level.member = object.begin();
            level.members_end = object.end();
            return true;
        }
        return scalar(v);
    }
    Level& push(bool is_array) {
        if (depth_ == levels_.size()) {
            levels_.emplace_back();
        }
        Level& level = levels_[depth_++];
        level.is_array = is_array;
        level.first = true;
        level.names.clear();
        return level;
    }

    std::string_view text_;
    size_t at_ = 0;
    bool escapes_ = true; // a backslash somewhere in the text
    std::vector<Level> levels_;
    size_t depth_ = 0;
    size_t base_ = 0; // the indentation of the value being followed
};

constexpr std::string_view byte_order_mark = "\xef\xbb\xbf";

bool is_container(dom::element_type type) {
    return type == dom::element_type::ARRAY || type == dom::element_type::OBJECT;
}

// Whether a container, empty or not, sits deeper than `limit` (the root being at depth 1).
// The fast reader counts only containers that are not empty; this walk, on a stack of its own,
// settles the one case that count leaves open.
bool has_container_deeper_than(dom::element root, size_t limit) {
    struct Level {
        dom::array::iterator element, elements_end;
        dom::object::iterator member, members_end;
        bool is_array;
    };
    std::vector<Level> levels;
    const auto enter = [&levels](dom::element v) {
        if (v.type() == dom::element_type::ARRAY) {
            const dom::array array = v.get_array().value_unsafe();
            levels.push_back(Level{array.begin(), array.end(), {}, {}, true});
        } else {
            const dom::object object = v.get_object().value_unsafe();
            levels.push_back(Level{{}, {}, object.begin(), object.end(), false});
        }
    };
    if (!is_container(root.type())) {
        return false;
    }
    enter(root);
    while (!levels.empty()) {
        Level& level = levels.back();
        dom::element child;
        if (level.is_array ? level.element == level.elements_end : level.member == level.members_end) {
            levels.pop_back();
            continue;
        }
        if (level.is_array) {
            child = *level.element;
            ++level.element;
        } else {
            child = (*level.member).value;
            ++level.member;
        }
        if (is_container(child.type())) {
            if (levels.size() + 1 > limit) {
                return true;
            }
            enter(child);
        }
    }
    return false;
}

// A parser kept from one text to the next, so that its memory is taken once.
struct LogParser {
    dom::parser parser;
    dom::document doc;
};

// Parses `bytes` as one JSON value no deeper than the log limit and followed by whitespace only;
// `padded`: the fast reader's padding follows the text. A leading byte order mark is passed over,
// as the JSON writer's own reader does. `exact_text`: the value was read from the bytes as they
// are. The value lives in the parser's document until its next parse.
simdjson::error_code parse_log_text(LogParser& log_parser, std::string_view text, bool padded,
                                    dom::element& root, bool& exact_text) {
    dom::parser& parser = log_parser.parser;
    exact_text = true;
    if (text.substr(0, byte_order_mark.size()) == byte_order_mark) {
        text.remove_prefix(byte_order_mark.size());
        exact_text = false;
    }
    std::string widened;
    const auto parse = [&](size_t max_depth) {
        const size_t size = std::max(widened.empty() ? text.size() : widened.size(), size_t{1});
        if (const auto error = parser.allocate(std::max(parser.capacity(), size), max_depth)) {
            return error;
        }
        return widened.empty()
                   ? parser.parse_into_document(log_parser.doc, text.data(), text.size(), !padded).get(root)
                   : parser.parse_into_document(log_parser.doc, widened.data(), widened.size()).get(root);
    };
    // The reader's depth counts containers that are not empty: with this limit every one of them
    // is within the log limit, and an empty one at most one level deeper.
    auto error = parse(max_log_depth);
    if (error == simdjson::NUMBER_ERROR) {
        if (auto wider = common::with_big_integers_as_doubles(text)) {
            widened = std::move(*wider);
            exact_text = false;
            error = parse(max_log_depth);
        }
    }
    if (error == simdjson::DEPTH_ERROR) {
        error = parse(max_log_depth + 1);
        if (error == simdjson::SUCCESS && has_container_deeper_than(root, max_log_depth)) {
            error = simdjson::DEPTH_ERROR;
        }
    }
    return error;
}

bool is_padded(const QByteArray& bytes) {
    return bytes.capacity() - bytes.size() >= static_cast<qsizetype>(simdjson::SIMDJSON_PADDING);
}

std::string_view view_of(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()));
}

ContactRows unreadable(QString error) {
    ContactRows rows;
    rows.state = EventLog::State::unreadable;
    rows.error = std::move(error);
    return rows;
}

} // namespace

ContactRow& ContactRow::operator=(const ContactRow& other) {
    if (this == &other) {
        return *this;
    }
    position = other.position;
    strings = other.strings;
    numbers = other.numbers;
    if (!other.block_) {
        block_.reset();
        return *this;
    }
    const size_t size = 1 + row_field_count * other.width() + other.end_at(row_field_count - 1);
    block_ = std::make_unique_for_overwrite<char[]>(size);
    std::memcpy(block_.get(), other.block_.get(), size);
    return *this;
}

void ContactRow::set_values(const std::array<std::string_view, row_field_count>& values) {
    size_t total = 0;
    for (const std::string_view v : values) {
        total += v.size();
    }
    const size_t width = total <= 0xffff ? 2 : 4;
    block_ = std::make_unique_for_overwrite<char[]>(1 + row_field_count * width + total);
    block_[0] = static_cast<char>(width);
    char* end = block_.get() + 1;
    char* text = end + row_field_count * width;
    std::uint32_t at = 0;
    for (const std::string_view v : values) {
        std::memcpy(text + at, v.data(), v.size());
        at += static_cast<std::uint32_t>(v.size());
        if (width == 2) {
            const auto narrow = static_cast<std::uint16_t>(at);
            std::memcpy(end, &narrow, 2);
        } else {
            std::memcpy(end, &at, 4);
        }
        end += width;
    }
}

bool ContactRow::ends_equal(const ContactRow& other) const {
    for (size_t i = 0; i < row_field_count; ++i) {
        if (end_of(i) != other.end_of(i)) {
            return false;
        }
    }
    return true;
}

common::Result<QByteArray> read_log_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return common::Result<QByteArray>::failure(file.errorString());
    }
    const qint64 size = file.size();
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(size) + static_cast<qsizetype>(simdjson::SIMDJSON_PADDING));
    bytes.resize(static_cast<qsizetype>(size));
    const qint64 got = file.read(bytes.data(), size);
    if (got < 0) {
        return common::Result<QByteArray>::failure(file.errorString());
    }
    bytes.resize(static_cast<qsizetype>(got));
    // A file that grew while being read is read to its end.
    if (!file.atEnd()) {
        bytes.append(file.readAll());
    }
    return bytes;
}

bool is_house_text(const QByteArray& bytes) {
    LogParser parser;
    dom::element root;
    bool exact_text = true;
    if (parse_log_text(parser, view_of(bytes), is_padded(bytes), root, exact_text) != simdjson::SUCCESS ||
        !exact_text) {
        return false;
    }
    return HouseText(view_of(bytes)).whole(root);
}

namespace {

// The rows of one text, its value parsed by `parser`.
ContactRows parse_rows(LogParser& parser, std::string_view text, bool padded, StyleCheck style) {
    dom::element root;
    bool exact_text = true;
    ContactRows result;
    if (const auto error = parse_log_text(parser, text, padded, root, exact_text)) {
        return unreadable(QString::fromUtf8(simdjson::error_message(error)));
    }
    dom::array array;
    if (root.get_array().get(array) != simdjson::SUCCESS) {
        return unreadable(QCoreApplication::translate("logger::EventLog", "isi file bukan array JSON"));
    }
    result.state = EventLog::State::ok;
    result.rows.reserve(array.size());
    // The style is checked on the way, until the text first differs from the house text.
    std::optional<HouseText> house;
    if (style == StyleCheck::check && exact_text) {
        house.emplace(text);
        if (!house->may_be_house() || !house->text('[')) {
            house.reset();
        }
    }
    MemberNames names;
    std::array<std::string_view, row_field_count> views;
    std::array<std::string, row_field_count> numbers;
    std::string other_number;
    for (const dom::element element : array) {
        const qsizetype position = result.elements++;
        if (house && !house->item(1, position == 0)) {
            house.reset();
        }
        dom::object object;
        if (element.get_object().get(object) != simdjson::SUCCESS) {
            if (house && !house->value(element, 1)) {
                house.reset();
            }
            continue;
        }
        if (house && !house->text('{')) {
            house.reset();
        }
        names.clear();
        std::uint32_t seen = 0; // bit per row field met in the record
        ContactRow row;
        row.position = position;
        views.fill("-");
        bool first_member = true;
        // A later member of the same name replaces an earlier one, as in the parsed document.
        for (const dom::key_value_pair member : object) {
            const int field = field_of(member.key);
            if (house) {
                // A name given twice is not the house text. The row's own members are told apart
                // by their bits, the others by their names.
                const bool repeated = field >= 0 ? ((seen >> field) & 1u) != 0 : !names.add(member.key);
                if (repeated || !house->item(2, first_member) || !house->member_name(member.key)) {
                    house.reset();
                }
            }
            first_member = false;
            const dom::element_type type = member.value.type();
            if (field < 0) {
                if (house) {
                    const bool same = is_number(type) ? house->number(other_number = number_text(member.value))
                                                      : house->value(member.value, 2);
                    if (!same) {
                        house.reset();
                    }
                }
                continue;
            }
            const std::uint32_t bit = 1u << field;
            row.strings &= ~bit;
            row.numbers &= ~bit;
            seen |= bit;
            std::string_view& view = views[static_cast<size_t>(field)];
            if (type == dom::element_type::STRING) {
                view = member.value.get_string().value_unsafe();
                row.strings |= bit;
                if (house && !house->string(view)) {
                    house.reset();
                }
            } else if (is_number(type)) {
                numbers[static_cast<size_t>(field)] = number_text(member.value);
                view = numbers[static_cast<size_t>(field)];
                row.numbers |= bit;
                if (house && !house->number(view)) {
                    house.reset();
                }
            } else {
                view = "-";
                if (house && !house->value(member.value, 2)) {
                    house.reset();
                }
            }
        }
        if (house && !(first_member ? house->text('}') : house->item(1, true) && house->text('}'))) {
            house.reset();
        }
        row.set_values(views);
        result.rows.push_back(std::move(row));
    }
    if (house) {
        result.house_style = (result.elements == 0 || house->item(0, true)) && house->text(']') && house->at_end();
    }
    return result;
}

// The rows of a long text read piece by piece on several threads; none when a piece does not
// read, the whole text's reading then telling why. A piece without an element is the text's
// array ending in a ",".
std::optional<ContactRows> parse_rows_in_pieces(const std::vector<std::string_view>& pieces, StyleCheck style) {
    std::vector<ContactRows> read(pieces.size());
    const size_t workers = common::piece_workers(pieces.size());
    std::vector<LogParser> parsers(workers);
    std::vector<std::string> texts(workers);
    common::parse_pieces(pieces.size(), [&](size_t worker, size_t i) {
        const size_t size = common::piece_array_text(texts[worker], pieces[i], i == 0, i + 1 == pieces.size());
        read[i] = parse_rows(parsers[worker], std::string_view(texts[worker].data(), size), true, style);
        return read[i].state == EventLog::State::ok && read[i].elements > 0;
    });
    ContactRows result;
    result.state = EventLog::State::ok;
    result.house_style = style == StyleCheck::check;
    size_t rows = 0;
    for (const ContactRows& piece : read) {
        if (piece.state != EventLog::State::ok || piece.elements == 0) {
            return std::nullopt;
        }
        rows += piece.rows.size();
        result.house_style = result.house_style && piece.house_style;
    }
    result.rows.reserve(rows);
    for (ContactRows& piece : read) {
        for (ContactRow& row : piece.rows) {
            row.position += result.elements;
            result.rows.push_back(std::move(row));
        }
        result.elements += piece.elements;
        std::vector<ContactRow>().swap(piece.rows);
    }
    return result;
}

} // namespace

ContactRows parse_contact_rows(const QByteArray& bytes, StyleCheck style) {
    const std::vector<std::string_view> pieces = common::log_pieces(view_of(bytes));
    if (pieces.size() > 1) {
        if (std::optional<ContactRows> rows = parse_rows_in_pieces(pieces, style)) {
            return std::move(*rows);
        }
    }
    LogParser parser;
    return parse_rows(parser, view_of(bytes), is_padded(bytes), style);
}

namespace {

// What is kept of the file's two ends: enough to see that it only grew, and to append to it.
constexpr qsizetype edge_bytes = 64 * 1024;
constexpr qsizetype end_bytes = edge_bytes + 4096;
// A log bigger than two pieces is read and parsed in pieces, so that neither its whole text nor the
// whole document is ever held.
qsizetype piece_bytes() {
    return common::log_piece_size();
}

// In a house-style text an element, and only an element, begins a line with one indent and "{".
constexpr std::string_view element_opener = "\n    {";

constexpr char house_start[] = "[\n    {\n";
constexpr char house_end[] = "\n    }\n]";

// Appends where each element of the house-style text `text` begins (the line end before it),
// `text` standing at `base` of the file.
void find_starts(std::string_view text, qsizetype base, QList<qsizetype>& starts) {
    // A "{" is rare in a log's text but where a record opens: it is looked for, then what stands
    // before it, which is many times faster than looking for the whole opener.
    const std::string_view indent = element_opener.substr(0, element_opener.size() - 1);
    for (size_t at = text.find('{', indent.size()); at != std::string_view::npos; at = text.find('{', at + 1)) {
        if (text.compare(at - indent.size(), indent.size(), indent) == 0) {
            starts.push_back(base + static_cast<qsizetype>(at - indent.size()));
        }
    }
}

// ",\n" + the record's house text at one level of indentation + "\n]".
QByteArray record_tail(const Json& record) {
    const std::string one = common::to_house_json(Json::array({record}));
    QByteArray tail(",");
    tail.append(one.data() + 1, static_cast<qsizetype>(one.size()) - 1);
    return tail;
}

// A piece of the file made an array of its own: "[" (standing for the "," before its first
// element) unless it starts the file, its elements, and "\n]" unless it ends the file. A piece
// that a record longer than a piece spans holds nothing: that record is its neighbour's.
struct LogPiece {
    enum class State { waiting, empty, read, failed };
    State state = State::waiting;
    qsizetype base = 0; // where the text's first byte stands in the file
    qsizetype raw = 0;  // the file's bytes in the text, from its first on
    ContactRows rows;
    QList<qsizetype> starts; // of its elements in the file, when it reads as the house style
    size_t hash = 0;         // of its raw bytes
};

// Reads the piece `index` of the file `fd` (common::read_file_piece) into `buffer` and parses it.
LogPiece::State read_piece(int fd, qint64 size, size_t index, std::string& buffer, LogParser& parser,
                           LogPiece& piece) {
    using State = LogPiece::State;
    const qsizetype piece_size = piece_bytes();
    const common::FilePiece cut = common::read_file_piece(fd, size, index, static_cast<size_t>(piece_size), buffer);
    if (cut.kind != common::FilePiece::Kind::read) {
        return cut.kind == common::FilePiece::Kind::empty ? State::empty : State::failed;
    }
    char* text = buffer.data() + cut.begin;
    const size_t raw = cut.end - cut.begin;
    if (index > 0) {
        text[0] = '[';
    }
    size_t length = raw;
    if (!cut.last) {
        text[length++] = '\n';
        text[length++] = ']';
    }
    std::memset(text + length, 0, simdjson::SIMDJSON_PADDING);
    const std::string_view view(text, length);
    piece.base = static_cast<qsizetype>(index) * piece_size + static_cast<qsizetype>(cut.begin);
    piece.raw = static_cast<qsizetype>(raw);
    piece.rows = parse_rows(parser, view, true, StyleCheck::check);
    if (piece.rows.state != EventLog::State::ok || piece.rows.elements == 0) {
        return State::failed;
    }
    if (piece.rows.house_style) {
        find_starts(view.substr(0, raw), piece.base, piece.starts);
    }
    piece.hash = qHash(QByteArrayView(text, static_cast<qsizetype>(raw)), size_t{0});
    return State::read;
}

struct PiecesRead {
    ContactRows rows;
    QList<qsizetype> starts;
    size_t hash = 0;
    QByteArray head;
    qsizetype total = 0;
};

// Reads a long log piece by piece, each piece read from the file and parsed by a worker, and takes
// their rows in file order as they come. None when a piece does not read (a log of another layout,
// or a broken one): the log is then read whole, for the whole log's verdict. Pieces are cut where
// common::log_pieces cuts a text, so that their arrays read as the whole log reads.
std::optional<PiecesRead> read_in_pieces(QFile& file, qint64 size) {
    const int fd = file.handle();
    const qint64 piece_size = piece_bytes();
    const auto count = static_cast<size_t>((size + piece_size - 1) / piece_size);
    const size_t workers = common::piece_workers(count);
    // Enough pieces read ahead to keep every worker busy, few enough to hold little.
    const size_t ahead = 2 * workers;
    std::vector<LogPiece> pieces(count);
    std::mutex mutex;
    std::condition_variable to_read, done;
    size_t next = 0, taken = 0;
    bool closing = false;

    const auto work = [&] {
        LogParser parser;
        std::string buffer;
        std::unique_lock lock(mutex);
        for (;;) {
            to_read.wait(lock, [&] { return closing || (next < count && next < taken + ahead); });
            if (closing) {
                return;
            }
            const size_t i = next++;
            lock.unlock();
            const LogPiece::State state = read_piece(fd, size, i, buffer, parser, pieces[i]);
            lock.lock();
            // Told under the lock: the piece is the taker's from here on.
            pieces[i].state = state;
            done.notify_one();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (size_t i = 0; i < workers; ++i) {
        threads.emplace_back(work);
    }

    PiecesRead read;
    read.rows.state = EventLog::State::ok;
    read.rows.house_style = true;
    bool ok = true;
    while (ok && taken < count) {
        LogPiece* piece = nullptr;
        {
            std::unique_lock lock(mutex);
            done.wait(lock, [&] { return pieces[taken].state != LogPiece::State::waiting; });
            piece = &pieces[taken];
        }
        if (piece->state == LogPiece::State::read) {
            // Each piece begins where the one before it ended: else the file changed meanwhile.
            ok = piece->base == read.total;
        }
        if (ok && piece->state == LogPiece::State::read) {
            if (read.rows.rows.empty()) {
                // Room for the rows of the whole file at the first piece's rate, so that the rows
                // are not moved while they grow.
                const double per_row = double(piece->raw) / double(std::max<size_t>(piece->rows.rows.size(), 1));
                read.rows.rows.reserve(static_cast<size_t>(double(size) / per_row * 1.05) + 16);
            }
            for (ContactRow& row : piece->rows.rows) {
                row.position += read.rows.elements;
                read.rows.rows.push_back(std::move(row));
            }
            read.rows.elements += piece->rows.elements;
            read.rows.house_style = read.rows.house_style && piece->rows.house_style;
            if (read.rows.house_style) {
                read.starts.append(piece->starts);
            }
            read.hash = qHash(piece->hash, read.hash);
            read.total = piece->base + piece->raw;
        } else if (piece->state != LogPiece::State::read) {
            ok = piece->state == LogPiece::State::empty;
        }
        *piece = LogPiece{}; // what it held goes
        std::lock_guard lock(mutex);
        ++taken;
        to_read.notify_all();
    }
    {
        std::lock_guard lock(mutex);
        closing = true;
        to_read.notify_all();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (!ok || read.total == 0) {
        return std::nullopt;
    }
    const qsizetype head = std::min<qsizetype>(edge_bytes, read.total);
    if (!file.seek(0) || (read.head = file.read(head)).size() != head) {
        return std::nullopt;
    }
    return read;
}

} // namespace

std::optional<ContactRowsCache::Stamp> ContactRowsCache::stamp_of(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    Stamp stamp;
    stamp.size = status.st_size;
    stamp.modified_ns = static_cast<qint64>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.changed_ns = static_cast<qint64>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    return stamp;
}

// A stamp proves nothing while the clock that sets file times has not moved past it: a change in
// the same tick may keep it. A file this program has just written under the event's lock is
// taken as it wrote it, unless its length says that another wrote since (a window takes its step's
// write a while after). An untrusted stamp still tells the file's identity, for an append.
void ContactRowsCache::take_stamp(bool written) {
    stamp_ = rows_.state == EventLog::State::ok ? stamp_of(path_) : std::nullopt;
    trusted_ = stamp_.has_value() && stamp_->size == size_;
    if (stamp_ && !written) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        const qint64 now_ns = static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
        trusted_ = std::max(stamp_->modified_ns, stamp_->changed_ns) < now_ns;
    }
}

bool ContactRowsCache::read_whole() {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        rows_ = unreadable(file.errorString());
        starts_.clear();
        located_ = false;
        text_hash_.reset();
        size_ = 0;
        head_.clear();
        end_.clear();
        return true;
    }
    const qint64 size = file.size();
    // The kept rows go before the new ones are read, so that both are never held.
    if (lent_base_ == 0) {
        rows_.rows = std::vector<ContactRow>();
    }
    starts_.clear();
    // A text read again as it was is told by its hash: the rows need not be told to the view.
    size_t hash = 0;
    ContactRows read;
    QList<qsizetype> starts;
    QByteArray head, end;
    qsizetype total = 0;
    bool in_pieces = false;
    if (size > 2 * piece_bytes()) {
        if (std::optional<PiecesRead> pieces = read_in_pieces(file, size)) {
            read = std::move(pieces->rows);
            starts = std::move(pieces->starts);
            hash = pieces->hash;
            head = std::move(pieces->head);
            total = pieces->total;
            const qsizetype from = std::max<qsizetype>(0, total - end_bytes);
            if (file.seek(from)) {
                end = file.read(total - from);
                in_pieces = end.size() == total - from;
            }
        }
    }
    if (!in_pieces) {
        file.close();
        auto bytes = read_log_bytes(path_);
        if (!bytes) {
            read = unreadable(bytes.error());
        } else {
            read = parse_contact_rows(bytes.value());
            starts.clear();
            if (read.state == EventLog::State::ok && read.house_style) {
                find_starts(std::string_view(bytes->constData(), static_cast<size_t>(bytes->size())), 0, starts);
            }
            total = bytes->size();
            hash = qHash(QByteArrayView(bytes.value()), size_t{0});
            head = bytes->left(edge_bytes);
            end = bytes->right(end_bytes);
        }
    }
    if (read.state != EventLog::State::ok) {
        starts.clear();
        total = 0;
        head.clear();
        end.clear();
    }
    const bool same = read.state == EventLog::State::ok && rows_.state == EventLog::State::ok &&
                      text_hash_ == hash && total == size_ && read.elements == rows_.elements &&
                      head == head_ && end == end_;
    located_ = read.house_style && starts.size() == read.elements;
    starts_ = located_ ? std::move(starts) : QList<qsizetype>();
    if (same) {
        // A lent copy keeps no rows of what it was lent.
        if (lent_base_ == 0) {
            rows_ = std::move(read);
        }
        return false;
    }
    text_hash_ = read.state == EventLog::State::ok ? std::optional<size_t>(hash) : std::nullopt;
    rows_ = std::move(read);
    size_ = total;
    head_ = std::move(head);
    end_ = std::move(end);
    lent_base_ = 0;
    return true;
}

const ContactRows& ContactRowsCache::reload(const QString& path) {
    if (path == path_ && stamp_) {
        const std::optional<Stamp> now = stamp_of(path);
        if (trusted_ && now == stamp_) {
            return rows_;
        }
        // Another program's save (a second logger, the shared event's mirror) only appends: the
        // kept rows then take the new records without the file being read again.
        if (now && read_appended(*now)) {
            take_stamp(false);
            changed();
            return rows_;
        }
    }
    if (path != path_) {
        forget();
        path_ = path;
    }
    if (!QFile::exists(path)) {
        const bool was_missing = rows_.state == EventLog::State::missing && lent_base_ == 0;
        rows_ = ContactRows{};
        starts_.clear();
        located_ = false;
        size_ = 0;
        head_.clear();
        end_.clear();
        stamp_.reset();
        lent_base_ = 0;
        if (!was_missing) {
            changed();
        }
        return rows_;
    }
    if (read_whole()) {
        changed();
    }
    take_stamp(false);
    return rows_;
}

void ContactRowsCache::took_tail(qsizetype offset, const QByteArray& tail) {
    took_splice(rows_.elements, offset, tail);
}

QByteArray ContactRowsCache::read_range(qsizetype from, qsizetype size) const {
    QFile file(path_);
    if (size <= 0 || !file.open(QIODevice::ReadOnly) || !file.seek(from)) {
        return QByteArray();
    }
    return file.read(size);
}

common::Result<QByteArray> ContactRowsCache::read_text() const {
    return read_log_bytes(path_);
}

std::optional<Json> ContactRowsCache::record(qsizetype position) const {
    const qsizetype n = rows_.elements;
    if (!house_style() || position < 0 || position >= n) {
        return std::nullopt;
    }
    if (!located_) {
        // A house-style log whose elements were not all found where a record begins holds some
        // that are no records: the element is found by a parse of the whole text.
        const auto text = read_text();
        if (!text) {
            return std::nullopt;
        }
        auto parsed = common::parse_json(text.value());
        if (!parsed || !parsed->is_array() || position >= static_cast<qsizetype>(parsed->size()) ||
            !(*parsed)[static_cast<size_t>(position)].is_object()) {
            return std::nullopt;
        }
        return std::move((*parsed)[static_cast<size_t>(position)]);
    }
    const qsizetype begin = starts_[position];
    const qsizetype stop = position + 1 < n ? starts_[position + 1] - 1 : size_ - 2;
    const QByteArray piece = read_range(begin, stop - begin);
    if (piece.size() != stop - begin || !piece.startsWith(QByteArrayView(element_opener.data(), 6))) {
        return std::nullopt;
    }
    auto parsed = common::parse_json(piece);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    return std::move(parsed).value();
}

std::optional<common::KnownLogText> ContactRowsCache::known_text(qsizetype first) const {
    if (!house_style()) {
        return std::nullopt;
    }
    const qsizetype n = rows_.elements;
    if (n > 0 && !located_) {
        // Some elements are no records: the change reads the file itself, and checks it.
        return std::nullopt;
    }
    if (first <= 0 || n == 0) {
        auto text = read_text();
        if (!text) {
            return std::nullopt;
        }
        return common::KnownLogText{std::move(text).value(), n, 0};
    }
    const qsizetype base = first < n ? starts_[first] - 1 : size_ - 2;
    QByteArray bytes = read_range(base, size_ - base);
    if (bytes.size() != size_ - base) {
        return std::nullopt;
    }
    return common::KnownLogText{std::move(bytes), n, base};
}

std::optional<QByteArray> ContactRowsCache::house_record_tail(const Json& record) const {
    if (!house_style() || !head_.startsWith(house_start) || !end_.endsWith(house_end)) {
        return std::nullopt;
    }
    return record_tail(record);
}

std::optional<common::Status>
ContactRowsCache::for_each_records(const std::function<common::Status(const Json&)>& take) const {
    const qsizetype n = rows_.elements;
    if (!house_style() || !located_ || n == 0) {
        return std::nullopt;
    }
    constexpr qsizetype records_at_once = 10000;
    for (qsizetype first = 0; first < n; first += records_at_once) {
        const qsizetype last = std::min(n, first + records_at_once);
        const qsizetype begin = starts_[first];
        const qsizetype stop = last < n ? starts_[last] - 1 : size_ - 2;
        QByteArray piece = read_range(begin, stop - begin);
        if (piece.size() != stop - begin) {
            return common::Status::failure(QStringLiteral("%1: %2").arg(path_, QStringLiteral("read")));
        }
        piece.prepend('[').append(']');
        auto records = common::parse_json(piece);
        if (!records || !records->is_array() || static_cast<qsizetype>(records->size()) != last - first) {
            return common::Status::failure(
                records ? QCoreApplication::translate("logger::EventLog", "isi file bukan array JSON")
                        : records.error());
        }
        if (const common::Status taken = take(records.value()); !taken) {
            return taken;
        }
    }
    return common::Status::success();
}

void ContactRowsCache::follow_edges(qsizetype offset, const char* tail, qsizetype tail_size) {
    const qsizetype new_size = offset + tail_size;
    const qsizetype end_at = size_ - end_.size(); // where the kept end begins in the old text
    const QByteArray old_head = head_;
    if (offset < edge_bytes) {
        head_.truncate(offset);
        head_.append(tail, std::min(edge_bytes - offset, tail_size));
    }
    const qsizetype want = std::min(end_bytes, new_size);
    const qsizetype from_tail = std::min(want, tail_size);
    const qsizetype need = want - from_tail; // of the old text just before offset
    QByteArray end;
    end.reserve(want);
    if (need > 0) {
        if (offset - need >= end_at) {
            end.append(end_.constData() + (offset - need - end_at), need);
        } else if (offset <= old_head.size()) {
            end.append(old_head.constData() + (offset - need), need);
        } else {
            end = read_range(offset - need, need);
        }
    }
    end.append(tail + (tail_size - from_tail), from_tail);
    end_ = std::move(end);
    size_ = new_size;
}

void ContactRowsCache::took_splice(qsizetype first_element, qsizetype offset, const QByteArray& tail,
                                   qsizetype unchanged) {
    // A lent copy has no rows to take away before its base.
    if (rows_.state != EventLog::State::ok || offset <= 0 || offset > size_ ||
        first_element > rows_.elements || first_element < lent_base_) {
        forget();
        return;
    }
    // The tail holds the elements from first_element on: "," unless they are the first, their house
    // text at one level of indentation, and "\n]" (or "]" for an empty array). A change of one
    // record moves the elements after it without changing them: those keep their rows, and only
    // the elements before them are read.
    const qsizetype n = rows_.elements;
    const std::string_view text(tail.constData(), static_cast<size_t>(tail.size()));
    unchanged = std::clamp<qsizetype>(unchanged, 0, n - first_element);
    qsizetype reused = 0;
    qsizetype read_up_to = tail.size();
    if (unchanged > 0 && located_ && text.size() > 2 && text.substr(text.size() - 2) == "\n]") {
        const qsizetype moved = size_ - starts_[n - unchanged]; // their text, "\n]" included
        const qsizetype at = tail.size() - moved;
        if (at >= 1 && text[static_cast<size_t>(at - 1)] == ',' &&
            text.substr(static_cast<size_t>(at), element_opener.size()) == element_opener) {
            reused = unchanged;
            read_up_to = at - 1;
        }
    }
    const qsizetype skip = tail.startsWith(',') ? 1 : 0;
    QByteArray records;
    records.reserve(read_up_to + 3 + static_cast<qsizetype>(simdjson::SIMDJSON_PADDING));
    records.append('[').append(tail.constData() + skip, std::max<qsizetype>(0, read_up_to - skip));
    if (reused > 0) {
        records.append("\n]");
    }
    ContactRows added = parse_contact_rows(records);
    if (added.state != EventLog::State::ok) {
        forget();
        return;
    }
    const qsizetype moved_to = first_element + added.elements;
    const qsizetype delta = offset + tail.size() - size_;
    // Where the elements begin: those before the change as they were, then the new ones, then the
    // moved ones.
    QList<qsizetype> starts;
    if (located_) {
        starts = starts_.first(first_element);
        starts.reserve(moved_to + reused);
        find_starts(text.substr(0, static_cast<size_t>(std::max<qsizetype>(0, read_up_to))), offset, starts);
        for (qsizetype k = n - reused; k < n; ++k) {
            starts.push_back(starts_[k] + delta);
        }
    }
    std::vector<ContactRow>& rows = rows_.rows;
    const auto by_position = [](const ContactRow& row, qsizetype p) { return row.position < p; };
    const auto reused_from = std::lower_bound(rows.begin(), rows.end(), n - reused, by_position);
    std::vector<ContactRow> kept_rows(std::make_move_iterator(reused_from), std::make_move_iterator(rows.end()));
    rows.erase(std::lower_bound(rows.begin(), rows.end(), first_element, by_position), rows.end());
    for (ContactRow& row : added.rows) {
        row.position += first_element;
        rows.push_back(std::move(row));
    }
    for (ContactRow& row : kept_rows) {
        row.position += moved_to - (n - reused);
        rows.push_back(std::move(row));
    }
    rows_.elements = moved_to + reused;
    // "[\n]" is how a log whose last elements went ends; it is not the house text of an empty array.
    if (added.elements > 0) {
        rows_.house_style = rows_.house_style && added.house_style;
    }
    located_ = located_ && rows_.house_style && starts.size() == rows_.elements;
    starts_ = located_ ? std::move(starts) : QList<qsizetype>();
    text_hash_.reset();
    follow_edges(offset, tail.constData(), tail.size());
    changed();
    take_stamp(true);
}

void ContactRowsCache::forget() {
    path_.clear();
    rows_ = ContactRows{};
    size_ = 0;
    head_.clear();
    end_.clear();
    starts_.clear();
    located_ = false;
    text_hash_.reset();
    stamp_.reset();
    trusted_ = false;
    lent_base_ = 0;
    changed();
}

void ContactRowsCache::changed() {
    // Numbered across every cache, so that a lent copy's numbers never meet its lender's.
    static std::atomic<quint64> last{0};
    generation_ = ++last;
}

ContactRowsCache ContactRowsCache::lend_text() const {
    ContactRowsCache lent;
    lent.path_ = path_;
    lent.rows_.state = rows_.state;
    lent.rows_.elements = rows_.elements;
    lent.rows_.house_style = rows_.house_style;
    lent.rows_.error = rows_.error;
    lent.size_ = size_;
    lent.head_ = head_;
    lent.end_ = end_;
    lent.starts_ = starts_;
    lent.located_ = located_;
    lent.text_hash_ = text_hash_;
    lent.stamp_ = stamp_;
    lent.trusted_ = trusted_;
    lent.generation_ = generation_;
    lent.lent_from_ = generation_;
    lent.lent_base_ = rows_.elements;
    return lent;
}

ContactRowsCache::Absorbed ContactRowsCache::absorbing(const ContactRowsCache& lent) const {
    if (lent.lent_from_ != generation_) {
        return Absorbed::refused;
    }
    if (lent.generation_ == lent.lent_from_) {
        return Absorbed::same;
    }
    if (lent.lent_base_ > 0 && lent.path_ == path_) {
        return lent.rows_.elements == rows_.elements ? Absorbed::same : Absorbed::appended;
    }
    return Absorbed::replaced;
}

ContactRowsCache::Absorbed ContactRowsCache::absorb(ContactRowsCache&& lent) {
    const Absorbed kind = absorbing(lent);
    if (kind == Absorbed::refused || lent.generation_ == lent.lent_from_) {
        return kind;
    }
    if (lent.lent_base_ > 0 && lent.path_ == path_) {
        rows_.rows.insert(rows_.rows.end(), std::make_move_iterator(lent.rows_.rows.begin()),
                          std::make_move_iterator(lent.rows_.rows.end()));
        rows_.state = lent.rows_.state;
        rows_.elements = lent.rows_.elements;
        rows_.house_style = lent.rows_.house_style;
        rows_.error = std::move(lent.rows_.error);
    } else {
        rows_ = std::move(lent.rows_);
    }
    path_ = std::move(lent.path_);
    size_ = lent.size_;
    head_ = std::move(lent.head_);
    end_ = std::move(lent.end_);
    starts_ = std::move(lent.starts_);
    located_ = lent.located_;
    text_hash_ = lent.text_hash_;
    stamp_ = lent.stamp_;
    trusted_ = lent.trusted_;
    lent_base_ = 0;
    changed();
    return kind;
}

// Where the kept text's last element ends: before the blanks and the closing bracket.
qsizetype ContactRowsCache::kept_end() const {
    if (rows_.elements == 0 || !end_.endsWith(']')) {
        return -1;
    }
    qsizetype kept = end_.size() - 1;
    while (kept > 0 && std::isspace(static_cast<unsigned char>(end_[kept - 1]))) {
        --kept;
    }
    if (kept == 0 && end_.size() < size_) {
        return -1; // blanks beyond what is kept
    }
    return size_ - end_.size() + kept;
}

// `rest`: the new text from the kept end on, "," and the new records, blanks and "]". The earlier
// text was "[e1, ..., en" followed by blanks and "]"; the new one is valid exactly when "[" and
// the rest is an array of at least one element ("[e1, ..., en,]" is not an array).
bool ContactRowsCache::append_rest(qsizetype kept, const char* rest, qsizetype size) {
    if (size < 2 || rest[0] != ',') {
        return false;
    }
    QByteArray records;
    records.reserve(size + static_cast<qsizetype>(simdjson::SIMDJSON_PADDING));
    records.append('[').append(rest + 1, size - 1);
    ContactRows added = parse_contact_rows(records);
    if (added.state != EventLog::State::ok || added.elements == 0) {
        return false;
    }
    for (ContactRow& row : added.rows) {
        row.position += rows_.elements;
        rows_.rows.push_back(std::move(row));
    }
    rows_.elements += added.elements;
    // The earlier text being the house text of its array, the new one is that of the grown array
    // exactly when "[" and the rest is that of the new records.
    rows_.house_style = rows_.house_style && added.house_style;
    if (located_ && rows_.house_style) {
        find_starts(std::string_view(rest, static_cast<size_t>(size)), kept, starts_);
    }
    located_ = located_ && rows_.house_style && starts_.size() == rows_.elements;
    if (!located_) {
        starts_.clear();
    }
    text_hash_.reset();
    follow_edges(kept, rest, size);
    return true;
}

// A file that only grew is the same file (device and inode), longer, with the kept text where it
// was. Reading all of it to prove that costs what the parse of the new records saves, so the
// bytes around both ends of the kept text stand for it: any change before the kept end that is not
// an append (a rewrite, a removal, a save rolled back) either makes a new file or moves or changes
// those bytes.
bool ContactRowsCache::read_appended(const Stamp& now) {
    const qsizetype kept = kept_end();
    if (kept < 0 || now.device != stamp_->device || now.inode != stamp_->inode || now.size <= size_) {
        return false;
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qsizetype head = std::min(edge_bytes, kept);
    const QByteArray start = file.read(head);
    if (start.size() != head || head_.size() < head ||
        std::memcmp(start.constData(), head_.constData(), static_cast<size_t>(head)) != 0) {
        return false;
    }
    const qsizetype end_at = size_ - end_.size();
    const qsizetype from = std::max({head, kept - edge_bytes, end_at});
    if (from > kept || !file.seek(from)) {
        return false;
    }
    const QByteArray end = file.readAll();
    const qsizetype before = kept - from;
    if (end.size() <= before ||
        std::memcmp(end.constData(), end_.constData() + (from - end_at), static_cast<size_t>(before)) != 0) {
        return false;
    }
    return append_rest(kept, end.constData() + before, end.size() - before);
}

const ContactRow* find_duplicate_row(const std::vector<ContactRow>& rows, const QString& call,
                                     const QString& date, const QString& band, const QString& freq,
                                     std::optional<qsizetype> skip) {
    const std::string c = call.toStdString(), d = date.toStdString(), b = band.toStdString(),
                      f = freq.toStdString();
    const auto equals = [](const ContactRow& row, RowField field, const std::string& value) {
        return row.is_string(field) && row.value(field) == value;
    };
    for (const ContactRow& row : rows) {
        if (row.position != skip && equals(row, RowField::call, c) && equals(row, RowField::date, d) &&
            equals(row, RowField::band, b) && equals(row, RowField::freq, f)) {
            return &row;
        }
    }
    return nullptr;
}

std::optional<QByteArray> house_record_tail(const QByteArray& bytes, const Json& record) {
    if (!bytes.startsWith(house_start) || !bytes.endsWith(house_end)) {
        return std::nullopt;
    }
    return record_tail(record);
}

common::Result<QByteArray> append_house_record(const QByteArray& bytes, const Json& record,
                                               std::optional<bool> house_style) {
    if (bytes.startsWith(house_start) && bytes.endsWith(house_end) &&
        (house_style ? *house_style : is_house_text(bytes))) {
        if (const auto tail = house_record_tail(bytes, record)) {
            QByteArray joined;
            joined.reserve(bytes.size() + tail->size());
            joined.append(bytes.constData(), bytes.size() - 2).append(*tail);
            return joined;
        }
    }
    Json records = Json::array();
    if (!bytes.trimmed().isEmpty()) {
        auto parsed = common::parse_json(bytes);
        if (!parsed) {
            return common::Result<QByteArray>::failure(parsed.error());
        }
        records = std::move(parsed).value();
    }
    if (!records.is_array()) {
        return common::Result<QByteArray>::failure(
            QCoreApplication::translate("logger::EventLog", "isi file bukan array JSON"));
    }
    records.push_back(record);
    return common::to_house_json_bytes(records);
}

} // namespace logger
