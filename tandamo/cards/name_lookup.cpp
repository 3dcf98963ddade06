// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/name_lookup.h"

#include "common/adif_scan.h"
#include "common/event_lock.h"
#include "common/house_json.h"
#include "common/log_pieces.h"
#include "tandamo/cards/console.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <simdjson.h>
#include <string_view>

namespace tandamo {

namespace {

namespace ondemand = simdjson::ondemand;

// Arrays and objects nested deeper than this make a log unreadable: no honest log comes close, and
// the check below must not recurse without bound.
constexpr int deepest_nesting = common::max_json_depth;

bool is_json_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed_token(std::string_view token) {
    while (!token.empty() && is_json_space(token.back())) {
        token.remove_suffix(1);
    }
    return token;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The four hex digits of a \u escape at `p`, or -1.
int escaped_unit(const char* p) {
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hex_digit(p[i]);
        if (digit < 0) {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

// Checks a string's body from just after its opening quote (the UTF-8 is checked for the whole
// file beforehand); returns the position of its closing quote, or nullptr for a string a strict
// parser refuses: a raw control character, an unknown escape or a broken surrogate pair. The
// buffer's padding ends every string the structure scan accepted.
const char* string_end(const char* p) {
    for (;; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            return p;
        }
        if (c < 0x20) {
            return nullptr;
        }
        if (c != '\\') {
            continue;
        }
        ++p;
        switch (*p) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            break;
        case 'u': {
            const int unit = escaped_unit(p + 1);
            if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) {
                return nullptr;
            }
            p += 4;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (p[1] != '\\' || p[2] != 'u') {
                    return nullptr;
                }
                const int low = escaped_unit(p + 3);
                if (low < 0xDC00 || low > 0xDFFF) {
                    return nullptr;
                }
                p += 6;
            }
            break;
        }
        default:
            return nullptr;
        }
    }
}

bool is_string_token(std::string_view token) {
    if (token.size() < 2 || token.front() != '"') {
        return false;
    }
    const char* end = string_end(token.data() + 1);
    return end == token.data() + token.size() - 1;
}

// The JSON number grammar: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_number_token(std::string_view token) {
    size_t i = 0;
    auto digits = [&] {
        const size_t from = i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
            ++i;
        }
        return i > from;
    };
    if (i < token.size() && token[i] == '-') {
        ++i;
    }
    if (i < token.size() && token[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (!digits()) {
            return false;
        }
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
            ++i;
        }
        if (!digits()) {
            return false;
        }
    }
    return i == token.size();
}

// A number the ordinary parser takes: the grammar, and a value that does not overflow.
bool is_readable_number(std::string_view token) {
    return is_number_token(token) && common::Json::accept(token);
}

bool is_scalar_token(std::string_view token) {
    token = trimmed_token(token);
    if (token.empty()) {
        return false;
    }
    if (token.front() == '"') {
        return is_string_token(token);
    }
    return token == "true" || token == "false" || token == "null" || is_readable_number(token);
}

// Checks a scalar and moves past it. A value left unread would be skipped, and skipping is
// lenient about what stands between values.
bool read_scalar(ondemand::value& value, ondemand::json_type type) {
    if (!is_scalar_token(value.raw_json_token())) {
        return false;
    }
    switch (type) {
    case ondemand::json_type::string: {
        ondemand::raw_json_string raw;
        return !value.get_raw_json_string().get(raw);
    }
    case ondemand::json_type::number: {
        double number = 0;
        return !value.get_double().get(number);
    }
    case ondemand::json_type::boolean: {
        bool flag = false;
        return !value.get_bool().get(flag);
    }
    case ondemand::json_type::null: {
        bool null = false;
        return !value.is_null().get(null) && null;
    }
    default:
        return false;
    }
}

bool check_value(ondemand::value value, int depth);

