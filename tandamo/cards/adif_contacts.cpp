// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/cards/adif_contacts.h"

#include "common/band_plan.h"
#include "common/frequency.h"

#include <algorithm>
#include <optional>

namespace tandamo {

namespace {

// Writes n seven bits at a time, lowest bits first, with the top bit set on each byte that has
// another after it. 300 becomes 0xAC 0x02, and a number below 128 takes a single byte.
void put_number(std::string& text, size_t n) {
    while (n >= 0x80) {
        text.push_back(char(0x80 | (n & 0x7F)));
        n >>= 7;
    }
    text.push_back(char(n));
}

// Undoes put_number and leaves `at` on the byte after the number: 0xAC 0x02 gives 0x2C + (2 << 7)
// = 300. `at` must stand on a number's first byte, since only a byte without the top bit ends the
// loop.
size_t take_number(const std::string& text, size_t& at) {
    size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(text[at++]);
        n |= size_t(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return n;
        }
    }
}

// A FREQ text (MHz) in Hz; none when it is no frequency.
std::optional<quint64> frequency_hz(std::string_view mhz) {
    const std::optional<QString> normal =
        common::normalized_frequency(QString::fromUtf8(mhz.data(), qsizetype(mhz.size())));
    if (!normal) {
        return std::nullopt;
    }
    const qsizetype dot = normal->indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? *normal : normal->left(dot);
    // Cut or padded to exactly six digits, the fraction of a megahertz reads directly as hertz:
    // 7.1 gives 7 and "100000", so 7100000 Hz. Digits past the sixth are dropped, not rounded.
    const QString fraction =
        (dot < 0 ? QString() : normal->mid(dot + 1)).left(6).leftJustified(6, QLatin1Char('0'));
    bool whole_ok = false;
    bool fraction_ok = false;
    const quint64 megahertz = whole.toULongLong(&whole_ok);
    const quint64 hertz = fraction.toULongLong(&fraction_ok);
    // Far beyond every band, and safe from overflow.
    if (!whole_ok || !fraction_ok || megahertz > 1'000'000) {
        return std::nullopt;
    }
    return megahertz * 1'000'000 + hertz;
}

} // namespace

int AdifContacts::known_field(std::string_view field) const {
    const auto it = std::find(names_.begin(), names_.end(), field);
    return it == names_.end() ? -1 : int(it - names_.begin());
}

// A name's position in names_ is the number stored in text_, so new names go only at the end;
// moving or removing one would relabel the values already stored.
int AdifContacts::field_index(std::string_view field) {
    const int known = known_field(field);
    if (known >= 0) {
        return known;
    }
    names_.emplace_back(field);
    return int(names_.size()) - 1;
}

// The bytes land at the end of text_ and belong to the open contact until end_contact. "YB1" for
// field 0 is stored as 0, 3, then its three letters.
void AdifContacts::add_field(std::string_view field, std::string_view utf8_value) {
    put_number(text_, size_t(field_index(field)));
    put_number(text_, utf8_value.size());
    text_.append(utf8_value);
}

void AdifContacts::add_field(int field, QStringView value) {
    put_number(text_, size_t(field));
    // Nearly every value is plain ASCII, which is its own UTF-8.
    if (std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        put_number(text_, size_t(value.size()));
        for (const QChar c : value) {
            text_.push_back(char(c.unicode()));
        }
        return;
    }
    // The stored length must count UTF-8 bytes, not characters, because scan_range skips a value
    // by that many bytes.
    const QByteArray utf8 = value.toUtf8();
    put_number(text_, size_t(utf8.size()));
    text_.append(utf8.constData(), size_t(utf8.size()));
}

void AdifContacts::add_band_of_frequency() {
    // Some programs write FREQ without BAND: the band follows from the frequency by the band plan
    // that the logger saves with, so that the card and the list show it.
    const int band = known_field("BAND");
    const int freq = known_field("FREQ");
    if (freq < 0) {
        return;
    }
    bool has_band = false;
    std::optional<std::string_view> frequency;
    // The open contact has no entry in starts_ yet, so it is scanned by range. The scan stops at
    // BAND, even an empty one, but goes on after FREQ, as BAND may follow it.
    scan_range(open_start_, text_.size(), [&](size_t field, std::string_view value) {
        if (band >= 0 && field == size_t(band)) {
            has_band = true;
        } else if (field == size_t(freq) && !frequency) {
            frequency = value;
        }
        return has_band;
    });
    if (has_band || !frequency) {
        return;
    }
    // The frequency is a view into text_, so it is converted before add_field appends there and
    // may move the buffer.
    const std::optional<quint64> hz = frequency_hz(*frequency);
    const std::optional<QString> name = hz ? common::band_of_frequency(*hz) : std::nullopt;
    if (name) {
        add_field("BAND", name->toStdString());
    }
}

