// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

namespace common {

// Walks the fields of an ADIF text as ADIF defines them: "<NAME:LENGTH[:TYPE]>" and then exactly
// LENGTH characters of value, so that a value holding "<EOR>" or "<CALL:5>" is data and never
// structure. Lengths count characters as the logger writes them: a UTF-8 sequence is one
// character, a byte that starts none (a Latin-1 file) is one too. A "<" that starts no valid tag
// is text. A length that reaches past the end of the text cannot be right: that value ends at
// the next "<EOR>" instead (a cut-off last line). Every step is linear in the text it passes.
class AdifScanner {
public:
    enum class Item { field, end_of_record, end_of_header, end };

    explicit AdifScanner(QByteArrayView text, qsizetype from = 0) : text_(text), at_(from) {}

    Item next();

    // Of the last field: the name as written and the value's bytes.
    QByteArrayView name() const { return name_; }
    QByteArrayView value() const { return value_; }
    // Whether the last field's declared length reached past the end of the text (its value then
    // ends at the next "<EOR>").
    bool value_cut() const { return value_cut_; }
    // Just after the last item.
    qsizetype position() const { return at_; }
    // Where the last item began.
    qsizetype item_start() const { return item_start_; }

    // Whether `name` is `upper` (upper case ASCII) in any case.
    static bool name_is(QByteArrayView name, QByteArrayView upper);

private:
    QByteArrayView text_;
    qsizetype at_ = 0;
    qsizetype item_start_ = 0;
    QByteArrayView name_;
    QByteArrayView value_;
    bool value_cut_ = false;
};

// Where the next "<EOR>" text in any case starts from `from`; the size when there is none. A guess
// at a record's end only: the text may stand inside a value.
qsizetype find_end_of_record_text(QByteArrayView text, qsizetype from);

// The value's text: UTF-8 when the bytes are UTF-8, else Latin-1 (older programs' files).
QString adif_value_text(QByteArrayView value);

// Upper case of `text` in time linear in its length (QString::toUpper grows a string in place
// for each letter whose upper case is longer, as ß is SS).
QString upper_case_linear(const QString& text);

} // namespace common
