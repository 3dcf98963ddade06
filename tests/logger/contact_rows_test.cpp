// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/house_json.h"
#include "common/log_pieces.h"
#include "logger/log/contact_rows.h"
#include "tests/support/temp_workdir.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <chrono>
#include <gtest/gtest.h>
#include <random>
#include <thread>

using common::Json;
using logger::ContactRow;
using logger::ContactRows;
using logger::RowField;

namespace {

// The province imitates the text between two records: a line break, a comma, an indentation and an
// opening brace. In the file the break is written as an escape, so a reader looking for the
// borders of records must not stop inside this string. Calls and times are distinct for each
// number.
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
    // The values are copied into strings of their own, so a summary does not depend on the rows it
    // was taken from.
    for (const ContactRow& row : rows.rows) {
        out.emplace_back(row.position, std::string(row.value(RowField::call)) + "|" +
                                           std::string(row.value(RowField::prov)));
    }
    return out;
}

// A long log is read in pieces of records: with pieces of one byte every record that may end a
// piece does, so that short texts show what a long log's reading does.
class ContactRowsInPieces : public ::testing::TestWithParam<qsizetype> {
protected:
    test_support::TempWorkdir workdir;
    // The piece size is one setting for the whole process, not for this fixture. TearDown puts
    // back 0, the normal size, or later tests would go on reading in tiny pieces.
    void SetUp() override { common::set_log_piece_size_for_testing(GetParam()); }
    void TearDown() override { common::set_log_piece_size_for_testing(0); }
};

// Runs each test twice, with the normal piece size (0) and with pieces of one byte. The names
// become part of the test names, where googletest allows letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pieces, ContactRowsInPieces, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<qsizetype>& info) {
                             return info.param == 0 ? std::string("Whole") : std::string("RecordByRecord");
                         });

TEST(ContactRows, TakeValuesAsTextAndKeepFilePositions) {
    const QByteArray bytes = R"([
        {"call": "YB1ABC", "freq": 7.135, "band": 40, "name": null, "prov": {"nested": "x"}, "time": "1"},
        "not a record",
        [{"call": "INSIDE"}],
        {"call": "YB2DEF", "extra": {"call": "NESTED"}, "rst_s": "59", "grid": "OI33", "mode": "A", "mode": true}
    ])";
    // Only objects directly in the outer array become rows, but positions count all its elements:
    // four elements give two rows, at positions 0 and 3. The calls inside the inner array and the
    // nested object must not surface.
    const ContactRows read = logger::parse_contact_rows(bytes);
    ASSERT_EQ(read.state, logger::EventLog::State::ok);
    EXPECT_EQ(read.elements, 4);
    ASSERT_EQ(read.rows.size(), 2u);
    const ContactRow& first = read.rows[0];
    EXPECT_EQ(first.position, 0);
    EXPECT_EQ(first.value(RowField::freq), "7.135");
    // A number supplies text without being a string. The duplicate search needs this distinction,
    // since it matches strings only.
    EXPECT_FALSE(first.is_string(RowField::freq));
    EXPECT_TRUE(first.has_text(RowField::band));
    EXPECT_EQ(first.value(RowField::band), "40");
    // A null, an object, a boolean and an absent member all read as a dash, and has_text tells
    // such a dash from real text.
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