// A key's text as a strict parser reads it; nothing for a key it refuses.
std::optional<std::string_view> checked_key(ondemand::field& field) {
    const char* body = field.key().raw();
    const char* end = string_end(body);
    if (end == nullptr) {
        return std::nullopt;
    }
    const std::string_view raw(body, size_t(end - body));
    if (raw.find('\\') == std::string_view::npos) {
        return raw;
    }
    std::string_view unescaped;
    if (field.unescaped_key().get(unescaped)) {
        return std::nullopt;
    }
    return unescaped;
}

bool check_array(ondemand::array array, int depth) {
    for (auto element : array) {
        ondemand::value value;
        if (element.get(value) || !check_value(value, depth + 1)) {
            return false;
        }
    }
    return true;
}

bool check_object(ondemand::object object, int depth) {
    for (auto member : object) {
        ondemand::field field;
        if (std::move(member).get(field) || !checked_key(field) || !check_value(field.value(), depth + 1)) {
            return false;
        }
    }
    return true;
}

// Walks a value whole, so that the log is refused wherever a strict parser would refuse it.
// `depth` counts the arrays and objects the value is in.
bool check_value(ondemand::value value, int depth) {
    ondemand::json_type type;
    if (value.type().get(type)) {
        return false;
    }
    switch (type) {
    case ondemand::json_type::array: {
        ondemand::array array;
        return depth < deepest_nesting && !value.get_array().get(array) && check_array(array, depth);
    }
    case ondemand::json_type::object: {
        ondemand::object object;
        return depth < deepest_nesting && !value.get_object().get(object) && check_object(object, depth);
    }
    default:
        return read_scalar(value, type);
    }
}

// What the log's reader makes of a member's value, as UTF-8 text in `text`: a string as it is (in
// the parser's buffer), a number as its decimal text (in `number`), anything else the empty text
// (the way the logger's records are read). False for a value a strict parser refuses.
bool member_text(ondemand::value value, int depth, std::string& number, std::string_view& text) {
    ondemand::json_type type;
    if (value.type().get(type)) {
        return false;
    }
    if (type == ondemand::json_type::string) {
        return is_string_token(trimmed_token(value.raw_json_token())) && !value.get_string().get(text);
    }
    if (type == ondemand::json_type::number) {
        const std::string_view token = trimmed_token(value.raw_json_token());
        if (!read_scalar(value, type)) {
            return false;
        }
        // Rare enough to go through the ordinary parser, which gives the exact text.
        const common::Json parsed = common::Json::parse(token);
        number = common::text_member(common::Json{{"n", parsed}}, "n").toStdString();
        text = number;
        return true;
    }
    text = std::string_view();
    return check_value(value, depth);
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The call as the index keys it, upper case, as UTF-8 in `key`.
std::string_view call_key(std::string_view call, std::string& key) {
    if (!is_ascii(call)) {
        key = common::upper_case_linear(QString::fromUtf8(call.data(), qsizetype(call.size()))).toStdString();
        return key;
    }
    key.assign(call);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 0x20);
        }
    }
    return key;
}

using Hash = std::uint64_t;

Hash hash_of(std::string_view call) {
    return std::hash<std::string_view>{}(call);
}

// The calls are split by the top bits of their hash into shards that fill on their own: the pieces
// of a long log go into each shard in file order, several shards at once.
constexpr int shard_bits = 6;
constexpr size_t shard_count = size_t(1) << shard_bits;

size_t shard_of(Hash hash) {
    return size_t(hash >> (64 - shard_bits));
}

// An entry: whether it has a name, the call's and the name's lengths as 32-bit numbers (no
// record's call or name comes near 4 GiB), the call, the name.
constexpr size_t entry_head = 1 + 2 * sizeof(std::uint32_t);

struct Entry {
    std::string_view call;
    std::optional<std::string_view> name;

    size_t bytes() const { return entry_head + call.size() + (name ? name->size() : 0); }
};

bool fits_entry(std::string_view call, const std::optional<std::string_view>& name) {
    return call.size() <= UINT32_MAX && (!name || name->size() <= UINT32_MAX);
}

void put_length(std::string& text, size_t length) {
    const auto n = static_cast<std::uint32_t>(length);
    text.append(reinterpret_cast<const char*>(&n), sizeof n);
}

