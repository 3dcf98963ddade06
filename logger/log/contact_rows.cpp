#include "logger/log/contact_rows.h"

#include <QFile>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <future>
#include <string_view>
#include <thread>
#include <utility>

namespace logger {

namespace {

constexpr std::array<const char*, static_cast<size_t>(RowField::count)> field_keys = {
    "call", "name", "prov", "operator", "date", "band", "mode", "freq", "rst_s", "rst_r", "time"};

int field_of(const std::string& key) {
    // Called for every member of every record: pick the candidate by length and first letter.
    const auto is = [&key](RowField field) {
        const char* name = field_keys[static_cast<size_t>(field)];
        return std::memcmp(key.data(), name, key.size()) == 0 ? static_cast<int>(field) : -1;
    };
    switch (key.size()) {
    case 4:
        switch (key[0]) {
        case 'c':
            return is(RowField::call);
        case 'n':
            return is(RowField::name);
        case 'p':
            return is(RowField::prov);
        case 'd':
            return is(RowField::date);
        case 'b':
            return is(RowField::band);
        case 'm':
            return is(RowField::mode);
        case 'f':
            return is(RowField::freq);
        case 't':
            return is(RowField::time);
        default:
            return -1;
        }
    case 5:
        return key[4] == 's' ? is(RowField::rst_s) : is(RowField::rst_r);
    case 8:
        return is(RowField::operator_);
    default:
        return -1;
    }
}

// Collects the top-level array's objects straight into rows. Values are taken as text_member takes
// them: strings as they are, numbers as their JSON text, anything else as missing.
class RowCollector final : public nlohmann::json_sax<Json> {
public:
    RowCollector(std::vector<ContactRow>& rows, qsizetype first_position)
        : rows_(rows), position_(first_position) {}

    QString error;
    qsizetype position() const { return position_; }

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t v) override { return text(std::to_string(v), false); }
    bool number_unsigned(number_unsigned_t v) override { return text(std::to_string(v), false); }
    bool number_float(number_float_t v, const string_t&) override { return text(Json(v).dump(), false); }
    bool string(string_t& v) override { return text(std::move(v), true); }
    bool binary(binary_t&) override { return scalar(); }

    bool start_object(std::size_t) override {
        if (depth_ == 0) {
            return refuse(QStringLiteral("isi file bukan array JSON"));
        }
        if (depth_ >= common::max_json_depth) {
            return refuse(too_deep());
        }
        if (depth_ == 1) {
            current_ = ContactRow{};
            current_.position = position_;
            current_.values.fill("-");
        }
        if (depth_ == 2 && field_ >= 0) {
            set_missing();
        }
        field_ = -1;
        ++depth_;
        return true;
    }
    bool key(string_t& name) override {
        field_ = depth_ == 2 ? field_of(name) : -1;
        return true;
    }
    bool end_object() override {
        --depth_;
        if (depth_ == 1) {
            rows_.push_back(std::move(current_));
            ++position_;
        }
        field_ = -1;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ >= common::max_json_depth) {
            return refuse(too_deep());
        }
        if (depth_ == 2 && field_ >= 0) {
            set_missing();
        }
        field_ = -1;
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        if (depth_ == 1) {
            ++position_;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        return refuse(QString::fromUtf8(e.what()));
    }

private:
    static QString too_deep() { return QStringLiteral("JSON bersarang lebih dari %1 tingkat").arg(common::max_json_depth); }
    bool scalar() {
        if (depth_ == 0) {
            return refuse(QStringLiteral("isi file bukan array JSON"));
        }
        if (depth_ == 1) {
            ++position_;
        }
        if (depth_ == 2 && field_ >= 0) {
            set_missing();
        }
        field_ = -1;
        return true;
    }
    bool text(std::string value, bool is_string) {
        if (depth_ == 2 && field_ >= 0) {
            current_.values[static_cast<size_t>(field_)] = std::move(value);
            mark(is_string, !is_string);
            field_ = -1;
            return true;
        }
        return scalar();
    }
    // A later member of the same name replaces an earlier one, as in the parsed document.
    void set_missing() {
        current_.values[static_cast<size_t>(field_)] = "-";
        mark(false, false);
    }
    void mark(bool is_string, bool is_number) {
        const std::uint32_t bit = 1u << field_;
        current_.strings = is_string ? current_.strings | bit : current_.strings & ~bit;
        current_.numbers = is_number ? current_.numbers | bit : current_.numbers & ~bit;
    }
    bool refuse(const QString& why) {
        error = why;
        return false;
    }