void AdifContacts::end_contact(bool keep_empty) {
    add_band_of_frequency();
    // Text past open_start_ means that a field was added since the last contact ended.
    if (keep_empty || text_.size() > open_start_) {
        starts_.push_back(open_start_);
    }
    open_start_ = text_.size();
}

// Field numbers are copied unchanged, so both tables must agree on the names they share by
// position. Neither may have a contact open, or its fields would run into the contact stored
// before them.
void AdifContacts::append(const AdifContacts& other) {
    for (size_t field = names_.size(); field < other.names_.size(); ++field) {
        names_.push_back(other.names_[field]);
    }
    // Taken before the text is joined: with 500 bytes here, the other table's starts 0 and 40
    // become 500 and 540.
    const size_t offset = text_.size();
    text_.append(other.text_);
    starts_.reserve(starts_.size() + other.starts_.size());
    for (const size_t start : other.starts_) {
        starts_.push_back(offset + start);
    }
    open_start_ = text_.size();
}

void AdifContacts::reserve(size_t contacts, size_t text_bytes) {
    starts_.reserve(contacts);
    text_.reserve(text_bytes);
}

template <typename Found> void AdifContacts::scan(size_t i, Found&& found) const {
    // A contact ends where the next one starts, and the last at the end of text_. An index out of
    // range throws from at().
    scan_range(starts_.at(i), i + 1 < starts_.size() ? starts_[i + 1] : text_.size(), found);
}

// `at` must be the start of a field. The views handed to `found` point into text_ and hold only
// until it changes.
template <typename Found> void AdifContacts::scan_range(size_t at, size_t end, Found&& found) const {
    while (at < end) {
        const size_t field = take_number(text_, at);
        const size_t length = take_number(text_, at);
        if (found(field, std::string_view(text_).substr(at, length))) {
            return;
        }
        at += length;
    }
}

common::Json AdifContacts::at(size_t i) const {
    common::Json contact = common::Json::object();
    scan(i, [&](size_t field, std::string_view value) {
        // For a field stored twice the last value stays here, whereas value() returns the first.
        contact[names_[field]] = std::string(value);
        return false;
    });
    return contact;
}

std::vector<common::Json> AdifContacts::to_list() const {
    std::vector<common::Json> list;
    list.reserve(size());
    for (size_t i = 0; i < size(); ++i) {
        list.push_back(at(i));
    }
    return list;
}

AdifContacts AdifContacts::subset(const std::vector<size_t>& indexes) const {
    AdifContacts chosen;
    // With the same names the field numbers keep their meaning, so each contact's bytes can be
    // copied without decoding them.
    chosen.names_ = names_;
    for (const size_t i : indexes) {
        const size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
        chosen.text_.append(text_, starts_.at(i), end - starts_[i]);
        // Empty contacts are kept so that contact k of the result is the one at indexes[k].
        chosen.end_contact(true);
    }
    return chosen;
}

// A field stored with an empty value gives that empty text, not the fallback.
QString AdifContacts::value(size_t i, std::string_view field, const QString& fallback) const {
    const int wanted = known_field(field);
    QString text = fallback;
    if (wanted >= 0) {
        scan(i, [&](size_t index, std::string_view value) {
            if (index != size_t(wanted)) {
                return false;
            }
            text = QString::fromUtf8(value.data(), qsizetype(value.size()));
            return true;
        });
    }
    return text;
}

bool AdifContacts::has(size_t i, std::string_view field) const {
    const int wanted = known_field(field);
    bool found = false;
    if (wanted >= 0) {
        // The lambda both records the comparison and returns it, so the scan ends at the first
        // match.
        scan(i, [&](size_t index, std::string_view) { return found = index == size_t(wanted); });
    }
    return found;
}

AdifContacts AdifContacts::from_list(const std::vector<common::Json>& contacts) {
    AdifContacts table;
    for (const common::Json& contact : contacts) {
        if (contact.is_object()) {
            for (const auto& [key, value] : contact.items()) {
                if (value.is_string() || value.is_number()) {
                    table.add_field(key, common::text_member(contact, key.c_str()).toStdString());
                }
            }
        }
        // Reached for every element, even one that is no object, so positions in the table match
        // those in `contacts`.
        table.end_contact(true);
    }
    return table;
}

} // namespace tandamo
