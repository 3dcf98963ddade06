// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/event_contacts.h"

#include "common/big_integers.h"
#include "common/event_lock.h"
#include "common/house_json.h"
#include "common/log_pieces.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <thread>

namespace common {

using Block = EventContacts::Block;
using Bounds = EventContacts::Bounds;

EventContact EventContacts::Row::contact() const {
    EventContact contact;
    contact.date = date().toString();
    contact.time = time().toString();
    contact.call = call().toString();
    contact.name = name().toString();
    contact.prov = prov().toString();
    contact.operator_ = operator_().toString();
    contact.mode = mode().toString();
    contact.band = band().toString();
    contact.freq = freq().toString();
    contact.rst_s = rst_s().toString();
    contact.rst_r = rst_r().toString();
    return contact;
}

EventContacts::EventContacts(std::vector<Block> blocks) {
    auto data = std::make_shared<Data>();
    size_t count = 0;
    for (Block& block : blocks) {
        // The iterators step over blocks that hold contacts.
        if (!block.bounds.empty()) {
            count += block.bounds.size();
            data->ends.push_back(count);
            data->blocks.push_back(std::move(block));
        }
    }
    if (count > 0) {
        data_ = std::move(data);
    }
}

namespace {

Block block_of(const std::vector<EventContact>& contacts) {
    Block block;
    block.bounds.reserve(contacts.size());
    for (const EventContact& contact : contacts) {
        // In the order of common::record_member.
        const QString* members[] = {&contact.call,  &contact.name,  &contact.prov, &contact.operator_,
                                    &contact.date,  &contact.band,  &contact.mode, &contact.freq,
                                    &contact.rst_s, &contact.rst_r, &contact.time};
        Bounds& bounds = block.bounds.emplace_back();
        for (size_t i = 0; i < record_member_count; ++i) {
            bounds[i] = std::uint32_t(block.text.size());
            block.text.insert(block.text.end(), members[i]->utf16(),
                              members[i]->utf16() + members[i]->size());
        }
        bounds[record_member_count] = std::uint32_t(block.text.size());
    }
    return block;
}

} // namespace

EventContacts::EventContacts(const std::vector<EventContact>& contacts)
    : EventContacts(contacts.empty() ? std::vector<Block>() : std::vector<Block>{block_of(contacts)}) {}

EventContacts::Row EventContacts::operator[](size_t i) const {
    const auto block =
        size_t(std::upper_bound(data_->ends.begin(), data_->ends.end(), i) - data_->ends.begin());
    const size_t first = block == 0 ? 0 : data_->ends[block - 1];
    return Row(data_->blocks[block].text.data(), data_->blocks[block].bounds[i - first]);
}

EventContacts::const_iterator EventContacts::begin() const {
    return data_ ? const_iterator(&data_->blocks, 0) : const_iterator();
}

EventContacts::const_iterator EventContacts::end() const {
    return data_ ? const_iterator(&data_->blocks, data_->blocks.size()) : const_iterator();
}

namespace {

namespace dom = simdjson::dom;

constexpr size_t member_count = record_member_count;

QString too_big() {
    return QCoreApplication::translate("common::Core", "log terlalu besar");
}

// What one thread keeps from one piece of the log to the next.
struct ContactParser {
    dom::parser parser;
    std::string piece;          // a piece made an array of its own
    std::vector<char16_t> text; // the texts of the piece's contacts, as long as the longest piece's
    QStringDecoder utf8{QStringDecoder::Utf8, QStringConverter::Flag::Stateless};
};

// Writes the texts of one piece's contacts one after another.
class TextWriter {
public:
    explicit TextWriter(ContactParser& reader) : reader_(reader), text_(reader.text) {}

    size_t size() const { return used_; }

    void add(const dom::element& value) {
        switch (value.type()) {
        case dom::element_type::STRING:
            add_utf8(value.get_string().value_unsafe());
            return;
        // A whole number as its digits, a fraction to 15 significant digits.
        case dom::element_type::INT64:
            add_text(QString::number(value.get_int64().value_unsafe()));
            return;
        case dom::element_type::UINT64:
            add_text(QString::number(value.get_uint64().value_unsafe()));
            return;
        case dom::element_type::DOUBLE:
            add_text(QString::number(value.get_double().value_unsafe(), 'g', 15));
            return;
        default:
            return;
        }
    }

