// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/event_lock.h"
#include "logger/log/live_adif.h"
#include "logger/lookup/callsign_cache.h"
#include "logger/ui/digital_status.h"
#include "tandamo/cards/adif_reader.h"
#include "tests/logger/logger_window_fixture.h"
#include "tests/support/fake_registry.h"
#include "tests/support/wsjtx_datagrams.h"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QLabel>
#include <QTableView>
#include <QScopeGuard>
#include <QUdpSocket>
#include <algorithm>
#include <optional>
#include <sys/stat.h>

using common::Json;
using logger_test::LoggerWindowTest;
using logger_test::parse_adif;
using logger_test::station_settings;
using test_support::DatagramOptions;
using test_support::qso_logged_datagram;
using test_support::sample_qso;

namespace {

class DigitalWindowTest : public LoggerWindowTest {
protected:
    test_support::FakeRegistry fake;
    quint16 port = test_support::free_udp_port();

    Json settings_listening() const {
        Json settings = station_settings();
        settings["registry_url"] = fake.base_url().toStdString();
        settings["wsjtx_port"] = port;
        return settings;
    }
    void start_listening() {
        write_settings(settings_listening());
        start();
        // The cache in the working folder instead of beside the test executable.
        app->db_file = workdir.file(QStringLiteral("excent.dat"));
        app->update_digital_context();
    }
    void cache(const QString& call, const QString& name, const QString& province) const {
        logger::save_to_local_db(workdir.file(QStringLiteral("excent.dat")), call, name, province,
                                 QString::fromLatin1(logger::cache_value_salt));
    }
    int rows() const { return find<QTableView>("contact_table")->model()->rowCount(); }
    QString strip() const { return find<QLabel>("digital_label")->text(); }
    bool strip_reads(const QString& text) const {
        return QTest::qWaitFor([&] { return strip() == text; }, 10000);
    }
    void send(const QByteArray& datagram) const { ASSERT_TRUE(test_support::send_datagram(datagram, port)); }
    // `count` contacts saved, with their live file's lines: the table may show the log before them.
    bool saved(qsizetype count) const {
        const logger::DigitalCounts counts = app->findChild<logger::DigitalStatus*>()->pipeline().counts();
        return counts.saved == static_cast<quint64>(count) && counts.waiting == 0;
    }
};

TEST_F(DigitalWindowTest, ALoggedContactIsSavedWithItsCachedNameAndTheFormIsLeftAlone) {
    cache(QStringLiteral("YB1ABC"), QStringLiteral("BUDI SANTOSO"), QStringLiteral("JAWA BARAT"));
    start_listening();
    type_contact(QStringLiteral("YC9"), QStringLiteral("57"), QStringLiteral("55"));

    send(qso_logged_datagram(sample_qso()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 1; }, 10000)) << strip().toStdString();
    const Json expected = {{"date", "20260505"},  {"time", "102000"},       {"time_off", "102115"},
                           {"call", "YB1ABC"},    {"name", "BUDI SANTOSO"}, {"prov", "JAWA BARAT"},
                           {"operator", "YB0OP"}, {"mode", "FT8"},          {"band", "20M"},
                           {"freq", "14.074"},    {"rst_s", "-12"},         {"rst_r", "+04"},
                           {"grid", "OI33ab"}};
    EXPECT_EQ(read_log(), Json::array({expected}));
    const auto adif = parse_adif(workdir.read(QStringLiteral("logs/TEST.adi")));
    ASSERT_EQ(adif.records.size(), 1u) << adif.error;
    EXPECT_EQ(adif.records[0].at("call"), "YB1ABC");
    EXPECT_EQ(strip(), QStringLiteral("FT8 YB1ABC tersimpan"));
    EXPECT_EQ(entry("callsign_entry")->text(), QStringLiteral("YC9"));
    EXPECT_EQ(entry("rst_s_entry")->text(), QStringLiteral("57"));
    EXPECT_EQ(entry("rst_r_entry")->text(), QStringLiteral("55"));
    EXPECT_TRUE(rec.boxes.calls.empty());
    EXPECT_EQ(fake.request_count(), 0);
}

