// SPDX-License-Identifier: GPL-3.0-or-later
// The shared event on a real PostgreSQL server: several logger cores of several stations saving,
// removing and going offline against one event.
#include "logger/server/server_settings.h"
#include "tests/logger/server_fixture.h"

#include <QSet>
#include <QTcpServer>
#include <thread>

namespace {

using namespace server_test;
using logger::ServerRemoveReply;
using logger::ServerSaveReply;

const auto* environment = ::testing::AddGlobalTestEnvironment(new SharedServerEnvironment);

// A port on which nothing listens: a station set to it is offline.
QString unreachable_conninfo() {
    return QStringLiteral("host=127.0.0.1 port=1 dbname=station user=op connect_timeout=2");
}

TEST(EventServerSettings, PasswordsAndPlainTextToOtherHostsAreRefused) {
    struct Case {
        const char* conninfo;
        bool accepted;
        const char* sslmode;    // given to libpq, "" for none
        const char* error_part; // of the refusal
    };
    const std::vector<Case> cases = {
        {"host=10.0.0.5 dbname=hut81 user=op8a sslmode=require", true, "require", ""},
        {"host=10.0.0.5 dbname=hut81 user=op8a", true, "require", ""},
        {"host=db.example.org dbname=hut81 sslmode=verify-full", true, "verify-full", ""},
        {"host=localhost dbname=hut81", true, "", ""},
        {"host=127.0.0.1 port=5433 dbname=hut81 sslmode=disable", true, "disable", ""},
        {"host=/var/run/postgresql dbname=hut81", true, "", ""},
        {"host=10.0.0.5 dbname=hut81 sslmode=prefer", false, "", "sslmode=prefer"},
        {"service=hut81", true, "require", ""},
        {"service=hut81 sslmode=disable", false, "", "service hut81"},
        {"host=localhost hostaddr=10.0.0.5 dbname=hut81 sslmode=disable", false, "", "10.0.0.5"},
        {"host=10.0.0.5 dbname=hut81 user=op8a password=rahasia", false, "", "~/.pgpass"},
        {"host=localhost dbname=hut81 password=rahasia", false, "", "PGPASSFILE"},
        {"postgresql://op8a:rahasia@10.0.0.5/hut81", false, "", "~/.pgpass"},
        {"host=10.0.0.5 dbname='hut81", false, "", "tidak valid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conninfo);
        const auto options = logger::event_server_options(QString::fromLatin1(c.conninfo));
        ASSERT_EQ(options.ok(), c.accepted) << options.error().toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(options.error().contains(QString::fromLatin1(c.error_part)))
                << options.error().toStdString();
            EXPECT_FALSE(options.error().contains(QStringLiteral("rahasia")));
            continue;
        }
        std::string sslmode;
        for (const auto& [keyword, value] : options.value()) {
            EXPECT_NE(keyword, "password");
            if (keyword == "sslmode") {
                sslmode = value;
            }
        }
        EXPECT_EQ(sslmode, c.sslmode);
    }
}

TEST(EventServerSchema, UniqueIndexIsTheDuplicateRuleAcrossStations) {
    const QString insert = QStringLiteral(
        "INSERT INTO contacts (uuid, event, station, date, time, time_off, call, name, prov, operator, mode, "
        "band, freq, rst_s, rst_r, grid) VALUES (gen_random_uuid(), '%1', '%2', '20260505', '101010', "
        "'101020', "
        "'YB1ABC', '-', '-', 'OP', '%3', '%4', '%5', '59', '59', '') RETURNING 1");
    server().query(insert.arg(QStringLiteral("RULE"), QStringLiteral("YA1AAA"), QStringLiteral("SSB"),
                              QStringLiteral("40M"), QStringLiteral("7.135")));
    struct Case {
        const char *event, *station, *mode, *band, *freq;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"RULE", "YB2BBB", "SSB", "40M", "7.135", false}, // another station
        {"RULE", "YA1AAA", "CW", "40M", "7.135", false},  // the mode plays no part
        {"RULE", "YB2BBB", "SSB", "40M", "7.1350", true}, // frequency text differs
        {"RULE", "YB2BBB", "SSB", "20M", "7.135", true},  // band differs
        {"OTHER", "YB2BBB", "SSB", "40M", "7.135", true}, // another event
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.event) + " " + c.mode + " " + c.band + " " + c.freq);
        const QString out = server().query(insert.arg(
            QString::fromLatin1(c.event), QString::fromLatin1(c.station), QString::fromLatin1(c.mode),
            QString::fromLatin1(c.band), QString::fromLatin1(c.freq)));
        EXPECT_EQ(out == QStringLiteral("1"), c.accepted) << server().last_query_error().toStdString();
    }
}

