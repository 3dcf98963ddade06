// SPDX-License-Identifier: GPL-3.0-or-later
// The logger's windows on an event of the shared server: the strip, the table of another
// station's contacts, the duplicate box, and the "Server event" row of the station settings.
#include "logger/ui/contact_table.h"
#include "logger/ui/digital_status.h"
#include "logger/ui/settings_window.h"
#include "tests/logger/server_window_fixture.h"
#include "tests/support/event_loop_gap.h"
#include "tests/support/fake_registry.h"
#include "tests/support/wsjtx_datagrams.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <csignal>

namespace {

using namespace server_test;
using logger_test::station_settings;
using test_support::BoxCall;

const auto* environment = ::testing::AddGlobalTestEnvironment(new SharedServerEnvironment);

// The server processes serving `login` stop answering (as a server behind a dead link does) until
// this goes away.
class FrozenSessions {
public:
    explicit FrozenSessions(const QString& login) {
        const QString out = server().query(
            QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = '%1'").arg(login));
        for (const QString& pid : out.split('\n', Qt::SkipEmptyParts)) {
            if (::kill(pid.toInt(), SIGSTOP) == 0) {
                pids_.push_back(pid.toInt());
            }
        }
    }
    ~FrozenSessions() {
        for (const int pid : pids_) {
            ::kill(pid, SIGCONT);
        }
    }
    FrozenSessions(const FrozenSessions&) = delete;
    FrozenSessions& operator=(const FrozenSessions&) = delete;
    size_t size() const { return pids_.size(); }

private:
    std::vector<int> pids_;
};

class HeldServerTest : public ServerWindowTest {
protected:
    // On `event`, online, `call` saved while the window's server process stops answering: the
    // event's worker is held in that save for seconds, until the result goes away.
    std::unique_ptr<FrozenSessions> save_while_held(const QString& event, const QString& call) {
        start_on(event, window_conninfo());
        EXPECT_TRUE(strip_shows(QStringLiteral("SERVER: 0 QSO, 0 stasiun")));
        auto frozen = std::make_unique<FrozenSessions>(QStringLiteral("yb0xyz"));
        EXPECT_EQ(frozen->size(), 1u);
        type_contact(call);
        click("save_button");
        return frozen;
    }
};

// The old event's worker is held for seconds by a save to a server that stopped answering: the
// event switch does not wait for it, the new event works at once, switching back waits for the
// old worker in the background, and the contact it held is neither lost nor doubled.
TEST_F(HeldServerTest, SwitchingTheEventNeverWaitsForTheOldEventsServer) {
    const auto switch_to = [&](const QString& event) {
        app->open_settings_window();
        auto* window = app->findChild<QWidget*>(QStringLiteral("settings_window"));
        ASSERT_NE(window, nullptr);
        window->findChild<QLineEdit*>(QStringLiteral("event_entry"))->setText(event);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("save_button")), Qt::LeftButton);
    };
    {
        const auto frozen = save_while_held(QStringLiteral("BEKU"), QStringLiteral("YB1BEKU"));
        bool switched = false;
        QTimer::singleShot(0, app.get(), [&] {
            switch_to(QStringLiteral("CAIR"));
            switched = true;
        });
        const qint64 gap = test_support::longest_event_loop_gap_until([&] {
            return switched && app->event_name() == QStringLiteral("CAIR") &&
                   strip()->text() == QStringLiteral("SERVER: 0 QSO, 0 stasiun");
        });
        ASSERT_GE(gap, 0) << "the new event never came online";
        EXPECT_LT(gap, 1000); // the old worker is held for five seconds
        RecordProperty("event_switch_gap_ms", static_cast<int>(gap));

        type_contact(QStringLiteral("YB2CAIR"));
        click("save_button");
        ASSERT_TRUE(strip_shows(QStringLiteral("SERVER: 1 QSO, 1 stasiun")));
        EXPECT_EQ(server().query(QStringLiteral("SELECT call FROM contacts WHERE event = 'CAIR'")),
                  QStringLiteral("YB2CAIR"));
        EXPECT_EQ(read_log(QStringLiteral("CAIR")).size(), 1u);

        // Back while the old worker may still be held: the new one waits for it to end.
        switch_to(QStringLiteral("BEKU"));
        EXPECT_EQ(app->event_name(), QStringLiteral("BEKU"));
    }
    ASSERT_TRUE(wait_until([&] { return strip()->text() == QStringLiteral("SERVER: 1 QSO, 1 stasiun"); }, 60'000))
        << strip()->text().toStdString();
    EXPECT_TRUE(wait_until([&] { return table_rows() == 1; }));
    EXPECT_EQ(server().query(QStringLiteral("SELECT call FROM contacts WHERE event = 'BEKU'")),
              QStringLiteral("YB1BEKU"));
    EXPECT_EQ(read_log(QStringLiteral("CAIR")).size(), 1u);

    app.reset(); // every worker ends with the window
    EXPECT_EQ(read_log(QStringLiteral("BEKU")), server_records(QStringLiteral("BEKU")));
}

// The server setting cleared while the event's worker is held: the window's own saves to the
// event's files come after the worker's last write, not under it.
TEST_F(HeldServerTest, ClearingTheServerKeepsTheLocalSavesThatFollow) {
    {
        const auto frozen = save_while_held(QStringLiteral("LEPAS"), QStringLiteral("YB1LEPAS"));
        click("settings_button");
        auto* window = app->findChild<logger::SettingsWindow*>();
        ASSERT_NE(window, nullptr);
        window->findChild<QLineEdit*>(QStringLiteral("event_server_entry"))->clear();
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("save_button")), Qt::LeftButton);
        ASSERT_FALSE(strip()->isVisible());
        type_contact(QStringLiteral("YB2LOKAL"));
        click("save_button");
    }
    app.reset();
    std::vector<std::string> calls;
    for (const Json& record : read_log(QStringLiteral("LEPAS"))) {
        calls.push_back(record.value("call", ""));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"YB1LEPAS", "YB2LOKAL"}));
}

