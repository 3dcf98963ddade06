#include "common/house_json.h"
#include "logger/log/contact_rows.h"
#include "tests/support/temp_workdir.h"

#include <QFile>
#include <gtest/gtest.h>

using common::Json;
using logger::ContactRow;
using logger::ContactRows;
using logger::RowField;

namespace {

Json record(int i) {
    return Json{{"date", "20260505"},
                {"time", std::to_string(100000 + i)},
                {"call", "YB" + std::to_string(i)},
                {"name", "NAMA " + std::to_string(i)},
                {"prov", "JAWA\nBARAT ,\n    {"},
                {"band", "40M"},
                {"freq", "7.135"}};
}

// Positions and calls of the rows, for comparing two reads.
std::vector<std::pair<qsizetype, std::string>> summary(const ContactRows& rows) {
    std::vector<std::pair<qsizetype, std::string>> out;
    for (const ContactRow& row : rows.rows) {
        out.emplace_back(row.position, row.value(RowField::call) + "|" + row.value(RowField::prov));
    }
    return out;
}

TEST(ContactRows, TakeValuesAsTextAndKeepFilePositions) {
    const QByteArray bytes = R"([
        {"call": "YB1ABC", "freq": 7.135, "band": 40, "name": null, "prov": {"nested": "x"}, "time": "1"},
        "not a record",
        [{"call": "INSIDE"}],
        {"call": "YB2DEF", "extra": {"call": "NESTED"}, "rst_s": "59", "grid": "OI33", "mode": "A", "mode": true}
    ])";
    const ContactRows read = logger::parse_contact_rows(bytes);
    ASSERT_EQ(read.state, logger::EventLog::State::ok);
    EXPECT_EQ(read.elements, 4);
    ASSERT_EQ(read.rows.size(), 2u);
    const ContactRow& first = read.rows[0];
    EXPECT_EQ(first.position, 0);
    EXPECT_EQ(first.value(RowField::freq), "7.135");
    EXPECT_FALSE(first.is_string(RowField::freq));
    EXPECT_TRUE(first.has_text(RowField::band));
    EXPECT_EQ(first.value(RowField::band), "40");
    EXPECT_EQ(first.value(RowField::name), "-");
    EXPECT_FALSE(first.has_text(RowField::name));
    EXPECT_EQ(first.value(RowField::prov), "-");
    EXPECT_EQ(first.value(RowField::mode), "-");
    const ContactRow& second = read.rows[1];
    EXPECT_EQ(second.position, 3);
    EXPECT_EQ(second.value(RowField::call), "YB2DEF");
    EXPECT_TRUE(second.is_string(RowField::call));
    EXPECT_EQ(second.value(RowField::rst_s), "59");
    EXPECT_EQ(second.value(RowField::time), "-");
    EXPECT_EQ(second.value(RowField::mode), "-") << "the later member of a name wins";
}

TEST(ContactRows, NotAnArrayIsUnreadable) {
    for (const char* text : {"{\"call\": \"A\"}", "\"x\"", "", "[{\"call\": \"A\"}", "[1 2]"}) {
        SCOPED_TRACE(text);
        const ContactRows read = logger::parse_contact_rows(QByteArray(text));
        EXPECT_EQ(read.state, logger::EventLog::State::unreadable);
        EXPECT_TRUE(read.rows.empty());
        EXPECT_FALSE(read.error.isEmpty());
    }
}

