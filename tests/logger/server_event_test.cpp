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
        // Mistyped with a password in it: libpq's message quotes the string, the box masks it.
        {"postgresql://op8a:rahasia @10.0.0.5/hut81", false, "", "~/.pgpass"},
        {"postgresql://op8a:rahasia@[10.0.0.5/hut81", false, "", "postgresql://op8a:*****@[10.0.0.5"},
        {"postgresql://op8a:rah%zzsia@10.0.0.5/hut81", false, "", "token: \"*****\""},
        {"postgresql://op8a@10.0.0.5/hut81?sslmode=disable&password=rahasia&x=%zz", false, "", "tidak valid"},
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

// libpq dials PGHOSTADDR whatever the host is called: a plain-text setting for "localhost" with it
// set elsewhere is refused, and the connection made is checked again once made.
TEST(EventServerSettings, HostAddressFromTheEnvironmentCountsToo) {
    qputenv("PGHOSTADDR", "10.0.0.5");
    const auto options =
        logger::event_server_options(QStringLiteral("host=localhost dbname=hut81 sslmode=disable"));
    qunsetenv("PGHOSTADDR");
    ASSERT_FALSE(options.ok());
    EXPECT_TRUE(options.error().contains(QStringLiteral("10.0.0.5"))) << options.error().toStdString();
    EXPECT_TRUE(
        logger::event_server_options(QStringLiteral("host=localhost dbname=hut81 sslmode=disable")).ok());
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

// An insert of one contact as the role of `station`, into `event`, under the name `as_station`.
QString insert_as(const QString& login, const QString& event, const QString& as_station,
                  const QString& call) {
    return server().query(
        QStringLiteral(
            "SET ROLE %1; INSERT INTO contacts (uuid, event, station, date, time, time_off, call, name, "
            "prov, operator, mode, band, freq, rst_s, rst_r, grid) VALUES (gen_random_uuid(), '%2', "
            "'%3', '20260505', '101010', '101020', '%4', '-', '-', 'OP', 'SSB', '40M', '7.135', '59', "
            "'59', '') RETURNING 1")
            .arg(login, event, as_station, call));
}

TEST(EventServerRights, EachLoginLogsForItsOwnStationAndEventsOnly) {
    const QString a =
        server().station_login(QStringLiteral("YA1HAK"), QStringLiteral("station"), QStringLiteral("{HAK}"));
    const QString b =
        server().station_login(QStringLiteral("YB2HAK"), QStringLiteral("station"), QStringLiteral("{HAK}"));
    // Stations connected while another station's login tries what it may not.
    Station sa(QStringLiteral("YA1HAK"), QStringLiteral("HAK"));
    Station sb(QStringLiteral("YB2HAK"), QStringLiteral("HAK"));
    ASSERT_TRUE(wait_until([&] { return sa.status().connected && sb.status().connected; }));
    sa.save(contact_record(QStringLiteral("YB1SATU")));
    sb.save(contact_record(QStringLiteral("YB1DUA")));
    ASSERT_TRUE(sa.wait_for_saves(1) && sb.wait_for_saves(1));
    ASSERT_EQ(insert_as(QStringLiteral("op"), QStringLiteral("LAIN"), QStringLiteral("YC3LAIN"),
                        QStringLiteral("YB1LAIN")),
              QStringLiteral("1"));
    ASSERT_TRUE(wait_until([&] { return sa.log_size() == 2 && sb.log_size() == 2; }));
    const Json before = sa.log();

    struct Case {
        const char* what;
        QString sql;
        const char* refusal; // part of the server's error; empty: no error, `output` expected
        const char* output;
    };
    const QString as_b = QStringLiteral("SET ROLE %1; ").arg(b);
    const std::vector<Case> cases = {
        {"delete", as_b + QStringLiteral("DELETE FROM contacts WHERE station = 'YA1HAK'"),
         "permission denied", ""},
        {"truncate", as_b + QStringLiteral("TRUNCATE contacts"), "permission denied", ""},
        {"impersonate",
         as_b + QStringLiteral("INSERT INTO contacts (uuid, event, station, date, time, time_off, "
                               "call, name, prov, operator, mode, band, freq, rst_s, rst_r, grid) "
                               "VALUES (gen_random_uuid(), 'HAK', 'YA1HAK', '1', '1', '1', 'X', '', "
                               "'', '', '', '', '', '', '', '')"),
         "row-level security", ""},
        {"another event",
         as_b + QStringLiteral("INSERT INTO contacts (uuid, event, station, date, time, time_off, "
                               "call, name, prov, operator, mode, band, freq, rst_s, rst_r, grid) "
                               "VALUES (gen_random_uuid(), 'LAIN', 'YB2HAK', '1', '1', '1', 'X', "
                               "'', '', '', '', '', '', '', '', '')"),
         "row-level security", ""},
        {"read another event", as_b + QStringLiteral("SELECT count(*) FROM contacts WHERE event = 'LAIN'"),
         "", "0"},
        {"remove another station's",
         as_b + QStringLiteral("UPDATE contacts SET removed_at = now() WHERE "
                               "station = 'YA1HAK' RETURNING 1"),
         "", ""},
        {"move a row to itself", as_b + QStringLiteral("UPDATE contacts SET station = 'YB2HAK'"),
         "permission denied", ""},
        {"forge who removed", as_b + QStringLiteral("UPDATE contacts SET removed_login = 'op'"),
         "permission denied", ""},
        {"the schema version", as_b + QStringLiteral("UPDATE schema_version SET version = 3"),
         "permission denied", ""},
        {"another login's binding",
         as_b + QStringLiteral("SELECT string_agg(login, ',') FROM station_logins"), "", "yb2hak"},
        {"bind itself elsewhere", as_b + QStringLiteral("UPDATE station_logins SET station = 'YA1HAK'"),
         "permission denied", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = server().query(c.sql);
        if (*c.refusal != '\0') {
            EXPECT_TRUE(server().last_query_error().contains(QString::fromLatin1(c.refusal)))
                << server().last_query_error().toStdString();
        } else {
            EXPECT_TRUE(server().last_query_error().isEmpty()) << server().last_query_error().toStdString();
            EXPECT_EQ(out, QString::fromLatin1(c.output));
        }
    }
    EXPECT_EQ(server().query(QStringLiteral("SELECT count(*) FROM contacts WHERE removed_at IS NULL")),
              server().query(QStringLiteral("SELECT count(*) FROM contacts")));

    // What a station may do, the server says who did it; an organiser may do everything.
    EXPECT_EQ(server().query(QStringLiteral("SET ROLE %1; UPDATE contacts SET removed_at = now(), "
                                            "removed_station = 'X' WHERE call = 'YB1SATU' RETURNING "
                                            "removed_station, removed_login")
                                 .arg(a)),
              QString());
    EXPECT_TRUE(server().last_query_error().contains(QStringLiteral("permission denied")));
    EXPECT_EQ(
        server().query(QStringLiteral("SET ROLE %1; UPDATE contacts SET removed_at = now() WHERE call = "
                                      "'YB1SATU' RETURNING removed_station, removed_login")
                           .arg(a)),
        QStringLiteral("YA1HAK|%1").arg(a));
    EXPECT_EQ(server().query(
                  QStringLiteral("SET ROLE op; UPDATE contacts SET removed_at = NULL WHERE call = "
                                 "'YB1SATU' RETURNING changed_station, changed_login, removed_at IS NULL")),
              QStringLiteral("op|op|t"));

    // Nothing the refused attempts tried reached a station; a removal and its undoing did, and went.
    EXPECT_TRUE(wait_until([&] { return sa.log() == before && sb.log() == before; }));
    EXPECT_EQ(sa.log(), server_records(QStringLiteral("HAK")));
}

// A role without any right on the event, as anyone who can log in to the server has.
TEST(EventServerRights, ForgedNotificationsChangeNothing) {
    server().query(QStringLiteral("CREATE ROLE tamu LOGIN"), QStringLiteral("postgres"));
    Station a(QStringLiteral("YA1AAA"), QStringLiteral("PALSU"));
    Station b(QStringLiteral("YB2BBB"), QStringLiteral("PALSU"));
    ASSERT_TRUE(wait_until([&] { return a.status().connected && b.status().connected; }));
    for (int i = 0; i < 5; ++i) {
        a.save(contact_record(QStringLiteral("YB1P%1").arg(i)));
    }
    ASSERT_TRUE(a.wait_for_saves(5));
    ASSERT_TRUE(wait_until([&] { return b.log_size() == 5; }));
    const QStringList uuids =
        server()
            .query(QStringLiteral("SELECT string_agg(uuid::text, ',') FROM contacts WHERE event = 'PALSU'"))
            .split(QLatin1Char(','));
    QStringList notes;
    for (int i = 0; i < 50; ++i) {
        const QString uuid = i % 2 == 0
                                 ? uuids[i % uuids.size()]
                                 : QStringLiteral("00000000-0000-0000-0000-%1").arg(i, 12, 10, QChar('0'));
        const QString payload =
            i % 5 == 4
                ? QStringLiteral("not json %1").arg(i)
                : QStringLiteral(R"({"op": "%1", "id": %2, "uuid": "%3", "event": "PALSU", "change": %4})")
                      .arg(i % 3 == 0 ? QStringLiteral("insert") : QStringLiteral("delete"))
                      .arg(i % 4 == 0 ? -i : i * 1000)
                      .arg(uuid)
                      .arg(1'000'000 + i);
        notes.append(QStringLiteral("SELECT pg_notify('station_contacts', '%1');").arg(payload));
    }
    server().query(QStringLiteral("SET ROLE tamu; ") + notes.join(QLatin1Char(' ')));
    ASSERT_TRUE(server().last_query_error().isEmpty()) << server().last_query_error().toStdString();
    // A real change after the forged ones: when it has arrived, the forged ones were read too.
    b.save(contact_record(QStringLiteral("YB2NYATA")));
    ASSERT_TRUE(b.wait_for_saves(1));
    ASSERT_TRUE(wait_until([&] { return a.log_size() == 6; }));
    EXPECT_EQ(a.log(), server_records(QStringLiteral("PALSU")));
    EXPECT_EQ(b.log(), server_records(QStringLiteral("PALSU")));
    EXPECT_TRUE(a.status().error.isEmpty()) << a.status().error.toStdString();
}

TEST(EventServerLink, ThreeStationsSavingAtOnceKeepOneEvent) {
    const QString event = QStringLiteral("RAME");
    Station a(QStringLiteral("YA1AAA"), event);
    Station b(QStringLiteral("YB2BBB"), event);
    Station c(QStringLiteral("YC3CCC"), event);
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
    Station a(QStringLiteral("YA1AAA"), event);
    Station b(QStringLiteral("YB2BBB"), event);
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

TEST(EventServerLink, RemovalIsAMarkOnTheRowThatEveryStationReadsAndThatCanBeUndone) {
    const QString event = QStringLiteral("HAPUS");
    Station a(QStringLiteral("YA1AAA"), event);
    Station b(QStringLiteral("YB2BBB"), event);
    ASSERT_TRUE(wait_until([&] { return a.status().connected && b.status().connected; }));
    a.save(contact_record(QStringLiteral("YB1ONE")));
    a.save(contact_record(QStringLiteral("YB1TWO")));
    ASSERT_TRUE(a.wait_for_saves(2));
    ASSERT_TRUE(wait_until([&] { return b.log_size() == 2; }));
    const auto identity = [](const char* call) {
        return logger::RowIdentity{QString::fromLatin1(call), QStringLiteral("20260505"),
                                   QStringLiteral("102030")};
    };

    // A row that is no longer what the table showed is left alone.
    b.link.remove(0, identity("YB1TWO"), 1);
    ASSERT_TRUE(wait_until([&] { return b.removals.size() == 1; }));
    EXPECT_EQ(b.removals[0].kind, ServerRemoveReply::Kind::stale);
    // Another station's contact: the server refuses, and the box can say why.
    b.link.remove(0, identity("YB1ONE"), 2);
    ASSERT_TRUE(wait_until([&] { return b.removals.size() == 2; }));
    EXPECT_EQ(b.removals[1].kind, ServerRemoveReply::Kind::failed);
    EXPECT_TRUE(b.removals[1].error.startsWith(QStringLiteral("QSO ini dicatat oleh YA1AAA")))
        << b.removals[1].error.toStdString();
    EXPECT_EQ(b.log_size(), 2u);

    a.link.remove(0, identity("YB1ONE"), 3);
    ASSERT_TRUE(wait_until([&] { return a.removals.size() == 1; }));
    EXPECT_EQ(a.removals[0].kind, ServerRemoveReply::Kind::removed);
    EXPECT_EQ(server().query(QStringLiteral("SELECT call, removed_station, removed_login FROM contacts WHERE "
                                            "event = 'HAPUS' AND removed_at IS NOT NULL")),
              QStringLiteral("YB1ONE|YA1AAA|ya1aaa"));
    ASSERT_TRUE(wait_until([&] { return b.log_size() == 1; }));
    EXPECT_EQ(a.log(), server_records(event));
    EXPECT_EQ(b.log(), server_records(event));

    // The removed rows, and the undoing of one: it comes back to every station.
    std::vector<logger::ServerRow> listed;
    QObject::connect(
        &a.link, &logger::EventServerLink::removed_listed,
        [&](quint64, const std::vector<logger::ServerRow>& rows, const QString&) { listed = rows; });
    a.link.list_removed(4);
    ASSERT_TRUE(wait_until([&] { return !listed.empty(); }));
    EXPECT_EQ(listed[0].record["call"], "YB1ONE");
    EXPECT_TRUE(listed[0].removed);
    a.link.restore(listed[0].uuid, 5);
    ASSERT_TRUE(wait_until([&] { return a.revisions.size() == 1; }));
    EXPECT_EQ(a.revisions[0].kind, logger::ServerRevisionReply::Kind::applied)
        << a.revisions[0].error.toStdString();
    ASSERT_TRUE(wait_until([&] { return a.log_size() == 2 && b.log_size() == 2; }));
    EXPECT_EQ(a.log(), server_records(event));
    EXPECT_EQ(b.log(), server_records(event));
    EXPECT_EQ(b.log()[0]["call"], "YB1ONE"); // in its place of the server's order
}

TEST(EventServerLink, RevisionIsAppliedOrAnsweredWithTheServersRow) {
    const QString event = QStringLiteral("UBAH");
    Station a(QStringLiteral("YA1AAA"), event);
    Station b(QStringLiteral("YB2BBB"), event);
    ASSERT_TRUE(wait_until([&] { return a.status().connected && b.status().connected; }));
    a.save(contact_record(QStringLiteral("YB1ONE")));
    ASSERT_TRUE(a.wait_for_saves(1));
    ASSERT_TRUE(
        wait_until([&] { return a.status().rows && a.status().rows->size() == 1 && b.log_size() == 1; }));
    const logger::ServerRowInfo row = a.status().rows->front();
    EXPECT_EQ(row.revision, 1);
    EXPECT_EQ(row.state, logger::RowMeta::State::server);

    Json corrected = contact_record(QStringLiteral("YB1ONE"));
    corrected["name"] = "BUDI SANTOSO";
    a.link.revise(row.uuid, corrected, 1, 1);
    ASSERT_TRUE(wait_until([&] { return a.revisions.size() == 1; }));
    EXPECT_EQ(a.revisions[0].kind, logger::ServerRevisionReply::Kind::applied)
        << a.revisions[0].error.toStdString();
    EXPECT_EQ(a.revisions[0].row.revision, 2);
    ASSERT_TRUE(wait_until([&] { return b.log() == Json::array({corrected}); }));
    // The station that sent it takes it into its files from the change feed too, in its own time.
    EXPECT_TRUE(wait_until([&] { return a.log() == Json::array({corrected}); })) << a.log().dump();

    // Started from revision 1, which is no longer the server's: nothing changes, and the answer says
    // who changed it and how it is now.
    Json stale = contact_record(QStringLiteral("YB1ONE"));
    stale["prov"] = "BANTEN";
    a.link.revise(row.uuid, stale, 1, 2);
    ASSERT_TRUE(wait_until([&] { return a.revisions.size() == 2; }));
    const logger::ServerRevisionReply& conflict = a.revisions[1];
    EXPECT_EQ(conflict.kind, logger::ServerRevisionReply::Kind::conflict);
    EXPECT_EQ(conflict.row.record, corrected);
    EXPECT_EQ(conflict.row.revision, 2);
    EXPECT_EQ(conflict.row.changed_station, QStringLiteral("YA1AAA"));
    EXPECT_EQ(conflict.row.changed_login, QStringLiteral("ya1aaa"));
    EXPECT_EQ(a.log(), Json::array({corrected}));

    // Another station's contact is refused by the server.
    b.link.revise(row.uuid, stale, 2, 3);
    ASSERT_TRUE(wait_until([&] { return b.revisions.size() == 1; }));
    EXPECT_EQ(b.revisions[0].kind, logger::ServerRevisionReply::Kind::failed);

    // Offline, it waits in the outbox and is answered when sent.
    ASSERT_TRUE(server().stop());
    Json late = corrected;
    late["grid"] = "OI33";
    a.link.revise(row.uuid, late, 2, 4);
    ASSERT_TRUE(wait_until([&] { return a.revisions.size() == 3; }));
    EXPECT_EQ(a.revisions[2].kind, logger::ServerRevisionReply::Kind::queued);
    ASSERT_TRUE(wait_until([&] { return a.log() == Json::array({late}); }));
    ASSERT_TRUE(server().start());
    ASSERT_TRUE(wait_until([&] { return a.revisions.size() == 4; }));
    EXPECT_EQ(a.revisions[3].kind, logger::ServerRevisionReply::Kind::applied);
    EXPECT_EQ(a.revisions[3].request, 4u);
    EXPECT_TRUE(wait_until([&] { return b.log() == Json::array({late}); }));
    EXPECT_EQ(server_records(event), Json::array({late}));
}

TEST(EventServerLink, ServerStoppedMidRunLosesNothing) {
    const QString event = QStringLiteral("PADAM");
    Station a(QStringLiteral("YA1AAA"), event);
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
    EXPECT_EQ(server().query(QStringLiteral("SELECT string_agg(call, ',' ORDER BY id) FROM contacts WHERE "
                                            "event = 'PADAM' AND removed_at IS NULL")),
              QStringLiteral("YB11,YB12,YB13,YB14,YB15,YB16,YB17,YB18"));
    EXPECT_EQ(server().query(QStringLiteral(
                  "SELECT call FROM contacts WHERE event = 'PADAM' AND removed_at IS NOT NULL")),
              QStringLiteral("YB10"));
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
    Station a(QStringLiteral("YA1AAA"), event);
    Station c(QStringLiteral("YC3CCC"), event, unreachable_conninfo());
    ASSERT_TRUE(wait_until([&] { return a.status().connected && !c.status().error.isEmpty(); }));
    c.save(contact_record(QStringLiteral("YB1SAMA"), QStringLiteral("111111")));
    c.save(contact_record(QStringLiteral("YB1BEDA")));
    c.save(contact_record(QStringLiteral("YB2SAMA"), QStringLiteral("111111")));
    ASSERT_TRUE(c.wait_for_saves(3));
    a.save(contact_record(QStringLiteral("YB1SAMA")));
    a.save(contact_record(QStringLiteral("YB2SAMA")));
    ASSERT_TRUE(a.wait_for_saves(2));

    c.open_server();
    ASSERT_TRUE(wait_until([&] { return c.status().connected && c.status().waiting == 0; }));
    ASSERT_EQ(c.refused.size(), 1u);
    ASSERT_EQ(c.refused[0].size(), 2);
    EXPECT_TRUE(c.refused[0][0].startsWith(QStringLiteral("YB1SAMA 20260505 111111")))
        << c.refused[0][0].toStdString();
    EXPECT_TRUE(c.refused[0][0].contains(QStringLiteral("YA1AAA")));

    // The log holds the event as the server has it; the two refused ones are kept aside, with the
    // station that was first.
    ASSERT_TRUE(wait_until([&] { return c.log_size() == 3 && c.log() == server_records(event); }));
    const Json kept = read_json(c.file(QStringLiteral(".refused.json")));
    ASSERT_TRUE(kept.is_array());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]["call"], "YB1SAMA");
    EXPECT_EQ(kept[0]["time"], "111111");
    EXPECT_EQ(kept[0]["first_station"], "YA1AAA");
    EXPECT_EQ(kept[0]["reason"], "sudah dicatat oleh YA1AAA");
    EXPECT_EQ(kept[1]["call"], "YB2SAMA");
    EXPECT_EQ(c.status().refused.size(), 2u);
    EXPECT_EQ(c.status().contacts, 3);
    QFile adif(c.file(QStringLiteral(".adi")));
    ASSERT_TRUE(adif.open(QIODevice::ReadOnly));
    EXPECT_EQ(adif.readAll().count("<EOR>"), 3);

    // They survive a restart, and are not sent again.
    c.link.finish();
    c.refused.clear();
    c.open_server();
    ASSERT_TRUE(wait_until([&] { return c.status().connected; }));
    EXPECT_EQ(c.status().refused.size(), 2u);
    EXPECT_TRUE(c.refused.empty());
    EXPECT_EQ(c.log_size(), 3u);
    EXPECT_EQ(server().query(QStringLiteral("SELECT count(*) FROM contacts WHERE event = 'ANTRE'")),
              QStringLiteral("3"));
}

TEST(EventServerLink, ContactsLoggedBeforeTheServerAreSentUp) {
    const QString event = QStringLiteral("PINDAH");
    Station a(QStringLiteral("YA1AAA"), event, unreachable_conninfo());
    ASSERT_TRUE(wait_until([&] { return !a.status().error.isEmpty(); }));
    a.link.finish();
    QDir().mkpath(a.logs_dir());
    Json local =
        Json::array({contact_record(QStringLiteral("YB1LAMA")), contact_record(QStringLiteral("YB2LAMA"))});
    QFile file(a.file(QStringLiteral(".json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(common::to_house_json_bytes(local));
    file.close();

    a.open_server();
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
    a.link.finish();
    ASSERT_TRUE(QFile::remove(a.file(QStringLiteral(".server"))));

    a.open_server();
    ASSERT_TRUE(wait_until([&] { return a.status().connected && a.status().waiting == 0; }));
    EXPECT_TRUE(a.refused.empty());
    EXPECT_EQ(server_records(event), Json::array({contact_record(QStringLiteral("YB1TUNGGU"))}));
    EXPECT_EQ(a.log(), server_records(event));
}

TEST(EventServerLink, WrongSchemaVersionIsSaidPlainly) {
    ASSERT_TRUE(server().create_event_database(QStringLiteral("lama")));
    server().query(QStringLiteral("UPDATE schema_version SET version = 99"), QStringLiteral("lama"));
    Station a(QStringLiteral("YA1AAA"), QStringLiteral("X"),
              server().station_conninfo(QStringLiteral("YA1AAA"), QStringLiteral("lama")));
    ASSERT_TRUE(wait_until([&] { return !a.status().error.isEmpty(); }));
    EXPECT_FALSE(a.status().connected);
    EXPECT_TRUE(a.status().fatal);
    EXPECT_EQ(a.status().error,
              QStringLiteral("versi skema server 99, logger ini memerlukan versi 2 (server/schema.sql)"));
    const auto probed =
        logger::probe_event_server(server().conninfo(QStringLiteral("lama")), QStringLiteral("X"));
    EXPECT_FALSE(probed.ok());
    EXPECT_EQ(probed.error(), a.status().error);
}

// The event's rows on `database` that are not removed, and all of them.
QString alive_and_all(const QString& event, const QString& database) {
    return server().query(
        QStringLiteral(
            "SELECT count(*) FILTER (WHERE removed_at IS NULL), count(*), count(DISTINCT uuid) FROM "
            "contacts WHERE event = '%1'")
            .arg(event),
        database);
}

// Stations of one event on their own database; each saves `count` contacts of its own.
struct Stations {
    Stations(const QString& event, const QString& database, const QStringList& calls)
        : event(event), database(database) {
        EXPECT_TRUE(server().create_event_database(database)) << server().last_query_error().toStdString();
        for (const QString& call : calls) {
            all.push_back(std::make_unique<Station>(call, event, server().station_conninfo(call, database)));
        }
    }
    bool connected() {
        return wait_until([&] {
            return std::all_of(all.begin(), all.end(), [](const auto& s) { return s->status().connected; });
        });
    }
    void save(int count, int from) {
        for (size_t s = 0; s < all.size(); ++s) {
            for (int i = from; i < from + count; ++i) {
                all[s]->save(contact_record(
                    QStringLiteral("Y%1%2").arg(QChar('D' + static_cast<int>(s))).arg(i, 4, 10, QChar('0'))));
            }
        }
        for (const auto& s : all) {
            EXPECT_TRUE(s->wait_for_saves(static_cast<size_t>(from + count)));
        }
    }
    // Every station's log is the event on the server, and holds `count` contacts.
    bool in_step(size_t count) {
        return wait_until([&] {
            const Json records = server_records(event, database);
            return records.size() == count && std::all_of(all.begin(), all.end(), [&](const auto& s) {
                       return s->log() == records && s->status().waiting == 0;
                   });
        });
    }
    QString event;
    QString database;
    std::vector<std::unique_ptr<Station>> all;
};

TEST(EventServerHealing, TableDroppedAndTheSchemaAppliedAgainLosesNoContact) {
    Stations event(QStringLiteral("ULANG"), QStringLiteral("ulang"),
                   {QStringLiteral("YA1AAA"), QStringLiteral("YB2BBB"), QStringLiteral("YC3CCC")});
    ASSERT_TRUE(event.connected());
    event.save(10, 0);
    ASSERT_TRUE(event.in_step(30));

    // Set up anew, the logins bound again a moment later: what the stations sent meanwhile waited.
    ASSERT_TRUE(server().recreate_event_schema(QStringLiteral("ulang")))
        << server().last_query_error().toStdString();
    ASSERT_EQ(alive_and_all(QStringLiteral("ULANG"), QStringLiteral("ulang")), QStringLiteral("0|0|0"));
    for (const auto& s : event.all) {
        EXPECT_EQ(s->log_size(), 30u);
    }
    for (const char* call : {"YA1AAA", "YB2BBB", "YC3CCC"}) {
        server().station_conninfo(QString::fromLatin1(call), QStringLiteral("ulang"));
    }
    ASSERT_TRUE(event.in_step(30));
    EXPECT_EQ(alive_and_all(QStringLiteral("ULANG"), QStringLiteral("ulang")), QStringLiteral("30|30|30"));
    for (const auto& s : event.all) {
        EXPECT_TRUE(wait_until([&] { return s->status().new_server && s->status().absent == 0; }));
        EXPECT_TRUE(s->refused.empty());
    }
}

TEST(EventServerHealing, BackupRestoredGetsTheNewerContactsBackFromTheStations) {
    Stations event(QStringLiteral("CADANGAN"), QStringLiteral("cadangan"),
                   {QStringLiteral("YA1AAA"), QStringLiteral("YB2BBB")});
    ASSERT_TRUE(event.connected());
    event.save(50, 0);
    ASSERT_TRUE(event.in_step(100));
    QTemporaryDir dir;
    const QString backup = QDir(dir.path()).filePath(QStringLiteral("cadangan.dump"));
    ASSERT_TRUE(server().dump(QStringLiteral("cadangan"), backup))
        << server().last_query_error().toStdString();
    event.save(50, 50);
    ASSERT_TRUE(event.in_step(200));

    ASSERT_TRUE(server().restore(QStringLiteral("cadangan"), backup))
        << server().last_query_error().toStdString();
    ASSERT_TRUE(event.in_step(200));
    EXPECT_EQ(alive_and_all(QStringLiteral("CADANGAN"), QStringLiteral("cadangan")),
              QStringLiteral("200|200|200"));
    for (const auto& s : event.all) {
        // The strip's word comes with the status, which may follow the files by a moment.
        EXPECT_TRUE(wait_until([&] { return s->status().new_server; }));
        EXPECT_TRUE(s->refused.empty());
    }
}

TEST(EventServerHealing, RowsFileLostCutShortOrLeftStaleDoublesNothing) {
    struct Case {
        const char* what;
        std::function<void(const QString& path, const QByteArray& early)> damage;
    };
    const std::vector<Case> cases = {
        {"deleted", [](const QString& path, const QByteArray&) { QFile::remove(path); }},
        {"cut short",
         [](const QString& path, const QByteArray&) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.resize(file.size() / 2);
         }},
        {"left stale by a kill",
         [](const QString& path, const QByteArray& early) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(early);
         }},
        {"garbage",
         [](const QString& path, const QByteArray&) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("{]\n");
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString event = QStringLiteral("BARIS%1").arg(++n);
        Station a(QStringLiteral("YA1AAA"), event);
        Station b(QStringLiteral("YB2BBB"), event);
        ASSERT_TRUE(wait_until([&] { return a.status().connected && b.status().connected; }));
        b.save(contact_record(QStringLiteral("YB2LAIN")));
        ASSERT_TRUE(b.wait_for_saves(1));
        for (int i = 0; i < 3; ++i) {
            a.save(contact_record(QStringLiteral("YA1S%1").arg(i)));
        }
        ASSERT_TRUE(a.wait_for_saves(3));
        ASSERT_TRUE(wait_until([&] { return a.log_size() == 4; }));
        a.link.finish();
        QFile rows(a.file(QStringLiteral(".server")));
        ASSERT_TRUE(rows.open(QIODevice::ReadOnly));
        const QByteArray early = rows.readAll();
        rows.close();
        a.open_server();
        for (int i = 3; i < 5; ++i) {
            a.save(contact_record(QStringLiteral("YA1S%1").arg(i)));
        }
        ASSERT_TRUE(a.wait_for_saves(5));
        ASSERT_TRUE(wait_until([&] { return a.log_size() == 6; }));
        a.link.finish();
        c.damage(a.file(QStringLiteral(".server")), early);

        a.open_server();
        ASSERT_TRUE(wait_until([&] { return a.status().connected && a.status().waiting == 0; }));
        EXPECT_TRUE(wait_until([&] { return a.log() == server_records(event); }));
        EXPECT_EQ(alive_and_all(event, QStringLiteral("station")), QStringLiteral("6|6|6"));
        EXPECT_TRUE(a.refused.empty());
        EXPECT_TRUE(a.status().refused.empty());
        EXPECT_FALSE(QFile::exists(a.file(QStringLiteral(".refused.json"))));
        EXPECT_EQ(a.status().contacts, 6);
    }
}

TEST(EventServerSchema, VersionOneIsSentToItsUpgradeWhichKeepsEveryRow) {
    server().query(QStringLiteral("CREATE DATABASE versi1"), QStringLiteral("postgres"));
    ASSERT_TRUE(server().apply_sql_file(QStringLiteral("versi1"),
                                        QStringLiteral(STATION_TEST_DATA_DIR "/schema_version_1.sql")))
        << server().last_query_error().toStdString();
    server().query(
        QStringLiteral("INSERT INTO contacts (uuid, event, station, date, time, time_off, call, name, prov, "
                       "operator, mode, band, freq, rst_s, rst_r, grid) SELECT gen_random_uuid(), 'LAMA', "
                       "CASE WHEN i % 2 = 0 THEN 'YA1AAA' ELSE 'YB2BBB' END, '20260505', '1010' || i, "
                       "'101100', 'YC' || i, '-', '-', 'OP', 'SSB', '40M', '7.135', '59', '59', '' FROM "
                       "generate_series(1, 6) AS i"),
        QStringLiteral("versi1"));
    const QString login = server().station_login(QStringLiteral("YA1AAA"), QStringLiteral("versi1"));
    const QString conninfo =
        QStringLiteral("host=127.0.0.1 port=%1 dbname=versi1 user=%2").arg(server().port()).arg(login);
    Station a(QStringLiteral("YA1AAA"), QStringLiteral("LAMA"), conninfo);
    ASSERT_TRUE(wait_until([&] { return !a.status().error.isEmpty(); }));
    EXPECT_TRUE(a.status().fatal);
    EXPECT_EQ(a.status().error,
              QStringLiteral("versi skema server 1, logger ini memerlukan versi 2: perbarui server "
                             "dengan server/upgrade-1-2.sql"));
    a.link.finish();

    ASSERT_TRUE(server().apply_sql_file(QStringLiteral("versi1"),
                                        QStringLiteral(STATION_SOURCE_DIR "/server/upgrade-1-2.sql")))
        << server().last_query_error().toStdString();
    EXPECT_EQ(server().query(QStringLiteral("SELECT version FROM schema_version"), QStringLiteral("versi1")),
              QStringLiteral("2"));
    EXPECT_EQ(server().query(
                  QStringLiteral("SELECT string_agg(change::text || station, ',' ORDER BY id) FROM contacts"),
                  QStringLiteral("versi1")),
              QStringLiteral("1YB2BBB,2YA1AAA,3YB2BBB,4YA1AAA,5YB2BBB,6YA1AAA"));
    server().station_login(QStringLiteral("YA1AAA"), QStringLiteral("versi1"));
    a.open(conninfo);
    ASSERT_TRUE(wait_until([&] { return a.status().connected && a.log_size() == 6; }));
    a.save(contact_record(QStringLiteral("YB1BARU")));
    ASSERT_TRUE(a.wait_for_saves(1));
    EXPECT_EQ(a.saves[0].kind, ServerSaveReply::Kind::saved) << a.saves[0].error.toStdString();
    EXPECT_EQ(server().query(QStringLiteral("SELECT max(change) FROM contacts"), QStringLiteral("versi1")),
              QStringLiteral("7"));
    // The station's rights are version 2's: no more deleting.
    server().query(QStringLiteral("SET ROLE %1; DELETE FROM contacts").arg(login), QStringLiteral("versi1"));
    EXPECT_TRUE(server().last_query_error().contains(QStringLiteral("permission denied")));
}

} // namespace