TEST_F(ServerWindowTest, AnotherStationsContactReachesTheTableAndItsDuplicateIsRefused) {
    start_on(QStringLiteral("JENDELA"), window_conninfo());
    ASSERT_TRUE(strip_shows(QStringLiteral("SERVER: 0 QSO, 0 stasiun")));
    EXPECT_TRUE(strip()->styleSheet().contains(QStringLiteral("#2ecc71")));

    Station other(QStringLiteral("YA1AAA"), QStringLiteral("JENDELA"));
    other.save(contact_record(QStringLiteral("YB1ABC")));
    ASSERT_TRUE(wait_until([&] { return table_rows() == 1; }));
    EXPECT_TRUE(strip_shows(QStringLiteral("SERVER: 1 QSO, 1 stasiun")));
    EXPECT_EQ(read_log(QStringLiteral("JENDELA")), server_records(QStringLiteral("JENDELA")));

    // The window's clock and settings give the other station's call, date, band and frequency.
    type_contact(QStringLiteral("YB1ABC"));
    click("save_button");
    ASSERT_TRUE(box_shown(1));
    EXPECT_EQ(
        rec.boxes.calls[0],
        test_support::warning(QStringLiteral("Data Duplikat"),
                              QStringLiteral("Data dengan YB1ABC sudah tersimpan pada 102030 oleh YA1AAA "
                                             "(operator YC1OP)")));
    EXPECT_EQ(entry("callsign_entry")->text(), QStringLiteral("YB1ABC")); // the form is left as typed

    type_contact(QStringLiteral("YB2XYZ"));
    click("save_button");
    ASSERT_TRUE(wait_until([&] { return table_rows() == 2; }));
    EXPECT_TRUE(strip_shows(QStringLiteral("SERVER: 2 QSO, 2 stasiun")));
    EXPECT_TRUE(entry("callsign_entry")->text().isEmpty());
    ASSERT_TRUE(wait_until([&] { return other.log_size() == 2; }));
    EXPECT_EQ(other.log()[1]["call"], "YB2XYZ");
    EXPECT_EQ(other.log()[1]["operator"], "YC1OP");
    grab(find<QFrame>("info_strip"), "server_strip_online");

    // Another station's contact is that station's to remove: the server refuses, the box says so.
    app->hapus_log(0);
    ASSERT_TRUE(box_shown(3));
    EXPECT_EQ(rec.boxes.calls[2].kind, BoxCall::Kind::error);
    EXPECT_TRUE(rec.boxes.calls[2].text.contains(QStringLiteral("QSO ini dicatat oleh YA1AAA")))
        << rec.boxes.calls[2].text.toStdString();
    EXPECT_EQ(table_rows(), 2);

    // Its own goes to the server by the row's UUID as a removal mark, and leaves the other
    // station's files too.
    app->hapus_log(1);
    ASSERT_TRUE(box_shown(5));
    EXPECT_EQ(rec.boxes.calls[4],
              test_support::information(QStringLiteral("Sukses"), QStringLiteral("Data QSO telah dihapus.")));
    EXPECT_EQ(
        server().query(QStringLiteral(
            "SELECT string_agg(call, ',') FROM contacts WHERE event = 'JENDELA' AND removed_at IS NULL")),
        QStringLiteral("YB1ABC"));
    EXPECT_TRUE(wait_until([&] { return other.log_size() == 1 && table_rows() == 1; }));
}

