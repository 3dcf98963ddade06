// SPDX-License-Identifier: GPL-3.0-or-later
// What a shared event's logger reads from outside: a notification's payload, a row of the change
// feed (its columns' texts), the rows file, the outbox and the refused contacts, on any bytes. They
// never crash; what they accept, written again, reads back the same.
#include "logger/server/change_feed.h"
#include "logger/server/local_mirror.h"
#include "logger/server/outbox.h"
#include "logger/server/secret_mask.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    if (const auto hint = logger::read_change_hint(std::string_view(bytes.constData(), size))) {
        (void)hint->event.size();
    }

    // Columns split at NUL bytes, as libpq hands them over one by one.
    QStringList fields;
    for (const QByteArray& field : bytes.split('\0')) {
        fields.append(QString::fromUtf8(field));
    }
    if (const auto row = logger::parse_server_row(fields)) {
        if (row->change <= 0 || row->record.size() != logger::record_members.size()) {
            std::abort();
        }
    }

    const std::vector<logger::OutboxEntry> outbox = logger::parse_outbox(bytes);
    if (logger::parse_outbox(logger::outbox_bytes(outbox)).size() != outbox.size()) {
        std::abort();
    }
    const std::vector<logger::RefusedContact> refused = logger::parse_refused(bytes);
    if (logger::parse_refused(logger::refused_bytes(refused)).size() != refused.size()) {
        std::abort();
    }

    // A rows file for logs of every length up to its line count.
    const common::Json record = {{"call", "YB1ABC"}};
    common::Json log = common::Json::array();
    for (qsizetype lines = bytes.count('\n');
         static_cast<qsizetype>(log.size()) <= std::min<qsizetype>(lines, 64);) {
        if (const auto rows = logger::parse_rows_file(bytes, log); rows && rows->meta.size() != log.size()) {
            std::abort();
        }
        log.push_back(record);
    }

    // Masking is stable: a masked text masks to itself.
    const QString text = QString::fromUtf8(bytes);
    const QString masked = logger::mask_secrets(text);
    if (logger::mask_secrets(masked) != masked) {
        std::abort();
    }
    return 0;
}
