// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/event_lock.h"
#include "common/house_json.h"
#include "common/log_journal.h"
#include "tandamo/cards/name_lookup.h"
#include "tests/support/temp_workdir.h"

#include <QFile>
#include <QtConcurrent>
#include <gtest/gtest.h>
#include <map>
#include <random>

using common::Json;
using tandamo::get_guest_name_from_event;
using tandamo::NameIndex;

namespace {

// Checks name lookups in an event's JSON log, first against literal answers and then against
// plain_reading(), a simple second reader built on the house parser. The tests write bytes to the
// one log_path() and read them back with NameIndex::load(), which answers "-" for a log it can't
// read, or NameIndex::read(), which reports the failure. Hand-picked texts, deep nesting, random
// damage and small piece sizes all pass through expect_plain_reading(), which asks for the same
// success, the same number of entries and the same names. The event lock and the journal have a
// test of their own, with a reader on a second thread.
class NameLookupTest : public test_support::WorkdirTest {
protected:
    QString log_path() const { return workdir.file(QStringLiteral("logs/EVENT.json")); }
    void write_log(const char* json) const { workdir.write(QStringLiteral("logs/EVENT.json"), json); }
};

TEST_F(NameLookupTest, GivesTheFirstRecordsNameAsStoredOrADash) {
    // The first record of a call wins whatever its case, so "yb1abc" hides "Someone Else". A
    // record without a name gives "-", but an empty name is kept as it is and hides "Later".
    write_log(R"([
        {"call": "yb1abc", "name": "Budi Santoso"},
        {"call": "YB1ABC", "name": "Someone Else"},
        {"call": "YC2NON"},
        {"call": "YD3EMP", "name": ""},
        {"call": "YD3EMP", "name": "Later"}
    ])");
    const NameIndex names = NameIndex::load(log_path());
    struct Case {
        const char* call;
        const char* name;       // in the contact list
        const char* guest_name; // on the card, nullptr for nothing
    };
    const Case cases[] = {
        {"YB1ABC", "Budi Santoso", "BUDI SANTOSO"},
        {"yb1abc", "Budi Santoso", "BUDI SANTOSO"},
        {"YC2NON", "-", nullptr},
        {"YD3EMP", "", nullptr},
        {"YE4ABS", "-", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(names.name_for(QString::fromLatin1(c.call)), QString::fromLatin1(c.name));
        // The card's name is in capitals, and both "-" and an empty name become no value at all.
        const std::optional<QString> guest =
            get_guest_name_from_event(QString::fromLatin1(c.call), log_path());
        if (c.guest_name == nullptr) {
            EXPECT_FALSE(guest.has_value());
        } else {
            EXPECT_EQ(guest, QString::fromLatin1(c.guest_name));
        }
    }
}

// The logger writes a saved record into the log in place, under the event's lock.
TEST_F(NameLookupTest, ReadsTheLogAsTheLoggersLockLeavesIt) {
    const QByteArray before = "[\n    {\n        \"call\": \"YB1ABC\",\n        \"name\": \"BUDI\"\n    }\n]";
    // The tail is written from before.size() - 2, over the closing "\n]". It starts with the comma
    // that joins the records and brings its own "\n]", so the finished write leaves a whole list
    // again.
    const QByteArray tail = ",\n    {\n        \"call\": \"YB2DEF\",\n        \"name\": \"SITI\"\n    }\n]";
    workdir.write(QStringLiteral("logs/EVENT.json"), before);

    // A logger killed in the middle of that write left half a record and its journal.
    common::set_log_tail_fault_for_testing([](const QString& log) {
        // Both files are copied at the moment of the fault, to be put back below as a killed
        // logger would leave them. The returned text makes write_log_tail() fail.
        QFile::copy(log, log + QStringLiteral(".half"));
        QFile::copy(common::log_journal_path(log), log + QStringLiteral(".journal-half"));
        return QStringLiteral("berhenti");
    });
    ASSERT_FALSE(common::write_log_tail(log_path(), before.size() - 2, tail).ok());
    // The hook must be gone before the second write_log_tail() below, which has to succeed.
    common::set_log_tail_fault_for_testing({});
    // QFile::rename() does not overwrite, so the log is removed before the half-written copy takes
    // its name.
    QFile::remove(log_path());
    QFile::rename(log_path() + QStringLiteral(".half"), log_path());
    QFile::rename(log_path() + QStringLiteral(".journal-half"), common::log_journal_path(log_path()));
    // With the journal beside the log, loading must also put the file back: the next line finds
    // the bytes from before the broken write.
    EXPECT_EQ(NameIndex::load(log_path()).name_for(QStringLiteral("YB1ABC")), QStringLiteral("BUDI"));
    EXPECT_EQ(workdir.read(QStringLiteral("logs/EVENT.json")), before);

    // A reading while a save holds the event waits for the record to be whole.
    auto lock = common::take_event_lock(log_path());
    ASSERT_TRUE(lock.ok());
    // Runs on another thread, since it has to wait for the lock that this thread holds during the
    // write.
    QFuture<QString> reading =
        QtConcurrent::run([this] { return NameIndex::load(log_path()).name_for(QStringLiteral("YB2DEF")); });
    ASSERT_TRUE(common::write_log_tail(log_path(), before.size() - 2, tail).ok());
    // Releases the lock. This must come before result(), which blocks until the reader is done,
    // while the reader is waiting for the lock.
    lock.value() = common::FileLock::none();
    EXPECT_EQ(reading.result(), QStringLiteral("SITI"));
}

TEST_F(NameLookupTest, MissingOrBrokenLogGivesNoNames) {
    EXPECT_EQ(NameIndex::load(log_path()).name_for(QStringLiteral("YB1ABC")), QStringLiteral("-"));
    // The first text is cut off before its end; the second is valid JSON but an object instead of
    // a list.
    for (const char* broken : {"[{\"call\": \"YB1ABC\", \"name\": \"Budi\"", "{\"call\": \"YB1ABC\"}"}) {
        SCOPED_TRACE(broken);
        write_log(broken);
        EXPECT_EQ(NameIndex::load(log_path()).name_for(QStringLiteral("YB1ABC")), QStringLiteral("-"));
        EXPECT_FALSE(get_guest_name_from_event(QStringLiteral("YB1ABC"), log_path()).has_value());
    }
}

// The list and its names as the house parser sees them: nothing for a file it
// refuses or that is no list.
std::optional<std::map<QString, QString>> plain_reading(const QByteArray& bytes) {
    const common::Result<Json> parsed = common::parse_json(bytes);
    // An empty list is still a list and gives an empty map, while a valid document such as 5 gives
    // nothing, like a refused one.
    if (!parsed || !parsed->is_array()) {
        return std::nullopt;
    }
    const Json& doc = parsed.value();
    std::map<QString, QString> names;
    for (const Json& record : doc) {
        if (record.is_object()) {
            // try_emplace() keeps the first name of a call, compared in capitals: "yb1abc" with
            // "Budi" followed by "YB1ABC" with "Other" leaves "Budi". has_member() tells a missing
            // name, "-", from one that is there but empty.
            names.try_emplace(common::text_member(record, "call").toUpper(),
                              common::has_member(record, "name") ? common::text_member(record, "name")
                                                                 : QStringLiteral("-"));
        }
    }
    return names;
}

// Expects the index of the file to be what a plain parse reads from `bytes`.
void expect_plain_reading(const QString& path, const QByteArray& bytes) {
    const std::optional<std::map<QString, QString>> expected = plain_reading(bytes);
    const common::Result<NameIndex> read = NameIndex::read(path);
    ASSERT_EQ(read.ok(), expected.has_value()) << read.error().toStdString();
    if (!expected) {
        return;
    }
    // The names alone would not show an extra entry, nor a lost one whose name is "-", as
    // name_for() says "-" for an unknown call too. The count shows both.
    EXPECT_EQ(read->size(), qsizetype(expected->size()));
    for (const auto& [call, name] : *expected) {
        EXPECT_EQ(read->name_for(call), name) << call.toStdString();
    }
}

QByteArray nested(int depth) {
    // The outer pair counts as one level, so nested(3) is "[[[]]]".
    return "[" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "]";
}

TEST_F(NameLookupTest, ReadsExactlyWhatAPlainParseReads) {
    // The table holds no expected results: plain_reading() supplies them, so a new case needs only
    // its text. The test asks that both readers agree, not which texts are refused.
    const char* const cases[] = {
        "[]",
        " \n[]\t\r\n",
        "\xEF\xBB\xBF[{\"call\": \"YB1ABC\", \"name\": \"Budi\"}]",
        R"([1, "x", null, true, false, [], {}, {"a": [1.5e3, -0, 0.25E-2, {"b": null}]}])",
        R"([{"call": "YB1ABC", "name": "Budi", "name": "Later"}])",
        R"([{"c\u0061ll": "yb1abc", "na\/me": "Bu\"di \u00e9\ud83d\ude00 \\ \n"}])",
        R"([{"call": 123, "name": 4.5}, {"call": "YB2", "name": null}, {"call": "YB3", "name": 7}])",
        R"([{"call": -0, "name": 1E400}, {"call": 12345678901234567890123, "name": {"x": [1]}}])",
        R"([{"name": "no call"}, {"call": "YB4"}, "text", [{"call": "YB5", "name": "inside"}]])",
        // Numbers beyond 64 bits, which simdjson's own parse refuses and the plain parser takes.
        R"([{"call": "YB6", "name": "Besar", "n": 12345678901234567890123, "m": [-9223372036854775809]}])",
        // Refused by both.
        "",
        "   ",
        "[",
        "]",
        "[1,]",
        "[,1]",
        "[1 2]",
        "[] x",
        "[][]",
        "[],",
        "{} []",
        "[01]",
        "[1.]",
        "[.5]",
        "[-]",
        "[1e]",
        "[+1]",
        "[tru]",
        "[nulll]",
        "[True]",
        "[\"a\" \"b\"]",
        "[\"\\x\"]",
        "[\"\\ud800\"]",
        "[\"\\udc00\"]",
        "[\"\\ud800\\u0041\"]",
        "[\"\\u12g4\"]",
        "[\"a\tb\"]",
        "[\"\xC3\"]",
        "[\"\xFF\"]",
        "[\"open]",
        R"([{"call": "YB1",}])",
        R"([{"call" "YB1"}])",
        R"([{"call": "YB1" "name": "B"}])",
        R"([{call: "YB1"}])",
        R"([{"c\qall": "YB1"}])",
        R"([{"call": "YB1", "x": [1,]}])",
        R"([{"call": "YB1", "x": {"y": tru}}])",
        "[{\"call\": \"YB1\", \"x\": \"a\x01\"}]",
        // Valid JSON that is no list.
        R"({"call": "YB1ABC"})",
        "5",
        "\"text\"",
        "null",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // Made from a C string, so a text would end at its first NUL byte; texts with such a byte
        // belong in the next test, which gives their lengths.
        const QByteArray bytes(text);
        workdir.write(QStringLiteral("logs/EVENT.json"), bytes);
        expect_plain_reading(log_path(), bytes);
    }
}