// Big logs are read in pieces; the result must be that of one pass, and a fault anywhere must
// still make the whole file unreadable.
TEST(ContactRows, BigLogReadsAsInOnePass) {
    Json records = Json::array();
    for (int i = 0; i < 4000; ++i) {
        records.push_back(i % 997 == 5 ? Json("not a record") : record(i));
    }
    const QByteArray bytes = common::to_house_json_bytes(records);
    ASSERT_GT(bytes.size(), logger::read_in_pieces_from_bytes);
    const ContactRows read = logger::parse_contact_rows(bytes);
    ASSERT_EQ(read.state, logger::EventLog::State::ok);
    EXPECT_EQ(read.elements, 4000);
    std::vector<std::pair<qsizetype, std::string>> expected;
    for (int i = 0; i < 4000; ++i) {
        if (i % 997 != 5) {
            expected.emplace_back(i, "YB" + std::to_string(i) + "|JAWA\nBARAT ,\n    {");
        }
    }
    EXPECT_EQ(summary(read), expected);

    struct Fault {
        const char* what;
        qsizetype at;
        QByteArray replace, with;
    };
    const std::vector<Fault> faults = {
        {"broken record in the middle", bytes.size() / 2, "\"call\"", "\"call"},
        {"stray comma before a cut", bytes.size() / 4, "},\n    {", "},\n ,\n    {"},
        {"trailing comma", bytes.size() - 10, "}\n]", "},\n]"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        QByteArray broken = bytes;
        const qsizetype pos = broken.indexOf(f.replace, f.at);
        ASSERT_GE(pos, 0);
        broken.replace(pos, f.replace.size(), f.with);
        EXPECT_EQ(logger::parse_contact_rows(broken).state, logger::EventLog::State::unreadable);
    }
    // A first piece of blanks alone would read as an empty array and hide the comma after it.
    const QByteArray leading_comma = "[" + QByteArray(bytes.size(), ' ') + "," + bytes.mid(1);
    EXPECT_EQ(logger::parse_contact_rows(leading_comma).state, logger::EventLog::State::unreadable);
}

class ContactRowsCacheTest : public test_support::WorkdirTest {
protected:
    void write(const QByteArray& bytes) { workdir.write(QStringLiteral("log.json"), bytes); }
    const ContactRows& reload() { return cache.reload(QStringLiteral("log.json")); }
    logger::ContactRowsCache cache;
};

TEST_F(ContactRowsCacheTest, AppendedRecordsReadAsTheWholeFile) {
    struct Step {
        const char* what;
        QByteArray bytes;
    };
    Json records = Json::array({record(0), record(1)});
    const QByteArray two = common::to_house_json_bytes(records);
    records.push_back(record(2));
    records.push_back(record(3));
    const QByteArray four = common::to_house_json_bytes(records);
    const std::vector<Step> steps = {
        {"first read", two},
        {"two appended", four},
        {"unchanged", four},
        {"trailing comma added", QByteArray(four).replace(four.size() - 2, 2, ",\n]")},
        {"trailing comma gone", four},
        {"middle record changed", QByteArray(four).replace("\"YB1\"", "\"YB9\"")},
        {"last record dropped", two},
        {"not the house style", "[1]"},
        {"grown by hand", "[1, {\"call\": \"X\"}, 2, {\"call\": \"Y\"}]"},
        {"grown into nonsense", "[1, {\"call\": \"X\"}, 2, {\"call\": \"Y\"}, {]"},
        {"readable again", "[1, {\"call\": \"X\"}]"},
        {"emptied", "[]"},
        {"grown from empty", "[{\"call\": \"Z\"}]"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        write(step.bytes);
        const ContactRows& cached = reload();
        const ContactRows fresh = logger::parse_contact_rows(step.bytes);
        EXPECT_EQ(cached.state, fresh.state);
        EXPECT_EQ(cached.elements, fresh.elements);
        EXPECT_EQ(summary(cached), summary(fresh));
    }
    QFile::remove(workdir.file(QStringLiteral("log.json")));
    EXPECT_EQ(reload().state, logger::EventLog::State::missing);
    EXPECT_TRUE(reload().rows.empty());
}

TEST(ContactRows, DuplicateRowMatchesTextMembersOnly) {
    const QByteArray bytes = R"([
        {"call": "YB1ABC", "date": "20260505", "band": "40M", "freq": 7.135},
        {"call": "YB1ABC", "date": "20260505", "band": "40M"},
        {"call": "YB1ABC", "date": "20260505", "band": "40M", "freq": "7.135", "time": "101010"},
        {"call": "YB1ABC", "date": "20260505", "band": "40M", "freq": "7.135", "time": "111111"}
    ])";
    const ContactRows read = logger::parse_contact_rows(bytes);
    const ContactRow* dup =
        logger::find_duplicate_row(read.rows, QStringLiteral("YB1ABC"), QStringLiteral("20260505"),
                                   QStringLiteral("40M"), QStringLiteral("7.135"));
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->position, 2);
    EXPECT_EQ(logger::find_duplicate_row(read.rows, QStringLiteral("YB1ABC"), QStringLiteral("20260505"),
                                         QStringLiteral("40M"), QString()),
              nullptr)
        << "a missing frequency is not an empty one";
}

