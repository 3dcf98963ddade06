// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/house_json.h"
#include "logger/log/contact_rows.h"
#include "logger/log/worked_before.h"
#include "tests/support/recorders.h"

#include <gtest/gtest.h>

using common::Json;
using logger::WorkedBefore;

namespace {

// Checks what the logger says about a callsign worked before, given the call, date, band and
// frequency about to be logged. The records below go through the same parser as a log file,
// worked_before() searches the resulting rows, and worked_before_text() turns its answer into the
// line compared here. The date passed in is 20260505 throughout, so just the records of that day
// can make a duplicate.
Json record(const char* call, const char* date, const char* band, const char* mode, const char* freq) {
    return Json{{"date", date}, {"time", "101010"}, {"call", call},
                {"mode", mode}, {"band", band},     {"freq", freq}};
}

// Serialises the records and parses them again, so the rows come from text as they would from a
// log. The empty array among the records is no contact and must not disturb the counts.
std::vector<logger::ContactRow> rows_of(const Json& records) {
    return logger::parse_contact_rows(common::to_house_json_bytes(records)).rows;
}

// Oldest first, as the log holds them.
const Json log_records = Json::array({
    record("YB1ABC", "20260501", "40M", "SSB", "7.135"),
    record("YB1ABC", "20260502", "20M", "FT8", "14.074"),
    record("YC2DEF", "20260505", "40M", "SSB", "7.135"),
    record("YB1ABC", "20260503", "40M", "SSB", "7.140"),
    record("YB1ABC", "20260504", "15M", "CW", "21.030"),
    record("YB1ABC", "20260505", "40M", "SSB", "7.135"),
    Json::array(),
    record("YD3GHI", "20260504", "2M", "FM", "144.500"),
});

TEST(WorkedBefore, DupeElseTheBandsAndModesWorkedNewestFirst) {
    struct Case {
        const char* call;
        const char* band;
        const char* freq;
        const char* text;
    };
    // YB1ABC on 20M at 14.074 matches a record of 20260502, not of the day asked, so it is no
    // duplicate. YB1AB is merely the start of a logged call and finds nothing.
    const std::vector<Case> cases = {
        {"YB1ABC", "40M", "7.135", "DUPE"},
        // Another frequency text on the same band is no duplicate, as the save's rule has it.
        {"YB1ABC", "40M", "7.1350", "Sudah QSO 5×: 40M SSB, 15M CW, 20M FT8"},
        {"YB1ABC", "20M", "14.074", "Sudah QSO 5×: 40M SSB, 15M CW, 20M FT8"},
        {"YC2DEF", "40M", "7.135", "DUPE"},
        {"YC2DEF", "20M", "14.074", "Sudah QSO 1×: 40M SSB"},
        {"YD3GHI", "2M", "144.500", "Sudah QSO 1×: 2M FM"}, // yesterday
        {"YB1AB", "40M", "7.135", ""},
        {"YB9ZZZ", "40M", "7.135", ""},
    };
    const auto rows = rows_of(log_records);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.call << " " << c.band << " " << c.freq);
        const WorkedBefore worked =
            logger::worked_before(rows, QString::fromLatin1(c.call), QStringLiteral("20260505"),
                                  QString::fromLatin1(c.band), QString::fromLatin1(c.freq));
        // The expected text holds "×", which takes two bytes in UTF-8; fromLatin1 would make two
        // characters of it.
        EXPECT_EQ(logger::worked_before_text(worked), QString::fromUtf8(c.text));
    }
}

TEST(WorkedBefore, CountsEveryContactButShowsThreePairs) {
    const auto rows = rows_of(log_records);
    const WorkedBefore worked =
        logger::worked_before(rows, QStringLiteral("YB1ABC"), QStringLiteral("20260505"),
                              QStringLiteral("40M"), QStringLiteral("7.135"));
    EXPECT_TRUE(worked.dupe);
    // The count is filled in for a duplicate too, although the text then says just "DUPE".
    EXPECT_EQ(worked.count, 5);
    // Five contacts make three different pairs, as 40M SSB occurs three times; the one of 20260505
    // puts it in front.
    EXPECT_EQ(worked.recent.size(), 3u);
    EXPECT_EQ(worked.recent.front(), std::make_pair(QStringLiteral("40M"), QStringLiteral("SSB")));
}

} // namespace
