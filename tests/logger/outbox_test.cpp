// SPDX-License-Identifier: GPL-3.0-or-later
// The outbox file: what a station did while the server could not be reached.
#include "logger/server/outbox.h"
#include "tests/support/temp_workdir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using common::Json;
using logger::OutboxEntry;

// Takes the outbox from memory to disk: entries are turned into bytes and parsed back,
// hand-written JSON with damaged entries is parsed, and a real file is written, read and emptied.
// Entries are compared by position, so their order is part of what must survive.
TEST(Outbox, EveryKindOfEntryIsWrittenAndReadBackInOrder) {
    const Json record = {{"date", "20260505"}, {"call", "YB1ABC"}};
    // Each operation fills only what it needs: insert has a station and a record, revise a record
    // and base revision 3, remove and restore just the uuid.
    const std::vector<OutboxEntry> entries = {
        {OutboxEntry::Op::insert, QStringLiteral("6f0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11"),
         QStringLiteral("YB0PG1"), record, 0, 0},
        {OutboxEntry::Op::remove, QStringLiteral("7a0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11"), {}, {}, 0, 0},
        {OutboxEntry::Op::revise, QStringLiteral("8b0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11"), {}, record, 3, 0},
        {OutboxEntry::Op::restore, QStringLiteral("9c0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11"), {}, {}, 0, 0},
    };
    const std::vector<OutboxEntry> back = logger::parse_outbox(logger::outbox_bytes(entries));
    // Stops here on a mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ(back.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].op, entries[i].op);
        EXPECT_EQ(back[i].uuid, entries[i].uuid);
        EXPECT_EQ(back[i].station, entries[i].station);
        EXPECT_EQ(back[i].base_revision, entries[i].base_revision);
        // What comes back as the record of a remove or restore is left open.
        if (entries[i].op == OutboxEntry::Op::insert || entries[i].op == OutboxEntry::Op::revise) {
            EXPECT_EQ(back[i].record, record);
        }
    }
}

TEST(Outbox, AnOlderLoggersFileIsReadAndDamagedEntriesAreSkipped) {
    const QByteArray older = R"([
    {"op": "insert", "uuid": "6f0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11", "station": "YB0PG1", "record": {"call": "YB1ABC"}},
    {"op": "delete", "uuid": "7a0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11"},
    {"op": "insert", "uuid": "not a uuid", "station": "YB0PG1", "record": {"call": "YB1X"}},
    {"op": "insert", "uuid": "8b0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11", "station": "YB0PG1"},
    {"op": "rename", "uuid": "9c0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11"},
    42
])";
    const std::vector<OutboxEntry> entries = logger::parse_outbox(older);
    // Of six elements only the first two survive. The bad uuid, the insert without a record, the
    // unknown operation and the bare number are dropped one by one, without losing their
    // neighbours.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].record["call"], "YB1ABC");
    // The file says "delete" where the code says remove.
    EXPECT_EQ(entries[1].op, OutboxEntry::Op::remove);
    // A lone object instead of an array, or text cut short, gives an empty list.
    EXPECT_TRUE(logger::parse_outbox("{\"op\": \"insert\"}").empty());
    EXPECT_TRUE(logger::parse_outbox("[{\"op\": ").empty());
}

TEST(Outbox, AnEmptyOutboxLeavesNoFile) {
    test_support::TempWorkdir workdir;
    const QString path = logger::outbox_path(workdir.file(QStringLiteral("logs")), QStringLiteral("HUT81"));
    EXPECT_TRUE(path.endsWith(QStringLiteral("logs/HUT81.outbox")));
    const OutboxEntry entry{
        OutboxEntry::Op::remove, QStringLiteral("7a0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11"), {}, {}, 0, 0};
    ASSERT_TRUE(logger::write_outbox(path, {entry}).ok());
    EXPECT_EQ(logger::read_outbox(path).size(), 1u);
    // The file exists from the write above, so this shows that an empty list deletes it.
    ASSERT_TRUE(logger::write_outbox(path, {}).ok());
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
