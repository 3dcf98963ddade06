// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/adif_scan.h"

#include <QStringDecoder>

namespace common {

namespace {

// Splits ADIF text into tags and converts the bytes of values to QString. AdifScanner::next
// searches for a '<' from at_, parses the tag there and steps over the declared count of
// characters with character_size, so scanning resumes behind the value. When the text runs out
// first, find_end_of_record_text supplies the value's end. name_ and value_ are views into the
// caller's buffer, which must outlive them.
bool is_name_character(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The bytes of one character at `at`: a whole UTF-8 sequence, else the single byte.
qsizetype character_size(QByteArrayView text, qsizetype at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    qsizetype size = 1;
    // C0 and C1 could begin only overlong forms, and F5 and above lie beyond U+10FFFF, so these
    // keep size 1, as stray continuation bytes do.
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
    }
    if (at + size > text.size()) {
        return 1;
    }
    for (qsizetype i = 1; i < size; ++i) {
        // A Latin-1 0xE9 before a plain letter looks like a three-byte lead; the missing
        // continuation byte makes it one character.
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return size;
}

} // namespace

bool AdifScanner::name_is(QByteArrayView name, QByteArrayView upper) {
    if (name.size() != upper.size()) {
        return false;
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') {
            c = char(c - 0x20);
        }
        if (c != upper[i]) {
            return false;
        }
    }
    return true;
}

AdifScanner::Item AdifScanner::next() {
    const qsizetype size = text_.size();
    while (at_ < size) {
        const qsizetype open = text_.indexOf('<', at_);
        if (open < 0) {
            at_ = size;
            break;
        }
        item_start_ = open;
        qsizetype i = open + 1;
        while (i < size && is_name_character(text_[i])) {
            ++i;
        }
        const QByteArrayView name = text_.sliced(open + 1, i - open - 1);
        // Steps past this '<' alone, so that in "<<CALL:5>" the second '<' is still tried as a
        // tag.
        if (name.isEmpty() || i >= size) {
            at_ = open + 1;
            continue;
        }
        if (text_[i] == '>') {
            at_ = i + 1;
            if (name_is(name, "EOR")) {
                return Item::end_of_record;
            }
            if (name_is(name, "EOH")) {
                return Item::end_of_header;
            }
            continue;
        }
        if (text_[i] != ':') {
            at_ = open + 1;
            continue;
        }
        // The length, blanks around it allowed, then optionally ":" and a one-letter type.
        ++i;
        while (i < size && is_blank(text_[i])) {
            ++i;
        }
        qsizetype length = 0;
        int digits = 0;
        // Reading stops at twelve digits, which keeps length within 64 bits; twelve then fails the
        // check below, so eleven is the longest accepted.
        while (i < size && text_[i] >= '0' && text_[i] <= '9' && digits < 12) {
            length = length * 10 + (text_[i] - '0');
            ++digits;
            ++i;
        }
        while (i < size && is_blank(text_[i])) {
            ++i;
        }
        bool valid = digits > 0 && digits < 12;
        if (valid && i < size && text_[i] == ':') {
            ++i;
            while (i < size && is_blank(text_[i])) {
                ++i;
            }
            valid =
                i < size && ((text_[i] >= 'A' && text_[i] <= 'Z') || (text_[i] >= 'a' && text_[i] <= 'z'));
            // This can step beyond size when the text ends after the colon; the loop and the check
            // below compare i with size before reading.
            ++i;
            while (i < size && is_blank(text_[i])) {
                ++i;
            }
        }
        if (!valid || i >= size || text_[i] != '>') {
            // Not a field: its bad length skips it, and what follows is read as text.
            at_ = open + 1;
            continue;
        }
        const qsizetype start = i + 1;
        qsizetype end = start;
        qsizetype taken = 0;
        // taken counts characters and end counts bytes: a length of 4 over "José" in UTF-8 stops 5
        // bytes after start.
        for (; taken < length && end < size; ++taken) {
            end += character_size(text_, end);
        }
        value_cut_ = taken < length;
        if (value_cut_) {
            // Fewer characters than declared: the length is wrong, the value ends at the record's end.
            end = find_end_of_record_text(text_, start);
        }
        name_ = name;
        value_ = text_.sliced(start, end - start);
        // A cut value's EOR tag stays unread, so the next call still returns end_of_record for it.
        at_ = end;
        return Item::field;
    }
    // at_ is at the end by now, so further calls return Item::end again; name_ and value_ keep the
    // last field.
    item_start_ = size;
    return Item::end;
}

qsizetype find_end_of_record_text(QByteArrayView text, qsizetype from) {
    for (qsizetype at = text.indexOf('<', from); at >= 0; at = text.indexOf('<', at + 1)) {
        if (at + 5 <= text.size() && AdifScanner::name_is(text.sliced(at + 1, 3), "EOR") &&
            text[at + 4] == '>') {
            return at;
        }
    }
    return text.size();
}

QString adif_value_text(QByteArrayView value) {
    bool ascii = true;
    for (const char c : value) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        return QString::fromLatin1(value);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(value);
    // One bad sequence turns the whole value to Latin-1, so a value never mixes both encodings.
    if (decoder.hasError()) {
        return QString::fromLatin1(value);
    }
    return text;
}

QString upper_case_linear(const QString& text) {
    // Pieces of a bounded size, cut between characters: each piece's growth costs at most its own size.
    constexpr qsizetype piece = 64;
    if (text.size() <= piece) {
        return text.toUpper();
    }
    QString upper;
    upper.reserve(text.size() + text.size() / 8);
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = std::min(at + piece, text.size());
        // If unit 64 is the second half of a surrogate pair, the piece takes 65 units, as toUpper
        // needs both halves together.
        if (end < text.size() && text[end].isLowSurrogate()) {
            ++end;
        }
        upper += QStringView(text).sliced(at, end - at).toString().toUpper();
        at = end;
    }
    return upper;
}

} // namespace common
