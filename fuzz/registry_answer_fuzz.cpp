// SPDX-License-Identifier: GPL-3.0-or-later
// The registry answer parser on any bytes: the body as the registry's JSON text, and (for inputs
// that begin with "<") the bytes as the HTML inside it, so that the HTML reading is reached
// without the fuzzer having to build valid JSON first. Neither ever crashes.
#include "logger/lookup/registry_answer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString html;
    if (bytes.startsWith('<')) {
        html = QString::fromUtf8(bytes);
    } else {
        const auto body = logger::html_of_registry_body(bytes);
        if (!body) {
            return 0;
        }
        html = body.value();
    }
    const QStringList fields = logger::meta_details_fields(html);
    for (const char* call : {"YB1ABC", "PK1ABC"}) {
        const auto record = logger::pick_registry_record(QString::fromLatin1(call), fields);
        if (record && record->name.contains(QLatin1Char(','))) {
            std::abort();
        }
    }
    return 0;
}
