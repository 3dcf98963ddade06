// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/row_order.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace logger {

namespace {

// Decides which kept rows a table shows and in what order. The list of shown indices is filled
// through row_matches() and sorted by order(), with before() as the deciding comparison; a new
// filter or sort reuses the list where it can and otherwise calls rebuild(). With neither filter
// nor sort the list stays empty and places are computed from the index. A row coming in goes
// through insertion_place() and then insert_at(), a removed one through take_removal(); both
// renumber the list, so each change must be reported exactly once.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int compare_folded(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so UTF-8 bytes above 0x7F sort after ASCII whether or not
        // char is signed.
        const auto x = static_cast<unsigned char>(lower(a[i]));
        const auto y = static_cast<unsigned char>(lower(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    // A text that is the start of the other comes first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Runs of digits compare as numbers, so that 2M comes before 10M and 5/9 before 59/59.
int compare_natural(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && is_digit(a[ei])) {
                ++ei;
            }
            while (ej < b.size() && is_digit(b[ej])) {
                ++ej;
            }
            std::string_view x = a.substr(i, ei - i), y = b.substr(j, ej - j);
            // Leading zeros do not count, so 007 equals 7. A run of zeros alone finds no other
            // digit; min() then cuts it to an empty run, which is below every other number.
            x.remove_prefix(std::min(x.find_first_not_of('0'), x.size()));
            y.remove_prefix(std::min(y.find_first_not_of('0'), y.size()));
            // Without leading zeros the longer run is the larger number: 2 has one digit and 10
            // has two, so 2M comes first. Nothing is converted, so long runs cannot overflow.
            if (x.size() != y.size()) {
                return x.size() < y.size() ? -1 : 1;
            }
            if (const int c = x.compare(y); c != 0) {
                return c < 0 ? -1 : 1;
            }
            i = ei;
            j = ej;
            continue;
        }
        const auto x = static_cast<unsigned char>(lower(a[i]));
        const auto y = static_cast<unsigned char>(lower(b[j]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
        ++i;
        ++j;
    }
    // What is left is compared, not the whole sizes, because skipped zeros can move i and j apart:
    // 07 against 7a leaves 0 and 1 bytes, so 07 comes first although both are two bytes long.
    const size_t left_a = a.size() - i, left_b = b.size() - j;
    return left_a == left_b ? 0 : (left_a < left_b ? -1 : 1);
}

// Frequencies in MHz compare by value; a text that is no number comes after every number.
double frequency_of(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must take up the whole text: an empty text, or one with a unit after the number,
    // counts as no number.
    return error == std::errc() && end == text.data() + text.size() ? value
                                                                    : std::numeric_limits<double>::infinity();
}

int compare_fields(const ContactRow& a, const ContactRow& b, RowField field) {
    return compare_folded(a.value(field), b.value(field));
}

int compare_key(const ContactRow& a, const ContactRow& b, SortKey key) {
    switch (key) {
    case SortKey::position:
        return 0; // the indices settle it
    case SortKey::call:
        return compare_fields(a, b, RowField::call);
    case SortKey::name:
        return compare_fields(a, b, RowField::name);
    case SortKey::prov:
        return compare_fields(a, b, RowField::prov);
    case SortKey::operator_:
        return compare_fields(a, b, RowField::operator_);
    case SortKey::mode:
        return compare_fields(a, b, RowField::mode);
    case SortKey::date_time:
        if (const int c = compare_fields(a, b, RowField::date); c != 0) {
            return c;
        }
        return compare_fields(a, b, RowField::time);
    case SortKey::time:
        return compare_fields(a, b, RowField::time);
    case SortKey::band:
        return compare_natural(a.value(RowField::band), b.value(RowField::band));
    case SortKey::freq: {
        const double x = frequency_of(a.value(RowField::freq)), y = frequency_of(b.value(RowField::freq));
        // Two texts that are no numbers are both infinity and so equal here; their text then
        // decides. The same goes for 7.1 and 7.100, where the shorter text comes first.
        if (x != y) {
            return x < y ? -1 : 1;
        }
        return compare_fields(a, b, RowField::freq);
    }
    case SortKey::reports:
        if (const int c = compare_natural(a.value(RowField::rst_s), b.value(RowField::rst_s)); c != 0) {
            return c;
        }
        return compare_natural(a.value(RowField::rst_r), b.value(RowField::rst_r));
    }
    return 0;
}

} // namespace

std::string fold_filter(const QString& text) {
    std::string folded = text.trimmed().toUtf8().toStdString();
    // Folding bytes keeps UTF-8 whole, since no byte of a multi-byte character lies between A and
    // Z.
    std::transform(folded.begin(), folded.end(), folded.begin(), lower);
    return folded;
}

bool row_matches(const ContactRow& row, std::string_view folded) {
    if (folded.empty()) {
        return true;
    }
    // call, name, prov, operator, date, band and mode lie one after another in the row's text; a
    // match must not run over from one into the next.
    static_assert(static_cast<int>(RowField::call) == 0 && static_cast<int>(RowField::mode) == 6);
    // The members after mode are stored behind this end and are not searched.
    const size_t searched = row.end_of(static_cast<size_t>(RowField::mode));
    const char* text = row.values().data();
    const char first = folded[0], first_upper = upper(first);
    size_t field = 0;
    for (size_t at = 0; at + folded.size() <= searched; ++at) {
        if (text[at] != first && text[at] != first_upper) {
            continue;
        }
        // The position only grows, so the member index never has to go back. The <= also steps
        // over empty members, whose end equals their start.
        while (row.end_of(field) <= at) {
            ++field;
        }
        // With a call that ends at 3, a two-byte filter found at 2 would reach 4, into the name.
        // The search goes on, as a later member may still hold the text.
        if (at + folded.size() > row.end_of(field)) {
            continue;
        }
        size_t i = 1;
        // Only the row's side is folded here, so the filter text must already be in lower case.
        while (i < folded.size() && lower(text[at + i]) == folded[i]) {
            ++i;
        }
        if (i == folded.size()) {
            return true;
        }
    }
    return false;
}

bool RowOrder::before(const std::vector<ContactRow>& rows, std::uint32_t a, std::uint32_t b) const {
    if (sort_) {
        int c = sort_->key == SortKey::position ? (a < b ? -1 : (a > b ? 1 : 0))
                                                : compare_key(rows[a], rows[b], sort_->key);
        // Only the sort key is reversed; rows with equal keys stay newest first in both
        // directions.
        if (sort_->descending) {
            c = -c;
        }
        if (c != 0) {
            return c < 0;
        }
    }
    // An index compared with itself gives false, as the strict ordering of std::sort requires.
    return a > b; // newest first
}

namespace {

// The text member that a sort compares first, if it compares texts as compare_folded does.
std::optional<RowField> folded_field(SortKey key) {
    switch (key) {
    case SortKey::call:
        return RowField::call;
    case SortKey::name:
        return RowField::name;
    case SortKey::prov:
        return RowField::prov;
    case SortKey::operator_:
        return RowField::operator_;
    case SortKey::mode:
        return RowField::mode;
    case SortKey::date_time:
        return RowField::date;
    case SortKey::time:
        return RowField::time;
    // Band, frequency and reports compare by number and position by index, so the byte order of a
    // text prefix would be wrong for them.
    default:
        return std::nullopt;
    }
}

// The first eight bytes of a text as compare_folded orders them, in one number: most comparisons
// of a sort are settled by it without looking at the rows again.
std::uint64_t folded_prefix(std::string_view text) {
    std::uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i) {
        // The first byte ends up highest, so comparing the numbers compares the bytes from the
        // left: AB becomes 0x6162000000000000.
        prefix = (prefix << 8) | (i < text.size() ? static_cast<unsigned char>(lower(text[i])) : 0u);
    }
    return prefix;
}

} // namespace