TEST(ContactRows, HouseTextIsTheHouseWritersTextOnly) {
    const Json value = Json::array({record(0), Json::object(), Json::array(), 7, -3, 7.135, 1e300, true,
                                    nullptr, "\t\"\\/\u007f\u00d1\U0001F600",
                                    Json{{"nested", Json{{"a", Json::array({1, Json::object()})}}}}});
    const QByteArray house = common::to_house_json_bytes(value);
    EXPECT_TRUE(logger::is_house_text(house));
    EXPECT_TRUE(logger::is_house_text("[]"));
    const std::vector<std::pair<const char*, QByteArray>> others = {
        {"one line", QByteArray::fromStdString(value.dump())},
        {"not escaped", QByteArray::fromStdString(value.dump(4, ' ', false))},
        {"upper-case escape", QByteArray(house).replace("\\u00d1", "\\u00D1")},
        {"escaped slash", QByteArray(house).replace("/", "\\/")},
        {"number written otherwise", QByteArray(house).replace("7.135", "7.1350")},
        {"line break at the end", house + "\n"},
        {"tab for indentation", QByteArray(house).replace("\n    {", "\n\t{")},
        {"member twice", "{\n    \"a\": 1,\n    \"a\": 1\n}"},
        {"not JSON", "[\n    1,\n]"},
    };
    for (const auto& [what, bytes] : others) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(logger::is_house_text(bytes));
    }
}

TEST(ContactRows, BigLogIsCheckedAsInOnePass) {
    Json records = Json::array();
    for (int i = 0; i < 4000; ++i) {
        // Nested values whose lines look like the separator between two records.
        records.push_back(i % 500 == 7 ? Json::array({record(i), Json::array({record(i + 1)})}) : record(i));
    }
    const QByteArray house = common::to_house_json_bytes(records);
    ASSERT_GT(house.size(), logger::read_in_pieces_from_bytes);
    EXPECT_TRUE(logger::is_house_text(house));
    const std::vector<std::pair<const char*, std::pair<QByteArray, QByteArray>>> edits = {
        {"spacing in the middle", {"\"call\": \"YB2000\"", "\"call\":\"YB2000\""}},
        {"raw character late in the file", {"NAMA 3900", "NAMA 39\xc3\x91"}},
        {"line break at the end", {"}\n]", "}\n]\n"}},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        QByteArray changed = house;
        const qsizetype pos = changed.lastIndexOf(edit.first);
        ASSERT_GE(pos, 0);
        changed.replace(pos, edit.first.size(), edit.second);
        EXPECT_FALSE(logger::is_house_text(changed));
    }
}

TEST(ContactRows, AppendHouseRecordGivesTheWholeArraysHouseText) {
    const Json added = record(9);
    struct Case {
        const char* what;
        Json before;
        QByteArray bytes;
    };
    const Json two = Json::array({record(0), record(1)});
    const std::vector<Case> cases = {
        {"house style", two, common::to_house_json_bytes(two)},
        {"one line", two, QByteArray::fromStdString(two.dump())},
        {"house start and end, a blank line between", two,
         common::to_house_json_bytes(two).replace("},\n    {", "},\n\n    {")},
        {"house start and end, text not escaped", Json::array({Json{{"name", "MU\u00d1OZ"}}}),
         QByteArray::fromStdString(Json::array({Json{{"name", "MU\u00d1OZ"}}}).dump(4, ' ', false))},
        {"empty array", Json::array(), "[]"},
        {"no file", Json::array(), ""},
        {"not objects", Json::array({1, "x"}), "[1, \"x\"]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json after = c.before;
        after.push_back(added);
        const auto text = logger::append_house_record(c.bytes, added);
        ASSERT_TRUE(text.ok()) << text.error().toStdString();
        EXPECT_EQ(text.value(), common::to_house_json_bytes(after));
    }
    EXPECT_FALSE(logger::append_house_record("{\"a\": 1}", added).ok());
    EXPECT_FALSE(logger::append_house_record("[{", added).ok());
}

} // namespace