std::uint32_t take_length(const char* at) {
    std::uint32_t n = 0;
    std::memcpy(&n, at, sizeof n);
    return n;
}

void put_entry(std::string& text, const Entry& entry) {
    text.push_back(entry.name ? char(1) : char(0));
    put_length(text, entry.call.size());
    put_length(text, entry.name ? entry.name->size() : 0);
    text.append(entry.call);
    if (entry.name) {
        text.append(*entry.name);
    }
}

Entry entry_at(std::string_view text, size_t at) {
    const std::uint32_t call_length = take_length(text.data() + at + 1);
    Entry found{text.substr(at + entry_head, call_length), std::nullopt};
    if (text[at] != 0) {
        found.name = text.substr(at + entry_head + call_length, take_length(text.data() + at + 5));
    }
    return found;
}

// The records of a piece of a long log that fall into one shard, in file order: per record its
// call's hash and its entry.
class Batch {
public:
    void add(Hash hash, const Entry& entry) {
        text_.append(reinterpret_cast<const char*>(&hash), sizeof hash);
        put_entry(text_, entry);
        ++count_;
    }

    template <class Take>
    void each(const Take& take) const {
        for (size_t at = 0; at < text_.size();) {
            Hash hash = 0;
            std::memcpy(&hash, text_.data() + at, sizeof hash);
            const Entry entry = entry_at(text_, at + sizeof hash);
            take(hash, entry);
            at += sizeof hash + entry.bytes();
        }
    }

    size_t count() const { return count_; }

private:
    std::string text_;
    size_t count_ = 0;
};

// The names of one shard: open addressing over entries held in one buffer.
class Shard {
public:
    // Adds the call unless it is there already.
    void insert(Hash hash, const Entry& entry);
    // Room for `count` calls without growing.
    void reserve(size_t count);
    // The name of `call`; nothing when the call is missing, and an empty optional inside when its
    // record has no name.
    std::optional<std::optional<std::string_view>> find(Hash hash, std::string_view call) const;
    size_t size() const { return count_; }

private:
    Entry entry(std::uint64_t slot) const;
    // The slot that holds `call`, or the empty slot where it would go.
    size_t slot_of(std::string_view call, Hash hash) const;

    std::string text_;
    // 0 for an empty slot, else the entry's offset + 1 in the low bits and bits of the call's hash
    // above them, so that a probe looks at the entry's text only where those bits match.
    std::vector<std::uint64_t> slots_;
    size_t count_ = 0;
};

constexpr int offset_bits = 40;
constexpr std::uint64_t offset_mask = (std::uint64_t(1) << offset_bits) - 1;

// Bits of the hash that neither the shard (the top ones) nor, in a shard of fewer than 2^34 slots,
// the slot (the low ones) is chosen by.
std::uint64_t slot_tag(Hash hash) {
    return (hash << shard_bits) & ~offset_mask;
}

Entry Shard::entry(std::uint64_t slot) const {
    return entry_at(text_, size_t((slot & offset_mask) - 1));
}

size_t Shard::slot_of(std::string_view call, Hash hash) const {
    const size_t mask = slots_.size() - 1;
    const std::uint64_t tag = slot_tag(hash);
    size_t slot = size_t(hash) & mask;
    for (std::uint64_t at = slots_[slot]; at != 0; at = slots_[slot]) {
        if ((at & ~offset_mask) == tag && entry(at).call == call) {
            break;
        }
        slot = (slot + 1) & mask;
    }
    return slot;
}

void Shard::reserve(size_t count) {
    size_t wanted = 16;
    while (wanted < count * 2) {
        wanted *= 2;
    }
    if (wanted <= slots_.size()) {
        return;
    }
    std::vector<std::uint64_t> old(wanted, 0);
    old.swap(slots_);
    for (const std::uint64_t at : old) {
        if (at != 0) {
            const std::string_view call = entry(at).call;
            slots_[slot_of(call, hash_of(call))] = at;
        }
    }
}

