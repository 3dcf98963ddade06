// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/lookup/callsign_cache.h"
#include "tests/logger/logger_window_fixture.h"
#include "tests/support/fake_registry.h"
#include "tests/support/wsjtx_datagrams.h"

#include <QLabel>
#include <QTableView>
#include <QUdpSocket>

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