void RowOrder::order(const std::vector<ContactRow>& rows) {
    if (!sort_) {
        // A higher index is a newer row, so descending indices are newest first.
        std::sort(shown_.begin(), shown_.end(), std::greater<>());
        return;
    }
    const std::optional<RowField> field = folded_field(sort_->key);
    if (!field) {
        std::sort(shown_.begin(), shown_.end(),
                  [this, &rows](std::uint32_t a, std::uint32_t b) { return before(rows, a, b); });
        return;
    }
    // A shorter text is a prefix padded with zero bytes: equal prefixes still go to the full
    // comparison, which tells such texts apart.
    struct Keyed {
        std::uint64_t prefix;
        std::uint32_t index;
    };
    // The prefixes are computed once per row rather than in every comparison.
    std::vector<Keyed> keyed;
    keyed.reserve(shown_.size());
    for (const std::uint32_t i : shown_) {
        keyed.push_back({folded_prefix(rows[i].value(*field)), i});
    }
    const bool descending = sort_->descending;
    std::sort(keyed.begin(), keyed.end(), [this, &rows, descending](const Keyed& a, const Keyed& b) {
        if (a.prefix != b.prefix) {
            // The direction has to be applied here too, because before() reverses only its own
            // result. Both must agree, or the order would contradict itself.
            return descending ? a.prefix > b.prefix : a.prefix < b.prefix;
        }
        return before(rows, a.index, b.index);
    });
    for (size_t i = 0; i < keyed.size(); ++i) {
        shown_[i] = keyed[i].index;
    }
}