void Shard::insert(Hash hash, const Entry& entry) {
    if ((count_ + 1) * 2 > slots_.size()) {
        reserve(std::max<size_t>(8, count_ * 2));
    }
    const size_t slot = slot_of(entry.call, hash);
    if (slots_[slot] != 0 || text_.size() + 1 > offset_mask) {
        return;
    }
    slots_[slot] = slot_tag(hash) | (text_.size() + 1);
    put_entry(text_, entry);
    ++count_;
}

std::optional<std::optional<std::string_view>> Shard::find(Hash hash, std::string_view call) const {
    if (slots_.empty()) {
        return std::nullopt;
    }
    const std::uint64_t at = slots_[slot_of(call, hash)];
    if (at == 0) {
        return std::nullopt;
    }
    return entry(at).name;
}

} // namespace

class NameIndex::Names {
public:
    // The first record of a call gives its name.
    void add(std::string_view call, const std::optional<std::string_view>& name) {
        if (fits_entry(call, name)) {
            const Hash hash = hash_of(call);
            shards_[shard_of(hash)].insert(hash, Entry{call, name});
        }
    }

    std::optional<std::optional<std::string_view>> find(std::string_view call) const {
        const Hash hash = hash_of(call);
        return shards_[shard_of(hash)].find(hash, call);
    }

    qsizetype size() const {
        size_t count = 0;
        for (const Shard& shard : shards_) {
            count += shard.size();
        }
        return qsizetype(count);
    }

    Shard& shard(size_t at) { return shards_[at]; }

private:
    std::array<Shard, shard_count> shards_;
};

namespace {

using Names = NameIndex::Names;

// A piece's records of a long log by shard, to go into the names once the pieces before it have.
struct PieceNames {
    std::array<Batch, shard_count> batches;