TEST_F(DigitalWindowTest, AnOlderSendersContactTakesTheRegistrysNameAndComesOnceOnly) {
    fake.set_record(QStringLiteral("YB2XYZ"), {QStringLiteral("SITI, S.T."), QStringLiteral("BALI")});
    start_listening();
    logger::WsjtxQsoLogged qso = sample_qso(QStringLiteral("YB2XYZ"));
    const QByteArray datagram = qso_logged_datagram(qso, {2, false});
    send(datagram);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 1; }, 10000)) << strip().toStdString();
    // Saved at once, the registry's answer filled in when it comes.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QByteArray bytes = workdir.read(QStringLiteral("logs/TEST.json"));
            const Json log = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
            return log.is_array() && log.size() == 1 && log[0]["name"] != "-";
        },
        10000));
    const Json saved = read_log()[0];
    EXPECT_EQ(saved["name"], "SITI S.T.");
    EXPECT_EQ(saved["prov"], "BALI");
    EXPECT_EQ(saved["operator"], "YC1OP"); // no operator in the message: the station's
    EXPECT_EQ(strip(), QStringLiteral("FT8 YB2XYZ tersimpan"));

    // The same contact again, as a second interface or a resend would bring it.
    send(datagram);
    ASSERT_TRUE(strip_reads(QStringLiteral("FT8 YB2XYZ duplikat, tidak disimpan")));
    EXPECT_EQ(read_log().size(), 1u);
    EXPECT_EQ(fake.request_count(), 1); // the second time from the cache
    EXPECT_TRUE(rec.boxes.calls.empty());
}

TEST_F(DigitalWindowTest, GarbageAndLoggedAdifAreDroppedAndAnUnknownCallIsSavedWithDashes) {
    start_listening();
    send("\xad\xbc\xcb\xda");
    send(test_support::logged_adif_datagram(QStringLiteral("<call:6>YB3AAA <eor>")));
    send(qso_logged_datagram(sample_qso(QStringLiteral("YB4BBB"))).left(50));
    send(qso_logged_datagram(sample_qso(QStringLiteral("YB5CCC"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 1; }, 10000)) << strip().toStdString();
    const Json log = read_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["call"], "YB5CCC");
    EXPECT_EQ(log[0]["name"], "-");
    EXPECT_EQ(log[0]["prov"], "-");
    EXPECT_TRUE(rec.boxes.calls.empty());
}

// Calls YC0000ZZ, YC0001ZZ, ... each logged a second after the one before.
QList<QByteArray> numbered_contacts(int count) {
    QList<QByteArray> datagrams;
    for (int i = 0; i < count; ++i) {
        logger::WsjtxQsoLogged qso = sample_qso(QStringLiteral("YC%1ZZ").arg(i, 4, 10, QLatin1Char('0')));
        qso.time_on = qso.time_on.addSecs(i);
        qso.time_off = qso.time_off.addSecs(i);
        datagrams.append(qso_logged_datagram(qso));
    }
    return datagrams;
}

std::vector<std::string> calls_of(const Json& log) {
    std::vector<std::string> calls;
    for (const Json& record : log) {
        calls.push_back(record.at("call").get<std::string>());
    }
    return calls;
}

