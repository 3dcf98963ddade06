// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/record_members.h"
#include "common/result.h"

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

namespace common {

// The members of an event log's record that the event's statistics and its web page use, as text
// (a number as its text, a missing member empty).
struct EventContact {
    QString date; // YYYYMMDD (UTC)
    QString time; // HHMMSS (UTC)
    QString call;
    QString name;
    QString prov;
    QString operator_; // "operator" in the file
    QString mode;
    QString band;
    QString freq;
    QString rst_s;
    QString rst_r;
};

// Contacts in file order, their texts held in a few large buffers and read as views: a season's
// million contacts would otherwise be eleven strings each to make and to free. Copies share the
// texts, and a view stays valid while any copy of the list does.
class EventContacts {
public:
    // Where each member's text begins in its buffer, in the order of common::record_member, and
    // where the last one ends.
    using Bounds = std::array<std::uint32_t, record_member_count + 1>;

    // One contact's members.
    class Row {
    public:
        QStringView call() const { return member(0); }
        QStringView name() const { return member(1); }
        QStringView prov() const { return member(2); }
        QStringView operator_() const { return member(3); }
        QStringView date() const { return member(4); }
        QStringView band() const { return member(5); }
        QStringView mode() const { return member(6); }
        QStringView freq() const { return member(7); }
        QStringView rst_s() const { return member(8); }
        QStringView rst_r() const { return member(9); }
        QStringView time() const { return member(10); }
        // The texts as strings of their own.
        EventContact contact() const;

    private:
        friend class EventContacts;
        Row(const char16_t* text, const Bounds& bounds) : text_(text), bounds_(&bounds) {}
        QStringView member(size_t i) const {
            return QStringView(text_ + (*bounds_)[i], qsizetype((*bounds_)[i + 1] - (*bounds_)[i]));
        }
        const char16_t* text_;
        const Bounds* bounds_;
    };

    // The texts of contacts that follow each other in the list.
    struct Block {
        std::vector<char16_t> text;
        std::vector<Bounds> bounds;
    };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Row;
        const_iterator() = default;
        Row operator*() const { return Row((*blocks_)[block_].text.data(), (*blocks_)[block_].bounds[row_]); }
        const_iterator& operator++() {
            if (++row_ == (*blocks_)[block_].bounds.size()) {
                ++block_;
                row_ = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const {
            return block_ == other.block_ && row_ == other.row_;
        }

    private:
        friend class EventContacts;
        const_iterator(const std::vector<Block>* blocks, size_t block) : blocks_(blocks), block_(block) {}
        const std::vector<Block>* blocks_ = nullptr;
        size_t block_ = 0;
        size_t row_ = 0;
    };

    EventContacts() = default;
    explicit EventContacts(std::vector<Block> blocks);
    // Contacts made one by one.
    EventContacts(const std::vector<EventContact>& contacts);

    size_t size() const { return data_ ? data_->ends.back() : 0; }
    bool empty() const { return size() == 0; }
    Row operator[](size_t i) const;
    Row front() const { return (*this)[0]; }
    Row back() const { return (*this)[size() - 1]; }
    const_iterator begin() const;
    const_iterator end() const;

private:
    struct Data {
        std::vector<Block> blocks;
        std::vector<size_t> ends; // the contacts up to the end of each block
    };
    std::shared_ptr<const Data> data_;
};

// The records of "logs/{event}.json" in file order, read under the event's lock (so that a save
// being written is never seen half done). A missing file gives no contacts; elements that are not
// objects are skipped; a file that is not a JSON array (or nests deeper than max_json_depth) is a
// failure with the reason.
Result<EventContacts> read_event_contacts(const QString& log_json);

// The same of the log's text.
Result<EventContacts> parse_event_contacts(const QByteArray& bytes);

} // namespace common
