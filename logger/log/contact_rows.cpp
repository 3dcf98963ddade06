#include "logger/log/contact_rows.h"

#include <QFile>
#include <utility>

namespace logger {

namespace {

constexpr std::array<const char*, static_cast<size_t>(RowField::count)> field_keys = {
    "call", "name", "prov", "operator", "date", "band", "mode", "freq", "rst_s", "rst_r", "time"};

int field_of(const std::string& key) {
    for (size_t i = 0; i < field_keys.size(); ++i) {
        if (key == field_keys[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Collects the top-level array's objects straight into rows. Values are taken as text_member takes
// them: strings as they are, numbers as their JSON text, anything else as missing.
class RowCollector final : public nlohmann::json_sax<Json> {
public:
    std::vector<ContactRow> rows;
    QString error;

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t v) override { return text(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return text(std::to_string(v)); }
    bool number_float(number_float_t v, const string_t&) override { return text(Json(v).dump()); }
    bool string(string_t& v) override { return text(std::move(v)); }
    bool binary(binary_t&) override { return scalar(); }

    bool start_object(std::size_t) override {
        if (depth_ == 0) {
            return refuse("isi file bukan array JSON");
        }
        if (depth_ == 1) {
            current_ = ContactRow{};
            current_.position = position_;
            current_.values.fill("-");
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
            rows.push_back(std::move(current_));
            ++position_;
        }
        field_ = -1;
        return true;
    }
    bool start_array(std::size_t) override {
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
    bool scalar() {
        if (depth_ == 0) {
            return refuse("isi file bukan array JSON");
        }
        if (depth_ == 1) {
            ++position_;
        }
        field_ = -1;
        return true;
    }
    bool text(std::string value) {
        if (depth_ == 2 && field_ >= 0) {
            current_.values[static_cast<size_t>(field_)] = std::move(value);
            field_ = -1;
            return true;
        }
        return scalar();
    }
    bool refuse(const QString& why) {
        error = why;
        return false;
    }

    int depth_ = 0;
    int field_ = -1;
    qsizetype position_ = 0;
    ContactRow current_;
};

} // namespace

ContactRows parse_contact_rows(const QByteArray& bytes) {
    ContactRows result;
    RowCollector collector;
    const bool parsed = Json::sax_parse(bytes.begin(), bytes.end(), &collector);
    if (!parsed) {
        result.state = EventLog::State::unreadable;
        result.error = collector.error;
        return result;
    }
    result.state = EventLog::State::ok;
    result.rows = std::move(collector.rows);
    return result;
}

ContactRows read_contact_rows(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ContactRows result;
        result.state = EventLog::State::unreadable;
        result.error = file.errorString();
        return result;
    }
    return parse_contact_rows(file.readAll());
}

} // namespace logger
