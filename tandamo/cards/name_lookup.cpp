// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/name_lookup.h"

#include "common/adif_scan.h"
#include "common/event_lock.h"
#include "common/house_json.h"
#include "tandamo/cards/console.h"

#include <QFile>
#include <QFileInfo>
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

// What the log's reader makes of a member's value, as text: a string as it is, a number as its
// decimal text, anything else the empty text (the way the logger's records are read).
struct MemberText {
    bool ok = false;
    QString text;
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
        return {true, QString::fromUtf8(text.data(), qsizetype(text.size()))};
    }
    if (type == ondemand::json_type::number) {
        const std::string_view token = trimmed_token(value.raw_json_token());
        if (!read_scalar(value, type)) {
            return {};
        }
        // Rare enough to go through the ordinary parser, which gives the exact text.
        const common::Json number = common::Json::parse(token);
        return {true, common::text_member(common::Json{{"n", number}}, "n")};
    }
    return {check_value(value, depth), QString()};
}

using Names = QHash<QString, std::optional<QString>>;

// One record: the first of a callsign gives its name. A member given twice counts with its last
// value, as the logger reads it.
bool read_record(ondemand::object members, Names& names) {
    std::optional<QString> call;
    std::optional<QString> name;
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
    const QString key = common::upper_case_linear(call.value_or(QString()));
    if (!names.contains(key)) {
        names.insert(key, std::move(name));
    }
    return true;
}

bool read_records(ondemand::array records, Names& names) {
    for (auto element : records) {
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
    QString error; // set when the file exists but cannot be used
};

// Nothing but whitespace after the document's value.
bool at_end(ondemand::document& doc) {
    const char* location = nullptr;
    return doc.current_location().get(location) == simdjson::OUT_OF_BOUNDS;
}

QString describe(simdjson::error_code code) {
    return QStringLiteral("JSON tidak sah (%1)").arg(QLatin1String(simdjson::error_message(code)));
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
    const qint64 size = file.size();
    simdjson::padded_string bytes(size_t(qMax<qint64>(size, 0)));
    if (file.read(bytes.data(), size) != size) {
        read.error = file.errorString();
        return read;
    }
    file.close();
    // The bytes are ours now: the logger need not wait for the parse.
    lock.value() = common::FileLock::none();
    // A byte order mark in front is allowed, as the ordinary parser allows it.
    const size_t skipped =
        std::string_view(bytes.data(), bytes.size()).substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    const simdjson::padded_string_view text(bytes.data() + skipped, bytes.size() - skipped,
                                            bytes.size() - skipped + simdjson::SIMDJSON_PADDING);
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
        read.error =
            valid ? QStringLiteral("%1: bukan daftar kontak").arg(path) : describe(simdjson::TAPE_ERROR);
        return read;
    }
    // A record of the logger's takes some 350 bytes: room for about as many callsigns, without
    // growing the table along the way.
    read.names.reserve(qsizetype(size / 400));
    ondemand::array records;
    if (doc.get_array().get(records) || !read_records(records, read.names) || !at_end(doc)) {
        read.names.clear();
        read.error = describe(simdjson::TAPE_ERROR);
    }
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

QString NameIndex::name_for(const QString& call) const {
    const auto it = names_.constFind(call.toUpper());
    return it == names_.constEnd() || !it->has_value() ? QStringLiteral("-") : **it;
}

std::optional<QString> NameIndex::guest_name(const QString& call) const {
    const std::optional<QString> name = names_.value(call.toUpper());
    if (!name || name->isEmpty()) {
        return std::nullopt;
    }
    return name->toUpper();
}

std::optional<QString> get_guest_name_from_event(const QString& call, const QString& event_log_path) {
    return NameIndex::load(event_log_path).guest_name(call);
}

} // namespace tandamo