TEST_P(ContactRowsInPieces, OnlyOneArrayNoDeeperThanTheLimitIsReadable) {
    // Arrays `levels` deep, the innermost empty or holding an object with a member.
    const auto nested = [](int levels, bool filled = false) {
        return QByteArray(levels - 1, '[') + (filled ? "{\"a\": 1}" : "[]") + QByteArray(levels - 1, ']');
    };
    // The NUL case needs its explicit length of 5; without it the array would end at the NUL and
    // read as a valid "[]". The last three cases have the house layout, where records may be
    // parsed in separate pieces. In the last of them the brackets balance in number but not in
    // nesting, so counting them is not enough.
    const std::vector<std::pair<const char*, QByteArray>> unreadable = {
        {"object", "{\"call\": \"A\"}"},
        {"string", "\"x\""},
        {"empty file", ""},
        {"blanks only", " \n"},
        {"unclosed", "[{\"call\": \"A\"}"},
        {"no comma", "[1 2]"},
        {"text after the array", "[] x"},
        {"second array", "[][]"},
        {"NUL and text after the array", QByteArray("[]\0[]", 5)},
        {"raw line break in a string", "[\"a\nb\"]"},
        {"lone surrogate", "[\"\\udc00\"]"},
        {"number too big for a double", "[1e400]"},
        {"too deep", nested(logger::max_log_depth + 1)},
        {"too deep, the innermost not empty", nested(logger::max_log_depth + 1, true)},
        {"far too deep", nested(100000)},
        {"comma after the last record", "[\n    {\n        \"a\": 1\n    },\n    {\n        \"a\": 2\n    },\n]"},
        {"second record broken", "[\n    {\n        \"a\": 1\n    },\n    {\n        \"a\": 2,\n    }\n]"},
        {"bracket closed early", "[\n    {\n        \"a\": [1\n    },\n    {\n        \"a\": 2\n    }]\n]"},
    };
    for (const auto& [what, text] : unreadable) {
        SCOPED_TRACE(what);
        const ContactRows read = logger::parse_contact_rows(text);
        EXPECT_EQ(read.state, logger::EventLog::State::unreadable);
        // No rows remain even when the first records were sound, so a caller never shows part of a
        // broken log.
        EXPECT_TRUE(read.rows.empty());
        EXPECT_FALSE(read.error.isEmpty());
    }
    // In the case with a record's end inside a record, the line that normally closes a record
    // stands in the middle of one, so a split there must be recognised as wrong. None of these
    // texts is in the house style, though all are readable.
    const std::vector<std::pair<const char*, QByteArray>> readable = {
        {"as deep as the limit", nested(logger::max_log_depth)},
        {"as deep as the limit, the innermost not empty", nested(logger::max_log_depth, true)},
        {"blanks after the array", "[]\n\t\r "},
        {"byte order mark", "\xef\xbb\xbf[]"},
        {"a record's end in the layout inside a record",
         "[{\"a\": {\n        \"b\": 1\n    },\n    \"c\": 2}, {\"a\": 3\n    },\n    \"x\"]"},
        {"whole numbers beyond 64 bits",
         "[{\"band\": 123456789012345678901234567890, \"freq\": -9223372036854775809}]"},
    };
    for (const auto& [what, text] : readable) {
        SCOPED_TRACE(what);
        const ContactRows read = logger::parse_contact_rows(text);
        EXPECT_EQ(read.state, logger::EventLog::State::ok) << read.error.toStdString();
        EXPECT_FALSE(read.house_style);
    }
    // Takes the last case of the list, which therefore has to stay last. Whole numbers too large
    // for 64 bits are read as doubles, so the 30 digits come back rounded, in exponent form.
    const ContactRows big = logger::parse_contact_rows(readable.back().second);
    ASSERT_EQ(big.rows.size(), 1u);
    EXPECT_EQ(big.rows[0].value(RowField::band), "1.2345678901234568e+29");
    EXPECT_EQ(big.rows[0].value(RowField::freq), "-9.223372036854776e+18");
}

// Texts near the house style, and faults in them, for comparing the reader with a plain parse.
class JsonTexts {
public:
    // A fixed seed gives the same sequence of texts on each run with the same standard library, so
    // a failure can be repeated.
    explicit JsonTexts(unsigned seed) : random_(seed) {}