TEST_F(DigitalWindowTest, ABurstOfTwoThousandIsSavedOnceEachInArrivalOrderAndCounted) {
    start_listening();
    const QList<QByteArray> burst = numbered_contacts(2000);
    ASSERT_EQ(test_support::send_datagrams(burst, port), burst.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == burst.size(); }, 60000))
        << rows() << "\n"
        << app->findChild<QWidget*>(QStringLiteral("info_strip"))->toolTip().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved(burst.size()); }, 10000));
    const std::vector<std::string> calls = calls_of(read_log());
    std::vector<std::string> sent;
    for (int i = 0; i < burst.size(); ++i) {
        sent.push_back(QStringLiteral("YC%1ZZ").arg(i, 4, 10, QLatin1Char('0')).toStdString());
    }
    EXPECT_EQ(calls, sent);
    // The table follows the log, and each batch's ADIF lines go into the live file just after its
    // records went into the log: the file may still be catching up here.
    const auto adif_records = [&] {
        return parse_adif(workdir.read(QStringLiteral("logs/TEST.adi"))).records.size();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return adif_records() == static_cast<size_t>(burst.size()); }, 60000))
        << adif_records();

    // Part of it again: every one a duplicate, and the strip's tooltip says so.
    ASSERT_EQ(test_support::send_datagrams(burst.mid(0, 200), port), 200);
    send("garbage");
    const auto tooltip = [&] {
        QWidget* strip = app->findChild<QWidget*>(QStringLiteral("info_strip"));
        QHelpEvent hover(QEvent::ToolTip, QPoint(1, 1), strip->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(strip, &hover);
        return strip->toolTip();
    };
    // The listener's counts and the saver's reach the strip on their own ways: wait for them all.
    const QStringList expected = {QStringLiteral("Datagram diterima: 2201"),
                                  QStringLiteral("QSO tersimpan: 2000"),
                                  QStringLiteral("Duplikat: 200"),
                                  QStringLiteral("Tidak valid: 1"),
                                  QStringLiteral("Dibuang (antrean penuh): 0"),
                                  QStringLiteral("Dibuang (buffer sistem penuh): 0"),
                                  QStringLiteral("Gagal disimpan: 0")};
    const auto shows_all = [&] {
        const QString counts = tooltip();
        return std::all_of(expected.begin(), expected.end(),
                           [&](const QString& line) { return counts.contains(line); });
    };
    QTest::qWaitFor(shows_all, 60000);
    const QString counts = tooltip();
    for (const QString& line : expected) {
        EXPECT_TRUE(counts.contains(line)) << line.toStdString() << " in\n" << counts.toStdString();
    }
    EXPECT_EQ(read_log().size(), burst.size());
    EXPECT_TRUE(rec.boxes.calls.empty());
}

// A valid datagram may carry tens of kilobytes of text: what waits behind a save that cannot go on
// is bounded by its bytes too, and every datagram is saved or counted.
TEST_F(DigitalWindowTest, ContactsWaitingBehindAHeldEventAreBoundedByTheirBytesAndAllCounted) {
    start_listening();
    common::set_event_lock_wait_for_testing(60000);
    const auto restore = qScopeGuard([] { common::set_event_lock_wait_for_testing(-1); });
    logger::DigitalPipeline& pipeline = app->findChild<logger::DigitalStatus*>()->pipeline();
    // Another program holds the event, so that the first contact's save waits and the rest queue.
    std::optional<common::Result<common::FileLock>> held(common::take_event_lock(app->log_json));
    ASSERT_TRUE(held->ok()) << held->error().toStdString();
    constexpr quint64 sent = 150;
    for (quint64 i = 0; i < sent; ++i) {
        logger::WsjtxQsoLogged qso = sample_qso(QStringLiteral("YC%1ZZ").arg(i, 4, 10, QLatin1Char('0')));
        qso.comments = QString(50000, QLatin1Char('x'));
        send(qso_logged_datagram(qso));
        // One at a time, so that a small system buffer drops none of them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pipeline.counts().received == i + 1; }, 10000));
    }
    const logger::DigitalCounts waiting = pipeline.counts();
    // 150 of 50 KB are more than the bytes allowed: the rest are dropped, and counted.
    EXPECT_GT(waiting.queue_full, 0u);
    EXPECT_LT(waiting.waiting, sent);
    EXPECT_EQ(waiting.waiting + waiting.queue_full, sent);

    held.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pipeline.counts().waiting == 0; }, 60000));
    const logger::DigitalCounts done = pipeline.counts();
    EXPECT_EQ(done.saved, waiting.waiting);
    EXPECT_EQ(done.failed, 0u);
    EXPECT_EQ(read_log().size(), waiting.waiting);
}

