// SPDX-License-Identifier: GPL-3.0-or-later
// A record with any texts in its free-text members, written by the logger's ADIF writer and read
// back by the card maker's reader and by the logger's count of its live file: one contact per
// record written, every field as it was written (upper case and without surrounding blanks, as the
// card maker shows it), however many records the file holds.
#include "common/adif_writer.h"
#include "logger/log/live_adif.h"
#include "tandamo/cards/adif_reader.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using common::Json;

// The members whose texts are written as they are, with the card maker's name of each.
constexpr struct {
    const char* member;
    const char* field;
} free_text[] = {
    {"call", "CALL"}, {"rst_s", "RST_SENT"}, {"rst_r", "RST_RCVD"},
    {"name", "NAME"}, {"prov", "QTH"},       {"operator", "OPERATOR"},
};

// Says what differed, for the one who reads the crash.
[[noreturn]] void differs(const char* what, const std::string& read, const std::string& written) {
    std::fprintf(stderr, "%s: read \"%s\", written \"%s\"\n", what, read.c_str(), written.c_str());
    std::abort();
}

std::string shown(const std::string& value) {
    return QString::fromStdString(value).toUpper().trimmed().toStdString();
}

// NAME and QTH of an .adi file are printable ASCII; "-" is a name not known. Other texts are not
// written.
std::string shown_known(const std::string& value) {
    const QString text = QString::fromStdString(value).trimmed();
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
    return ascii && text != QLatin1String("-") ? shown(value) : std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte: how many copies of the record the file holds; the rest: the texts of the
    // free-text members, cut at each 0x1f byte.
    const int copies = 1 + data[0] % 4;
    const QStringList texts =
        QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size) - 1)
            .split(QChar(0x1f));
    Json record{
        {"date", "20260505"}, {"time", "101500"}, {"mode", "FT8"}, {"band", "20M"}, {"freq", "14.074"}};
    for (size_t i = 0; i < std::size(free_text); ++i) {
        record[free_text[i].member] = i < static_cast<size_t>(texts.size())
                                          ? texts[static_cast<qsizetype>(i)].toStdString()
                                          : std::string();
    }
    std::string text = common::adif_header();
    const std::string line = common::adif_record_line(record, common::AdifStation(QStringLiteral("YB0ZZ")));
    for (int i = 0; i < copies; ++i) {
        text += line;
    }
    const QByteArray bytes = QByteArray::fromStdString(text);

    const std::vector<tandamo::AdifContact> contacts = tandamo::parse_adif_text(bytes, {"QTH", "OPERATOR"});
    if (contacts.size() != static_cast<size_t>(copies)) {
        differs("contacts", std::to_string(contacts.size()), std::to_string(copies));
    }
    for (const tandamo::AdifContact& contact : contacts) {
        for (const auto& [member, field] : free_text) {
            const std::string written = record[member].get<std::string>();
            // An empty operator is the station's; an empty value is not written.
            const std::string_view name(member);
            const std::string expected = name == "operator" && written.empty() ? "YB0ZZ"
                                         : name == "name" || name == "prov"    ? shown_known(written)
                                                                               : shown(written);
            if (contact.value(field, "") != expected) {
                differs(field, contact.value(field, ""), expected);
            }
        }
        if (contact.value("QSO_DATE", "") != "20260505" || contact.value("TIME_ON", "") != "101500" ||
            contact.value("MODE", "") != "FT8" || contact.value("BAND", "") != "20M") {
            std::abort();
        }
    }

    const logger::AdifTally tally = logger::tally_adif_text(bytes);
    if (tally.records != copies || !tally.clean || tally.last_call.toStdString() != record["call"] ||
        tally.last_date != QLatin1String("20260505") || tally.last_time != QLatin1String("101500")) {
        std::abort();
    }
    return 0;
}