    std::vector<char16_t> text() const {
        return std::vector<char16_t>(text_.begin(), text_.begin() + ptrdiff_t(used_));
    }

private:
    char16_t* room(size_t count) {
        if (text_.size() - used_ < count) {
            text_.resize(std::max({text_.size() * 2, used_ + count, size_t(1) << 16}));
        }
        return text_.data() + used_;
    }

    void add_utf8(std::string_view utf8) {
        const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; });
        if (ascii) {
            std::copy(utf8.begin(), utf8.end(), room(utf8.size()));
            used_ += utf8.size();
            return;
        }
        // As QString::fromUtf8 reads it (a byte order mark in front dropped).
        auto* at = reinterpret_cast<QChar*>(room(size_t(reader_.utf8.requiredSpace(qsizetype(utf8.size())))));
        used_ +=
            size_t(reader_.utf8.appendToBuffer(at, QByteArrayView(utf8.data(), qsizetype(utf8.size()))) - at);
    }

    void add_text(const QString& text) {
        std::copy(text.utf16(), text.utf16() + text.size(), room(size_t(text.size())));
        used_ += size_t(text.size());
    }

    ContactParser& reader_;
    std::vector<char16_t>& text_;
    size_t used_ = 0;
};

using Parsed = Result<Block>;

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The contacts of a text that simdjson's padding follows; `elements` counts the array's elements,
// `error` is the parser's finding.
Parsed parse_block(ContactParser& reader, std::string_view text, size_t& elements,
                   simdjson::error_code& error) {
    // Passed over in front, as the document parser passes it over.
    if (text.substr(0, byte_order_mark.size()) == byte_order_mark) {
        text.remove_prefix(byte_order_mark.size());
    }
    dom::parser& parser = reader.parser;
    if (parser.allocate(std::max(parser.capacity(), text.size() + 1), size_t(max_json_depth)) !=
        simdjson::SUCCESS) {
        return Parsed::failure(too_big());
    }
    dom::element root;
    if (error = parser.parse(text.data(), text.size(), false).get(root); error != simdjson::SUCCESS) {
        return Parsed::failure(QCoreApplication::translate("common::Core", "JSON tidak sah (%1)")
                                   .arg(QLatin1String(simdjson::error_message(error))));
    }
    dom::array records;
    if (root.get_array().get(records) != simdjson::SUCCESS) {
        return Parsed::failure(QCoreApplication::translate("common::Core", "bukan daftar kontak"));
    }
    Block block;
    block.bounds.reserve(records.size());
    TextWriter writer(reader);
    elements = 0;
    for (const dom::element element : records) {
        ++elements;
        dom::object record;
        if (element.get_object().get(record) != simdjson::SUCCESS) {
            continue;
        }
        std::array<dom::element, member_count> values;
        unsigned seen = 0;
        for (const auto field : record) {
            const int i = record_member(field.key);
            // The first of repeated keys counts, as the logger's own reading takes it.
            if (i < 0 || (seen & (1u << i)) != 0) {
                continue;
            }
            seen |= 1u << i;
            values[size_t(i)] = field.value;
        }
        Bounds& bounds = block.bounds.emplace_back();
        for (size_t i = 0; i < member_count; ++i) {
            bounds[i] = std::uint32_t(writer.size());
            if ((seen & (1u << i)) != 0) {
                writer.add(values[i]);
            }
        }
        bounds[member_count] = std::uint32_t(writer.size());
        if (writer.size() > std::numeric_limits<std::uint32_t>::max()) {
            return Parsed::failure(too_big());
        }
    }
    block.text = writer.text();
    return block;
}

