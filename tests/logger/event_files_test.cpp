// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/atomic_file.h"
#include "common/event_lock.h"
#include "logger/log/event_files.h"
#include "tests/support/temp_workdir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using test_support::WorkdirTest;

namespace {

// Checks how the logger lists events, deletes an event's files and clears away temporary files of
// interrupted writes, each test in its own working folder. The tests lay out files, call one
// function and then look at what is left on disk. The clean-up tests give each file's name, bytes
// and expected fate in a table: a file goes only if both its name and its content fit. Files whose
// write is still going on must stay, which is tried with a held lock and from inside a running
// write.
class EventFilesTest : public WorkdirTest {
protected:
    QString logs() const { return workdir.file("logs"); }
};

TEST_F(EventFilesTest, ListsJsonLogsSortedByCharacterCodeElseDailyLog) {
    // DAILY_LOG is expected only when no log is found; it isn't added to a list that has other
    // events.
    struct Case {
        const char* what;
        QStringList files;
        QStringList expected;
    };
    // In the last case nothing counts as a log: ".json" has no event name before the extension,
    // and "C.JSON" shows that the extension is matched by case.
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
        // Each case starts from an empty folder, or the files of the case before would be listed
        // too.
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
    // The name fits a log but it is a folder, so the listing still falls back to DAILY_LOG.
    QDir().mkpath(workdir.file("logs/X.json"));
    EXPECT_EQ(logger::list_events(logs()), QStringList{"DAILY_LOG"});
}

TEST_F(EventFilesTest, DeletesOnlyTheEventsOwnFiles) {
    // Only the first two belong to HUT. The others share a beginning or a part of the name, which
    // a loose pattern would catch.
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
    // Seen from logs, "../victim" would reach victim.json and "sub/victim" would reach
    // logs/sub/victim.adi, the two files made above. Such names are passed over without an error.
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
    // Samples of what the logger writes; a leftover must begin like one of these, or be empty, to
    // be removed.
    const QByteArray log = "[\n    {\n        \"call\": \"YB1ABC\"\n    }\n]";
    const QByteArray adif = "ADIF Export 7ZQK Logger\n<EOH>\n";
    struct File {
        const char* name;
        QByteArray bytes;
        bool removed;
    };
    // A leftover is named after a .json or .adi file plus a dot and six mixed letters and digits.
    // An empty one counts, since a save can be cut short before its first byte. So does
    // log.left(7), which is the opening bracket, the line break, four spaces and the opening
    // brace.
    const std::vector<File> files = {
        {"EV.json", log, false},
        {"EV.adi", adif, false},
        {"EV.json.Xa3kQ9", log, true},
        {"EV.json.b7TTp2", QByteArray(), true},
        {"EV.adi.Lm0pQr", adif, true},
        {"HUT_RI.json.Zz9Zz9", log.left(7), true},
        {"EV.json.backup", log, false},  // six lower-case letters: a person's copy
        {"EV.json.Ab12C", log, false},   // five characters
        {"EV.json.Ab12Cd7", log, false}, // seven characters
        {"EV.json.broken-20260505T102030Z", log, false},
        {"EV.json.journal", log, false},
        {"EV.json.Q1w2E3", "notes, not a log", false}, // not what the logger writes
        {"EV.txt.Q1w2E3", log, false},
        {"notes.txt", "x", false},
    };
    for (const File& file : files) {
        workdir.write(QStringLiteral("logs/") + QLatin1String(file.name), file.bytes);
    }
    // Four rows of the table are marked as removed.
    EXPECT_EQ(logger::remove_leftover_temporary_files(logs()), 4);
    // Looks at each file by itself, as the right count could also come from removing the wrong
    // ones.
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(workdir.exists(QStringLiteral("logs/") + QLatin1String(file.name)), !file.removed);
    }
}

TEST_F(EventFilesTest, KeepsTheTemporaryFileOfASaveGoingOnInAnotherLogger) {
    QDir().mkpath(logs());
    // One byte is enough to look like the beginning of a log, so only the lock protects this file.
    workdir.write("logs/EV.json.Xa3kQ9", "[");
    {
        // The block limits how long the lock is held: leaving it releases the lock, and the same
        // clean-up then removes the file.
        auto held = common::take_event_lock(workdir.file("logs/EV.json"));
        ASSERT_TRUE(held.ok());
        EXPECT_EQ(logger::remove_leftover_temporary_files(logs()), 0);
        EXPECT_TRUE(workdir.exists("logs/EV.json.Xa3kQ9"));
    }
    EXPECT_EQ(logger::remove_leftover_temporary_files(logs()), 1);
    EXPECT_FALSE(workdir.exists("logs/EV.json.Xa3kQ9"));
}