void RowOrder::rebuild(const std::vector<ContactRow>& rows) {
    shown_.clear();
    if (plain()) {
        // A plain order needs no list, so its memory is given back.
        shown_.shrink_to_fit();
        return;
    }
    // With a filter the number of matches is not known beforehand, so space is reserved only when
    // every row goes in.
    shown_.reserve(folded_.empty() ? rows.size() : 0);
    // Counting down lists the newest row first, so a filter without a sort needs no sorting
    // afterwards.
    for (size_t i = rows.size(); i-- > 0;) {
        if (row_matches(rows[i], folded_)) {
            shown_.push_back(static_cast<std::uint32_t>(i));
        }
    }
    if (sort_) {
        order(rows);
    }
}

void RowOrder::set_filter(const std::vector<ContactRow>& rows, std::string folded) {
    if (folded == folded_) {
        return;
    }
    // A row that holds the longer text also holds the old one inside it, so going from yb to yb1
    // can only drop rows. An empty old filter is excluded because in a plain order the list is
    // empty and has nothing to narrow.
    const bool narrows = !folded_.empty() && folded.find(folded_) != std::string::npos;
    folded_ = std::move(folded);
    if (narrows) {
        // Erasing keeps the remaining rows in order, so no new sort is needed. The test reads the
        // new filter, which must be set by now.
        std::erase_if(shown_, [this, &rows](std::uint32_t i) { return !row_matches(rows[i], folded_); });
    } else {
        rebuild(rows);
    }
}

void RowOrder::set_sort(const std::vector<ContactRow>& rows, std::optional<RowSort> sort) {
    if (sort == sort_) {
        return;
    }
    // Must be read before sort_ changes, as plain() depends on it.
    const bool had_rows = !plain();
    sort_ = sort;
    // A sort does not change which rows match, so an existing list is only put in a new order.
    // Going from or to a plain order builds or drops the list.
    if (had_rows && !plain()) {
        order(rows);
    } else {
        rebuild(rows);
    }
}

std::optional<size_t> RowOrder::place_of(std::uint32_t index, size_t total) const {
    if (plain()) {
        // Of 5 rows, index 4 is at place 0 and index 0 at place 4.
        return index < total ? std::optional(total - 1 - index) : std::nullopt;
    }
    const auto it = std::find(shown_.begin(), shown_.end(), index);
    return it != shown_.end() ? std::optional(static_cast<size_t>(it - shown_.begin())) : std::nullopt;
}

std::optional<size_t> RowOrder::take_removal(std::uint32_t index, size_t total_before) {
    // Looked up before the indices below are renumbered, while they still match the old rows.
    const std::optional<size_t> place = place_of(index, total_before);
    if (plain()) {
        return place;
    }
    if (place) {
        shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(*place));
    }
    // Needed even when the removed row was not shown: after index 3 goes, a shown 5 must become 4.
    // Lowering the later indices keeps their order among each other.
    for (std::uint32_t& i : shown_) {
        i -= i > index ? 1 : 0;
    }
    return place;
}

std::optional<size_t> RowOrder::insertion_place(const std::vector<ContactRow>& rows, std::uint32_t index) {
    if (plain()) {
        // The new row is already counted in rows: as the last of 5 it has index 4 and place 0.
        return rows.size() - 1 - index;
    }
    // The indices must match the new rows before any row is read through them, and also when the
    // filter keeps the new row out.
    for (std::uint32_t& i : shown_) {
        i += i >= index ? 1 : 0;
    }
    if (!row_matches(rows[index], folded_)) {
        return std::nullopt;
    }
    // The binary search relies on the list being in the order of before(), which order() and
    // rebuild() leave behind.
    const auto it =
        std::lower_bound(shown_.begin(), shown_.end(), index,
                         [this, &rows](std::uint32_t a, std::uint32_t b) { return before(rows, a, b); });
    return static_cast<size_t>(it - shown_.begin());
}

// The place must come from insertion_place() with no change to the list in between.
void RowOrder::insert_at(size_t place, std::uint32_t index) {
    if (!plain()) {
        shown_.insert(shown_.begin() + static_cast<std::ptrdiff_t>(place), index);
    }
}

} // namespace logger