TEST(EventServerSchema, LoggerRoleMayReadAddAndRemoveOnly) {
    const QString as_op = QStringLiteral("SET ROLE op; ");
    server().query(as_op + QStringLiteral("UPDATE contacts SET call = 'X'"));
    EXPECT_TRUE(server().last_query_error().contains(QStringLiteral("permission denied")))
        << server().error().toStdString();
    server().query(as_op + QStringLiteral("UPDATE schema_version SET version = 2"));
    EXPECT_TRUE(server().last_query_error().contains(QStringLiteral("permission denied")));
    server().query(as_op +
                   QStringLiteral("INSERT INTO contacts (uuid, event, station, date, time, time_off, call, "
                                  "name, prov, operator, mode, band, freq, rst_s, rst_r, grid, inserted_at) "
                                  "VALUES (gen_random_uuid(), 'R', 'S', '', '', '', '', '', '', '', '', '', "
                                  "'', '', '', '', now())"));
    EXPECT_TRUE(server().last_query_error().contains(QStringLiteral("permission denied")));
    EXPECT_EQ(server().query(as_op + QStringLiteral("SELECT count(*) >= 0 FROM contacts")),
              QStringLiteral("t"));
}

TEST(EventServerLink, ThreeStationsSavingAtOnceKeepOneEvent) {
    const QString event = QStringLiteral("RAME");
    Station a(QStringLiteral("YA1AAA"), event, server().conninfo());
    Station b(QStringLiteral("YB2BBB"), event, server().conninfo());
    Station c(QStringLiteral("YC3CCC"), event, server().conninfo());
    std::vector<Station*> stations = {&a, &b, &c};
    ASSERT_TRUE(
        wait_until([&] { return a.status().connected && b.status().connected && c.status().connected; }));

    constexpr int per_station = 300;
    for (int i = 0; i < per_station; ++i) {
        for (size_t s = 0; s < stations.size(); ++s) {
            const QString call =
                QStringLiteral("Y%1%2").arg(QChar('D' + static_cast<int>(s))).arg(i, 4, 10, QChar('0'));
            stations[s]->save(contact_record(call));
        }
    }
    for (Station* s : stations) {
        ASSERT_TRUE(s->wait_for_saves(per_station));
        for (const ServerSaveReply& reply : s->saves) {
            EXPECT_EQ(reply.kind, ServerSaveReply::Kind::saved) << reply.error.toStdString();
        }
    }
    ASSERT_TRUE(
        wait_until([&] { return a.log_size() == 900 && b.log_size() == 900 && c.log_size() == 900; }));

    EXPECT_EQ(server().query(QStringLiteral("SELECT count(*), count(DISTINCT (call, date, band, freq)), "
                                            "count(DISTINCT station) FROM contacts WHERE event = 'RAME'")),
              QStringLiteral("900|900|3"));
    const Json on_server = server_records(event);
    for (Station* s : stations) {
        EXPECT_EQ(s->log(), on_server);
        EXPECT_TRUE(wait_until([&] { return s->status().contacts == 900 && s->status().stations == 3; }));
        QFile adif(s->file(QStringLiteral(".adi")));
        ASSERT_TRUE(adif.open(QIODevice::ReadOnly));
        EXPECT_EQ(adif.readAll().count("<EOR>"), 900);
    }
    QFile first(a.file(QStringLiteral(".json"))), second(b.file(QStringLiteral(".json")));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), second.readAll());
}

