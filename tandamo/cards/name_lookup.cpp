// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/name_lookup.h"

#include "common/adif_scan.h"
#include "common/event_lock.h"
#include "common/house_json.h"
#include "tandamo/cards/console.h"
#include "tandamo/cards/file_pieces.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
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

// What the log's reader makes of a member's value, as UTF-8 text: a string as it is, a number as
// its decimal text, anything else the empty text (the way the logger's records are read).
struct MemberText {
    bool ok = false;
    std::string text;
};

MemberText member_text(ondemand::value value, int depth) {
    ondemand::json_type type;
    if (value.type().get(type)) {
        return {};
    }
    if (type == ondemand::json_type::string) {
        std::string_view text;
        if (!is_string_token(trimmed_token(value.raw_json_token())) || value.get_string().get(text)) {
            return {};
        }
        return {true, std::string(text)};
    }
    if (type == ondemand::json_type::number) {
        const std::string_view token = trimmed_token(value.raw_json_token());
        if (!read_scalar(value, type)) {
            return {};
        }
        // Rare enough to go through the ordinary parser, which gives the exact text.
        const common::Json number = common::Json::parse(token);
        return {true, common::text_member(common::Json{{"n", number}}, "n").toStdString()};
    }
    return {check_value(value, depth), std::string()};
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The call as the index keys it: upper case, as UTF-8.
std::string call_key(std::string_view call) {
    if (!is_ascii(call)) {
        return common::upper_case_linear(QString::fromUtf8(call.data(), qsizetype(call.size())))
            .toStdString();
    }
    std::string key(call);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 0x20);
        }
    }
    return key;
}

using Names = NameIndex::Table;

// One record: the first of a callsign gives its name. A member given twice counts with its last
// value, as the logger reads it.
bool read_record(ondemand::object members, Names& names) {
    std::optional<std::string> call;
    std::optional<std::string> name;
    for (auto member : members) {
        ondemand::field field;
        std::optional<std::string_view> key;
        if (std::move(member).get(field) || !(key = checked_key(field))) {
            return false;
        }
        if (*key == "call" || *key == "name") {
            MemberText text = member_text(field.value(), 2);
            if (!text.ok) {
                return false;
            }
            (*key == "call" ? call : name) = std::move(text.text);
        } else if (!check_value(field.value(), 2)) {
            return false;
        }
    }
    names.insert(call_key(call.value_or(std::string())),
                 name ? std::optional<std::string_view>(*name) : std::nullopt);
    return true;
}

bool read_records(ondemand::array records, Names& names, size_t& elements) {
    for (auto element : records) {
        ++elements;
        ondemand::value record;
        ondemand::json_type type;
        if (element.get(record) || record.type().get(type)) {
            return false;
        }
        ondemand::object members;
        const bool ok = type == ondemand::json_type::object
                            ? !record.get_object().get(members) && read_record(members, names)
                            : check_value(record, 1);
        if (!ok) {
            return false;
        }
    }
    return true;
}

