// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logger/log/contact_rows.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace logger {

// What the table can be sorted by.
enum class SortKey { position, call, name, prov, operator_, date_time, time, band, mode, freq, reports };

struct RowSort {
    SortKey key = SortKey::position;
    bool descending = false;
    bool operator==(const RowSort&) const = default;
};

// The text a filter looks for, as row_matches compares it: without the spaces around it, ASCII
// letters in lower case, UTF-8.
std::string fold_filter(const QString& text);

// Whether the call, name, province, operator, date, band or mode of `row` holds `folded` (a text
// of fold_filter), ASCII letters in either case. An empty text is in every row.
bool row_matches(const ContactRow& row, std::string_view folded);

// Which kept rows a table shows, and in which order: all of them newest first, or those that a
// filter text matches, in the order of a sort. Rows are addressed by their index in the kept rows
// (file order), so that a row keeps standing for its record however it is shown.
class RowOrder {
public:
    // Newest first with nothing filtered out: the shown place follows from the index alone.
    bool plain() const { return folded_.empty() && !sort_; }
    const std::string& filter() const { return folded_; }
    const std::optional<RowSort>& sort() const { return sort_; }

    // A new filter text (of fold_filter) over `rows`; a text that only grew narrows the rows shown
    // instead of looking at every row again.
    void set_filter(const std::vector<ContactRow>& rows, std::string folded);
    // A new sort over `rows`; none is newest first.
    void set_sort(const std::vector<ContactRow>& rows, std::optional<RowSort> sort);
    // Everything again, after `rows` changed as a whole.
    void rebuild(const std::vector<ContactRow>& rows);

    // The number of rows shown, out of `total` kept.
    size_t size(size_t total) const { return plain() ? total : shown_.size(); }
    // The index in the kept rows of the row shown at `place`.
    std::uint32_t index_at(size_t place, size_t total) const {
        return plain() ? static_cast<std::uint32_t>(total - 1 - place) : shown_[place];
    }
    // Where the row of kept index `index` is shown, if it is.
    std::optional<size_t> place_of(std::uint32_t index, size_t total) const;

    // The kept row at `index` is gone (the rows after it moved down by one); where it was shown,
    // if it was. The rows shown stay in their order.
    std::optional<size_t> take_removal(std::uint32_t index, size_t total_before);
    // A row came in at `index` of `rows` (the rows from there moved up by one): where it goes
    // among the rows shown, if the filter lets it in. insert_at then shows it there; until then
    // the rows shown are those of before. Plain orders only tell the place.
    std::optional<size_t> insertion_place(const std::vector<ContactRow>& rows, std::uint32_t index);
    void insert_at(size_t place, std::uint32_t index);

private:
    // Whether the row at kept index `a` comes before the one at `b` in the sort (ties newest first).
    bool before(const std::vector<ContactRow>& rows, std::uint32_t a, std::uint32_t b) const;
    void order(const std::vector<ContactRow>& rows);

    std::string folded_;
    std::optional<RowSort> sort_;
    std::vector<std::uint32_t> shown_; // kept indices in shown order; unused while plain()
};

} // namespace logger