TEST_F(DigitalWindowTest, ARegistryThatDoesNotAnswerDelaysNoSaveAndItsNamesComeWhenItIsBack) {
    // The registry hangs: every contact is saved at once with "-".
    fake.set_delay(std::chrono::seconds(60));
    for (int i = 0; i < 200; ++i) {
        fake.set_record(QStringLiteral("YC%1ZZ").arg(i, 4, 10, QLatin1Char('0')),
                        {QStringLiteral("NAMA %1").arg(i), QStringLiteral("BALI")});
    }
    start_listening();
    app->registry_deadline_ms = 500;
    app->update_digital_context();
    app->findChild<logger::DigitalStatus*>()->pipeline().set_registry_retry_waits(
        std::chrono::milliseconds(100), std::chrono::milliseconds(300));
    const QList<QByteArray> contacts = numbered_contacts(200);
    // When each contact was sent, and when the table first showed it.
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> sent_at, shown_at;
    const auto note_shown = [&] {
        while (static_cast<int>(shown_at.size()) < rows()) {
            shown_at.push_back(clock.elapsed());
        }
    };
    const QAbstractItemModel* model = find<QTableView>("contact_table")->model();
    QObject::connect(model, &QAbstractItemModel::modelReset, app.get(), note_shown);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, app.get(), note_shown);
    for (const QByteArray& contact : contacts) {
        sent_at.push_back(clock.elapsed());
        send(contact);
        QTest::qWait(5);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == contacts.size(); }, 10000)) << rows();
    for (size_t i = 0; i < sent_at.size(); ++i) {
        EXPECT_LT(shown_at[i] - sent_at[i], 1000) << "contact " << i;
    }
    const Json saved = read_log();
    ASSERT_EQ(saved.size(), 200u);
    for (const Json& record : saved) {
        EXPECT_EQ(record["name"], "-");
        EXPECT_EQ(record["prov"], "-");
    }

    // Back: the waiting lookups go, and every record gets its name.
    fake.set_delay(std::chrono::milliseconds(0));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Read while the names are being written: a reading cut by a write counts as not yet.
            const QByteArray bytes = workdir.read(QStringLiteral("logs/TEST.json"));
            const Json log = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
            return log.is_array() &&
                   std::all_of(log.begin(), log.end(), [](const Json& r) { return r["name"] != "-"; });
        },
        60000));
    const Json filled = read_log();
    EXPECT_EQ(calls_of(filled), calls_of(saved));
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(filled[i]["name"], QStringLiteral("NAMA %1").arg(i).toStdString());
        EXPECT_EQ(filled[i]["prov"], "BALI");
    }
    EXPECT_TRUE(rec.boxes.calls.empty());
}

