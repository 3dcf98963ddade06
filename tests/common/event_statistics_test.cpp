// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/event_contacts.h"
#include "common/event_statistics.h"
#include "common/house_json.h"
#include "common/log_pieces.h"
#include "tests/support/temp_workdir.h"

#include <gtest/gtest.h>

using common::EventContact;
using common::LabelCount;

namespace {

// Makes a contact from the fields that the statistics use; the defaults let a test spell out only
// what it is about. The texts go through QLatin1String, so they should stay ASCII.
EventContact qso(const char* call, const char* date, const char* time, const char* band = "40M",
                 const char* mode = "SSB", const char* prov = "Jawa Barat", const char* op = "YB0OPS") {
    EventContact c;
    c.call = QLatin1String(call);
    c.date = QLatin1String(date);
    c.time = QLatin1String(time);
    c.band = QLatin1String(band);
    c.mode = QLatin1String(mode);
    c.prov = QLatin1String(prov);
    c.operator_ = QLatin1String(op);
    return c;
}

// The parts between slashes are compared by length: "9M2/YB1ABC/P" has parts of 3, 6 and 1
// characters, so the middle one is the station. Blanks are dropped even inside a call, as "yb1
// abc" shows.
TEST(BaseCallsign, IsTheLongestSlashPartInUpperCase) {
    const struct {
        const char* typed;
        const char* base;
    } cases[] = {
        {"YB1ABC", "YB1ABC"},
        {"yb1abc/p", "YB1ABC"},
        {" YB1ABC/QRP ", "YB1ABC"},
        {"9M2/YB1ABC", "YB1ABC"},
        {"9M2/YB1ABC/P", "YB1ABC"},
        {"yb1 abc", "YB1ABC"},
        {"/", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(common::base_callsign(QLatin1String(c.typed)), QLatin1String(c.base));
    }
}

TEST(EventStatistics, CountsHoursBandsModesProvincesOperatorsAndStations) {
    // The contacts are out of time order on purpose: the fourth is the earliest, and the last has
    // a date that cannot be read. That one still counts as a contact and for its band, mode and
    // operator.
    const std::vector<EventContact> contacts = {
        qso("YB1ABC", "20260817", "080500"),
        qso("YB1ABC/P", "20260817", "081000", "20M", "FT8"),
        qso("YC2XYZ", "20260817", "100000", "2M", "FM", "-", "yc0zzz"),
        qso("YD3QRS", "20260816", "235959", "70CM", "FM", "Bali"),
        qso("YE4AAA", "bad", "080000", "160M", "CW", ""),
    };
    const common::EventStatistics stats = common::compute_statistics(contacts);
    EXPECT_EQ(stats.contacts, 5);
    EXPECT_EQ(stats.stations, 4);      // YB1ABC and YB1ABC/P are one station
    ASSERT_EQ(stats.hours.size(), 3u); // the contact without a valid date has no hour
    // Hours are sorted by time, not by place in the log, and minutes are cut off: 23:59:59 on the
    // 16th belongs to 23:00.
    EXPECT_EQ(stats.hours[0].hour, QDateTime(QDate(2026, 8, 16), QTime(23, 0), Qt::UTC));
    EXPECT_EQ(stats.hours[0].count, 1);
    EXPECT_EQ(stats.hours[1].hour, QDateTime(QDate(2026, 8, 17), QTime(8, 0), Qt::UTC));
    // 08:05 and 08:10 fall into the same hour.
    EXPECT_EQ(stats.hours[1].count, 2);
    EXPECT_EQ(stats.hours[2].count, 1);

    // Bands go from the longest wave to the shortest, so 70CM follows 2M although its number is
    // larger.
    EXPECT_EQ(stats.band_mode.bands, QStringList({"160M", "40M", "20M", "2M", "70CM"}));
    // Modes go by count and then by name: FM has two contacts, and CW, FT8 and SSB have one each.
    EXPECT_EQ(stats.band_mode.modes, QStringList({"FM", "CW", "FT8", "SSB"}));
    EXPECT_EQ(stats.band_mode.at("2M", "FM"), 1);
    EXPECT_EQ(stats.band_mode.at("40M", "SSB"), 1);
    // A pair that never occurred reads as 0, though both its band and its mode are in the table.
    EXPECT_EQ(stats.band_mode.at("40M", "FM"), 0);

    // "-" and nothing are both unknown, and go after the named entries of the same count.
    EXPECT_EQ(stats.provinces, (std::vector<LabelCount>{{"Jawa Barat", 2}, {"", 2}, {"Bali", 1}}));
    // Operators are counted in upper case, so "yc0zzz" is listed as YC0ZZZ.
    EXPECT_EQ(stats.operators, (std::vector<LabelCount>{{"YB0OPS", 4}, {"YC0ZZZ", 1}}));
    ASSERT_TRUE(stats.first && stats.last);
    // First and last go by date and time. YE4AAA stands last in the log but has no valid time, so
    // it can be neither.
    EXPECT_EQ(stats.first->call, "YD3QRS");
    EXPECT_EQ(stats.last->call, "YC2XYZ");
}

TEST(EventStatistics, AnEmptyLogHasNoFigures) {
    const common::EventStatistics stats = common::compute_statistics({});
    EXPECT_EQ(stats.contacts, 0);
    EXPECT_EQ(stats.stations, 0);
    EXPECT_TRUE(stats.hours.empty());
    EXPECT_FALSE(stats.first.has_value());
    // Without hours there is no span to fill, so the result has no bins whatever the limit is.
    EXPECT_TRUE(common::time_bins(stats.hours, 96).bins.empty());
}

TEST(TimeBins, FillEmptyHoursAndGrowToDaysAndMonthsForLongEvents) {
    const auto hour = [](int day, int h, int count) {
        return common::HourCount{QDateTime(QDate(2026, 8, day), QTime(h, 0), Qt::UTC), count};
    };
    // From 22:00 on the 17th to 01:00 on the 18th are four hours, of which only the outer two have
    // contacts.
    const std::vector<common::HourCount> hours = {hour(17, 22, 2), hour(18, 1, 3)};
    // The second argument is the largest number of bins wanted: four hours fit into 96, so the
    // size stays at one hour.
    const common::TimeBins by_hour = common::time_bins(hours, 96);
    EXPECT_EQ(by_hour.size, common::TimeBins::Size::hour);
    ASSERT_EQ(by_hour.bins.size(), 4u);
    EXPECT_EQ(by_hour.bins[0].count, 2);
    EXPECT_EQ(by_hour.bins[1].count, 0);
    EXPECT_EQ(by_hour.bins[3].count, 3);

    // Four hours do not fit into three bins, so the next size is taken: two days, with 2 and 3
    // contacts.
    const common::TimeBins by_day = common::time_bins(hours, 3);
    EXPECT_EQ(by_day.size, common::TimeBins::Size::day);
    ASSERT_EQ(by_day.bins.size(), 2u);
    EXPECT_EQ(by_day.bins[1].count, 3);

    // From January 2025 to August 2026 there are far more than 96 hours and also more than 96
    // days, so only months fit: 12 for 2025 and 8 for 2026 make 20.
    const std::vector<common::HourCount> years = {
        {QDateTime(QDate(2025, 1, 5), QTime(1, 0), Qt::UTC), 1},
        {QDateTime(QDate(2026, 8, 17), QTime(1, 0), Qt::UTC), 4},
    };
    const common::TimeBins by_month = common::time_bins(years, 96);
    EXPECT_EQ(by_month.size, common::TimeBins::Size::month);
    EXPECT_EQ(by_month.bins.size(), 20u);
    EXPECT_EQ(by_month.bins.back().count, 4);
    // A bin is named by its start, so the contact of the 17th at 01:00 is found under midnight on
    // the 1st.
    EXPECT_EQ(by_month.bins.back().hour, QDateTime(QDate(2026, 8, 1), QTime(0, 0), Qt::UTC));
}

TEST(TopCounts, SumsTheRestIntoOneEntry) {
    const std::vector<LabelCount> ranked = {{"A", 5}, {"B", 3}, {"C", 2}, {"D", 1}};
    // The limit counts the named entries only: A and B stay, and C and D become one entry of 2 + 1
    // = 3, so the result can be one longer than the limit.
    EXPECT_EQ(common::top_counts(ranked, 2, "Lainnya"),
              (std::vector<LabelCount>{{"A", 5}, {"B", 3}, {"Lainnya", 3}}));
    // When every entry fits, no entry for the rest is added.
    EXPECT_EQ(common::top_counts(ranked, 4, "Lainnya"), ranked);
}

// A long log is read in pieces of records: with pieces of one byte every record that may end a
// piece does, so that short logs show what a long log's reading does.
class EventContactsTest : public test_support::WorkdirTest, public ::testing::WithParamInterface<qsizetype> {
protected:
    // The piece size is a setting of the whole process, not of a reader object, so it has to be
    // set before the test reads its first log.
    void SetUp() override {
        test_support::WorkdirTest::SetUp();
        common::set_log_piece_size_for_testing(GetParam());
    }
    // A size of 0 brings back the default. Without this the tests that follow in the same process
    // would go on reading in pieces of one byte.
    void TearDown() override {
        common::set_log_piece_size_for_testing(0);
        test_support::WorkdirTest::TearDown();
    }
};

// Each TEST_P below runs twice, once at the default piece size and once with a piece for every
// record, and must give the same result both times.
INSTANTIATE_TEST_SUITE_P(Pieces, EventContactsTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<qsizetype>& info) {
                             // The text becomes part of the test's name, where GoogleTest takes
                             // only letters, digits and underscores.
                             return info.param == 0 ? std::string("Whole") : std::string("RecordByRecord");
                         });

TEST_P(EventContactsTest, ReadsTheLogsMembersAsText) {
    common::Json log = common::Json::array();
    log.push_back(
        common::Json::parse(R"({"date": "20260817", "time": "080500", "call": "YB1ABC", "name": "Budi",
                                          "prov": "Bali", "operator": "YB0OPS", "mode": "SSB", "band": "40M",
                                          "freq": 7.135, "rst_s": 59})"));
    // An element that is not an object is skipped without failing the log, so rows are numbered by
    // records and not by elements.
    log.push_back(17);
    log.push_back({{"call", "YC2XYZ"}, {"prov", "Bali"}});
    // A value that is itself an object gives an empty text; its inner members are not taken for
    // the record's own.
    log.push_back({{"call", "YD3ABC"}, {"name", {{"nested", "x"}}}});
    // A repeated key is kept by the house writer only in a text of its own.
    QByteArray text = common::to_house_json_bytes(log);
    // The search text relies on the house form, with one blank after the colon. rst_s is the
    // record's last member, so the second "call" goes in behind it with a comma between them.
    text.replace("\"rst_s\": 59", "\"rst_s\": 59,\n        \"call\": \"SECOND\"");
    workdir.write("logs/E.json", text);
    const auto contacts = common::read_event_contacts(workdir.file("logs/E.json"));
    ASSERT_TRUE(contacts) << contacts.error().toStdString();
    ASSERT_EQ(contacts->size(), 3u); // the number is no record
    const EventContact first = contacts->front().contact();
    EXPECT_EQ(first.call, "YB1ABC"); // the first of repeated keys
    EXPECT_EQ(first.name, "Budi");
    EXPECT_EQ(first.operator_, "YB0OPS");
    // Numbers are handed over as text, in the digits they have in the log.
    EXPECT_EQ(first.freq, "7.135");
    EXPECT_EQ(first.rst_s, "59");
    EXPECT_EQ(first.time, "080500");
    EXPECT_EQ((*contacts)[1].contact().call, "YC2XYZ");
    EXPECT_EQ((*contacts)[1].contact().prov, "Bali");
    EXPECT_TRUE((*contacts)[1].name().isEmpty());
    EXPECT_EQ(contacts->back().contact().call, "YD3ABC");
    EXPECT_TRUE(contacts->back().name().isEmpty());
}

// Long enough for pieces at the default size and for several reads of the file, so that records
// and their ends straddle where a read stops.
TEST_P(EventContactsTest, ALongLogOfTextsBeyondAsciiAndOfNumbersReadsAsItsRecords) {
    common::Json log = common::Json::array();
    // The names cover letters of two bytes, a character of four, a leading byte order mark, and
    // characters that JSON escapes. The third literal is split because the "A" of "Ani" would
    // otherwise be read as one more hex digit of the escape before it.
    const char* names[] = {"Budi", "\xc3\x91o\xc3\xb1o \xf0\x9f\x98\x80",
                           "\xef\xbb\xbf"
                           "Ani",
                           "", "a\"b\\c"};
    // Names repeat every 5 records and number forms every 3, so all 15 combinations occur many
    // times over.
    const int count = 9000;
    for (int i = 0; i < count; ++i) {
        common::Json record = {{"date", "20260817"},   {"time", "080500"}, {"call", "YB" + std::to_string(i)},
                               {"name", names[i % 5]}, {"prov", "Bali"},   {"operator", "YB0OPS"},
                               {"mode", "SSB"},        {"band", "40M"},    {"grid", "OI33"}};
        if (i % 3 == 0) {
            record["freq"] = 7.135;
            record["rst_s"] = 59;
            // This is 2^64 - 1, the largest unsigned 64-bit number. It must come back digit for
            // digit, which a conversion to double would not allow.
            record["rst_r"] = std::uint64_t(18446744073709551615u);
        } else {
            record["freq"] = "14.200";
        }
        log.push_back(record);
        // Nine texts, after records 0, 1000 and so on up to 8000, lie between the records. The
        // reader must pass over them, so the size expected below is 9000 and not 9009.
        if (i % 1000 == 0) {
            log.push_back("not a record");
        }
    }
    const QByteArray text = common::to_house_json_bytes(log);
    // Guards the test itself: should the records become shorter, the log might no longer be long
    // enough for several pieces and reads.
    ASSERT_GT(text.size(), 2 << 20);
    workdir.write("logs/E.json", text);
    const auto contacts = common::read_event_contacts(workdir.file("logs/E.json"));
    ASSERT_TRUE(contacts) << contacts.error().toStdString();
    ASSERT_EQ(contacts->size(), size_t(count));
    int i = 0;
    for (const common::EventContacts::Row row : *contacts) {
        SCOPED_TRACE(i);
        const EventContact contact = row.contact();
        // Calls are numbered in the order of writing, so a record lost, doubled or swapped where
        // pieces join shows at its own index.
        ASSERT_EQ(contact.call, QStringLiteral("YB%1").arg(i));
        // A byte order mark in front of a text is dropped, as a QString made of it drops it.
        ASSERT_EQ(contact.name, QString::fromUtf8(names[i % 5]));
        ASSERT_EQ(contact.freq, i % 3 == 0 ? "7.135" : "14.200");
        ASSERT_EQ(contact.rst_r, i % 3 == 0 ? "18446744073709551615" : "");
        ASSERT_EQ(contact.time, "080500");
        ++i;
    }
    EXPECT_EQ((*contacts)[count - 1].call(), u"YB8999");
}

// Logs that the logger reads, which the fast reader alone refuses.
TEST_P(EventContactsTest, ReadsALogWithAByteOrderMarkOrWholeNumbersBeyond64Bits) {
    // The numbers lie just outside 64 bits: 2^64 is one above the unsigned range, and
    // -9223372036854775809 one below the signed one. They are read as doubles and shown with 15
    // significant digits. The long call is in quotes, so it stays exact.
    const struct {
        const char* text;
        const char* call;
        const char* freq;
    } cases[] = {
        {"\xEF\xBB\xBF[{\"call\": \"YB1ABC\", \"freq\": \"7.135\"}]", "YB1ABC", "7.135"},
        {"[{\"call\": \"YB1ABC\", \"freq\": 18446744073709551616}]", "YB1ABC", "1.84467440737096e+19"},
        {"[{\"call\": \"1234567890123456789012\", \"freq\": -9223372036854775809, \"rst_s\": 1e2}]",
         "1234567890123456789012", "-9.22337203685478e+18"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        workdir.write("logs/E.json", c.text);
        const auto contacts = common::read_event_contacts(workdir.file("logs/E.json"));
        ASSERT_TRUE(contacts) << contacts.error().toStdString();
        ASSERT_EQ(contacts->size(), 1u);
        EXPECT_EQ(contacts->front().contact().call, c.call);
        EXPECT_EQ(contacts->front().contact().freq, c.freq);
    }
}

TEST_P(EventContactsTest, MissingLogIsEmptyAndABrokenOneIsAFailure) {
    // An event without a log yet is no failure; the caller gets an empty list and no error.
    const auto missing = common::read_event_contacts(workdir.file("logs/NONE.json"));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->empty());
    // The texts are a log cut short, an object in place of the array, a second value, and a comma
    // too many after the last record and after the last member. In the last two a whole record
    // comes before the mistake, so reading by pieces must still refuse the log and not return the
    // records it already has.
    for (const char* text :
         {"[{\"call\": \"YB1", "{\"call\": \"YB1ABC\"}", "[] []",
          "[\n    {\n        \"call\": \"A\"\n    },\n    {\n        \"call\": \"B\"\n    },\n]",
          "[\n    {\n        \"call\": \"A\"\n    },\n    {\n        \"call\": \"B\",\n    }\n]"}) {
        SCOPED_TRACE(text);
        workdir.write("logs/E.json", text);
        const auto broken = common::read_event_contacts(workdir.file("logs/E.json"));
        ASSERT_FALSE(broken);
        EXPECT_TRUE(broken.error().contains("E.json")) << broken.error().toStdString();
    }
    // 70 nested arrays exceed the 64 levels that parse_json accepts.
    QByteArray deep = QByteArray(70, '[') + QByteArray(70, ']');
    workdir.write("logs/E.json", deep);
    EXPECT_FALSE(common::read_event_contacts(workdir.file("logs/E.json")));
}

} // namespace