TEST(EventServerLink, SameContactFromTwoStationsAtOnceIsSavedOnceAndNamesTheFirst) {
    const QString event = QStringLiteral("REBUTAN");
    Station a(QStringLiteral("YA1AAA"), event, server().conninfo());
    Station b(QStringLiteral("YB2BBB"), event, server().conninfo());
    ASSERT_TRUE(wait_until([&] { return a.status().connected && b.status().connected; }));
    constexpr int count = 40;
    for (int i = 0; i < count; ++i) {
        const Json record = contact_record(QStringLiteral("YB9%1").arg(i, 3, 10, QChar('0')));
        a.save(record);
        b.save(record);
    }
    ASSERT_TRUE(a.wait_for_saves(count) && b.wait_for_saves(count));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const ServerSaveReply& ra = a.saves[static_cast<size_t>(i)];
        const ServerSaveReply& rb = b.saves[static_cast<size_t>(i)];
        const bool a_first = ra.kind == ServerSaveReply::Kind::saved;
        EXPECT_NE(a_first, rb.kind == ServerSaveReply::Kind::saved);
        const ServerSaveReply& refused = a_first ? rb : ra;
        EXPECT_EQ(refused.kind, ServerSaveReply::Kind::duplicate);
        EXPECT_EQ(refused.duplicate_station, a_first ? QStringLiteral("YA1AAA") : QStringLiteral("YB2BBB"));
        EXPECT_EQ(refused.duplicate_time, QStringLiteral("102030"));
    }
    EXPECT_EQ(server().query(QStringLiteral("SELECT count(*) FROM contacts WHERE event = 'REBUTAN'")),
              QString::number(count));
    ASSERT_TRUE(wait_until([&] { return a.log_size() == count && b.log_size() == count; }));
    EXPECT_EQ(a.log(), server_records(event));
    EXPECT_EQ(b.log(), server_records(event));
}

TEST(EventServerLink, RemovalDeletesTheRowEverywhere) {
    const QString event = QStringLiteral("HAPUS");
    Station a(QStringLiteral("YA1AAA"), event, server().conninfo());
    Station b(QStringLiteral("YB2BBB"), event, server().conninfo());
    ASSERT_TRUE(wait_until([&] { return a.status().connected && b.status().connected; }));
    a.save(contact_record(QStringLiteral("YB1ONE")));
    a.save(contact_record(QStringLiteral("YB1TWO")));
    ASSERT_TRUE(a.wait_for_saves(2));
    ASSERT_TRUE(wait_until([&] { return b.log_size() == 2; }));

    // A row that is no longer what the table showed is left alone.
    b.link.remove(
        0,
        logger::RowIdentity{QStringLiteral("YB1TWO"), QStringLiteral("20260505"), QStringLiteral("102030")},
        1);
    ASSERT_TRUE(wait_until([&] { return b.removals.size() == 1; }));
    EXPECT_EQ(b.removals[0].kind, ServerRemoveReply::Kind::stale);

    b.link.remove(
        0,
        logger::RowIdentity{QStringLiteral("YB1ONE"), QStringLiteral("20260505"), QStringLiteral("102030")},
        2);
    ASSERT_TRUE(wait_until([&] { return b.removals.size() == 2; }));
    EXPECT_EQ(b.removals[1].kind, ServerRemoveReply::Kind::removed);
    EXPECT_EQ(
        server().query(QStringLiteral("SELECT string_agg(call, ',') FROM contacts WHERE event = 'HAPUS'")),
        QStringLiteral("YB1TWO"));
    ASSERT_TRUE(wait_until([&] { return a.log_size() == 1; }));
    EXPECT_EQ(a.log(), server_records(event));
    EXPECT_EQ(b.log(), server_records(event));
}

