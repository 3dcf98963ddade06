// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/atomic_file.h"
#include "common/house_json.h"
#include "common/paths.h"
#include "common/settings_store.h"
#include "tests/support/temp_workdir.h"

#include <gtest/gtest.h>

using common::Json;
using test_support::WorkdirTest;

namespace {

TEST(HouseJson, WritesFourSpacesMembersInOrderAndEscapes) {
    struct Case {
        const char* what;
        Json value;
        std::string expected;
    };
    // Members keep the order in which they came: "b" stays before "a" when "a" gets a new value,
    // and the new "c" goes to the end.
    Json updated = Json::parse(R"({"b": "1", "a": "2"})");
    updated["a"] = "3";
    updated["c"] = 4;
    // Output is pure ASCII. U+1F4FB lies beyond 16 bits, so it is split: less 0x10000 it is
    // 0xF4FB, whose upper bits give d83d and whose lower ten bits give dcfb. Hex digits are
    // lower-case.
    const std::vector<Case> cases = {
        {"update keeps places, new key last", updated,
         "{\n    \"b\": \"1\",\n    \"a\": \"3\",\n    \"c\": 4\n}"},
        {"N with tilde escaped lower-case",
         Json{{"name", "PE\xc3\x91"
                       "A"}},
         "{\n    \"name\": \"PE\\u00d1A\"\n}"},
        {"beyond the basic plane as a surrogate pair", Json{{"x", "\xf0\x9f\x93\xbb"}},
         "{\n    \"x\": \"\\ud83d\\udcfb\"\n}"},
        {"empty array", Json::array(), "[]"},
        {"array of objects", Json::array({Json{{"call", "YB1ABC"}}}),
         "[\n    {\n        \"call\": \"YB1ABC\"\n    }\n]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(common::to_house_json(c.value), c.expected);
    }
}

TEST(HouseJson, ParseRefusesDeepNestingAndTextAfterTheValue) {
    struct Case {
        const char* what;
        QByteArray text;
        bool ok;
    };
    // Builds `depth` arrays, each inside the other, with no value in the innermost.
    const auto nested = [](int depth) {
        return QByteArray(depth, '[') + QByteArray(depth, ']');
    };
    // The limit is inclusive: 64 levels pass and 65 do not, for objects as for arrays. The 100000
    // levels must be refused by the count, as a parser that calls itself for each level could run
    // out of stack. Texts with a NUL byte give their length, since a plain literal would end at
    // that byte: "[1]", NUL and "[2]" are 7 bytes.
    const std::vector<Case> cases = {
        {"64 levels", nested(64), true},
        {"65 levels", nested(65), false},
        {"100000 levels", nested(100000), false},
        {"65 levels of objects", QByteArray(R"({"a":)").repeated(65) + "1" + QByteArray(65, '}'), false},
        {"blanks after the value", "{\"a\": 1}\n \t\r\n", true},
        {"a NUL byte and more text", QByteArray("[1]\0[2]", 7), false},
        {"a NUL byte alone", QByteArray("[1]\0", 4), false},
        {"a second value", "[1] [2]", false},
        {"not JSON", "{ not", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = common::parse_json(c.text);
        EXPECT_EQ(parsed.ok(), c.ok) << parsed.error().toStdString();
        if (!c.ok) {
            // A refusal must come with a reason, because callers show or pass on the text.
            EXPECT_FALSE(parsed.error().isEmpty());
        }
    }
}

// The tests name the file by the bare "settings.json" and read it back through workdir, so they
// rely on the fixture making its folder the current one.
class SettingsStoreTest : public WorkdirTest {};

TEST_F(SettingsStoreTest, TooDeepOrTrailingTextFilesAreUnreadable) {
    for (const char* fixture : {"settings_nested_deeper_than_64.json", "settings_nul_then_text.json"}) {
        SCOPED_TRACE(fixture);
        // The fixture is compared as raw bytes, since one of the files has a NUL byte inside that
        // a text could lose.
        const QByteArray bytes = test_support::test_data(QLatin1String(fixture));
        workdir.write(QStringLiteral("settings.json"), bytes);
        const auto loaded = common::load_settings(QStringLiteral("settings.json"));
        EXPECT_FALSE(loaded.ok());
        EXPECT_TRUE(loaded.error().startsWith(QStringLiteral("settings.json: "))) << loaded.error().toStdString();
        // A failed load must leave the file byte for byte as it was.
        EXPECT_EQ(workdir.read(QStringLiteral("settings.json")), bytes);
    }
}

TEST_F(SettingsStoreTest, OwnedSaveChangesOnlyItsKeysInTheFileAsItIsNow) {
    workdir.write(QStringLiteral("settings.json"), R"({"b": 1, "event_name": "NEW", "a": "x"})");
    // The map as loaded earlier, with an event that has since been switched in the file.
    const Json map{{"event_name", "OLD"}, {"a", "y"}, {"c", 3}, {"d", 4}};
    // Three keys are owned. "a" gets the map's value in its old place, "c" is new and goes last,
    // and "missing" is ignored because the map has no such key. "event_name" and "d" are not
    // owned, so the file keeps "NEW" and gets no "d".
    const auto saved = common::save_owned_settings(QStringLiteral("settings.json"), map, {"c", "a", "missing"});
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
    const QByteArray expected = "{\n    \"b\": 1,\n    \"event_name\": \"NEW\",\n    \"a\": \"y\",\n    \"c\": 3\n}";
    EXPECT_EQ(workdir.read(QStringLiteral("settings.json")), expected);
    // The result is the merged map as it was written, so the caller can go on with it instead of
    // its outdated one.
    EXPECT_EQ(common::to_house_json_bytes(saved.value()), expected);
    // The lock file exists only during the save and must not stay behind.
    EXPECT_FALSE(workdir.exists(QStringLiteral("settings.json.lock")));
}

TEST_F(SettingsStoreTest, OwnedSaveWithoutAFileWritesTheWholeMap) {
    const Json map{{"event_name", "DAILY"}, {"call_x", 40}};
    // With no file there is nothing to preserve, so the list of owned keys does not limit the
    // save: "event_name" is written although only "call_x" is named.
    ASSERT_TRUE(common::save_owned_settings(QStringLiteral("settings.json"), map, {"call_x"}).ok());
    EXPECT_EQ(workdir.read(QStringLiteral("settings.json")), common::to_house_json_bytes(map));
}

TEST_F(SettingsStoreTest, OwnedSaveLeavesAnUnreadableFileAndFails) {
    workdir.write(QStringLiteral("settings.json"), "{ broken");
    // The other keys of a file that cannot be read are unknown, so the save fails instead of
    // replacing them with its own.
    const auto saved = common::save_owned_settings(QStringLiteral("settings.json"), Json{{"a", 1}}, {"a"});
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(workdir.read(QStringLiteral("settings.json")), "{ broken");
}

TEST_F(SettingsStoreTest, MissingFileGivesNoMapAndWritesNothing) {
    const auto loaded = common::load_settings(QStringLiteral("settings.json"));
    // A missing file is a success without a map, which callers can tell apart from a file that is
    // there but cannot be read.
    ASSERT_TRUE(loaded.ok());
    EXPECT_FALSE(loaded->map.has_value());
    EXPECT_FALSE(workdir.exists(QStringLiteral("settings.json")));
}

TEST_F(SettingsStoreTest, UnknownKeysSurviveARoundTrip) {
    workdir.write(QStringLiteral("settings.json"), R"({"call_x": 40, "event_name": "A"})");
    auto loaded = common::load_settings(QStringLiteral("settings.json"));
    ASSERT_TRUE(loaded.ok());
    Json map = *loaded->map;
    // The two assignments cover both ways to change the map: a known key keeps its place, and a
    // new one is added at the end, after the untouched "call_x".
    map["event_name"] = "B";
    map["my_call"] = "YB1ABC";
    ASSERT_TRUE(common::save_settings(QStringLiteral("settings.json"), map).ok());
    EXPECT_EQ(
        workdir.read(QStringLiteral("settings.json")),
        QByteArray("{\n    \"call_x\": 40,\n    \"event_name\": \"B\",\n    \"my_call\": \"YB1ABC\"\n}"));
}

TEST_F(SettingsStoreTest, InvalidOrNonObjectFileIsAFailureNamingTheFile) {
    // The second text is valid JSON, but settings have to be an object, so it is refused like the
    // first.
    for (const QByteArray& bytes : {QByteArray("{ not json"), QByteArray("[1, 2]")}) {
        SCOPED_TRACE(bytes.toStdString());
        workdir.write(QStringLiteral("settings.json"), bytes);
        const auto loaded = common::load_settings(QStringLiteral("settings.json"));
        EXPECT_FALSE(loaded.ok());
        EXPECT_TRUE(loaded.error().contains(QStringLiteral("settings.json"))) << loaded.error().toStdString();
        EXPECT_EQ(workdir.read(QStringLiteral("settings.json")), bytes);
    }
}

class AtomicWriteTest : public WorkdirTest {
protected:
    // The fault hook is shared by the whole process. Clearing it here also works when an assertion
    // has ended the test early, so later writes do not fail.
    void TearDown() override { common::set_atomic_write_fault_for_testing({}); }
};

TEST_F(AtomicWriteTest, FailureBeforeTheRenameLeavesTheOldFileAndNoTemporary) {
    workdir.write(QStringLiteral("settings.json"), "old contents");
    // The text returned by the hook becomes the error of the write, as if the disk had failed
    // before the new file took the old one's name.
    common::set_atomic_write_fault_for_testing([](const QString&) { return QStringLiteral("disk penuh"); });
    const auto status = common::write_file_atomically(workdir.file(QStringLiteral("settings.json")), "new");
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.error(), QStringLiteral("disk penuh"));
    EXPECT_EQ(workdir.read(QStringLiteral("settings.json")), QByteArray("old contents"));
    // The settings file must be the only entry: the temporary file with the new contents is
    // removed on failure too.
    EXPECT_EQ(workdir.list(), QStringList{QStringLiteral("settings.json")});
}

TEST_F(AtomicWriteTest, ReplacesTheFileWhole) {
    // The old contents are longer than the new, so a write over the old bytes would leave a tail
    // behind the "[]".
    workdir.write(QStringLiteral("a.json"), "a much longer old content");
    ASSERT_TRUE(common::write_file_atomically(workdir.file(QStringLiteral("a.json")), "[]").ok());
    EXPECT_EQ(workdir.read(QStringLiteral("a.json")), QByteArray("[]"));
}

TEST(FileNameParts, UnsafeNamesAreRefusedAndMapped) {
    struct Case {
        QString name;
        bool safe;
        QString mapped;
    };
    // Each refused character becomes one "-", so the length stays the same. Dots are fine inside a
    // name such as "A.B", but ".." would name the parent folder and becomes "--". Different names
    // can map to the same one: "YB1ABC/P" gives what "YB1ABC-P" would.
    const std::vector<Case> cases = {
        {"HUT_SULTENG", true, "HUT_SULTENG"},
        {"YB1ABC/P", false, "YB1ABC-P"},
        {"A\\B", false, "A-B"},
        {"..", false, "--"},
        {"A:B*C?", false, "A-B-C-"},
        {"X\"<>|", false, "X----"},
        {QString("A\tB"), false, "A-B"},
        {"", false, ""},
        {"A.B", true, "A.B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(common::is_safe_file_name_part(c.name), c.safe);
        EXPECT_EQ(common::to_safe_file_name_part(c.name), c.mapped);
    }
}

} // namespace