    void add(std::string_view call, const std::optional<std::string_view>& name) {
        if (fits_entry(call, name)) {
            const Hash hash = hash_of(call);
            batches[shard_of(hash)].add(hash, Entry{call, name});
        }
    }
};

// One record: the first of a callsign gives its name. A member given twice counts with its last
// value, as the logger reads it.
struct RecordText {
    std::string call_number;
    std::string name_number;
    std::string key;
};

template <class Sink>
bool read_record(ondemand::object members, Sink& names, RecordText& scratch) {
    std::optional<std::string_view> call;
    std::optional<std::string_view> name;
    for (auto member : members) {
        ondemand::field field;
        std::optional<std::string_view> key;
        if (std::move(member).get(field) || !(key = checked_key(field))) {
            return false;
        }
        const bool is_call = *key == "call";
        if (is_call || *key == "name") {
            std::string_view text;
            if (!member_text(field.value(), 2, is_call ? scratch.call_number : scratch.name_number, text)) {
                return false;
            }
            (is_call ? call : name) = text;
        } else if (!check_value(field.value(), 2)) {
            return false;
        }
    }
    names.add(call_key(call.value_or(std::string_view()), scratch.key), name);
    return true;
}

template <class Sink>
bool read_records(ondemand::array records, Sink& names, size_t& elements) {
    RecordText scratch;
    for (auto element : records) {
        ++elements;
        ondemand::value record;
        ondemand::json_type type;
        if (element.get(record) || record.type().get(type)) {
            return false;
        }
        ondemand::object members;
        const bool ok = type == ondemand::json_type::object
                            ? !record.get_object().get(members) && read_record(members, names, scratch)
                            : check_value(record, 1);
        if (!ok) {
            return false;
        }
    }
    return true;
}

struct Parsed {
    QString error;       // set when the text cannot be used
    size_t elements = 0; // of the list
};

// Nothing but whitespace after the document's value.
bool at_end(ondemand::document& doc) {
    const char* location = nullptr;
    return doc.current_location().get(location) == simdjson::OUT_OF_BOUNDS;
}

QString describe(simdjson::error_code code) {
    return QCoreApplication::translate("tandamo::Cards", "JSON tidak sah (%1)")
        .arg(QLatin1String(simdjson::error_message(code)));
}

// simdjson's parsers of a reading, kept from piece to piece.
struct Parsers {
    simdjson::dom::parser whole;
    ondemand::parser strict;
};

// Texts up to this size are first parsed whole into simdjson's document: its own checks refuse all
// that the plain parser refuses, and only a few texts it takes besides (numbers beyond 64 bits or
// a double's range), so that the strict reading below is needed for those alone. Beyond this size
// the document would hold too much.
constexpr size_t whole_parse_limit = size_t(16) << 20;

// The names of a list parsed whole into `parser`'s document. False, with `names` emptied, when
// the parse refuses the text or it is to be read strictly: no list, or a call or name that is
// a number (whose text the plain parser gives).
template <class Sink>
bool parse_whole_names(simdjson::dom::parser& parser, simdjson::padded_string_view text, Sink& names,
                       size_t& elements) {
    using simdjson::dom::element_type;
    if (parser.max_depth() != size_t(deepest_nesting) && parser.allocate(text.length(), deepest_nesting)) {
        return false;
    }
    simdjson::dom::element root;
    simdjson::dom::array records;
    if (parser.parse(text.data(), text.length(), false).get(root) || root.get_array().get(records)) {
        return false;
    }
    RecordText scratch;
    for (const simdjson::dom::element record : records) {
        ++elements;
        simdjson::dom::object members;
        if (record.get_object().get(members)) {
            continue;
        }
        // A member given twice counts with its last value; a value other than a text or a number is
        // the empty text.
        std::optional<std::string_view> call;
        std::optional<std::string_view> name;
        for (const simdjson::dom::key_value_pair field : members) {
            const bool is_call = field.key == "call";
            if (!is_call && field.key != "name") {
                continue;
            }
            const element_type type = field.value.type();
            if (type == element_type::INT64 || type == element_type::UINT64 || type == element_type::DOUBLE) {
                names = Sink();
                elements = 0;
                return false;
            }
            (is_call ? call : name) =
                type == element_type::STRING ? field.value.get_string().value_unsafe() : std::string_view();
        }
        names.add(call_key(call.value_or(std::string_view()), scratch.key), name);
    }
    return true;
}

// The names of a log's text of `size` bytes at `data`, which simdjson's padding follows, into
// `names` (which hold a part of them when the text is refused).
template <class Sink>
Parsed parse_names(Parsers& parsers, const char* data, size_t size, const QString& path, Sink& names) {
    Parsed read;
    // A byte order mark in front is allowed, as the ordinary parser allows it.
    const size_t skipped = std::string_view(data, size).substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    const simdjson::padded_string_view text(data + skipped, size - skipped,
                                            size - skipped + simdjson::SIMDJSON_PADDING);
    if (text.length() <= whole_parse_limit && parse_whole_names(parsers.whole, text, names, read.elements)) {
        return read;
    }
    read.elements = 0;
    ondemand::document doc;
    ondemand::json_type type;
    if (const auto code = parsers.strict.iterate(text).get(doc); code || (doc.type().get(type))) {
        read.error = describe(code ? code : simdjson::TAPE_ERROR);
        return read;
    }
    if (type != ondemand::json_type::array) {
        ondemand::value root;
        const bool valid = type == ondemand::json_type::object
                               ? !doc.get_value().get(root) && check_value(root, 0) && at_end(doc)
                               : is_scalar_token(doc.raw_json_token().value_unsafe());
        read.error = valid
                         ? QCoreApplication::translate("tandamo::Cards", "%1: bukan daftar kontak").arg(path)
                         : describe(simdjson::TAPE_ERROR);
        return read;
    }
    ondemand::array records;
    if (doc.get_array().get(records) || !read_records(records, names, read.elements) || !at_end(doc)) {
        read.error = describe(simdjson::TAPE_ERROR);
    }
    return read;
}

// A log longer than two pieces is read in pieces of records.
constexpr qsizetype default_piece_size = qsizetype(1) << 20;
std::atomic<qsizetype> piece_size_for_testing{0};

qsizetype piece_size() {
    const qsizetype testing = piece_size_for_testing.load();
    return testing > 0 ? testing : default_piece_size;
}

// A long log is read in pieces of records on several threads at once, each thread reading its
// piece from the file itself (common::read_file_piece), so that the whole text is never held at
// once. Each piece is made a list of its own ("["
// piece "]") and checked as strictly as the whole log is: when every piece reads, their lists
// joined are the log's list. Its calls go into the names' shards once the pieces before it have,
// by whichever thread finds a shard free, so that the first record of each call counts across the
// pieces in file order. Should a piece not read (a log of another layout with that text elsewhere,
// or a broken one), the log is read whole instead, for the whole log's verdict.
class PieceReading {
public:
    PieceReading(int file, qint64 size, Names& names);

