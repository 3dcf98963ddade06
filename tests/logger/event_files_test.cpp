#include "logger/log/event_files.h"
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
