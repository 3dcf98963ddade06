// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/log_journal.h"
#include "tests/support/temp_workdir.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Tests replacing the end of a JSON log under the protection of a journal. A write saves what it
// needs to restore the old bytes, changes the log, and removes the journal when done; a journal
// left behind means the write may not have finished. The tests capture the files in the middle of
// a write and then lay out the states a kill can leave, to see that rolling back returns the old
// log. The file names and both texts are shared by all tests.
const QString log_json = QStringLiteral("logs/EV.json");
const QString journal = QStringLiteral("logs/EV.json.journal");
// Ends in a line end and a bracket, 2 bytes. Writing at size - 2 therefore replaces just that
// closing, and `tail` starts with a comma so that the result is again a valid array.
const QByteArray before = "[\n    {\n        \"call\": \"YB1ABC\"\n    }\n]";
const QByteArray tail = ",\n    {\n        \"call\": \"YB2DEF\"\n    }\n]";

class LogJournalTest : public test_support::WorkdirTest {
protected:
    void SetUp() override {
        QDir().mkpath(QStringLiteral("logs"));
        workdir.write(log_json, before);
    }
    // The fault hook is global, so it is cleared even when a test stops early; otherwise writes in
    // later tests would fail.
    void TearDown() override { common::set_log_tail_fault_for_testing({}); }
};

TEST_F(LogJournalTest, AWriteReplacesTheTailAndLeavesNoJournal) {
    ASSERT_TRUE(common::write_log_tail(log_json, before.size() - 2, tail).ok());
    EXPECT_EQ(workdir.read(log_json), before.chopped(2) + tail);
    EXPECT_FALSE(workdir.exists(journal));
    // A shorter tail shortens the log.
    ASSERT_TRUE(common::write_log_tail(log_json, before.size() - 2, "\n]").ok());
    EXPECT_EQ(workdir.read(log_json), before);
}

// What a kill leaves at each point of a write, and what the next holder of the lock finds.
TEST_F(LogJournalTest, AWriteCutShortIsRolledBackToTheOldBytes) {
    // Stopped in the middle of the log's write: the journal is whole, the log half written.
    common::set_log_tail_fault_for_testing([](const QString&) {
        // The copies have to be taken inside the hook, because the failed write rolls itself back
        // before it returns and the half state would be gone. Returning a text makes the write
        // fail.
        QFile::copy(QStringLiteral("logs/EV.json"), QStringLiteral("logs/half.json"));
        QFile::copy(QStringLiteral("logs/EV.json.journal"), QStringLiteral("logs/half.journal"));
        return QStringLiteral("berhenti");
    });
    EXPECT_FALSE(common::write_log_tail(log_json, before.size() - 2, tail).ok());
    common::set_log_tail_fault_for_testing({});
    EXPECT_EQ(workdir.read(log_json), before) << "a failed write rolls itself back";
    const QByteArray half = workdir.read(QStringLiteral("logs/half.json"));
    const QByteArray whole_journal = workdir.read(QStringLiteral("logs/half.journal"));
    // Makes sure the hook ran after log bytes had changed; with an untouched copy the first case
    // would prove nothing.
    ASSERT_NE(half, before);

    struct Case {
        const char* what;
        QByteArray log, journal;
        QByteArray expected;
    };
    // The journal decides the outcome. A whole one restores the old bytes, even when the log had
    // already been written completely. One that is 7 bytes short is not applied, and the log is
    // right as it stands because it is changed only after the journal is whole.
    const std::vector<Case> cases = {
        {"killed in the middle of the log's write", half, whole_journal, before},
        {"killed while writing the journal, before the log", before, whole_journal.chopped(7), before},
        {"killed after the log's write, the journal not yet gone", before.chopped(2) + tail, whole_journal,
         before},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        workdir.write(log_json, c.log);
        workdir.write(journal, c.journal);
        ASSERT_TRUE(common::roll_back_log_journal(log_json).ok());
        EXPECT_EQ(workdir.read(log_json), c.expected);
        EXPECT_FALSE(workdir.exists(journal));
    }
    // Without a journal there is nothing to do.
    EXPECT_TRUE(common::roll_back_log_journal(log_json).ok());
    EXPECT_EQ(workdir.read(log_json), before);
}

} // namespace
