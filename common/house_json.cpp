// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/house_json.h"

#include <QCoreApplication>

namespace common {

namespace {

// Builds the document as the parser's own handler does, refusing nesting beyond the limit before
// anything deeper is allocated.
class DepthLimitedDom : public nlohmann::detail::json_sax_dom_parser<Json> {
    using Dom = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    // The false turns off the parser's exceptions: bad text is reported through parse_error and
    // the result of sax_parse instead.
    explicit DepthLimitedDom(Json& result) : Dom(result, false) {}

    QString error;

    // The depth is checked before the base class creates the object; a false return makes the
    // parser stop at once.
    bool start_object(std::size_t n) { return deeper() && Dom::start_object(n); }
    bool end_object() {
        // Closing gives the level back, so depth counts what is open now, not all containers:
        // "[[],[]]" reaches 2, not 3.
        --depth_;
        return Dom::end_object();
    }
    bool start_array(std::size_t n) { return deeper() && Dom::start_array(n); }
    bool end_array() {
        --depth_;
        return Dom::end_array();
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }

private:
    bool deeper() {
        // Exactly max_json_depth open levels pass; the next one is refused.
        if (++depth_ > max_json_depth) {
            error = QCoreApplication::translate("common::Core", "JSON bersarang lebih dari %1 tingkat")
                        .arg(max_json_depth);
            return false;
        }
        return true;
    }
    int depth_ = 0;
};

} // namespace

QString text_after_value_problem(const QByteArray& bytes) {
    // The parser takes a NUL byte for the end of its input, so whatever follows it would be
    // dropped unnoticed. Hence this search of the raw bytes before parsing; "{}", NUL, "x" reports
    // position 2.
    if (bytes.contains('\0')) {
        return QStringLiteral("teks lain setelah nilai JSON (byte NUL pada posisi %1)")
            .arg(bytes.indexOf('\0'));
    }
    return {};
}

Result<Json> parse_json(const QByteArray& bytes) {
    if (QString problem = text_after_value_problem(bytes); !problem.isEmpty()) {
        return Result<Json>::failure(std::move(problem));
    }
    Json result;
    DepthLimitedDom dom(result);
    // `dom` fills `result` as the parser goes, so on failure it may be half built and is not
    // handed out. A refusal for depth shows only in the false return, with its reason in
    // dom.error.
    if (!Json::sax_parse(bytes.begin(), bytes.end(), &dom) || dom.is_errored()) {
        return Result<Json>::failure(dom.error.isEmpty()
                                         ? QCoreApplication::translate("common::Core", "JSON tidak valid")
                                         : dom.error);
    }
    return result;
}

std::string to_house_json(const Json& value) {
    return value.dump(4, ' ', true, Json::error_handler_t::replace);
}

QByteArray to_house_json_bytes(const Json& value) {
    const std::string text = to_house_json(value);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

bool has_member(const Json& object, const char* key) {
    return object.is_object() && object.contains(key);
}

QString text_member(const Json& object, const char* key, const QString& fallback) {
    if (!object.is_object()) {
        return fallback;
    }
    const auto it = object.find(key);
    if (it == object.end()) {
        return fallback;
    }
    if (it->is_string()) {
        return QString::fromStdString(it->get_ref<const std::string&>());
    }
    if (it->is_number_integer()) {
        return QString::number(it->get<long long>());
    }
    // Only fractional numbers get this far. dump() writes the short form that reads back as the
    // same value, so 7.1 gives "7.1".
    if (it->is_number()) {
        return QString::fromStdString(it->dump());
    }
    // Reached by null, true, false, arrays and objects, which are treated like a missing member.
    return fallback;
}

} // namespace common