TEST_F(ServerWindowTest, DigitalModeContactsGoToTheServerAndTheirOutcomeToTheStrip) {
    Json settings = station_settings();
    settings["event_name"] = "DIGI";
    settings["event_server"] = common::utf8(window_conninfo());
    const quint16 port = test_support::free_udp_port();
    settings["wsjtx_port"] = port;
    write_settings(settings);
    start_shown();
    ASSERT_TRUE(strip_shows(QStringLiteral("SERVER: 0 QSO, 0 stasiun")));
    Station other(QStringLiteral("YA1AAA"), QStringLiteral("DIGI"));
    Json on_ft8 =
        contact_record(QStringLiteral("YB1ABC"), QStringLiteral("101500"), QStringLiteral("14.074"));
    on_ft8["band"] = "20M";
    other.save(on_ft8);
    ASSERT_TRUE(wait_until([&] { return table_rows() == 1; }));
    type_contact(QStringLiteral("YC9"));

    QLabel* digital = find<QLabel>("digital_label");
    ASSERT_TRUE(
        test_support::send_datagram(test_support::qso_logged_datagram(test_support::sample_qso()), port));
    EXPECT_TRUE(wait_until([&] {
        return digital->text() == QStringLiteral("FT8 YB1ABC duplikat, tidak disimpan");
    })) << digital->text().toStdString();
    ASSERT_TRUE(test_support::send_datagram(
        test_support::qso_logged_datagram(test_support::sample_qso(QStringLiteral("YB2XYZ"))), port));
    EXPECT_TRUE(wait_until([&] { return digital->text() == QStringLiteral("FT8 YB2XYZ tersimpan"); }))
        << digital->text().toStdString();
    EXPECT_TRUE(wait_until([&] { return table_rows() == 2; }));
    const Json records = server_records(QStringLiteral("DIGI"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["call"], "YB2XYZ");
    EXPECT_EQ(records[1]["freq"], "14.074");
    EXPECT_EQ(records[1]["operator"], "YB0OP");
    EXPECT_EQ(entry("callsign_entry")->text(), QStringLiteral("YC9"));
    EXPECT_TRUE(rec.boxes.calls.empty());
}

// Another program's file comes into a shared event through its server: the duplicate rule runs
// against every station's contacts, those taken reach the other stations, and offline they wait
// in the outbox like saves.
TEST_F(ServerWindowTest, ImportedContactsGoToTheServerAndTheEventsDuplicatesAreRefused) {
    const QString sample = test_support::test_data_path(
        QStringLiteral("adif_import_lowercase_crlf_submode_duplicates_refusals.adi"));
    start_on(QStringLiteral("IMPOR"), window_conninfo());
    ASSERT_TRUE(strip_shows(QStringLiteral("SERVER: 0 QSO, 0 stasiun")));
    Station other(QStringLiteral("YA1AAA"), QStringLiteral("IMPOR"));
    Json logged_there = contact_record(QStringLiteral("YC2DEF"));
    logged_there["date"] = "20260506";
    other.save(logged_there);
    ASSERT_TRUE(wait_until([&] { return table_rows() == 1; }));

    app->import_adif_from(sample);
    ASSERT_TRUE(box_shown(1));
    const BoxCall box = rec.boxes.calls[0];
    EXPECT_EQ(box.title, QStringLiteral("Import ADIF"));
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("2 diimpor, 2 duplikat, 2 ditolak\nDaftar: "))) << box;
    const QString list =
        QString::fromUtf8(workdir.read(QStringLiteral("logs/IMPOR.import-20260505T102030Z.txt")));
    EXPECT_TRUE(list.contains(QStringLiteral("3\tYC2DEF\tduplikat\n"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("2\tyb1abc\tduplikat\n"))) << list.toStdString();
    const Json records = server_records(QStringLiteral("IMPOR"));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1]["call"], "YB1ABC");
    EXPECT_EQ(records[1]["mode"], "FT4");
    EXPECT_EQ(records[2]["call"], "YD3GHI");
    EXPECT_TRUE(wait_until([&] { return other.log_size() == 3 && table_rows() == 3; }));
    EXPECT_TRUE(strip_shows(QStringLiteral("SERVER: 3 QSO, 2 stasiun")));
}