    // Makes a random log, writes it in one of several layouts and then damages some of the
    // results. Half the texts start as house text, as three of the six draws choose that writer.
    QByteArray next() {
        const Json value = log();
        std::string text;
        switch (pick(6)) {
        case 0:
        case 1:
        case 2:
            text = common::to_house_json(value);
            break;
        case 3:
            text = value.dump();
            break;
        case 4:
            text = value.dump(4, ' ', false);
            break;
        default:
            text = value.dump(pick(2) == 0 ? 2 : 4, ' ', true);
            break;
        }
        // One text in three stays undamaged, the others get one to three faults. The loop also
        // stops when the text has become empty, because pick needs a range of at least one.
        for (int faults = pick(3) == 0 ? 0 : 1 + pick(3); faults > 0 && !text.empty(); --faults) {
            const size_t at = static_cast<size_t>(pick(static_cast<int>(text.size())));
            static const std::vector<std::string> pieces = {",", "]",  "}",  "[", "{",       "\"",
                                                            " ", "\n", "\\", "0", "-",       "e",
                                                            ".", ":",  "\t", "1", "\"a\": 1"};
            // Removes a byte, inserts a piece of JSON syntax, or repeats up to eleven bytes from
            // the same place. The result may still be valid, and a removed byte can also break a
            // UTF-8 sequence; the plain parse decides what is expected.
            switch (pick(3)) {
            case 0:
                text.erase(at, 1);
                break;
            case 1:
                text.insert(at, pieces[static_cast<size_t>(pick(static_cast<int>(pieces.size())))]);
                break;
            default:
                text.insert(at, text.substr(at, static_cast<size_t>(pick(12))));
                break;
            }
        }
        return QByteArray::fromStdString(text);
    }

private:
    // Gives 0 to n - 1, so n must be at least 1. Every draw advances the one generator, so an
    // added draw changes all the texts that follow.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    Json scalar() {
        // Values at the edges of reading and writing: the largest unsigned and smallest signed
        // 64-bit numbers, negative zero, very large and small doubles, control characters, and
        // text outside ASCII. The smallest number is written as a subtraction because its digits
        // alone do not fit a signed literal.
        static const std::vector<Json> scalars = {"YB1ABC",
                                                  "",
                                                  "-",
                                                  "7.135",
                                                  "MU\u00d1OZ",
                                                  "\U0001F4FB",
                                                  "a\"b\\c/d",
                                                  "tab\there",
                                                  "\x01\x7f",
                                                  0,
                                                  -0.0,
                                                  7,
                                                  -3,
                                                  7.135,
                                                  1e300,
                                                  1e-300,
                                                  18446744073709551615u,
                                                  -9223372036854775807 - 1,
                                                  0.5,
                                                  true,
                                                  false,
                                                  nullptr};
        return scalars[static_cast<size_t>(pick(static_cast<int>(scalars.size())))];
    }
    Json value(int depth) {
        // From depth 3 on only scalars are made, which ends the recursion between value and
        // record. Above that, four draws in six give a scalar, one an array and one an object.
        const int kind = depth >= 3 ? 0 : pick(6);
        if (kind == 4) {
            Json array = Json::array();
            for (int n = pick(3); n > 0; --n) {
                array.push_back(value(depth + 1));
            }
            return array;
        }
        if (kind == 5) {
            return record(depth + 1);
        }
        return scalar();
    }
    Json record(int depth) {
        // Besides the members that rows keep there are near misses such as "CALL" and "call " with
        // a blank, which must not be taken for the call. A name drawn twice overwrites its value
        // here, so repeated names arise only through the inserted faults.
        static const std::vector<const char*> keys = {"call",     "name", "prov",  "operator", "date", "band",
                                                      "mode",     "freq", "rst_s", "rst_r",    "time", "grid",
                                                      "time_off", "x",    "CALL",  "call "};
        Json object = Json::object();
        for (int n = pick(8); n > 0; --n) {
            object[keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))]] =
                pick(3) == 0 ? value(depth) : Json("V" + std::to_string(pick(100)));
        }
        return object;
    }
    Json log() {
        // One log in twenty may be any value, so that texts whose outermost value is no array also
        // occur.
        if (pick(20) == 0) {
            return value(0);
        }
        Json array = Json::array();
        for (int n = pick(5); n > 0; --n) {
            // About one element in six may be something other than a record, which makes positions
            // and row indexes differ.
            array.push_back(pick(6) == 0 ? value(1) : record(1));
        }
        return array;
    }

    std::mt19937 random_;
};

// A record's values as read from the parsed document: the member's text, or "-".
std::string expected_value(const Json& record, const char* key, bool& string, bool& number) {
    const auto it = record.find(key);
    string = it != record.end() && it->is_string();
    number = it != record.end() && it->is_number();
    if (string) {
        return it->get<std::string>();
    }
    // The unsigned test has to come first: the JSON library counts unsigned numbers as integers
    // too, and 18446744073709551615 read as signed would come out as -1.
    if (it != record.end() && it->is_number_unsigned()) {
        return std::to_string(it->get<std::uint64_t>());
    }
    if (it != record.end() && it->is_number_integer()) {
        return std::to_string(it->get<std::int64_t>());
    }
    return number ? it->dump() : "-";
}

