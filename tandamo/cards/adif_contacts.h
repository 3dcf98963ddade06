// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>
#include <vector>

namespace tandamo {

// Contacts as the ADIF reader gives them, field name -> text, kept as compactly as their text: a
// long event's list costs some tens of bytes per contact rather than a map of strings each.
class AdifContacts {
public:
    size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }

    // Contact `i` as an object of its fields, in the order they were added.
    common::Json at(size_t i) const;
    std::vector<common::Json> to_list() const;
    // The contacts at `indexes`, in that order.
    AdifContacts subset(const std::vector<size_t>& indexes) const;
    // The text of `field` in contact `i`; `fallback` when the contact has no such field.
    QString value(size_t i, std::string_view field, const QString& fallback = QString()) const;
    bool has(size_t i, std::string_view field) const;

    // Building: the fields of one contact, then end_contact. A contact without a field is kept
    // only when `keep_empty`. A contact with FREQ but without BAND gets BAND from the band plan.
    void add_field(std::string_view field, std::string_view utf8_value);
    // The same for a field already known by its index (see field_index) and a value as text.
    void add_field(int field, QStringView value);
    // The index of a field's name, added when it is new.
    int field_index(std::string_view field);
    void end_contact(bool keep_empty = false);
    // Appends the contacts of `other`, whose fields were indexed in the same order as these.
    void append(const AdifContacts& other);
    // Room for `contacts` contacts of `text_bytes` in all, so that a long list is not copied as it grows.
    void reserve(size_t contacts, size_t text_bytes);
    size_t text_bytes() const { return text_.size(); }

    // The text members of each object (a number as its text); others are left out.
    static AdifContacts from_list(const std::vector<common::Json>& contacts);

private:
    int known_field(std::string_view field) const;
    // Calls `found(field_index, value)` for each field of contact `i` until it returns true.
    template <typename Found> void scan(size_t i, Found&& found) const;
    // The same for the fields stored from `at` to `end`.
    template <typename Found> void scan_range(size_t at, size_t end, Found&& found) const;
    // A contact being built with FREQ but without BAND gets the band of its frequency.
    void add_band_of_frequency();

    std::vector<std::string> names_;
    // Per contact, per field: its index and its value's length, each as a variable-length number,
    // then the value's UTF-8 bytes.
    std::string text_;
    std::vector<size_t> starts_;
    size_t open_start_ = 0;
};

} // namespace tandamo