TEST_F(ServerWindowTest, AnImportWhileTheServerIsAwayWaitsInTheOutbox) {
    start_on(QStringLiteral("LUAR"), QStringLiteral("host=127.0.0.1 port=1 dbname=station user=op"));
    ASSERT_TRUE(strip_shows(QStringLiteral("SERVER: offline, 0 menunggu")));
    app->import_adif_from(test_support::test_data_path(
        QStringLiteral("adif_import_lowercase_crlf_submode_duplicates_refusals.adi")));
    ASSERT_TRUE(box_shown(1));
    EXPECT_TRUE(rec.boxes.calls[0].text.startsWith(QStringLiteral("3 diimpor, 1 duplikat, 2 ditolak\n")))
        << rec.boxes.calls[0];
    EXPECT_TRUE(strip_shows(QStringLiteral("SERVER: offline, 3 menunggu")));
    EXPECT_TRUE(wait_until([&] { return table_rows() == 3; }));
    EXPECT_EQ(read_log(QStringLiteral("LUAR")).size(), 3u);
}

TEST_F(ServerWindowTest, OfflineSavesWaitAndTheStripSaysSoInRed) {
    start_on(QStringLiteral("LUAR"), QStringLiteral("host=127.0.0.1 port=1 dbname=station user=op"));
    ASSERT_TRUE(strip_shows(QStringLiteral("SERVER: offline, 0 menunggu")));
    EXPECT_TRUE(strip()->styleSheet().contains(QStringLiteral("#e74c3c")));
    // Why, for the curious, once the first attempt has failed.
    EXPECT_TRUE(wait_until([&] { return !strip()->toolTip().isEmpty(); }));

    type_contact(QStringLiteral("YB1ABC"));
    click("save_button");
    ASSERT_TRUE(strip_shows(QStringLiteral("SERVER: offline, 1 menunggu")));
    EXPECT_TRUE(wait_until([&] { return table_rows() == 1; }));
    EXPECT_TRUE(entry("callsign_entry")->text().isEmpty());
    EXPECT_TRUE(workdir.exists(QStringLiteral("logs/LUAR.outbox")));
    EXPECT_TRUE(rec.boxes.calls.empty());
    grab(find<QFrame>("info_strip"), "server_strip_offline");
}