TEST_P(ContactRowsInPieces, ReadAsAPlainParseOfTheSameText) {
    // The order must match RowField, because the index into this list is cast to the field below.
    constexpr std::array<const char*, logger::row_field_count> keys = {
        "call", "name", "prov", "operator", "date", "band", "mode", "freq", "rst_s", "rst_r", "time"};
    JsonTexts texts(20261221);
    int readable = 0, house = 0;
    for (int n = 0; n < 4000; ++n) {
        const QByteArray text = texts.next();
        SCOPED_TRACE(text.toStdString());
        // The last argument turns exceptions off; broken text gives a discarded value instead.
        const Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
        const ContactRows read = logger::parse_contact_rows(text);
        if (parsed.is_discarded() || !parsed.is_array()) {
            ASSERT_EQ(read.state, logger::EventLog::State::unreadable);
            continue;
        }
        ++readable;
        ASSERT_EQ(read.state, logger::EventLog::State::ok) << read.error.toStdString();
        ASSERT_EQ(read.elements, static_cast<qsizetype>(parsed.size()));
        // Counts rows while the loop counts elements, and advances for objects only. Its final
        // value must equal the number of rows, which rules out surplus ones.
        size_t next = 0;
        for (size_t i = 0; i < parsed.size(); ++i) {
            if (!parsed[i].is_object()) {
                continue;
            }
            ASSERT_LT(next, read.rows.size());
            const ContactRow& row = read.rows[next++];
            ASSERT_EQ(row.position, static_cast<qsizetype>(i));
            for (size_t f = 0; f < keys.size(); ++f) {
                const auto field = static_cast<RowField>(f);
                bool string = false, number = false;
                EXPECT_EQ(row.value(field), expected_value(parsed[i], keys[f], string, number)) << keys[f];
                EXPECT_EQ(row.is_string(field), string) << keys[f];
                EXPECT_EQ(row.has_text(field), string || number) << keys[f];
            }
        }
        EXPECT_EQ(next, read.rows.size());
        // Defines the house style without the reader's help: a text has it when writing its parsed
        // value again gives the same bytes.
        const bool expected_house = common::to_house_json(parsed) == text.toStdString();
        house += expected_house ? 1 : 0;
        EXPECT_EQ(read.house_style, expected_house);
        // The kept rows of the file read piece by piece while the pieces are parsed: the same rows,
        // and where each element begins.
        workdir.write(QStringLiteral("log.json"), text);
        logger::ContactRowsCache cache;
        // The file's pieces are read by position: pieces of 16 bytes end at most records.
        common::set_log_piece_size_for_testing(GetParam() > 0 ? 16 : 0);
        const ContactRows& cached = cache.reload(workdir.file(QStringLiteral("log.json")));
        // Restores the piece size of this run before the next text goes through
        // parse_contact_rows.
        common::set_log_piece_size_for_testing(GetParam());
        ASSERT_EQ(cached.state, read.state);
        ASSERT_EQ(cached.elements, read.elements);
        EXPECT_EQ(cached.house_style, read.house_style);
        EXPECT_TRUE(cached.rows == read.rows);
        // Single records are asked for only in a house-style log with elements; in an empty one
        // the last index would be -1. An element that is no record must give no value.
        if (expected_house && !parsed.empty()) {
            EXPECT_EQ(cache.record(0), parsed.front().is_object() ? std::optional<Json>(parsed.front()) : std::nullopt);
            EXPECT_EQ(cache.record(cached.elements - 1),
                      parsed.back().is_object() ? std::optional<Json>(parsed.back()) : std::nullopt);
        }
    }
    // The texts reach every branch often enough to mean something.
    EXPECT_GT(readable, 1500);
    EXPECT_GT(house, 500);
}

TEST(ContactRows, HouseTextCheckAgreesWithAPlainParseAndDump) {
    JsonTexts texts(73);
    for (int n = 0; n < 4000; ++n) {
        const QByteArray text = texts.next();
        SCOPED_TRACE(text.toStdString());
        const Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
        // Unlike parse_contact_rows, this check does not ask for an array: a lone object in the
        // right layout is house text as well.
        EXPECT_EQ(logger::is_house_text(text),
                  !parsed.is_discarded() && common::to_house_json(parsed) == text.toStdString());
    }
}

