// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/house_json.h"
#include "logger/log/row_order.h"

#include <gtest/gtest.h>
#include <random>

using common::Json;
using logger::ContactRow;
using logger::RowOrder;
using logger::RowSort;
using logger::SortKey;

namespace {

Json record(const std::string& call, const std::string& name = "BUDI", const std::string& band = "40M",
            const std::string& freq = "7.135", const std::string& date = "20260505",
            const std::string& time = "080000") {
    return Json{{"date", date},   {"time", time},        {"call", call},  {"name", name},
                {"prov", "BALI"}, {"operator", "YC1OP"}, {"mode", "SSB"}, {"band", band},
                {"freq", freq},   {"rst_s", "59"},       {"rst_r", "57"}};
}

std::vector<ContactRow> rows_of(const Json& records) {
    return logger::parse_contact_rows(common::to_house_json_bytes(records)).rows;
}

// The calls shown, in the order shown.
std::vector<std::string> shown_calls(const RowOrder& order, const std::vector<ContactRow>& rows) {
    std::vector<std::string> calls;
    for (size_t i = 0; i < order.size(rows.size()); ++i) {
        calls.emplace_back(rows[order.index_at(i, rows.size())].value(logger::RowField::call));
    }
    return calls;
}

TEST(RowFilter, MatchesTheShownTextMembersInAnyCaseButNotAcrossThemNorOtherMembers) {
    Json one = record("YB1ABC", "Siti Aminah");
    one["prov"] = "JAWA TIMUR";
    one["operator"] = "YD2OPR";
    one["mode"] = "FT8";
    one["rst_s"] = "-10";
    one["time"] = "235959";
    const ContactRow row = rows_of(Json::array({one})).front();
    const std::vector<std::pair<const char*, bool>> cases = {
        {"", true},         {"yb1", true},        {"YB1ABC", true},   {"aminah", true},
        {"SITI AM", true},  {"jawa timur", true}, {"yd2", true},      {"202605", true},
        {"40m", true},      {"ft8", true},        {"  bali ", false}, // not its province
        {"abcsiti", false}, {"7.135", false},     {"-10", false},     {"235959", false},
        {"yb1abcx", false}, {"timurYD2", false},
    };
    for (const auto& [text, matches] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(logger::row_matches(row, logger::fold_filter(QString::fromUtf8(text))), matches);
    }
    // A member that is missing is shown as "-", and an empty one holds nothing to find.
    Json bare = Json{{"call", "YB2X"}, {"name", ""}};
    const ContactRow sparse = rows_of(Json::array({bare})).front();
    EXPECT_TRUE(logger::row_matches(sparse, "yb2x"));
    EXPECT_FALSE(logger::row_matches(sparse, "yb2xb"));
    EXPECT_TRUE(logger::row_matches(sparse, "-"));
}

TEST(RowOrder, SortsByEachKeyWithTiesNewestFirstAndReverses) {
    const Json records = Json::array({
        record("YB3C", "stasiun dewi", "2M", "145.5", "20260506", "010000"),
        record("yb1a", "Stasiun Budi", "10M", "28.4", "20260505", "230000"),
        record("YB2B", "STASIUN ANDI", "40M", "7.05", "20260505", "230000"),
        record("YB1A", "stasiun budi", "70CM", "435", "20260507", "000500"),
    });
    const auto rows = rows_of(records);
    struct Case {
        SortKey key;
        std::vector<std::string> ascending;
    };
    const std::vector<Case> cases = {
        {SortKey::position, {"YB3C", "yb1a", "YB2B", "YB1A"}},
        {SortKey::call, {"YB1A", "yb1a", "YB2B", "YB3C"}},      // equal but for case: newest first
        {SortKey::name, {"YB2B", "YB1A", "yb1a", "YB3C"}},      // alike in their first eight letters
        {SortKey::band, {"YB3C", "yb1a", "YB2B", "YB1A"}},      // 2M, 10M, 40M, 70CM
        {SortKey::freq, {"YB2B", "yb1a", "YB3C", "YB1A"}},      // by value, not by text
        {SortKey::date_time, {"YB2B", "yb1a", "YB3C", "YB1A"}}, // same date and time: newest first
        {SortKey::time, {"YB1A", "YB3C", "YB2B", "yb1a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        RowOrder order;
        order.set_sort(rows, RowSort{c.key, false});
        EXPECT_EQ(shown_calls(order, rows), c.ascending);
        order.set_sort(rows, RowSort{c.key, true});
        std::vector<std::string> descending = shown_calls(order, rows);
        // Reversed but for ties, which stay newest first.
        RowOrder again;
        again.set_sort(rows, RowSort{c.key, true});
        EXPECT_EQ(descending, shown_calls(again, rows));
        if (c.key == SortKey::position) {
            EXPECT_EQ(descending, (std::vector<std::string>{"YB1A", "YB2B", "yb1a", "YB3C"}));
        }
        order.set_sort(rows, std::nullopt);
        EXPECT_TRUE(order.plain());
        EXPECT_EQ(shown_calls(order, rows), (std::vector<std::string>{"YB1A", "YB2B", "yb1a", "YB3C"}));
    }
}

TEST(RowOrder, AGrowingFilterNarrowsAndAShorterOneWidensInTheSortsOrder) {
    const auto rows = rows_of(
        Json::array({record("YB1AB"), record("YB1AC"), record("YC1AB"), record("YB2AB"), record("YB1ABD")}));
    RowOrder order;
    order.set_sort(rows, RowSort{SortKey::call, true});
    std::vector<std::pair<const char*, std::vector<std::string>>> steps = {
        {"y", {"YC1AB", "YB2AB", "YB1AC", "YB1ABD", "YB1AB"}},
        {"yb", {"YB2AB", "YB1AC", "YB1ABD", "YB1AB"}},
        {"yb1", {"YB1AC", "YB1ABD", "YB1AB"}},
        {"yb1ab", {"YB1ABD", "YB1AB"}},
        {"b1ab", {"YB1ABD", "YB1AB"}},
        {"1ab", {"YC1AB", "YB1ABD", "YB1AB"}},
        {"zz", {}},
        {"", {"YC1AB", "YB2AB", "YB1AC", "YB1ABD", "YB1AB"}},
    };
    for (const auto& [text, expected] : steps) {
        SCOPED_TRACE(text);
        order.set_filter(rows, text);
        EXPECT_EQ(shown_calls(order, rows), expected);
    }
}

// After each removal or insertion the rows shown are those that a fresh order of the new rows
// shows, and the place told is where the row was or is now shown.
TEST(RowOrder, RemovalsAndInsertionsKeepTheOrderAFreshOneGives) {
    std::mt19937 random(7);
    Json records = Json::array();
    for (int i = 0; i < 60; ++i) {
        records.push_back(record("YB" + std::to_string(random() % 20) + (i % 3 == 0 ? "X" : "Y")));
    }
    const std::vector<std::pair<std::string, std::optional<RowSort>>> views = {
        {"", std::nullopt},
        {"x", std::nullopt},
        {"", RowSort{SortKey::call, false}},
        {"x", RowSort{SortKey::call, true}}};
    for (const auto& [filter, sort] : views) {
        SCOPED_TRACE(filter + (sort ? " sorted" : ""));
        Json log = records;
        auto rows = rows_of(log);
        RowOrder order;
        order.set_filter(rows, filter);
        order.set_sort(rows, sort);
        for (int step = 0; step < 40; ++step) {
            const auto at = static_cast<std::uint32_t>(random() % (log.size() + (step % 2)));
            const bool insert = step % 2 == 1;
            if (insert) {
                log.insert(log.begin() + at, record("YB" + std::to_string(random() % 20) + "X"));
            } else {
                log.erase(log.begin() + at);
            }
            const size_t before = rows.size();
            rows = rows_of(log);
            std::optional<size_t> place;
            if (insert) {
                place = order.insertion_place(rows, at);
                if (place) {
                    order.insert_at(*place, at);
                }
            } else {
                const std::optional<size_t> was = order.place_of(at, before);
                place = order.take_removal(at, before);
                EXPECT_EQ(place, was);
            }
            RowOrder fresh;
            fresh.set_filter(rows, filter);
            fresh.set_sort(rows, sort);
            ASSERT_EQ(shown_calls(order, rows), shown_calls(fresh, rows)) << step;
            if (insert) {
                EXPECT_EQ(place.has_value(), logger::row_matches(rows[at], filter));
                if (place) {
                    EXPECT_EQ(fresh.place_of(at, rows.size()), place);
                }
            }
        }
    }
}

} // namespace