TEST_F(EventFilesTest, RemovesWhatInterruptedLogbooksAndExportsLeftAndNothingElse) {
    const QByteArray pdf = "%PDF-1.3\n%\xb7\xbe\xad\xaa\n1 0 obj";
    const QByteArray adif = "ADIF Export 7ZQK Logger\n<EOH>\n";
    struct File {
        const char* name;
        QByteArray bytes;
        bool removed;
    };
    // A logbook leftover is LOG_ and a name, then .pdf.tmp- and exactly eight lower-case
    // hexadecimal digits. An export leftover has the six-character suffix used for logs. Either
    // must be empty or begin with the right content.
    const std::vector<File> files = {
        {"laporan/LOG_HUT_20260505.pdf", pdf, false},
        {"laporan/LOG_HUT_20260505.pdf.tmp-0a1b2c3d", pdf, true},
        {"laporan/LOG_HUT_20260505.pdf.tmp-99999999", QByteArray(), true},
        {"laporan/LOG_HUT_20260505.pdf.tmp-0A1B2C3D", pdf, false}, // not the hexadecimal we write
        {"laporan/LOG_HUT_20260505.pdf.tmp-0a1b2c3", pdf, false},
        {"laporan/LOG_DAILY_LOG_20260101.pdf.tmp-ffffffff", pdf, true},
        {"laporan/SURAT.pdf.tmp-0a1b2c3d", pdf, false}, // not a logbook's name
        {"laporan/LOG_HUT_20260506.pdf.tmp-12345678", "notes", false},
        {"adif_exports/LOG_HUT.adi", adif, false},
        {"adif_exports/LOG_HUT.adi.Xa3kQ9", adif, true},
        {"adif_exports/LOG_HUT.adi.b7TTp2", QByteArray(), true},
        {"adif_exports/LOG_HUT.adi.backup", adif, false},
        {"adif_exports/LOG_HUT.adi.Q1w2E3", "<call:6>YB1ABC <eor>", false}, // another program's
        {"adif_exports/OTHER.adi.Xa3kQ9", adif, false},
    };
    for (const File& file : files) {
        workdir.write(QLatin1String(file.name), file.bytes);
    }
    // The table marks three files in laporan and two in adif_exports, and each call deals with its
    // own folder only.
    EXPECT_EQ(logger::remove_leftover_output_files(workdir.file("laporan")), 3);
    EXPECT_EQ(logger::remove_leftover_output_files(workdir.file("adif_exports")), 2);
    for (const File& file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(workdir.exists(QLatin1String(file.name)), !file.removed);
    }
    // A missing folder gives 0 and is not created, unlike list_events, which makes its folder.
    EXPECT_EQ(logger::remove_leftover_output_files(workdir.file("qsl_output")), 0);
    EXPECT_FALSE(workdir.exists("qsl_output"));
}

TEST_F(EventFilesTest, KeepsTheTemporaryFileOfALogbookOrExportBeingWritten) {
    QDir().mkpath(workdir.file("laporan"));
    QDir().mkpath(workdir.file("adif_exports"));
    // Another logger's clean-up runs in the middle of each write.
    int removed_meanwhile = -1;
    // The callback fills the temporary file and then runs the clean-up before the write has
    // finished, as a second logger might.
    const auto written = common::write_file_atomically_with(
        workdir.file("laporan/LOG_HUT_20260505.pdf"), [&](const QString& temporary) {
            QFile file(temporary);
            if (!file.open(QIODevice::WriteOnly) || file.write("%PDF-1.3\n") < 0) {
                return common::Status::failure(QStringLiteral("test write"));
            }
            // Closing flushes the bytes, so the clean-up meets a file with content and not an
            // empty one.
            file.close();
            removed_meanwhile = logger::remove_leftover_output_files(workdir.file("laporan"));
            return common::Status::success();
        });
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    // The count started at -1, so 0 also proves that the callback ran.
    EXPECT_EQ(removed_meanwhile, 0);
    EXPECT_EQ(workdir.read("laporan/LOG_HUT_20260505.pdf"), QByteArray("%PDF-1.3\n"));

    // The fault hook serves here as a way into the middle of the write; the write itself is still
    // expected to succeed.
    common::set_atomic_write_fault_for_testing([&](const QString&) {
        removed_meanwhile = logger::remove_leftover_output_files(workdir.file("adif_exports"));
        return QString();
    });
    const auto exported = common::write_file_atomically(workdir.file("adif_exports/LOG_HUT.adi"),
                                                        "ADIF Export 7ZQK Logger\n<EOH>\n");
    // The hook refers to this test's local variables and would outlive them, so it is taken out
    // before any ASSERT can leave the test.
    common::set_atomic_write_fault_for_testing({});
    ASSERT_TRUE(exported.ok()) << exported.error().toStdString();
    EXPECT_EQ(removed_meanwhile, 0);
    // Only the finished export is left, with no temporary file beside it.
    EXPECT_EQ(workdir.list("adif_exports"), QStringList{"LOG_HUT.adi"});
}

} // namespace