// A long log is cut into pieces of records as its text arrives (common/log_pieces.h), each piece
// parsed on another thread while the rest is still read. When every piece reads, their contacts
// are the log's; should one not read (or hold no element: the array then ends in a ","), the whole
// text's reading tells why.
class PieceParsing {
public:
    // The log's text of `size` bytes at `text` arrives in order, simdjson's padding behind it.
    PieceParsing(const char* text, size_t size)
        : text_(text, size), piece_size_(size_t(log_piece_size())),
          workers_(piece_workers(size / piece_size_ + 1)), parsers_(workers_) {
        for (size_t worker = 1; worker < workers_; ++worker) {
            threads_.emplace_back([this, worker] { work(worker); });
        }
    }
    PieceParsing(const PieceParsing&) = delete;
    PieceParsing& operator=(const PieceParsing&) = delete;
    // Stops at the pieces being parsed.
    ~PieceParsing() {
        fail();
        stop();
    }

    // The first `available` bytes of the text are there: the pieces that end within them go out.
    void arrived(size_t available) {
        const std::string_view text = text_.substr(0, available);
        // Like log_pieces: never a last piece shorter than one.
        while (text_.size() - begin_ >= 2 * piece_size_) {
            const size_t from = std::max(begin_ + piece_size_ - 1, searched_);
            const size_t cut = find_log_record_end(text, from);
            if (cut == std::string_view::npos) {
                // A record's end that begins before the last few bytes would have been found.
                searched_ = std::max(from, available - std::min(available, log_record_end.size()));
                return;
            }
            const size_t end = cut + log_record_end.size() - 1; // just after the record's "}"
            hand_out(text.substr(begin_, end - begin_), false);
            begin_ = end + 1;
        }
    }

    // The contacts, once the whole text is there; none when a piece does not read.
    std::optional<EventContacts> finish() {
        hand_out(text_.substr(begin_), true);
        work(0);
        stop();
        if (failed_) {
            return std::nullopt;
        }
        return EventContacts(std::vector<Block>(std::make_move_iterator(blocks_.begin()),
                                                std::make_move_iterator(blocks_.end())));
    }

private:
    struct Piece {
        std::string_view text;
        bool first = false;
        bool last = false;
        Block* block = nullptr;
    };

    void hand_out(std::string_view text, bool last) {
        {
            std::lock_guard lock(mutex_);
            // A deque's elements stay put while it grows: the workers fill them meanwhile.
            pieces_.push_back({text, pieces_.empty(), last, &blocks_.emplace_back()});
            closed_ = last;
        }
        cond_.notify_one();
    }

    void work(size_t worker) {
        for (;;) {
            Piece piece;
            {
                std::unique_lock lock(mutex_);
                cond_.wait(lock, [&] { return next_ < pieces_.size() || closed_ || failed_; });
                if (failed_ || next_ == pieces_.size()) {
                    return;
                }
                piece = pieces_[next_++];
            }
            ContactParser& parser = parsers_[worker];
            const size_t size = piece_array_text(parser.piece, piece.text, piece.first, piece.last);
            size_t elements = 0;
            simdjson::error_code error{};
            Parsed parsed = parse_block(parser, std::string_view(parser.piece.data(), size), elements, error);
            if (!parsed || elements == 0) {
                fail();
                return;
            }
            *piece.block = std::move(parsed).value();
        }
    }

    void fail() {
        {
            std::lock_guard lock(mutex_);
            failed_ = true;
        }
        cond_.notify_all();
    }

    // Lets the workers go once they are done.
    void stop() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        cond_.notify_all();
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }

    const std::string_view text_;
    const size_t piece_size_;
    const size_t workers_;
    std::vector<ContactParser> parsers_;
    std::vector<std::thread> threads_;
    size_t begin_ = 0;    // where the next piece begins
    size_t searched_ = 0; // where no record's end was found before
    std::mutex mutex_;
    std::condition_variable cond_;
    std::deque<Piece> pieces_;
    std::deque<Block> blocks_;
    size_t next_ = 0;
    bool closed_ = false;
    bool failed_ = false;
};

using Contacts = Result<EventContacts>;