    // False when the log must be read whole; a failure to read the file is in `error`.
    bool read(QString& error);

private:
    struct Piece {
        PieceNames names;
        size_t bytes = 0;
        std::atomic<bool> ready{false};
    };
    struct ShardFill {
        std::mutex lock;
        size_t next = 0; // the piece that goes in next
    };
    struct Worker {
        Parsers parsers;
        std::string text;
    };

    bool parse_piece(size_t worker, size_t piece);
    // The pieces that are ready into the shard, in order, unless another thread is at it.
    void fill(size_t shard);

    const int file_;
    const qint64 size_;
    const size_t piece_;
    Names& names_;
    const size_t count_;
    std::unique_ptr<Piece[]> pieces_;
    std::array<ShardFill, shard_count> fills_;
    std::vector<Worker> workers_;
    std::atomic<bool> failed_{false};
    std::mutex error_lock_;
    QString error_;
};

PieceReading::PieceReading(int file, qint64 size, Names& names)
    : file_(file), size_(size), piece_(size_t(piece_size())), names_(names),
      count_(size_t((size + qint64(piece_) - 1) / qint64(piece_))), pieces_(std::make_unique<Piece[]>(count_)),
      workers_(common::piece_workers(count_)) {}

bool PieceReading::parse_piece(size_t worker, size_t index) {
    if (failed_) {
        return false;
    }
    Piece& piece = pieces_[index];
    std::string& text = workers_[worker].text;
    const common::FilePiece cut = common::read_file_piece(file_, size_, index, piece_, text);
    if (cut.kind == common::FilePiece::Kind::failed) {
        const std::lock_guard<std::mutex> lock(error_lock_);
        error_ = qt_error_string(cut.error);
        failed_ = true;
        return false;
    }
    if (cut.kind == common::FilePiece::Kind::empty) {
        piece.ready = true;
        for (size_t shard = 0; shard < shard_count; ++shard) {
            fill(shard);
        }
        return true;
    }
    const size_t begin = cut.begin;
    size_t held = cut.end;
    if (index > 0) {
        text[begin] = '['; // in place of the "," before its first record
    }
    if (!cut.last) {
        text[held++] = ']'; // in place of the "," after its last record
    }
    std::memset(text.data() + held, 0, simdjson::SIMDJSON_PADDING);
    piece.bytes = held - begin;
    const Parsed parsed = parse_names(workers_[worker].parsers, text.data() + begin, held - begin, QString(),
                                      piece.names);
    // A piece without a record is the list's end after a ",": no list ends so.
    if (!parsed.error.isEmpty() || parsed.elements == 0) {
        failed_ = true;
        return false;
    }
    piece.ready.store(true, std::memory_order_release);
    // Each thread begins with shards of its own, so that they seldom meet.
    const size_t first = worker * shard_count / workers_.size();
    for (size_t i = 0; i < shard_count; ++i) {
        fill((first + i) % shard_count);
    }
    return true;
}

void PieceReading::fill(size_t shard) {
    ShardFill& state = fills_[shard];
    std::unique_lock<std::mutex> lock(state.lock, std::try_to_lock);
    if (!lock.owns_lock()) {
        // Its holder fills it; a piece it misses goes in at the end.
        return;
    }
    Shard& names = names_.shard(shard);
    for (; state.next < count_ && pieces_[state.next].ready.load(std::memory_order_acquire); ++state.next) {
        Piece& piece = pieces_[state.next];
        Batch& batch = piece.names.batches[shard];
        if (state.next == 0 && piece.bytes > 0) {
            // The pieces hold about as many calls a byte: room for all of them at once.
            names.reserve(size_t(double(batch.count()) * double(size_) / double(piece.bytes)) + 1);
        }
        batch.each([&names](Hash hash, const Entry& entry) { names.insert(hash, entry); });
        batch = Batch();
    }
}

bool PieceReading::read(QString& error) {
    common::parse_pieces(count_, [this](size_t worker, size_t piece) { return parse_piece(worker, piece); });
    if (failed_) {
        error = error_;
        return !error.isEmpty();
    }
    for (size_t shard = 0; shard < shard_count; ++shard) {
        fill(shard);
    }
    return true;
}

struct ReadNames {
    std::shared_ptr<Names> names = std::make_shared<Names>();
    QString error; // set when the file exists but cannot be used
};

void read_whole(QFile& file, common::FileLock& lock, ReadNames& read) {
    const qint64 size = file.size();
    simdjson::padded_string bytes(size_t(qMax<qint64>(size, 0)));
    if (!file.seek(0) || file.read(bytes.data(), size) != size) {
        read.error = file.errorString();
        return;
    }
    file.close();
    // The bytes are ours now: the logger need not wait for the parse.
    lock = common::FileLock::none();
    Parsers parsers;
    read.error = parse_names(parsers, bytes.data(), bytes.size(), file.fileName(), *read.names).error;
}

ReadNames read_names(const QString& path) {
    ReadNames read;
    if (!QFileInfo::exists(path)) {
        return read;
    }
    // The logger writes a save's record into the log in place: its lock keeps this reading from
    // finding a record half written, and rolls back one that a killed logger left so.
    auto lock = common::take_event_lock(path);
    if (!lock) {
        read.error = lock.error();
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.error = file.errorString();
        return read;
    }
    if (file.size() > 2 * piece_size() && file.handle() >= 0) {
        if (PieceReading(file.handle(), file.size(), *read.names).read(read.error)) {
            return read;
        }
        read.names = std::make_shared<Names>();
    }
    read_whole(file, lock.value(), read);
    return read;
}

} // namespace