class ContactRowsCacheTest : public test_support::WorkdirTest {
protected:
    void write(const QByteArray& bytes) { workdir.write(QStringLiteral("log.json"), bytes); }
    const ContactRows& reload() { return cache.reload(QStringLiteral("log.json")); }
    // Kept across the reloads of one test, so that each reading can build on the one before.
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
    // The order matters, as each step is read by a cache that remembers the previous one. House
    // text ends in a line break and a bracket, so replacing the last two bytes puts a comma after
    // the last record and makes the log unreadable. Changing "YB1" to "YB9" keeps the length, so
    // the size alone does not reveal it.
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
        // The same bytes parsed from nothing serve as the expected result, whatever shortcut the
        // cache took.
        const ContactRows fresh = logger::parse_contact_rows(step.bytes);
        EXPECT_EQ(cached.state, fresh.state);
        EXPECT_EQ(cached.elements, fresh.elements);
        EXPECT_EQ(summary(cached), summary(fresh));
    }
    QFile::remove(workdir.file(QStringLiteral("log.json")));
    // A removed file must clear the rows as well and not leave those of the last good reading.
    EXPECT_EQ(reload().state, logger::EventLog::State::missing);
    EXPECT_TRUE(reload().rows.empty());
}

// The kept rows after another program changed the log equal a fresh read, whether the change was an
// append (read by its new records alone) or anything else that grew the file. The log is big enough
// for its middle to lie outside the bytes looked at around its ends. The same holds for rows that
// follow through a copy lent to another thread and taken back, as the window's table does.
TEST_F(ContactRowsCacheTest, RowsAfterAnotherProgramsChangeEqualAFreshRead) {
    // This second cache never reads the file itself; it changes only by taking back the copies it
    // lends.
    logger::ContactRowsCache followed;
    const QString log = QStringLiteral("logs/EV.json");
    Json records = Json::array();
    for (int i = 0; i < 2000; ++i) {
        records.push_back(record(i));
    }
    const auto in_place = [&](const Json& now) { workdir.write(log, common::to_house_json_bytes(now)); };
    // Works on the file as it is now, since other steps have added to it. With more than one
    // record appended the file grows although an old one is gone, so growth alone does not prove
    // an append.
    const auto removed_at = [&](size_t at, int appended) {
        Json now = Json::parse(workdir.read(log).toStdString());
        now.erase(now.begin() + static_cast<std::ptrdiff_t>(at));
        for (int i = 0; i < appended; ++i) {
            now.push_back(record(5000 + static_cast<int>(now.size()) + i));
        }
        in_place(now);
    };
    // A logger in another process saving `count` contacts into the log.
    const auto another_logger_saves = [](const char* count, const char* prefix) {
        // The child gets a count and a prefix but no path. It inherits the current directory, and
        // so finds the same log.
        QProcess child;
        child.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("event_log_child")),
                    {QStringLiteral("save"), QString::fromLatin1(count), QString::fromLatin1(prefix)});
        ASSERT_TRUE(child.waitForFinished(30000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    // Each step depends on the record count left by the earlier ones: 2000 records and the child's
    // 3 make 2003, so index 2002 is the last record.
    const std::vector<Step> steps = {
        {"first read", [&] { in_place(records); }},
        {"another logger appended", [&] { another_logger_saves("3", "YD"); }},
        {"unchanged", [] {}},
        {"last record removed in place, two appended", [&] { removed_at(2002, 2); }},
        {"first record removed in place, three appended", [&] { removed_at(0, 3); }},
        {"a middle record removed in place, three appended", [&] { removed_at(1000, 3); }},
        {"rewritten as a new file",
         [&] {
             // QSaveFile writes to a temporary file and puts it in place on commit, so the log can
             // still be read here while the new file is open, and afterwards the path leads to a
             // different file.
             QSaveFile file(workdir.file(log));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             Json now = Json::parse(workdir.read(log).toStdString());
             now.push_back(record(9999));
             file.write(common::to_house_json_bytes(now));
             ASSERT_TRUE(file.commit());
         }},
        {"another logger appended again", [&] { another_logger_saves("2", "YE"); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // File times within the clock's current tick prove nothing; these lie in the past.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const ContactRows& kept = cache.reload(workdir.file(log));
        const QByteArray bytes = workdir.read(log);
        const ContactRows fresh = logger::parse_contact_rows(bytes);
        ASSERT_EQ(fresh.state, logger::EventLog::State::ok);
        EXPECT_EQ(kept.state, fresh.state);
        EXPECT_EQ(kept.elements, fresh.elements);
        EXPECT_EQ(summary(kept), summary(fresh));
        EXPECT_EQ(kept.house_style, fresh.house_style);
        EXPECT_EQ(cache.size(), bytes.size());
        const Json parsed = Json::parse(bytes.toStdString());
        // First, middle and last record, read by their kept offsets: an error in shifting them may
        // leave the front right and show only further back.
        for (const qsizetype k : {qsizetype{0}, kept.elements / 2, kept.elements - 1}) {
            EXPECT_EQ(cache.record(k), parsed[size_t(k)]) << k;
        }

        // The copy is lent without rows and does the reading, after which absorb moves the result
        // back. Nothing changed the lender in between, so a refusal would be an error.
        logger::ContactRowsCache lent = followed.lend_text();
        EXPECT_TRUE(lent.rows().rows.empty());
        lent.reload(workdir.file(log));
        ASSERT_NE(followed.absorb(std::move(lent)), logger::ContactRowsCache::Absorbed::refused);
        EXPECT_EQ(followed.rows().elements, fresh.elements);
        EXPECT_EQ(summary(followed.rows()), summary(fresh));
        EXPECT_EQ(followed.rows().house_style, fresh.house_style);
        EXPECT_EQ(followed.size(), bytes.size());
        EXPECT_EQ(followed.record(fresh.elements - 1), parsed.back());
    }
}

// A log too big to be held whole beside its parse is read in pieces split where an element's line
// begins: whatever the text, the rows, the style and the errors are those of one parse of it.
TEST_F(ContactRowsCacheTest, ABigLogReadInPiecesReadsAsOneParse) {
    Json records = Json::array();
    while (records.size() < 90000) {
        records.push_back(record(int(records.size())));
    }
    const QByteArray house = common::to_house_json_bytes(records);
    // 17 << 20 bytes is 17 MiB, a guard so that shorter sample records would not quietly turn this
    // into a test of a single piece.
    ASSERT_GT(house.size(), 17 << 20) << "big enough for several pieces";
    // Wraps the records in a second array without changing their indentation. Each inner line
    // looks like the start of an outer element, yet the log has just one element, so splits made
    // there have to be given up.
    QByteArray nested = "[\n    [" + house.mid(1, house.size() - 2) + "]\n]";
    Json with_long_record = records;
    with_long_record[1000]["comment"] = std::string(size_t{3} << 20, 'x'); // longer than a piece
    // The faults sit at the very end, behind pieces that are sound by themselves. In the last case
    // the second "band" of a record wins, as it does in one parse of the whole.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"house style", house},
        {"a record longer than a piece", common::to_house_json_bytes(with_long_record)},
        {"elements' lines inside one nested array", nested},
        {"closing bracket missing", house.chopped(1)},
        {"text after the array", house + " x"},
        {"a comma too many at the end", QByteArray(house).insert(house.size() - 2, ",")},
        {"one line", QByteArray::fromStdString(records.dump())},
        {"member names twice", QByteArray(house).replace("\"band\": \"40M\"", "\"band\": \"40M\",\n        \"band\": \"2M\"")},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        write(bytes);
        const ContactRows& cached = reload();
        const ContactRows fresh = logger::parse_contact_rows(bytes);
        EXPECT_EQ(cached.state, fresh.state);
        // The message must be the same too, so any position it gives has to refer to the whole
        // file and not to a piece.
        EXPECT_EQ(cached.error, fresh.error);
        EXPECT_EQ(cached.elements, fresh.elements);
        EXPECT_EQ(cached.house_style, fresh.house_style);
        EXPECT_TRUE(cached.rows == fresh.rows);
        if (fresh.house_style) {
            EXPECT_EQ(cache.size(), bytes.size());
            // None of these is record 1000, the one with the long comment, so the plain records
            // are the right comparison in that case as well.
            for (const qsizetype k : {qsizetype{0}, qsizetype{45000}, qsizetype{89999}}) {
                EXPECT_EQ(cache.record(k), records[size_t(k)]) << k;
            }
        }
    }
}

// A file whose time stamps prove nothing (they lie ahead of the clock) is read again whole; found as
// it was, the rows stay as they were told to the view, in the cache and in a lent copy alike.
TEST_F(ContactRowsCacheTest, AFileReadAgainAsItWasIsNoChange) {
    write(common::to_house_json_bytes(Json::array({record(0), record(1)})));
    QFile file(workdir.file(QStringLiteral("log.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // One hour ahead of the clock, so the stamp cannot show that the file stayed the same since it
    // was read.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
    file.close();
    reload();
    // False means "not proven unchanged", which forces the second reading; it does not say that
    // the contents differ.
    EXPECT_FALSE(cache.unchanged(QStringLiteral("log.json")));
    const quint64 generation = cache.generation();
    logger::ContactRowsCache lent = cache.lend_text();
    lent.reload(QStringLiteral("log.json"));
    // Asks what absorbing the copy would do. Equal contents are reported as the same, so the
    // lender need not tell its view anything.
    EXPECT_EQ(cache.absorbing(lent), logger::ContactRowsCache::Absorbed::same);
    reload();
    // The generation stands for what the view was told. A change here would make it rebuild rows
    // that are equal.
    EXPECT_EQ(cache.generation(), generation);
    EXPECT_EQ(cache.rows().rows.size(), 2u);

    // "YB1" becomes "YB2" and the other values change digit for digit, so the size stays the same
    // and only the contents show the difference.
    write(common::to_house_json_bytes(Json::array({record(0), record(2)})));
    reload();
    EXPECT_NE(cache.generation(), generation) << "a record changed in place";
    EXPECT_EQ(cache.rows().rows[1].text(RowField::call), QStringLiteral("YB2"));
}

// A lent copy's reading is refused by a lender that changed after the lending: it would take back
// rows older than its own.
TEST_F(ContactRowsCacheTest, ALenderThatChangedMeanwhileRefusesTheLentReading) {
    write(common::to_house_json_bytes(Json::array({record(0)})));
    reload();
    logger::ContactRowsCache lent = cache.lend_text();
    const Json two = Json::array({record(0), record(1)});
    write(common::to_house_json_bytes(two));
    // The copy reads two records from the file, while the lender still holds one.
    lent.reload(workdir.file(QStringLiteral("log.json")));
    const QByteArray tail = common::to_house_json_bytes(Json::array({record(0), record(1), record(2)}));
    // Gives the lender new text directly, without a reading. The old text ends in a line break and
    // a bracket, so the new tail begins two bytes before its end and brings the further records
    // with a new closing bracket.
    cache.took_tail(cache.size() - 2, tail.mid(cache.size() - 2));
    ASSERT_EQ(cache.rows().rows.size(), 3u);
    // The copy knows two records and the lender by now three, so taking the reading back would
    // lose a row.
    EXPECT_EQ(cache.absorb(std::move(lent)), logger::ContactRowsCache::Absorbed::refused);
    EXPECT_EQ(cache.rows().rows.size(), 3u);
}

// The first row has its frequency as a number and the second has none, so neither matches the text
// "7.135". The third and fourth both match, and the earlier one, at position 2, is returned.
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
    // A mix of empty containers, numbers of several kinds, characters that need escapes and nested
    // values, so that each of the altered texts below has something to alter.
    const Json value = Json::array({record(0), Json::object(), Json::array(), 7, -3, 7.135, 1e300, true,
                                    nullptr, "\t\"\\/\u007f\u00d1\U0001F600",
                                    Json{{"nested", Json{{"a", Json::array({1, Json::object()})}}}}});
    const QByteArray house = common::to_house_json_bytes(value);
    EXPECT_TRUE(logger::is_house_text(house));
    EXPECT_TRUE(logger::is_house_text("[]"));
    // Several of these parse to the very same value, for instance 7.1350 for 7.135 or an escaped
    // slash. The check concerns the bytes, so an equal value is not enough.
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

TEST(ContactRows, AppendHouseRecordGivesTheWholeArraysHouseText) {
    const Json added = record(9);
    struct Case {
        const char* what;
        Json before;
        QByteArray bytes;
    };
    const Json two = Json::array({record(0), record(1)});
    // The cases with a sound start and end are the ones to watch: adding the record at the end
    // alone would keep the blank line or the unescaped text in the middle. An empty text, as for a
    // file that does not exist yet, counts as an empty log.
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
        // The expected text is the whole array written anew, so the result does not depend on the
        // layout the log had before.
        EXPECT_EQ(text.value(), common::to_house_json_bytes(after));
    }
    // An object or broken text is refused with an error and not treated as an empty log, which
    // would replace its contents with the one new record.
    EXPECT_FALSE(logger::append_house_record("{\"a\": 1}", added).ok());
    EXPECT_FALSE(logger::append_house_record("[{", added).ok());
}

} // namespace