// The contacts of the whole text, read as one document.
Contacts parse_whole(std::string_view text) {
    ContactParser parser;
    size_t elements = 0;
    simdjson::error_code error{};
    Parsed parsed = parse_block(parser, text, elements, error);
    if (error == simdjson::NUMBER_ERROR) {
        if (const std::optional<std::string> widened = with_big_integers_as_doubles(text)) {
            const simdjson::padded_string padded(*widened);
            parsed = parse_block(parser, std::string_view(padded.data(), padded.size()), elements, error);
        }
    }
    if (!parsed) {
        return Contacts::failure(parsed.error());
    }
    std::vector<Block> blocks;
    blocks.push_back(std::move(parsed).value());
    return EventContacts(std::move(blocks));
}

bool in_pieces(size_t size) {
    return size >= 2 * size_t(log_piece_size());
}

// The contacts of the log's text `text`, which simdjson's padding follows.
Contacts parse_log(std::string_view text) {
    if (in_pieces(text.size())) {
        PieceParsing parsing(text.data(), text.size());
        parsing.arrived(text.size());
        if (std::optional<EventContacts> contacts = parsing.finish()) {
            return std::move(*contacts);
        }
    }
    return parse_whole(text);
}

} // namespace

Result<EventContacts> parse_event_contacts(const QByteArray& bytes) {
    const simdjson::padded_string text(bytes.constData(), size_t(bytes.size()));
    return parse_log(std::string_view(text.data(), text.size()));
}

Result<EventContacts> read_event_contacts(const QString& log_json) {
    using Failure = Result<EventContacts>;
    if (!QFileInfo::exists(log_json)) {
        return EventContacts();
    }
    simdjson::padded_string bytes;
    std::optional<PieceParsing> parsing;
    {
        auto lock = take_event_lock(log_json);
        if (!lock) {
            return Failure::failure(lock.error());
        }
        QFile file(log_json);
        if (!file.open(QIODevice::ReadOnly)) {
            return Failure::failure(QStringLiteral("%1: %2").arg(log_json, file.errorString()));
        }
        // Read into one buffer with the parser's padding behind the text; a long log's pieces are
        // parsed while the rest is read.
        const auto expected = size_t(std::max<qint64>(file.size(), 0));
        bytes = simdjson::padded_string(expected);
        if (bytes.data() == nullptr) {
            return Failure::failure(QStringLiteral("%1: %2").arg(log_json, too_big()));
        }
        if (in_pieces(expected)) {
            parsing.emplace(bytes.data(), expected);
        }
        const size_t chunk = std::max(size_t(log_piece_size()), size_t(1) << 16);
        size_t got = 0;
        while (got < expected) {
            const qint64 read = file.read(bytes.data() + got, qint64(std::min(chunk, expected - got)));
            if (read <= 0) {
                break;
            }
            got += size_t(read);
            if (parsing) {
                parsing->arrived(got);
            }
        }
        if (file.error() != QFileDevice::NoError) {
            return Failure::failure(QStringLiteral("%1: %2").arg(log_json, file.errorString()));
        }
        if (got != expected || !file.atEnd()) {
            // The file changed size while being read: its pieces are not the text's.
            parsing.reset();
            const QByteArray rest = file.readAll();
            simdjson::padded_string whole(got + size_t(rest.size()));
            std::memcpy(whole.data(), bytes.data(), got);
            std::memcpy(whole.data() + got, rest.constData(), size_t(rest.size()));
            bytes = std::move(whole);
        }
    }
    // The bytes are ours: the lock is let go before the rest of the parse, so a logger never waits
    // for it.
    Contacts contacts = [&]() -> Contacts {
        if (parsing) {
            if (std::optional<EventContacts> pieces = parsing->finish()) {
                return std::move(*pieces);
            }
            parsing.reset();
            return parse_whole(std::string_view(bytes.data(), bytes.size()));
        }
        return parse_log(std::string_view(bytes.data(), bytes.size()));
    }();
    if (!contacts) {
        return Failure::failure(QStringLiteral("%1: %2").arg(log_json, contacts.error()));
    }
    return contacts;
}

} // namespace common