// The file's identity: a file written anew (a rebuild) has another one than a file appended to.
ino_t inode_of(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// ADIF structure inside the values that a sender on the network puts into a contact's call, mode and
// reports: the card maker lists the contacts that the log holds, field by field, the logger's count
// of its live file agrees, and the saves after them append to the file instead of writing it anew.
TEST_F(DigitalWindowTest, AdifInsideAContactsValuesIsReadBackAsDataByTheCardMakerAndTheCount) {
    const QStringList hostile = {
        QStringLiteral("<EOR>"),
        QStringLiteral("YB1ABC <EOR><CALL:6>FAKE01<QSO_DATE:8>19990101<EOR>"),
        QStringLiteral("<CALL:5>FAKE2"),
        QStringLiteral("<eor>\n<call:4>FAKE"),
        QStringLiteral("<"),
        QStringLiteral("YB7\u00dfX<EOH>"),
        QStringLiteral("<EOR><EOR><EOR>"),
    };
    start_listening();
    const QString adif_path = workdir.file(QStringLiteral("logs/TEST.adi"));
    const auto send_numbered = [&](qsizetype i, const QString& call, const QString& mode, const QString& sent,
                                   const QString& received) {
        logger::WsjtxQsoLogged qso = sample_qso(call);
        qso.mode = mode;
        qso.report_sent = sent;
        qso.report_received = received;
        qso.time_on = qso.time_on.addSecs(i * 60);
        qso.time_off = qso.time_off.addSecs(i * 60);
        send(qso_logged_datagram(qso));
    };
    for (qsizetype i = 0; i < hostile.size(); ++i) {
        const auto at = [&](qsizetype k) { return hostile[(i + k) % hostile.size()]; };
        send_numbered(i, at(0), at(1), at(2), at(3));
        // As the sender does, the same contact as ADIF text too, which the logger leaves to the
        // message above.
        send(test_support::logged_adif_datagram(
            QStringLiteral("<call:%1>%2 <eor>").arg(at(0).size()).arg(at(0))));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved(hostile.size()); }, 10000)) << strip().toStdString();

    const auto expect_read_back = [&](const Json& log) {
        const auto upper = [](const Json& value) {
            return QString::fromStdString(value.get<std::string>()).toUpper().trimmed().toStdString();
        };
        const std::vector<tandamo::AdifContact> listed = tandamo::parse_adif_to_list(adif_path);
        ASSERT_EQ(listed.size(), log.size());
        for (size_t i = 0; i < log.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(listed[i].value("CALL", ""), upper(log[i]["call"]));
            // A mode that ADIF does not know is not written as one.
            EXPECT_EQ(listed[i].value("MODE", ""),
                      common::adif_mode(QString::fromStdString(log[i]["mode"])).mode.toStdString());
            EXPECT_EQ(listed[i].value("RST_SENT", ""), upper(log[i]["rst_s"]));
            EXPECT_EQ(listed[i].value("RST_RCVD", ""), upper(log[i]["rst_r"]));
            EXPECT_EQ(listed[i].value("QSO_DATE", ""), log[i]["date"]);
            EXPECT_EQ(listed[i].value("TIME_ON", ""), log[i]["time"]);
        }
        const logger::AdifTally tally =
            logger::tally_adif_text(workdir.read(QStringLiteral("logs/TEST.adi")));
        EXPECT_EQ(tally.records, static_cast<qsizetype>(log.size()));
        EXPECT_TRUE(tally.clean);
        EXPECT_EQ(tally.last_call.toStdString(), log.back()["call"]);
        EXPECT_EQ(tally.last_time.toStdString(), log.back()["time"]);
    };
    const Json log = read_log();
    ASSERT_EQ(log.size(), static_cast<size_t>(hostile.size()));
    for (qsizetype i = 0; i < hostile.size(); ++i) {
        EXPECT_EQ(log[i]["call"], hostile[i].toUpper().toStdString()) << i;
    }
    expect_read_back(log);

    // Neither a start nor the next save finds the live file off and writes it anew.
    const ino_t written = inode_of(adif_path);
    const QByteArray before = workdir.read(QStringLiteral("logs/TEST.adi"));
    app.reset(); // frees the port
    start_listening();
    send_numbered(hostile.size(), QStringLiteral("YC8NEXT"), QStringLiteral("FT8"), QStringLiteral("-01"),
                  QStringLiteral("-02"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved(1); }, 10000)) << strip().toStdString();
    EXPECT_EQ(inode_of(adif_path), written);
    EXPECT_TRUE(workdir.read(QStringLiteral("logs/TEST.adi")).startsWith(before));
    expect_read_back(read_log());
    EXPECT_TRUE(rec.boxes.calls.empty());
}

TEST_F(DigitalWindowTest, ATakenPortIsShownInTheStripAndPortZeroListensNowhere) {
    QUdpSocket taken;
    ASSERT_TRUE(taken.bind(QHostAddress::LocalHost, port));
    start_listening();
    // In the program's own words, not Qt's English text inside an Indonesian sentence.
    EXPECT_EQ(strip(), QStringLiteral(
                           "UDP 127.0.0.1:%1 tidak dapat dibuka: alamat dan port sudah dipakai program lain")
                           .arg(port));
    EXPECT_TRUE(find<QLabel>("digital_label")->styleSheet().contains(QStringLiteral("color: red")));
    EXPECT_TRUE(rec.boxes.calls.empty());

    taken.close();
    Json settings = settings_listening();
    settings["wsjtx_port"] = 0;
    write_settings(settings);
    start();
    EXPECT_EQ(strip(), QString());
    // Nothing holds the port.
    EXPECT_TRUE(taken.bind(QHostAddress::LocalHost, port));
}

} // namespace
