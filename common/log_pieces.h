// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// A long event log is parsed in pieces of whole records on several threads, each piece made an
// array of its own. The logger writes every record of the log's array as a line "    {" and ends
// it with a line "    }": a raw line break never stands inside a JSON string, so "\n    }," that
// reads as the end of a piece's array ends a record of the log's array. Where it does not (a log
// of another layout), a piece does not read, and the reader reads the log whole instead.

// The log's text `text` cut into pieces of about the piece size, each cut just after a record's
// "}" that a "," follows: the first piece from the text's start to the first cut, each later one
// from just after the cut's "," to the next cut, the last to the text's end. A text shorter than
// two pieces, or without such a place, is one piece.
std::vector<std::string_view> log_pieces(std::string_view text);

// For a text cut as it arrives: the line that ends a record before the next.
inline constexpr std::string_view log_record_end = "\n    },";
// Where log_record_end stands first from `from` on in `text`; npos when it does not.
size_t find_log_record_end(std::string_view text, size_t from);

// A piece of a long log read from its file alone, so that several threads read theirs at once.
// The piece `index` of pieces of `piece_size` runs from the "," of the first record end at `index`
// piece sizes or later to the "," of the first one at `index` + 1 piece sizes or later; the first
// piece from the file's start, the last to the file's end. A piece without a record end of its own
// is empty: the one before it runs on.
struct FilePiece {
    enum class Kind { read, empty, failed };
    Kind kind = Kind::failed;
    int error = 0;     // errno, when the file could not be read
    size_t begin = 0;  // in the text: 0 for the first piece, else the "," before its first record
    size_t end = 0;    // in the text: the "," after its last record, or the file's end
    bool last = false; // it runs to the file's end
};
// Reads the piece `index` of the first `size` bytes of the file `fd` into `text`, whose first byte
// is the file's at `index` piece sizes, with room behind `end` for two bytes and the fast JSON
// reader's padding.
FilePiece read_file_piece(int fd, qint64 size, size_t index, size_t piece_size, std::string& text);

// The array text of a piece in `out`, with room behind it for the fast JSON reader: "[" unless it
// is the first piece, the piece, and "\n]" unless it is the last. Returns the text's length.
size_t piece_array_text(std::string& out, std::string_view piece, bool first, bool last);

// Calls `parse(worker, piece)` for every piece from 0 to `pieces`, on as many threads as help at
// once, each numbered by `worker` (below piece_workers(pieces)) so that it can keep its parser from
// piece to piece. A `parse` that returns false stops the pieces not yet begun.
size_t piece_workers(size_t pieces);
void parse_pieces(size_t pieces, const std::function<bool(size_t worker, size_t piece)>& parse);

// The size a piece is cut at: 1 MiB, or what the test hook set.
qsizetype log_piece_size();

// Test hook: pieces of about `bytes` (0 restores the default).
void set_log_piece_size_for_testing(qsizetype bytes);

} // namespace common
