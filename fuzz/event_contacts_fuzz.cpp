// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics' contact reader on any bytes: it never crashes, a text read in pieces of records
// (as a long log is) reads as it does whole, and it agrees with the document parser: a text reads
// exactly when that parser finds an array in it, giving one contact per element that is an object,
// each member's text that of the member's first value (a string as it is, a number as its text,
// anything else empty).
#include "common/event_contacts.h"
#include "common/house_json.h"
#include "common/log_pieces.h"
#include "common/record_members.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using common::EventContact;

// The contacts as the document parser's events give them.
class ExpectedContacts {
public:
    std::vector<EventContact> contacts;

    bool null() { return value(QString()); }
    bool boolean(bool) { return value(QString()); }
    bool number_integer(std::int64_t number) { return value(QString::number(number)); }
    bool number_unsigned(std::uint64_t number) { return value(QString::number(number)); }
    bool number_float(double number, const std::string&) { return value(QString::number(number, 'g', 15)); }
    bool string(std::string& text) { return value(QString::fromStdString(text)); }
    bool binary(std::vector<std::uint8_t>&) { return value(QString()); }
    bool start_object(std::size_t) {
        if (depth_ == 1) {
            contacts.emplace_back();
            seen_ = 0;
        } else {
            value(QString());
        }
        ++depth_;
        return true;
    }
    bool key(std::string& key) {
        member_ = depth_ == 2 ? common::record_member(key) : -1;
        return true;
    }
    bool end_object() {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) {
        value(QString());
        ++depth_;
        return true;
    }
    bool end_array() {
        --depth_;
        return true;
    }
    template <typename Exception> bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

private:
    // A value at the depth of a record's members counts for the first of a member's keys.
    bool value(const QString& text) {
        if (depth_ != 2 || member_ < 0 || (seen_ & (1u << member_)) != 0) {
            return true;
        }
        seen_ |= 1u << member_;
        static constexpr QString EventContact::*members[] = {
            &EventContact::call,  &EventContact::name,  &EventContact::prov, &EventContact::operator_,
            &EventContact::date,  &EventContact::band,  &EventContact::mode, &EventContact::freq,
            &EventContact::rst_s, &EventContact::rst_r, &EventContact::time};
        contacts.back().*members[member_] = text;
        return true;
    }

    int depth_ = 0;
    int member_ = -1;
    unsigned seen_ = 0;
};

bool same(const EventContact& a, const EventContact& b) {
    return a.date == b.date && a.time == b.time && a.call == b.call && a.name == b.name && a.prov == b.prov &&
           a.operator_ == b.operator_ && a.mode == b.mode && a.band == b.band && a.freq == b.freq &&
           a.rst_s == b.rst_s && a.rst_r == b.rst_r;
}

bool same(const common::EventContacts& a, const common::EventContacts& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (!same(a[i].contact(), b[i].contact())) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto whole = common::parse_event_contacts(bytes);
    // Pieces of one byte: every record's end that may end a piece does.
    common::set_log_piece_size_for_testing(1);
    const auto pieces = common::parse_event_contacts(bytes);
    common::set_log_piece_size_for_testing(0);
    if (whole.ok() != pieces.ok() || (whole && !same(whole.value(), pieces.value()))) {
        std::abort();
    }
    const auto document = common::parse_json(bytes);
    const bool readable = document && document->is_array();
    if (whole.ok() != readable) {
        std::abort();
    }
    if (!readable) {
        return 0;
    }
    ExpectedContacts expected;
    if (!common::Json::sax_parse(bytes.begin(), bytes.end(), &expected)) {
        std::abort();
    }
    if (!same(whole.value(), common::EventContacts(expected.contacts))) {
        std::abort();
    }
    return 0;
}
