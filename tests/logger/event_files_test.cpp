// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/log/event_files.h"
#include "common/event_lock.h"
#include "tests/support/temp_workdir.h"

#include <QDir>
#include <gtest/gtest.h>

using test_support::WorkdirTest;

namespace {

class EventFilesTest : public WorkdirTest {
protected:
    QString logs() const { return workdir.file("logs"); }
};

TEST_F(EventFilesTest, ListsJsonLogsSortedByCharacterCodeElseDailyLog) {
    struct Case {
        const char* what;
        QStringList files;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"empty folder", {}, {"DAILY_LOG"}},
        {"sorted, no DAILY_LOG added", {"B.json", "A.json"}, {"A", "B"}},
        {"upper case before lower case", {"b.json", "C.json", "A.json"}, {"A", "C", "b"}},
        {"other files ignored",
         {"A.adi", "notes.txt", "B.json.broken-20260505T102030Z", ".json", "C.JSON"},
         {"DAILY_LOG"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(logs()).removeRecursively();
        QDir().mkpath(logs());
        for (const QString& file : c.files) {
            workdir.write("logs/" + file, "[]");
        }
        EXPECT_EQ(logger::list_events(logs()), c.expected);
    }
}

TEST_F(EventFilesTest, ListingCreatesAMissingFolderAndSkipsFolders) {
    EXPECT_EQ(logger::list_events(logs()), QStringList{"DAILY_LOG"});
    EXPECT_TRUE(workdir.exists("logs"));
    QDir().mkpath(workdir.file("logs/X.json"));
    EXPECT_EQ(logger::list_events(logs()), QStringList{"DAILY_LOG"});
}

TEST_F(EventFilesTest, DeletesOnlyTheEventsOwnFiles) {
    for (const char* file : {"HUT.json", "HUT.adi", "HUT2.json", "HUT.json.broken-1", "LOG_HUT.adi"}) {
        workdir.write(QStringLiteral("logs/") + file, "[]");
    }
    EXPECT_TRUE(logger::delete_event_files(logs(), "HUT").ok());
    EXPECT_EQ(workdir.list("logs"), (QStringList{"HUT.json.broken-1", "HUT2.json", "LOG_HUT.adi"}));
    // Nothing left to delete is no failure.
    EXPECT_TRUE(logger::delete_event_files(logs(), "HUT").ok());
}

TEST_F(EventFilesTest, NamesThatLeadOutOfTheFolderDeleteNothing) {
    QDir().mkpath(logs());
    workdir.write("victim.json", "keep");
    workdir.write("logs/sub/victim.adi", "keep");
    for (const char* event : {"../victim", "sub/victim", "/tmp/victim"}) {
        SCOPED_TRACE(event);
        EXPECT_TRUE(logger::delete_event_files(logs(), event).ok());
    }
    EXPECT_TRUE(workdir.exists("victim.json"));
    EXPECT_TRUE(workdir.exists("logs/sub/victim.adi"));
}

} // namespace

namespace {

TEST_F(EventFilesTest, RemovesOnlyTheTemporaryFilesThatInterruptedSavesLeft) {
    QDir().mkpath(logs());
    const QByteArray log = "[\n    {\n        \"call\": \"YB1ABC\"\n    }\n]";
    const QByteArray adif = "ADIF Export 7ZQK Logger\n<EOH>\n";
    struct File {
        const char* name;
        QByteArray bytes;
        bool removed;
    };
    const std::vector<File> files = {
        {"EV.json", log, false},
        {"EV.adi", adif, false},
        {"EV.json.Xa3kQ9", log, true},
        {"EV.json.b7TTp2", QByteArray(), true},
        {"EV.adi.Lm0pQr", adif, true},
        {"HUT_RI.json.Zz9Zz9", log.left(7), true},
        {"EV.json.backup", log, false},           // six lower-case letters: a person's copy
        {"EV.json.Ab12C", log, false},            // five characters
        {"EV.json.Ab12Cd7", log, false},          // seven characters
        {"EV.json.broken-20260505T102030Z", log, false},
        {"EV.json.journal", log, false},
        {"EV.json.Q1w2E3", "notes, not a log", false}, // not what the logger writes
        {"EV.txt.Q1w2E3", log, false},
        {"notes.txt", "x", false},
    };
    for (const File& file : files) {
        workdir.write(QStringLiteral("logs/") + QLatin1String(file.name), file.bytes);
    }
    EXPECT_EQ(logger::remove_leftover_temporary_files(logs()), 4);
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(workdir.exists(QStringLiteral("logs/") + QLatin1String(file.name)), !file.removed);
    }
}

TEST_F(EventFilesTest, KeepsTheTemporaryFileOfASaveGoingOnInAnotherLogger) {
    QDir().mkpath(logs());
    workdir.write("logs/EV.json.Xa3kQ9", "[");
    {
        auto held = common::take_event_lock(workdir.file("logs/EV.json"));
        ASSERT_TRUE(held.ok());
        EXPECT_EQ(logger::remove_leftover_temporary_files(logs()), 0);
        EXPECT_TRUE(workdir.exists("logs/EV.json.Xa3kQ9"));
    }
    EXPECT_EQ(logger::remove_leftover_temporary_files(logs()), 1);
    EXPECT_FALSE(workdir.exists("logs/EV.json.Xa3kQ9"));
}

} // namespace