TEST_F(ServerWindowTest, OutboxRefusalsAreListedInOneBoxAndMarkedInTheTable) {
    start_on(QStringLiteral("KEMBALI"), QStringLiteral("host=127.0.0.1 port=1 dbname=station user=op"));
    for (const char* call : {"YB1ABC", "YB2DEF", "YB3GHI"}) {
        type_contact(QString::fromLatin1(call));
        click("save_button");
        ASSERT_TRUE(wait_until([&] { return entry("callsign_entry")->text().isEmpty(); }));
    }
    Station other(QStringLiteral("YA1AAA"), QStringLiteral("KEMBALI"));
    // Connected first, so that its contacts reach the server before this station's outbox does.
    ASSERT_TRUE(wait_until([&] { return other.status().connected; }));
    other.save(contact_record(QStringLiteral("YB1ABC")));
    other.save(contact_record(QStringLiteral("YB3GHI")));
    ASSERT_TRUE(other.wait_for_saves(2));

    // The server is back for this station.
    app->app_settings["event_server"] = common::utf8(window_conninfo());
    app->refresh_app_state();
    ASSERT_TRUE(box_shown(1));
    EXPECT_EQ(rec.boxes.calls.size(), 1u);
    EXPECT_EQ(rec.boxes.calls[0].kind, BoxCall::Kind::warning);
    EXPECT_EQ(rec.boxes.calls[0].title, QStringLiteral("Data Duplikat"));
    const QStringList lines = rec.boxes.calls[0].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("YB1ABC 20260505 102030 40M 7.135")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("(sudah dicatat oleh YA1AAA)")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("YB3GHI")));

    // Nothing dropped: the other station's two, this station's one sent, and its two kept, marked.
    ASSERT_TRUE(strip_shows(QStringLiteral("SERVER: 3 QSO, 2 stasiun")));
    ASSERT_TRUE(wait_until([&] { return table_rows() == 5; }));
    const QAbstractItemModel* model = app->contact_table->model();
    std::vector<QString> marked;
    for (int row = 0; row < table_rows(); ++row) {
        if (model->data(model->index(row, 0), Qt::BackgroundRole).value<QColor>() == QColor("#6e2323")) {
            marked.push_back(model->data(model->index(row, 1)).toString());
        }
    }
    EXPECT_EQ(marked, (std::vector<QString>{"YB3GHI", "YB1ABC"})); // newest first
    app->resize(1350, 420);
    grab(app.get(), "server_marked_rows");
}

TEST_F(ServerWindowTest, WithoutAServerTheStripIsHiddenAndNoSideFilesAppear) {
    write_settings(station_settings());
    start_shown();
    EXPECT_FALSE(strip()->isVisible());
    type_contact(QStringLiteral("YB1ABC"));
    click("save_button");
    EXPECT_EQ(table_rows(), 1);
    EXPECT_EQ(workdir.list(QStringLiteral("logs")), (QStringList{"TEST.adi", "TEST.json"}));
}

TEST_F(ServerWindowTest, PasswordInTheSettingIsRefusedAndTheBoxSaysWhereItBelongs) {
    write_settings(station_settings());
    start_shown();
    click("settings_button");
    auto* window = app->findChild<logger::SettingsWindow*>();
    ASSERT_NE(window, nullptr);
    auto* server_entry = window->findChild<QLineEdit*>(QStringLiteral("event_server_entry"));
    ASSERT_NE(server_entry, nullptr);
    server_entry->setText(window_conninfo() + QStringLiteral(" password=rahasia"));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("save_button")), Qt::LeftButton);
    ASSERT_EQ(rec.boxes.calls.size(), 1u);
    EXPECT_EQ(rec.boxes.calls[0].kind, BoxCall::Kind::error);
    EXPECT_TRUE(rec.boxes.calls[0].text.contains(QStringLiteral("PGPASSFILE atau ~/.pgpass")));
    EXPECT_TRUE(rec.boxes.calls[0].text.contains(QStringLiteral("PGPASSWORD")));
    EXPECT_FALSE(workdir.read(QStringLiteral("settings.json")).contains("rahasia"));
    EXPECT_TRUE(window->isVisible());

    // "Tes" shows the refusal under the row, then the server's answer.
    auto* answer = window->findChild<QLabel*>(QStringLiteral("event_server_answer"));
    auto* test_button = window->findChild<QPushButton*>(QStringLiteral("event_server_test_button"));
    QTest::mouseClick(test_button, Qt::LeftButton);
    EXPECT_TRUE(answer->text().contains(QStringLiteral("~/.pgpass")));
    server_entry->setText(window_conninfo());
    QTest::mouseClick(test_button, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return answer->text().startsWith(QStringLiteral("OK: PostgreSQL 15.")); }))
        << answer->text().toStdString();
    EXPECT_TRUE(answer->text().endsWith(QStringLiteral("skema 2; event TEST: 0 QSO, 0 stasiun")))
        << answer->text().toStdString();
    grab(window, "settings_window_server_row");

    // Saved, the event goes onto the server at once.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("save_button")), Qt::LeftButton);
    EXPECT_TRUE(workdir.read(QStringLiteral("settings.json")).contains("\"event_server\": \"host=127.0.0.1"));
    EXPECT_TRUE(strip_shows(QStringLiteral("SERVER: 0 QSO, 0 stasiun")));
}