TEST(EventServerLink, ServerStoppedMidRunLosesNothing) {
    const QString event = QStringLiteral("PADAM");
    Station a(QStringLiteral("YA1AAA"), event, server().conninfo());
    ASSERT_TRUE(wait_until([&] { return a.status().connected; }));
    for (int i = 0; i < 5; ++i) {
        a.save(contact_record(QStringLiteral("YB1%1").arg(i)));
    }
    ASSERT_TRUE(a.wait_for_saves(5));

    ASSERT_TRUE(server().stop());
    for (int i = 5; i < 10; ++i) {
        a.save(contact_record(QStringLiteral("YB1%1").arg(i)));
    }
    ASSERT_TRUE(a.wait_for_saves(10));
    for (size_t i = 5; i < 10; ++i) {
        EXPECT_EQ(a.saves[i].kind, ServerSaveReply::Kind::queued) << i;
    }
    // Offline, the duplicate rule still holds against the whole event as this station knows it.
    a.save(contact_record(QStringLiteral("YB12")));
    ASSERT_TRUE(a.wait_for_saves(11));
    EXPECT_EQ(a.saves[10].kind, ServerSaveReply::Kind::duplicate);
    EXPECT_EQ(a.saves[10].duplicate_station, QStringLiteral("YA1AAA"));
    // Removals offline: a server row is queued by its UUID, a waiting contact leaves the outbox.
    const auto identity = [](const char* call) {
        return logger::RowIdentity{QString::fromLatin1(call), QStringLiteral("20260505"),
                                   QStringLiteral("102030")};
    };
    a.link.remove(0, identity("YB10"), 1);
    ASSERT_TRUE(wait_until([&] { return a.removals.size() == 1; }));
    EXPECT_EQ(a.removals[0].kind, ServerRemoveReply::Kind::queued);
    a.link.remove(8, identity("YB19"), 2);
    ASSERT_TRUE(wait_until([&] { return a.removals.size() == 2; }));
    EXPECT_EQ(a.removals[1].kind, ServerRemoveReply::Kind::removed);

    // Four contacts and one removal wait; the log holds the eight contacts left.
    ASSERT_TRUE(wait_until([&] { return a.status().waiting == 5 && a.log_size() == 8; }));
    EXPECT_FALSE(a.status().connected);
    const Json outbox = read_json(a.file(QStringLiteral(".outbox")));
    ASSERT_TRUE(outbox.is_array());
    ASSERT_EQ(outbox.size(), 5u);
    EXPECT_EQ(outbox[0]["record"]["call"], "YB15");
    EXPECT_EQ(outbox[4]["op"], "delete");

    ASSERT_TRUE(server().start());
    ASSERT_TRUE(wait_until([&] { return a.status().connected && a.status().waiting == 0; }));
    EXPECT_FALSE(QFile::exists(a.file(QStringLiteral(".outbox"))));
    EXPECT_EQ(server().query(QStringLiteral(
                  "SELECT string_agg(call, ',' ORDER BY id) FROM contacts WHERE event = 'PADAM'")),
              QStringLiteral("YB11,YB12,YB13,YB14,YB15,YB16,YB17,YB18"));
    EXPECT_TRUE(wait_until([&] { return a.log() == server_records(event); }));
}

TEST(EventServerLink, SaveDuringASlowConnectionAttemptGoesToTheOutboxAtOnce) {
    // Takes the connection and never answers, as a server behind a dead link does.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    Station a(QStringLiteral("YA1AAA"), QStringLiteral("LAMBAT"),
              QStringLiteral("host=127.0.0.1 port=%1 dbname=station user=op").arg(silent.serverPort()));
    a.save(contact_record(QStringLiteral("YB1CEPAT")));
    ASSERT_TRUE(a.wait_for_saves(1));
    EXPECT_EQ(a.saves[0].kind, ServerSaveReply::Kind::queued);
    // The attempt (five seconds at most) has not even failed yet.
    EXPECT_TRUE(a.status().error.isEmpty());
    EXPECT_TRUE(wait_until([&] { return a.status().waiting == 1 && a.log_size() == 1; }));
}

