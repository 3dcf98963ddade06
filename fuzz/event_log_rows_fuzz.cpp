// SPDX-License-Identifier: GPL-3.0-or-later
// The event log's row reader and its house-style check, on any bytes: they never crash, they agree
// with the document parser, a text they call house style is exactly what the house writer gives
// for it, a text read in pieces of records (as a long log is) reads as it does whole, and a record
// spliced into a readable log gives a readable log one record longer.
#include "common/house_json.h"
#include "common/log_pieces.h"
#include "logger/log/contact_rows.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using logger::EventLog;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const logger::ContactRows rows = logger::parse_contact_rows(bytes);
    // Pieces of one byte: every record's end that may end a piece does.
    common::set_log_piece_size_for_testing(1);
    const logger::ContactRows pieces = logger::parse_contact_rows(bytes);
    common::set_log_piece_size_for_testing(0);
    if (pieces.state != rows.state || pieces.elements != rows.elements || pieces.house_style != rows.house_style ||
        pieces.rows != rows.rows) {
        std::abort();
    }
    const bool house = logger::is_house_text(bytes);
    const auto document = common::parse_json(bytes);
    const bool readable = document && document->is_array();
    if ((rows.state == EventLog::State::ok) != readable) {
        std::abort();
    }
    // House text is that of any JSON value, a log's array or not.
    if (house && (!document || common::to_house_json_bytes(document.value()) != bytes)) {
        std::abort();
    }
    if (!readable) {
        return 0;
    }
    // The reader's own finding on the style is the check's.
    if (static_cast<size_t>(rows.elements) != document->size() || rows.house_style != house) {
        std::abort();
    }
    const common::Json record = {{"date", "20260505"}, {"time", "101500"}, {"call", "YB1ABC"}};
    const auto appended = logger::append_house_record(bytes, record, house);
    if (!appended) {
        std::abort();
    }
    const logger::ContactRows grown = logger::parse_contact_rows(appended.value());
    if (grown.state != EventLog::State::ok || grown.elements != rows.elements + 1 ||
        !logger::is_house_text(appended.value())) {
        std::abort();
    }
    return 0;
}