TEST_F(ServerWindowTest, RefusedSettingFromTheFileKeepsContactsInTheOutbox) {
    start_on(QStringLiteral("SALAH"), QStringLiteral("host=10.0.0.5 dbname=x password=rahasia"));
    ASSERT_TRUE(box_shown(1));
    EXPECT_EQ(rec.boxes.calls[0].kind, BoxCall::Kind::error);
    EXPECT_TRUE(rec.boxes.calls[0].text.startsWith(QStringLiteral("Server event: Kata sandi tidak boleh")));
    EXPECT_FALSE(rec.boxes.calls[0].text.contains(QStringLiteral("rahasia")));
    type_contact(QStringLiteral("YB1ABC"));
    click("save_button");
    EXPECT_TRUE(strip_shows(QStringLiteral("SERVER: offline, 1 menunggu")));
    EXPECT_EQ(rec.boxes.calls.size(), 1u); // said once
}

// A contact of the digital-mode program is on the server at once with "-"; the registry's answer,
// when it comes, is a revision of that row, which reaches the other stations too. An answer that
// comes before the server's reply to the save waits for it.
TEST_F(ServerWindowTest, ADigitalContactsLateNameAndProvinceReachTheServersRow) {
    test_support::FakeRegistry fake;
    fake.set_delay(std::chrono::seconds(60));
    fake.set_record(QStringLiteral("YB2XYZ"), {QStringLiteral("SITI, S.T."), QStringLiteral("BALI")});
    fake.set_record(QStringLiteral("YB3QRS"), {QStringLiteral("ANDI"), QStringLiteral("JAWA TIMUR")});
    Json settings = station_settings();
    settings["event_name"] = "NAMA";
    settings["event_server"] = common::utf8(window_conninfo());
    settings["registry_url"] = fake.base_url().toStdString();
    const quint16 port = test_support::free_udp_port();
    settings["wsjtx_port"] = port;
    write_settings(settings);
    start_shown();
    app->db_file = workdir.file(QStringLiteral("excent.dat"));
    app->registry_deadline_ms = 500;
    app->update_digital_context();
    app->findChild<logger::DigitalStatus*>()->pipeline().set_registry_retry_waits(
        std::chrono::milliseconds(100), std::chrono::milliseconds(300));
    ASSERT_TRUE(strip_shows(QStringLiteral("SERVER: 0 QSO, 0 stasiun")));
    Station other(QStringLiteral("YA1AAA"), QStringLiteral("NAMA"));
    const auto on_server = [](size_t i, const char* member) {
        const Json records = server_records(QStringLiteral("NAMA"));
        return records.size() > i ? records[i][member].get<std::string>() : std::string();
    };

    ASSERT_TRUE(test_support::send_datagram(
        test_support::qso_logged_datagram(test_support::sample_qso(QStringLiteral("YB2XYZ"))), port));
    ASSERT_TRUE(wait_until([&] { return !on_server(0, "call").empty(); }));
    EXPECT_EQ(on_server(0, "name"), "-");
    EXPECT_EQ(on_server(0, "prov"), "-");

    fake.set_delay(std::chrono::milliseconds(0));
    ASSERT_TRUE(wait_until([&] { return on_server(0, "name") == "SITI S.T."; })) << on_server(0, "name");
    EXPECT_EQ(on_server(0, "prov"), "BALI");
    EXPECT_TRUE(wait_until([&] { return other.log_size() == 1 && other.log()[0]["name"] == "SITI S.T."; }));
    EXPECT_TRUE(wait_until([&] { return read_log(QStringLiteral("NAMA"))[0]["prov"] == "BALI"; }));

    // The registry answers at once now: its answer and the server's reply come in either order.
    logger::WsjtxQsoLogged next = test_support::sample_qso(QStringLiteral("YB3QRS"));
    next.time_on = next.time_on.addSecs(60);
    next.time_off = next.time_off.addSecs(60);
    ASSERT_TRUE(test_support::send_datagram(test_support::qso_logged_datagram(next), port));
    ASSERT_TRUE(wait_until([&] { return on_server(1, "name") == "ANDI"; })) << on_server(1, "name");
    EXPECT_EQ(on_server(1, "prov"), "JAWA TIMUR");
    EXPECT_EQ(on_server(0, "name"), "SITI S.T.");
    EXPECT_TRUE(wait_until([&] { return table_rows() == 2; }));
    EXPECT_TRUE(rec.boxes.calls.empty());
}

} // namespace