TEST_F(NameLookupTest, NestingDeeperThanSixtyFourLevelsOrANulByteIsUnreadable) {
    // The list and the record are two levels themselves, so nested(62) inside them reaches 64 and
    // nested(63) reaches 65.
    const QByteArray in_record = "[{\"call\": \"YB1\", \"name\": \"Budi\", \"x\": ";
    const struct {
        QByteArray text;
        bool readable;
    } cases[] = {
        {nested(64), true},
        {nested(65), false},
        {nested(5000), false},
        {in_record + nested(62) + "}]", true},
        {in_record + nested(63) + "}]", false},
        {QByteArray("[] \0", 4), false},
        {QByteArray("[\"a\0\"]", 6), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(60).toStdString());
        workdir.write(QStringLiteral("logs/EVENT.json"), c.text);
        // Asked separately from the comparison below, which would still pass if both readers moved
        // their limit together.
        EXPECT_EQ(NameIndex::read(log_path()).ok(), c.readable);
        expect_plain_reading(log_path(), c.text);
    }
}

// Random damage to a small log: whatever a plain parse makes of it, the index makes of it too.
TEST_F(NameLookupTest, DamagedLogsReadAsAPlainParseReadsThem) {
    const QByteArray seed = R"([
    {
        "call": "YB1ABC",
        "name": "Budi \u00e9",
        "n": -12.5e+3,
        "ok": true,
        "x": [null, false, {"a": "\"q\""}]
    },
    {"call": "yc2xyz", "name": "Siti"},
    {"call": "YB1ABC", "name": "Other"}
])";
    const char alphabet[] = "[]{},:\"\\ 0123456789.eE+-tfnulrsa\x01\xC3\xA9u";
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(11);
    int valid = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = seed;
        const int edits = 1 + int(random() % 3);
        for (int e = 0; e < edits; ++e) {
            // Taken from the current size, as an earlier edit of the round may have made the text
            // longer or shorter.
            const int at = int(random() % uint32_t(bytes.size()));
            // The - 1 leaves out the string's closing NUL.
            const char c = alphabet[random() % (sizeof alphabet - 1)];
            switch (random() % 3) {
            case 0:
                bytes[at] = c;
                break;
            case 1:
                bytes.insert(at, c);
                break;
            default:
                bytes.remove(at, 1);
                break;
            }
        }
        workdir.write(QStringLiteral("logs/EVENT.json"), bytes);
        SCOPED_TRACE(bytes.toStdString());
        expect_plain_reading(log_path(), bytes);
        valid += plain_reading(bytes).has_value();
        // Stops at the first text that fails, so that its trace is not buried under later ones.
        if (HasFailure()) {
            break;
        }
    }
    // Enough of the damaged logs stay valid for their names to be compared as well.
    EXPECT_GT(valid, 100);
}

