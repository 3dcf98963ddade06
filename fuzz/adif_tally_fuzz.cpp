// SPDX-License-Identifier: GPL-3.0-or-later
// The logger's count of its live ADIF file on any bytes: it never crashes, and a file it finds
// clean takes a record line that the logger appends as exactly one more record, the same count
// that the tally of the appended line alone gives (as a save that appends counts it).
#include "common/adif_writer.h"
#include "logger/log/live_adif.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const logger::AdifTally tally = logger::tally_adif_text(bytes);
    if (tally.records < 0) {
        std::abort();
    }
    if (!tally.clean || tally.records == 0) {
        return 0;
    }
    const common::Json record{{"date", "20260505"}, {"time", "101500"}, {"call", "YB1ABC <EOR>"},
                              {"mode", "FT8"},      {"band", "20M"},    {"freq", "14.074"}};
    const QByteArray line = QByteArray::fromStdString(
        common::adif_record_line(record, common::AdifStation(QStringLiteral("YB0ZZ"))));
    const logger::AdifTally grown = logger::tally_adif_text(bytes + line);
    const logger::AdifTally alone = logger::tally_adif_text(QByteArrayLiteral("<EOH>\n") + line);
    if (qEnvironmentVariableIsSet("TALLY_FUZZ_SAY")) {
        std::fprintf(stderr, "before %lld clean %d; grown %lld clean %d call %s; alone %lld\n",
                     static_cast<long long>(tally.records), tally.clean,
                     static_cast<long long>(grown.records), grown.clean, qPrintable(grown.last_call),
                     static_cast<long long>(alone.records));
    }
    if (grown.records != tally.records + 1 || !grown.clean ||
        grown.last_call != QLatin1String("YB1ABC <EOR>") || grown.last_time != QLatin1String("101500") ||
        alone.records != 1 || alone.last_call != grown.last_call) {
        std::abort();
    }
    return 0;
}