    std::vector<ContactRow>& rows_;
    int depth_ = 0;
    int field_ = -1;
    qsizetype position_ = 0;
    ContactRow current_;
};

// Parses the array `bytes` and appends its rows to `into`, numbering them from `first_position`.
bool collect_rows(const QByteArray& bytes, ContactRows& into, qsizetype first_position) {
    // The parser stops at a NUL byte as at the end: the text after it would be dropped by the next save.
    if (QString problem = common::text_after_value_problem(bytes); !problem.isEmpty()) {
        into.error = std::move(problem);
        return false;
    }
    const size_t kept = into.rows.size();
    RowCollector collector(into.rows, first_position);
    if (!Json::sax_parse(bytes.begin(), bytes.end(), &collector)) {
        into.rows.resize(kept);
        into.error = collector.error;
        return false;
    }
    into.elements = collector.position();
    return true;
}

// Big logs are parsed in pieces on several threads. The text is cut before a ",\n    {" near each
// cut point (where the house style separates two records); a raw line break cannot be inside a
// string, and when every piece parses as a non-empty array of its own, the pieces' elements are
// exactly those of the whole array, in order. Otherwise the caller parses the whole text in one go.
// The text inside a big array's brackets, cut before a ",\n    {" near each of up to four even
// cut points: piece i is inner.substr(starts[i], ends[i] - starts[i]). None when the text is small,
// not bracketed or has no such separator.
struct ArrayPieces {
    std::string_view inner;
    std::vector<size_t> starts;
    std::vector<size_t> ends;
    bool trailing_blanks = false;
};

std::optional<ArrayPieces> cut_in_pieces(const QByteArray& bytes) {
    const unsigned threads = std::min(4u, std::thread::hardware_concurrency());
    qsizetype last = bytes.size() - 1;
    while (last > 0 && std::isspace(static_cast<unsigned char>(bytes[last]))) {
        --last;
    }
    if (threads < 2 || bytes.isEmpty() || bytes[0] != '[' || bytes[last] != ']') {
        return std::nullopt;
    }
    ArrayPieces cut;
    cut.trailing_blanks = last != bytes.size() - 1;
    cut.inner = std::string_view(bytes.constData() + 1, static_cast<size_t>(last - 1));
    constexpr std::string_view separator = ",\n    {";
    cut.starts = {0};
    for (unsigned i = 1; i < threads; ++i) {
        const size_t at =
            cut.inner.find(separator, std::max(cut.starts.back(), cut.inner.size() * i / threads));
        if (at == std::string_view::npos) {
            break;
        }
        cut.ends.push_back(at);
        cut.starts.push_back(at + 1);
    }
    cut.ends.push_back(cut.inner.size());
    if (cut.starts.size() < 2) {
        return std::nullopt;
    }
    return cut;
}

std::optional<ContactRows> parse_in_pieces(const QByteArray& bytes) {
    const auto cut = cut_in_pieces(bytes);
    if (!cut) {
        return std::nullopt;
    }
    const std::string_view inner = cut->inner;
    const std::vector<size_t>& starts = cut->starts;
    const std::vector<size_t>& ends = cut->ends;

    std::vector<ContactRows> pieces(starts.size());
    std::vector<std::future<bool>> parsed;
    for (size_t i = 0; i < starts.size(); ++i) {
        parsed.push_back(std::async(std::launch::async, [&, i] {
            QByteArray piece;
            piece.reserve(static_cast<qsizetype>(ends[i] - starts[i] + 2));
            piece.append('[')
                .append(inner.data() + starts[i], static_cast<qsizetype>(ends[i] - starts[i]))
                .append(']');
            pieces[i].rows.reserve(static_cast<size_t>(piece.size() / 300 + 1));
            return collect_rows(piece, pieces[i], 0);
        }));
    }
    bool all = true;
    for (auto& piece : parsed) {
        all = piece.get() && all;
    }
    // An empty piece would hide a stray comma: "[ ,{...}]" is not an array.
    for (const ContactRows& piece : pieces) {
        all = all && piece.elements > 0;
    }
    if (!all) {
        return std::nullopt;
    }
    ContactRows result;
    result.state = EventLog::State::ok;
    size_t total = 0;
    for (const ContactRows& piece : pieces) {
        total += piece.rows.size();
    }
    result.rows.reserve(total);
    for (ContactRows& piece : pieces) {
        for (ContactRow& row : piece.rows) {
            row.position += result.elements;
            result.rows.push_back(std::move(row));
        }
        result.elements += piece.elements;
    }
    return result;
}

// Follows the parse and compares the text, token by token, with what the house style writes for
// the same value; scalars are written by the house writer itself. A member name given twice fails:
// the document keeps one of them.
class HouseTextCheck final : public nlohmann::json_sax<Json> {
public:
    explicit HouseTextCheck(const QByteArray& bytes)
        : text_(bytes.constData(), static_cast<size_t>(bytes.size())) {}