// A long log is read in pieces of records; whatever it holds, the index is the plain parse's.
TEST_F(NameLookupTest, ALogReadInPiecesReadsAsAPlainParseReadsIt) {
    // Small enough to cut this log into many pieces. The setting belongs to no single index, so it
    // lasts until the reset at the end of the test.
    NameIndex::set_piece_size_for_testing(40);
    Json log = Json::array();
    for (int i = 0; i < 30; ++i) {
        // The calls repeat after 11 records, which gives the 11 entries expected below, with every
        // third record in small letters. Record 13 becomes a bare number, but its call is also in
        // records 2 and 24, so no entry is lost.
        Json record = {{"date", "20260505"}, {"call", (i % 3 == 0 ? "yb" : "YB") + std::to_string(i % 11)}};
        if (i % 5 != 1) {
            // Some names hold text shaped like the end of a record, which must not be taken for
            // one inside a string.
            record["name"] = i % 7 == 0 ? "Bud\u00ed \n    }, next" : "Siti " + std::to_string(i);
        }
        record["extra"] = Json::array({Json::object({{"a", i}})});
        log.push_back(i == 13 ? Json(i) : record);
    }
    const QByteArray house = common::to_house_json_bytes(log);
    // The logger's end of a record where the layout is another's: inside a record, or before the list.
    QByteArray inside = house;
    inside.replace("\"extra\": [", "\"extra\": {\"x\": {\"y\": 1\n    },\n\"z\": 2}, \"more\": [");
    // A comma after the last record, where the last piece is only the list's end.
    QByteArray trailing_comma = house;
    // Puts the comma straight after the last record's closing brace, which leaves "},\n]" at the
    // end.
    trailing_comma.insert(house.lastIndexOf('}') + 1, ',');
    const QByteArray cases[] = {house, house + " x", "\xEF\xBB\xBF" + house, inside,
                                "{\"a\": {\"b\": 1\n    },\n\"c\": " + house + "}", trailing_comma};
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.left(80).toStdString());
        workdir.write(QStringLiteral("logs/EVENT.json"), bytes);
        expect_plain_reading(log_path(), bytes);
    }
    // The file still holds the last case, the one with the trailing comma, and that must be
    // refused.
    ASSERT_EQ(NameIndex::read(log_path()).ok(), false);
    workdir.write(QStringLiteral("logs/EVENT.json"), house);
    ASSERT_EQ(NameIndex::read(log_path())->size(), 11);

    // Damage anywhere, a piece's end among the places.
    std::mt19937 random(5);
    for (int round = 0; round < 300 && !HasFailure(); ++round) {
        QByteArray bytes = house;
        // One byte is overwritten and none added or removed, so the rest of the log keeps its
        // place relative to the pieces.
        const int at = int(random() % uint32_t(bytes.size()));
        const char damage[] = "[]{},:\"\\ 0\n";
        bytes[at] = damage[random() % (sizeof damage - 1)];
        workdir.write(QStringLiteral("logs/EVENT.json"), bytes);
        SCOPED_TRACE(bytes.toStdString());
        expect_plain_reading(log_path(), bytes);
    }
    NameIndex::set_piece_size_for_testing(0);
}

} // namespace