TEST(EventServerLink, OutboxDuplicateIsKeptMarkedAndListedOnce) {
    const QString event = QStringLiteral("ANTRE");
    Station a(QStringLiteral("YA1AAA"), event, server().conninfo());
    Station c(QStringLiteral("YC3CCC"), event, unreachable_conninfo());
    ASSERT_TRUE(wait_until([&] { return a.status().connected && !c.status().error.isEmpty(); }));
    c.save(contact_record(QStringLiteral("YB1SAMA"), QStringLiteral("111111")));
    c.save(contact_record(QStringLiteral("YB1BEDA")));
    c.save(contact_record(QStringLiteral("YB2SAMA"), QStringLiteral("111111")));
    ASSERT_TRUE(c.wait_for_saves(3));
    a.save(contact_record(QStringLiteral("YB1SAMA")));
    a.save(contact_record(QStringLiteral("YB2SAMA")));
    ASSERT_TRUE(a.wait_for_saves(2));

    c.open(server().conninfo());
    ASSERT_TRUE(wait_until([&] { return c.status().connected && c.status().waiting == 0; }));
    ASSERT_EQ(c.refused.size(), 1u);
    ASSERT_EQ(c.refused[0].size(), 2);
    EXPECT_TRUE(c.refused[0][0].startsWith(QStringLiteral("YB1SAMA 20260505 111111")))
        << c.refused[0][0].toStdString();
    EXPECT_TRUE(c.refused[0][0].contains(QStringLiteral("YA1AAA")));

    // Server rows first, in the server's order, then the two kept ones, marked.
    ASSERT_TRUE(wait_until([&] { return c.log_size() == 5 && c.log()[0]["time"] == "102030"; }));
    const Json log = c.log();
    ASSERT_EQ(log.size(), 5u);
    std::vector<std::string> calls;
    for (const Json& r : log) {
        calls.push_back(r["call"].get<std::string>());
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"YB1SAMA", "YB2SAMA", "YB1BEDA", "YB1SAMA", "YB2SAMA"}));
    EXPECT_EQ(log[3]["time"], "111111");
    EXPECT_EQ(c.status().refused_positions, (std::vector<qsizetype>{3, 4}));
    EXPECT_EQ(c.status().contacts, 3);

    // The marks survive a restart, and the refused contacts are not sent again.
    c.link.close();
    c.refused.clear();
    c.open(server().conninfo());
    ASSERT_TRUE(wait_until([&] { return c.status().connected; }));
    EXPECT_EQ(c.status().refused_positions, (std::vector<qsizetype>{3, 4}));
    EXPECT_TRUE(c.refused.empty());
    EXPECT_EQ(c.log_size(), 5u);
}

TEST(EventServerLink, ContactsLoggedBeforeTheServerAreSentUp) {
    const QString event = QStringLiteral("PINDAH");
    Station a(QStringLiteral("YA1AAA"), event, unreachable_conninfo());
    ASSERT_TRUE(wait_until([&] { return !a.status().error.isEmpty(); }));
    a.link.close();
    QDir().mkpath(a.logs_dir());
    Json local =
        Json::array({contact_record(QStringLiteral("YB1LAMA")), contact_record(QStringLiteral("YB2LAMA"))});
    QFile file(a.file(QStringLiteral(".json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(common::to_house_json_bytes(local));
    file.close();

    a.open(server().conninfo());
    ASSERT_TRUE(wait_until([&] { return a.status().connected && a.status().waiting == 0; }));
    EXPECT_EQ(server_records(event), local);
    EXPECT_EQ(a.log(), local);
    EXPECT_EQ(a.status().stations, 1);
}

TEST(EventServerLink, LostRowsFileNeitherDoublesNorDropsAWaitingContact) {
    const QString event = QStringLiteral("HILANG");
    Station a(QStringLiteral("YA1AAA"), event, unreachable_conninfo());
    ASSERT_TRUE(wait_until([&] { return !a.status().error.isEmpty(); }));
    a.save(contact_record(QStringLiteral("YB1TUNGGU")));
    ASSERT_TRUE(a.wait_for_saves(1));
    a.link.close();
    ASSERT_TRUE(QFile::remove(a.file(QStringLiteral(".server"))));

    a.open(server().conninfo());
    ASSERT_TRUE(wait_until([&] { return a.status().connected && a.status().waiting == 0; }));
    EXPECT_TRUE(a.refused.empty());
    EXPECT_EQ(server_records(event), Json::array({contact_record(QStringLiteral("YB1TUNGGU"))}));
    EXPECT_EQ(a.log(), server_records(event));
}

TEST(EventServerLink, WrongSchemaVersionIsSaidPlainly) {
    ASSERT_TRUE(server().create_event_database(QStringLiteral("lama")));
    server().query(QStringLiteral("UPDATE schema_version SET version = 99"), QStringLiteral("lama"));
    Station a(QStringLiteral("YA1AAA"), QStringLiteral("X"), server().conninfo(QStringLiteral("lama")));
    ASSERT_TRUE(wait_until([&] { return !a.status().error.isEmpty(); }));
    EXPECT_FALSE(a.status().connected);
    EXPECT_TRUE(a.status().fatal);
    EXPECT_EQ(a.status().error,
              QStringLiteral("versi skema server 99, logger ini memerlukan versi 1 (server/schema.sql)"));
    const auto probed =
        logger::probe_event_server(server().conninfo(QStringLiteral("lama")), QStringLiteral("X"));
    EXPECT_FALSE(probed.ok());
    EXPECT_EQ(probed.error(), a.status().error);
}

} // namespace
