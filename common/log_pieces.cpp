// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/log_pieces.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <simdjson.h>
#include <thread>
#include <unistd.h>

namespace common {

namespace {

// Big enough that a piece's parse outweighs its thread's start, small enough that the pieces
// parsed at once hold little.
constexpr qsizetype default_piece_size = qsizetype(1) << 20;
std::atomic<qsizetype> piece_size_for_testing{0};

constexpr std::string_view record_end = log_record_end;

} // namespace

// A "}" is rare in a log's text but where a record closes: it is looked for, then what stands
// around it, many times faster than the whole text.
size_t find_log_record_end(std::string_view text, size_t from) {
    const size_t lead = record_end.size() - 2; // the line break and the indentation
    for (size_t at = text.find('}', from + lead); at != std::string_view::npos; at = text.find('}', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] == ',' &&
            text.compare(at - lead, lead, record_end.substr(0, lead)) == 0) {
            return at - lead;
        }
    }
    return std::string_view::npos;
}

qsizetype log_piece_size() {
    const qsizetype testing = piece_size_for_testing.load();
    return testing > 0 ? testing : default_piece_size;
}

namespace {

// Up to `count` more bytes of the first `size` of the file `fd` onto the `held` bytes of `text`
// read from `from`, and the padding behind them; `at_end` once the last of them is read.
bool read_more(int fd, qint64 size, std::string& text, size_t& held, qint64 from, size_t count, bool& at_end,
               int& error) {
    const qint64 at = from + qint64(held);
    count = size_t(std::clamp<qint64>(size - at, 0, qint64(count)));
    text.resize(held + count + simdjson::SIMDJSON_PADDING);
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, text.data() + held + got, count - got, at + qint64(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
            return false;
        }
        if (n == 0) {
            break;
        }
        got += size_t(n);
    }
    at_end = got < count || at + qint64(got) >= size;
    held += got;
    return true;
}

} // namespace

FilePiece read_file_piece(int fd, qint64 size, size_t index, size_t piece_size, std::string& text) {
    FilePiece piece;
    // Read at once beyond the piece's size, for the record that ends it.
    const size_t margin = std::clamp<size_t>(piece_size / 16, 64, size_t(64) << 10);
    const qint64 from = qint64(index) * qint64(piece_size);
    size_t held = 0;
    bool at_end = false;
    if (!read_more(fd, size, text, held, from, piece_size + margin, at_end, piece.error)) {
        return piece;
    }
    const size_t comma = log_record_end.size() - 1;
    if (index > 0) {
        const size_t cut = find_log_record_end(std::string_view(text.data(), held), 0);
        if (cut == std::string_view::npos || cut >= piece_size) {
            piece.kind = FilePiece::Kind::empty;
            return piece;
        }
        piece.begin = cut + comma;
    }
    for (size_t look_from = piece_size;;) {
        const size_t cut = find_log_record_end(std::string_view(text.data(), held), look_from);
        if (cut != std::string_view::npos) {
            piece.end = cut + comma;
            break;
        }
        if (at_end) {
            piece.end = held;
            piece.last = true;
            break;
        }
        // A record longer than what was read: the piece reads on.
        look_from = std::max(piece_size, held - std::min(held, comma));
        if (!read_more(fd, size, text, held, from, std::max(margin, held), at_end, piece.error)) {
            return piece;
        }
    }
    text.resize(std::max(text.size(), piece.end + 2 + simdjson::SIMDJSON_PADDING));
    piece.kind = FilePiece::Kind::read;
    return piece;
}

std::vector<std::string_view> log_pieces(std::string_view text) {
    const auto size = static_cast<size_t>(log_piece_size());
    std::vector<std::string_view> pieces;
    if (text.size() < 2 * size) {
        pieces.push_back(text);
        return pieces;
    }
    size_t begin = 0;
    while (text.size() - begin >= 2 * size) {
        const size_t cut = find_log_record_end(text, begin + size - 1);
        if (cut == std::string_view::npos) {
            break;
        }
        const size_t end = cut + record_end.size() - 1; // just after the record's "}"
        pieces.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    pieces.push_back(text.substr(begin));
    return pieces;
}

size_t piece_array_text(std::string& out, std::string_view piece, bool first, bool last) {
    const size_t size = piece.size() + (first ? 0 : 1) + (last ? 0 : 2);
    out.resize(size + simdjson::SIMDJSON_PADDING);
    char* at = out.data();
    if (!first) {
        *at++ = '[';
    }
    std::memcpy(at, piece.data(), piece.size());
    at += piece.size();
    if (!last) {
        *at++ = '\n';
        *at++ = ']';
    }
    std::memset(at, 0, simdjson::SIMDJSON_PADDING);
    return size;
}

size_t piece_workers(size_t pieces) {
    return std::min(pieces, static_cast<size_t>(std::clamp(QThread::idealThreadCount(), 1, 8)));
}

void parse_pieces(size_t pieces, const std::function<bool(size_t worker, size_t piece)>& parse) {
    std::atomic<size_t> next{0};
    std::atomic<bool> stopped{false};
    const auto work = [&](size_t worker) {
        for (size_t piece = next++; piece < pieces && !stopped; piece = next++) {
            if (!parse(worker, piece)) {
                stopped = true;
            }
        }
    };
    const size_t workers = piece_workers(pieces);
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (size_t worker = 1; worker < workers; ++worker) {
        threads.emplace_back(work, worker);
    }
    work(0);
    for (std::thread& thread : threads) {
        thread.join();
    }
}

void set_log_piece_size_for_testing(qsizetype bytes) {
    piece_size_for_testing = bytes;
}

} // namespace common