struct ReadNames {
    Names names;
    QString error;       // set when the file exists but cannot be used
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

// The names of a log's text of `size` bytes at `data`, which simdjson's padding follows.
ReadNames parse_names(const char* data, size_t size, const QString& path) {
    ReadNames read;
    // A byte order mark in front is allowed, as the ordinary parser allows it.
    const size_t skipped = std::string_view(data, size).substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    const simdjson::padded_string_view text(data + skipped, size - skipped,
                                            size - skipped + simdjson::SIMDJSON_PADDING);
    ondemand::parser parser;
    ondemand::document doc;
    ondemand::json_type type;
    if (const auto code = parser.iterate(text).get(doc); code || (doc.type().get(type))) {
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
    if (doc.get_array().get(records) || !read_records(records, read.names, read.elements) || !at_end(doc)) {
        read.names = Names();
        read.error = describe(simdjson::TAPE_ERROR);
    }
    return read;
}

// A log longer than two pieces is read in pieces of records.
constexpr qsizetype default_piece_size = qsizetype(4) << 20;
std::atomic<qsizetype> piece_size_for_testing{0};

qsizetype piece_size() {
    const qsizetype testing = piece_size_for_testing.load();
    return testing > 0 ? testing : default_piece_size;
}

// How the logger ends a record of its list before the next: a raw line break never stands inside
// a JSON string, so in a log of the logger's layout this is the end of a record of the list.
constexpr std::string_view record_end = "\n    },";

// A long log is read in pieces that end where a record of the list does, each piece made a list of
// its own ("[" piece "]") and parsed on another thread while the next is read from the file, so that
// the whole text is never held at once. Each piece is checked as strictly as the whole log is: when
// every piece reads, their lists joined are the log's list, and the first record of each call
// counts across them in file order. Should a piece not read (a log of another layout with that text
// elsewhere, or a broken one), the log is read whole instead, for the whole log's verdict.
class PieceReading {
public:
    explicit PieceReading(QFile& file) : file_(file) {}

    // False when the log must be read whole.
    bool read(ReadNames& read);

private:
    void parse(std::string_view body, bool last);
    void take_oldest();

    QFile& file_;
    std::deque<QFuture<ReadNames>> parsing_;
    // The pieces' calls in file order, each call's first record.
    Names names_;
    bool first_ = true;
    bool first_taken_ = true;
    bool failed_ = false;
};

void PieceReading::parse(std::string_view body, bool last) {
    auto text = std::make_shared<simdjson::padded_string>(body.size() + 2);
    size_t size = 0;
    if (!first_) {
        text->data()[size++] = '[';
    }
    std::memcpy(text->data() + size, body.data(), body.size());
    size += body.size();
    if (!last) {
        text->data()[size++] = ']';
    }
    first_ = false;
    parsing_.push_back(
        QtConcurrent::run([text, size] { return parse_names(text->data(), size, QString()); }));
}

void PieceReading::take_oldest() {
    ReadNames piece = parsing_.front().takeResult();
    parsing_.pop_front();
    // A piece without a record is the list's end after a ",": no list ends so.
    failed_ = failed_ || !piece.error.isEmpty() || piece.elements == 0;
    if (failed_) {
        return;
    }
    if (first_taken_) {
        // The pieces hold about as many calls each: room for all of them at once.
        first_taken_ = false;
        names_.reserve(piece.names.size() * (file_.size() / piece_size() + 1));
    }
    names_.take_new(piece.names);
}

bool PieceReading::read(ReadNames& read) {
    const qsizetype piece = piece_size();
    const size_t at_once = pieces_at_once();
    std::string pending;
    for (;;) {
        const qint64 got = read_more(file_, pending, piece);
        if (got < 0) {
            read.error = file_.errorString();
            return true;
        }
        if (got == 0) {
            break;
        }
        const size_t cut = pending.rfind(record_end);
        if (cut == std::string::npos) {
            continue;
        }
        const size_t end = cut + record_end.size() - 1; // just after the record's "}"
        parse(std::string_view(pending).substr(0, end), false);
        pending.erase(0, end + 1);
        while (parsing_.size() > at_once || (!parsing_.empty() && parsing_.front().isFinished())) {
            take_oldest();
        }
        if (failed_) {
            return false;
        }
    }
    if (first_) {
        // No record end in the whole log: what was read is the whole log.
        const size_t size = pending.size();
        pending.append(simdjson::SIMDJSON_PADDING, '\0');
        read = parse_names(pending.data(), size, file_.fileName());
        return true;
    }
    parse(pending, true);
    std::string().swap(pending);
    while (!parsing_.empty()) {
        take_oldest();
    }
    if (failed_) {
        return false;
    }
    read.names = std::move(names_);
    return true;
}

ReadNames read_whole(QFile& file, common::FileLock& lock) {
    ReadNames read;
    const qint64 size = file.size();
    simdjson::padded_string bytes(size_t(qMax<qint64>(size, 0)));
    if (!file.seek(0) || file.read(bytes.data(), size) != size) {
        read.error = file.errorString();
        return read;
    }
    file.close();
    // The bytes are ours now: the logger need not wait for the parse.
    lock = common::FileLock::none();
    return parse_names(bytes.data(), bytes.size(), file.fileName());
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
    if (file.size() > 2 * piece_size() && PieceReading(file).read(read)) {
        return read;
    }
    return read_whole(file, lock.value());
}

} // namespace

common::Result<NameIndex> NameIndex::read(const QString& event_log_path) {
    ReadNames read = read_names(event_log_path);
    if (!read.error.isEmpty()) {
        return common::Result<NameIndex>::failure(read.error);
    }
    NameIndex index;
    index.table_ = std::make_shared<const Table>(std::move(read.names));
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
    return table_ ? table_->size() : 0;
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

// Entries hold their lengths as 32-bit numbers: no record's call or name comes near 4 GiB.
constexpr size_t entry_head = 1 + 2 * sizeof(std::uint32_t);

void put_length(std::string& text, size_t length) {
    const auto n = static_cast<std::uint32_t>(length);
    text.append(reinterpret_cast<const char*>(&n), sizeof n);
}

std::uint32_t take_length(const std::string& text, size_t at) {
    std::uint32_t n = 0;
    std::memcpy(&n, text.data() + at, sizeof n);
    return n;
}

size_t hash_of(std::string_view call) {
    return std::hash<std::string_view>{}(call);
}

} // namespace

QString NameIndex::name_for(QStringView call) const {
    const auto found = table_ ? table_->find(lookup_key(call)) : std::nullopt;
    return found && *found ? text_of(**found) : QStringLiteral("-");
}

std::optional<QString> NameIndex::guest_name(const QString& call) const {
    const auto found = table_ ? table_->find(lookup_key(call)) : std::nullopt;
    if (!found || !*found || (*found)->empty()) {
        return std::nullopt;
    }
    return text_of(**found).toUpper();
}

NameIndex::Table::Entry NameIndex::Table::entry(size_t at) const {
    const std::uint32_t call_length = take_length(text_, at + 1);
    const std::string_view all(text_);
    Entry found{all.substr(at + entry_head, call_length), std::nullopt};
    if (text_[at] != 0) {
        found.name = all.substr(at + entry_head + call_length, take_length(text_, at + 5));
    }
    return found;
}

namespace {

// A slot holds the entry's offset + 1 in its low bits and some bits of the call's hash above them,
// so that a probe looks at the entry's text only where those bits match.
constexpr int offset_bits = 48;
constexpr std::uint64_t offset_mask = (std::uint64_t(1) << offset_bits) - 1;

std::uint64_t slot_tag(size_t hash) {
    return std::uint64_t(hash) >> offset_bits << offset_bits;
}

} // namespace

size_t NameIndex::Table::slot_of(std::string_view call, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    const std::uint64_t tag = slot_tag(hash);
    size_t slot = hash & mask;
    for (std::uint64_t at = slots_[slot]; at != 0; at = slots_[slot]) {
        if ((at & ~offset_mask) == tag && entry(size_t((at & offset_mask) - 1)).call == call) {
            break;
        }
        slot = (slot + 1) & mask;
    }
    return slot;
}

void NameIndex::Table::reserve(qsizetype count) {
    size_t wanted = 16;
    while (wanted < size_t(count) * 2) {
        wanted *= 2;
    }
    if (wanted <= slots_.size()) {
        return;
    }
    std::vector<std::uint64_t> old(wanted, 0);
    old.swap(slots_);
    for (const std::uint64_t at : old) {
        if (at != 0) {
            const std::string_view call = entry(size_t((at & offset_mask) - 1)).call;
            slots_[slot_of(call, hash_of(call))] = at;
        }
    }
}

void NameIndex::Table::insert(std::string_view call, const std::optional<std::string_view>& name) {
    if (call.size() > UINT32_MAX || (name && name->size() > UINT32_MAX)) {
        return;
    }
    if (size_t(count_ + 1) * 2 > slots_.size()) {
        reserve(std::max<qsizetype>(8, count_ * 2));
    }
    const size_t hash = hash_of(call);
    const size_t slot = slot_of(call, hash);
    if (slots_[slot] != 0 || text_.size() + 1 > offset_mask) {
        return;
    }
    slots_[slot] = slot_tag(hash) | (text_.size() + 1);
    text_.push_back(name ? char(1) : char(0));
    put_length(text_, call.size());
    put_length(text_, name ? name->size() : 0);
    text_.append(call);
    if (name) {
        text_.append(*name);
    }
    ++count_;
}

void NameIndex::Table::take_new(const Table& later) {
    reserve(count_ + later.count_);
    text_.reserve(text_.size() + later.text_.size());
    for (size_t at = 0; at < later.text_.size();) {
        const Entry next = later.entry(at);
        insert(next.call, next.name);
        at += entry_head + next.call.size() + (next.name ? next.name->size() : 0);
    }
}

std::optional<std::optional<std::string_view>> NameIndex::Table::find(std::string_view call) const {
    if (slots_.empty()) {
        return std::nullopt;
    }
    const std::uint64_t at = slots_[slot_of(call, hash_of(call))];
    if (at == 0) {
        return std::nullopt;
    }
    return entry(size_t((at & offset_mask) - 1)).name;
}

std::optional<QString> get_guest_name_from_event(const QString& call, const QString& event_log_path) {
    return NameIndex::load(event_log_path).guest_name(call);
}

} // namespace tandamo