common::Result<NameIndex> NameIndex::read(const QString& event_log_path) {
    ReadNames read = read_names(event_log_path);
    if (!read.error.isEmpty()) {
        return common::Result<NameIndex>::failure(read.error);
    }
    NameIndex index;
    index.names_ = std::move(read.names);
    return index;
}

NameIndex NameIndex::load(const QString& event_log_path) {
    common::Result<NameIndex> read = NameIndex::read(event_log_path);
    if (!read) {
        console_line(QStringLiteral("Debug: Gagal membaca file event json: %1").arg(read.error()));
        return NameIndex();
    }
    return std::move(read.value());
}

void NameIndex::set_piece_size_for_testing(qsizetype bytes) {
    piece_size_for_testing = bytes;
}

qsizetype NameIndex::size() const {
    return names_ ? names_->size() : 0;
}

namespace {

std::string lookup_key(QStringView call) {
    const bool ascii = std::all_of(call.begin(), call.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        return call.toString().toUpper().toStdString();
    }
    std::string key(size_t(call.size()), '\0');
    for (qsizetype i = 0; i < call.size(); ++i) {
        const char c = char(call[i].unicode());
        key[size_t(i)] = c >= 'a' && c <= 'z' ? char(c - 0x20) : c;
    }
    return key;
}

QString text_of(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace

QString NameIndex::name_for(QStringView call) const {
    const auto found = names_ ? names_->find(lookup_key(call)) : std::nullopt;
    return found && *found ? text_of(**found) : QStringLiteral("-");
}

std::optional<QString> NameIndex::guest_name(const QString& call) const {
    const auto found = names_ ? names_->find(lookup_key(call)) : std::nullopt;
    if (!found || !*found || (*found)->empty()) {
        return std::nullopt;
    }
    return text_of(**found).toUpper();
}

std::optional<QString> get_guest_name_from_event(const QString& call, const QString& event_log_path) {
    return NameIndex::load(event_log_path).guest_name(call);
}

} // namespace tandamo
