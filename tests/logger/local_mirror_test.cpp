// SPDX-License-Identifier: GPL-3.0-or-later
// The event's local files as a station of a shared event holds them: the rows file is a cache that
// is trusted only where it fits the log, and the refused contacts are kept beside it.
#include "logger/server/local_mirror.h"
#include "tests/support/temp_workdir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using common::Json;
using logger::LocalMirror;
using logger::RowMeta;

// Tests the local copy of a shared event: the log records, a rows file that holds server details
// for each record, and the refused contacts. The first test parses rows text directly and shows
// that it is accepted as a whole or not at all. The second fills a mirror, writes it, and loads a
// second mirror from the same folder to see that order, state and refusals survive. Records and
// row details are matched by position, so both have to keep the same order.
Json record(const char* call) {
    return Json{{"date", "20260505"}, {"time", "101500"}, {"call", call}, {"band", "40M"}, {"freq", "7.135"}};
}

RowMeta server_row(const char* uuid, qint64 id) {
    return RowMeta{RowMeta::State::server, QString::fromLatin1(uuid), QStringLiteral("YB0PG1"), id, 1};
}

TEST(LocalMirror, RowsFileIsTrustedOnlyWhereItFitsTheLog) {
    const Json log = Json::array({record("YB1ONE"), record("YB1TWO")});
    const RowMeta one = server_row("6f0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11", 1);
    const RowMeta two{RowMeta::State::absent, QStringLiteral("7a0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11"),
                      QStringLiteral("YC3CCC"), 0, 2};
    // A rows file is the header, with the server identity and change number, followed by one line
    // per record in log order. Each line is made from the row details together with its record,
    // which is what lets a line be checked against the log later.
    const QByteArray good = logger::rows_file_header(QStringLiteral("srv/1"), 9) +
                            logger::rows_file_line(one, log[0]) + logger::rows_file_line(two, log[1]);
    const auto read = logger::parse_rows_file(good, log);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->identity, QStringLiteral("srv/1"));
    EXPECT_EQ(read->change, 9);
    ASSERT_EQ(read->meta.size(), 2u);
    EXPECT_EQ(read->meta[0].uuid, one.uuid);
    EXPECT_EQ(read->meta[0].id, 1);
    EXPECT_EQ(read->meta[1].state, RowMeta::State::absent);
    EXPECT_EQ(read->meta[1].station, QStringLiteral("YC3CCC"));

    // Left by a kill between the log and its rows, cut short, in another order, or of an older logger.
    const Json swapped = Json::array({log[1], log[0]});
    const Json longer = Json::array({log[0], log[1], record("YB1TRI")});
    struct Case {
        const char* what;
        QByteArray bytes;
        Json log;
    };
    // Each case breaks the match in one way: a record more than there are rows, the last line
    // short of 10 bytes, the same records swapped, or no header. In all of them the result is
    // empty as a whole, so no caller gets rows that belong to other records.
    const std::vector<Case> cases = {
        {"stale", good, longer},
        {"cut short", good.left(good.size() - 10), log},
        {"another order", good, swapped},
        {"no header", logger::rows_file_line(one, log[0]) + logger::rows_file_line(two, log[1]), log},
        {"lost", QByteArray(), log},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(logger::parse_rows_file(c.bytes, c.log).has_value());
    }
}

TEST(LocalMirror, FilesWrittenAreReadBackAndServerRowsKeepTheServersOrder) {
    test_support::TempWorkdir workdir;
    const QString logs = workdir.file(QStringLiteral("logs"));
    LocalMirror mirror(logs, QStringLiteral("HUT81"), QStringLiteral("YB0PG1"));
    mirror.load();
    mirror.identity = QStringLiteral("srv/1");
    mirror.change = 5;
    // The contacts are added in an order that differs from the expected one: a waiting contact
    // first, then server id 7, then id 3. Server rows are sorted by id and stand before the
    // waiting ones, so the list becomes 3, 7, waiting.
    mirror.add(RowMeta{RowMeta::State::waiting, QStringLiteral("9c0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11"),
                       QStringLiteral("YB0PG1"), 0, 0},
               record("YB1WAIT"));
    mirror.add(server_row("8b0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11", 7), record("YB1LATE"));
    mirror.add(server_row("6f0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11", 3), record("YB1EARLY"));
    mirror.refused().push_back(logger::RefusedContact{record("YB1DUP"), QStringLiteral("uuid"),
                                                      QStringLiteral("sudah dicatat oleh YC3CCC"),
                                                      QStringLiteral("YC3CCC")});
    // The full write comes first because the server rows were placed ahead of the waiting contact,
    // so the order changed. The later write(true) follows a single addition at the end, where what
    // is already on disk stays valid.
    ASSERT_TRUE(mirror.write(false).ok());
    ASSERT_TRUE(mirror.write_refused().ok());
    // One more at the end costs its own text.
    mirror.add(RowMeta{RowMeta::State::waiting, QStringLiteral("ad0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11"),
                       QStringLiteral("YB0PG1"), 0, 0},
               record("YB1LAST"));
    ASSERT_TRUE(mirror.write(true).ok());

    // A second mirror on the same folder knows only what reached the disk, so the checks below
    // cannot be met by values still in memory.
    LocalMirror again(logs, QStringLiteral("HUT81"), QStringLiteral("YB0PG1"));
    again.load();
    std::vector<std::string> calls;
    for (const Json& r : again.records()) {
        calls.push_back(r["call"].get<std::string>());
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"YB1EARLY", "YB1LATE", "YB1WAIT", "YB1LAST"}));
    EXPECT_EQ(again.identity, QStringLiteral("srv/1"));
    EXPECT_EQ(again.change, 5);
    // Index 1 is YB1LATE with server id 7, and find_uuid gives the same index for its uuid. This
    // shows that the row details were moved together with their records when id 3 was put in
    // front.
    EXPECT_EQ(again.meta()[1].id, 7);
    EXPECT_EQ(again.meta()[3].state, RowMeta::State::waiting);
    EXPECT_EQ(again.find_uuid(QStringLiteral("8b0c2f5e-3b1a-4c1e-9a57-0c6e4b7f2d11")), 1);
    ASSERT_EQ(again.refused().size(), 1u);
    EXPECT_EQ(again.refused()[0].first_station, QStringLiteral("YC3CCC"));
    EXPECT_EQ(again.refused()[0].record["call"], "YB1DUP");
    QFile adif(workdir.file(QStringLiteral("logs/HUT81.adi")));
    ASSERT_TRUE(adif.open(QIODevice::ReadOnly));
    // Four record ends for the four contacts of the log. The refused YB1DUP is kept in its own
    // file and must not appear in the ADIF.
    EXPECT_EQ(adif.readAll().count("<EOR>"), 4);
    EXPECT_TRUE(
        workdir.read(QStringLiteral("logs/HUT81.refused.json")).startsWith("[\n    {\n        \"date\""));
}

} // namespace