    bool at_end() const { return at_ == text_.size(); }

    bool null() override { return value("null"); }
    bool boolean(bool v) override { return value(v ? "true" : "false"); }
    bool number_integer(number_integer_t v) override { return value(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return value(std::to_string(v)); }
    bool number_float(number_float_t v, const string_t&) override {
        return value(common::to_house_json(Json(v)));
    }
    bool string(string_t& v) override { return before_value() && quoted(v); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open('{', false); }
    bool key(string_t& name) override {
        Level& level = levels_.back();
        if (std::find(level.keys.begin(), level.keys.end(), name) != level.keys.end()) {
            return false;
        }
        const bool ok = next_item(level) && quoted(name) && expect(": ");
        level.keys.push_back(std::move(name));
        return ok;
    }
    bool end_object() override { return close('}'); }
    bool start_array(std::size_t) override { return open('[', true); }
    bool end_array() override { return close(']'); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    struct Level {
        bool is_array;
        size_t items = 0;
        std::vector<std::string> keys;
    };

    bool expect(std::string_view part) {
        if (text_.compare(at_, part.size(), part) != 0) {
            return false;
        }
        at_ += part.size();
        return true;
    }
    // Printable ASCII but for the quote and the backslash stands as it is; the rest as the house
    // writer escapes it.
    bool quoted(const std::string& text) {
        const bool plain = std::all_of(text.begin(), text.end(),
                                       [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
        if (!plain) {
            return expect(common::to_house_json(Json(text)));
        }
        return expect("\"") && expect(text) && expect("\"");
    }
    bool expect_indent(size_t depth) {
        for (size_t i = 0; i < depth * 4; ++i) {
            if (at_ >= text_.size() || text_[at_] != ' ') {
                return false;
            }
            ++at_;
        }
        return true;
    }
    // The line break and indentation before an array element or an object member.
    bool next_item(Level& level) {
        const bool ok = expect(level.items == 0 ? "\n" : ",\n") && expect_indent(levels_.size());
        ++level.items;
        return ok;
    }
    // An object member's value follows its name; an array element starts its own line.
    bool before_value() { return levels_.empty() || !levels_.back().is_array || next_item(levels_.back()); }
    bool value(std::string_view text) { return before_value() && expect(text); }
    bool open(char bracket, bool is_array) {
        if (levels_.size() >= static_cast<size_t>(common::max_json_depth) || !before_value() ||
            !expect(std::string_view(&bracket, 1))) {
            return false;
        }
        levels_.push_back(Level{is_array, 0, {}});
        return true;
    }
    bool close(char bracket) {
        const bool empty = levels_.back().items == 0;
        levels_.pop_back();
        return (empty || (expect("\n") && expect_indent(levels_.size()))) &&
               expect(std::string_view(&bracket, 1));
    }

    std::string_view text_;
    size_t at_ = 0;
    std::vector<Level> levels_;
};

common::Result<QByteArray> read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return common::Result<QByteArray>::failure(file.errorString());
    }
    return file.readAll();
}

constexpr char house_start[] = "[\n    {\n";
constexpr char house_end[] = "\n    }\n]";

} // namespace

namespace {
bool is_house_text_whole(const QByteArray& bytes) {
    HouseTextCheck check(bytes);
    return Json::sax_parse(bytes.begin(), bytes.end(), &check) && check.at_end();
}
} // namespace

// A big log is checked in pieces on several threads. The house text of an array is "[", its
// elements each on a new line after a ",", and "\n]"; so when every piece, bracketed the same way,
// is house text, so is the whole. A cut inside a nested value makes its piece fail, and then the
// whole text is checked in one go.
bool is_house_text(const QByteArray& bytes) {
    if (bytes.size() >= read_in_pieces_from_bytes) {
        if (const auto cut = cut_in_pieces(bytes); cut && !cut->trailing_blanks) {
            std::vector<std::future<bool>> checks;
            for (size_t i = 0; i < cut->starts.size(); ++i) {
                checks.push_back(std::async(std::launch::async, [&cut, i] {
                    const bool last = i + 1 == cut->starts.size();
                    QByteArray piece;
                    piece.append('[')
                        .append(cut->inner.data() + cut->starts[i],
                                static_cast<qsizetype>(cut->ends[i] - cut->starts[i]))
                        .append(last ? "]" : "\n]");
                    return is_house_text_whole(piece);
                }));
            }
            bool all = true;
            for (auto& check : checks) {
                all = check.get() && all;
            }
            if (all) {
                return true;
            }
        }
    }
    return is_house_text_whole(bytes);
}

ContactRows parse_contact_rows(const QByteArray& bytes) {
    if (bytes.size() >= read_in_pieces_from_bytes) {
        if (auto pieces = parse_in_pieces(bytes)) {
            return std::move(*pieces);
        }
    }
    ContactRows result;
    // Records take about 300 bytes in the house style.
    result.rows.reserve(static_cast<size_t>(bytes.size() / 300 + 1));
    if (!collect_rows(bytes, result, 0)) {
        result.state = EventLog::State::unreadable;
        result.rows.clear();
        result.elements = 0;
        return result;
    }
    result.state = EventLog::State::ok;
    return result;
}

const ContactRows& ContactRowsCache::reload(const QString& path, bool with_house_style) {
    if (path == path_ && QFile::exists(path)) {
        if (auto read = read_bytes(path); read) {
            QByteArray bytes = std::move(read).value();
            if (rows_.state == EventLog::State::ok && (bytes == bytes_ || append_new_records(bytes))) {
                bytes_ = std::move(bytes);
                return rows_;
            }
            take_whole(std::move(bytes), with_house_style);
            return rows_;
        }
    }
    path_ = path;
    bytes_.clear();
    house_style_.reset();
    if (!QFile::exists(path)) {
        rows_ = ContactRows{};
        return rows_;
    }
    auto read = read_bytes(path);
    if (!read) {
        rows_ = ContactRows{};
        rows_.state = EventLog::State::unreadable;
        rows_.error = read.error();
        return rows_;
    }
    take_whole(std::move(read).value(), with_house_style);
    return rows_;
}

void ContactRowsCache::take_whole(QByteArray bytes, bool with_house_style) {
    // A save needs both answers: the style check runs beside the parse instead of after it.
    std::future<bool> house;
    if (with_house_style) {
        house = std::async(std::launch::async, [&bytes] { return is_house_text(bytes); });
    }
    rows_ = parse_contact_rows(bytes);
    const bool ok = rows_.state == EventLog::State::ok;
    house_style_.reset();
    if (house.valid()) {
        const bool in_house_style = house.get();
        if (ok) {
            house_style_ = in_house_style;
        }
    }
    bytes_ = ok ? std::move(bytes) : QByteArray();
}

// The earlier text was "[e1, ..., en" followed by blanks and "]"; when the new text begins with
// "[e1, ..., en" and a ",", it is valid exactly when "[" and the rest is an array of at least one
// element, which holds the new records ("[e1, ..., en,]" is not an array).
bool ContactRowsCache::append_new_records(const QByteArray& bytes) {
    if (rows_.elements == 0 || !bytes_.endsWith(']')) {
        return false;
    }
    qsizetype kept = bytes_.size() - 1;
    while (kept > 0 && std::isspace(static_cast<unsigned char>(bytes_[kept - 1]))) {
        --kept;
    }
    if (bytes.size() <= kept || bytes[kept] != ',' ||
        std::memcmp(bytes.constData(), bytes_.constData(), static_cast<size_t>(kept)) != 0) {
        return false;
    }
    QByteArray rest = bytes.mid(kept + 1);
    rest.prepend('[');
    ContactRows added;
    if (!collect_rows(rest, added, rows_.elements) || added.elements == rows_.elements) {
        return false;
    }
    rows_.rows.insert(rows_.rows.end(), std::make_move_iterator(added.rows.begin()),
                      std::make_move_iterator(added.rows.end()));
    rows_.elements = added.elements;
    // The earlier text being the house text of its array, the new one is that of the grown array
    // exactly when "[" and the rest is that of the new records.
    if (house_style_ == true) {
        house_style_ = is_house_text(rest);
    } else {
        house_style_.reset();
    }
    return true;
}

bool ContactRowsCache::house_style() {
    if (!house_style_) {
        house_style_ = rows_.state == EventLog::State::ok && is_house_text(bytes_);
    }
    return *house_style_;
}

const ContactRow* find_duplicate_row(const std::vector<ContactRow>& rows, const QString& call,
                                     const QString& date, const QString& band, const QString& freq) {
    const std::string c = call.toStdString(), d = date.toStdString(), b = band.toStdString(),
                      f = freq.toStdString();
    const auto equals = [](const ContactRow& row, RowField field, const std::string& value) {
        return row.is_string(field) && row.value(field) == value;
    };
    for (const ContactRow& row : rows) {
        if (equals(row, RowField::call, c) && equals(row, RowField::date, d) &&
            equals(row, RowField::band, b) && equals(row, RowField::freq, f)) {
            return &row;
        }
    }
    return nullptr;
}

common::Result<QByteArray> append_house_record(const QByteArray& bytes, const Json& record,
                                               std::optional<bool> house_style) {
    const std::string one = common::to_house_json(Json::array({record}));
    if (bytes.startsWith(house_start) && bytes.endsWith(house_end) &&
        (house_style ? *house_style : is_house_text(bytes))) {
        // "[\n" + the record at one level of indentation + "\n]"
        const std::string_view indented(one.data() + 2, one.size() - 4);
        QByteArray joined;
        joined.reserve(bytes.size() + static_cast<qsizetype>(indented.size()) + 2);
        joined.append(bytes.constData(), bytes.size() - 2);
        joined.append(",\n");
        joined.append(indented.data(), static_cast<qsizetype>(indented.size()));
        joined.append("\n]");
        return joined;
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
        return common::Result<QByteArray>::failure(QStringLiteral("isi file bukan array JSON"));
    }
    records.push_back(record);
    return common::to_house_json_bytes(records);
}

} // namespace logger
