// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/digital/digital_contact.h"
#include "logger/digital/wsjtx_listener.h"
#include "logger/digital/wsjtx_message.h"
#include "tests/support/recorders.h"
#include "tests/support/wsjtx_datagrams.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <random>

using logger::WsjtxMessage;
using logger::WsjtxQsoLogged;
using test_support::DatagramOptions;
using test_support::qso_logged_datagram;
using test_support::sample_qso;

namespace {

// Tests the path of a contact from a WSJT-X datagram to the logger: decoding the bytes, turning
// the result into a save request, reading the listening endpoint from settings, and passing
// contacts on from a UDP socket. The decoding tests build a datagram from sample_qso(), vary or
// damage it, and check which kind read_wsjtx_message() reports: qso_logged, other or invalid. The
// helper here compares contacts field by field, so that a failure names the field. The listener
// tests share a fixture whose spy records qso_logged, and they must start listening before they
// send and then let the event loop run.
void expect_same_qso(const WsjtxQsoLogged& read, const WsjtxQsoLogged& sent) {
    EXPECT_EQ(read.time_on, sent.time_on);
    EXPECT_EQ(read.time_off, sent.time_off);
    EXPECT_EQ(read.dx_call, sent.dx_call);
    EXPECT_EQ(read.dx_grid, sent.dx_grid);
    EXPECT_EQ(read.tx_frequency_hz, sent.tx_frequency_hz);
    EXPECT_EQ(read.mode, sent.mode);
    EXPECT_EQ(read.report_sent, sent.report_sent);
    EXPECT_EQ(read.report_received, sent.report_received);
    EXPECT_EQ(read.name, sent.name);
    EXPECT_EQ(read.operator_call, sent.operator_call);
    EXPECT_EQ(read.my_grid, sent.my_grid);
}

TEST(WsjtxMessage, ReadsQsoLoggedInBothSchemas) {
    for (const quint32 schema : {2u, 3u}) {
        SCOPED_TRACE(schema);
        const WsjtxMessage message = logger::read_wsjtx_message(qso_logged_datagram(sample_qso(), {schema}));
        // The kind is asserted first because the contact's fields mean something only for
        // qso_logged; the decoder's own error text explains a failure.
        ASSERT_EQ(message.kind, WsjtxMessage::Kind::qso_logged) << message.error.toStdString();
        EXPECT_EQ(message.schema, schema);
        EXPECT_EQ(message.id, QStringLiteral("WSJT-X"));
        expect_same_qso(message.qso, sample_qso());
    }
}

TEST(WsjtxMessage, OlderAndNewerSendersAreRead) {
    // An older sender stops after the time on; a newer one appends fields that are skipped.
    const WsjtxMessage older = logger::read_wsjtx_message(qso_logged_datagram(sample_qso(), {3, false}));
    // The missing trailing fields must leave operator_call empty and not make the whole message
    // invalid.
    ASSERT_EQ(older.kind, WsjtxMessage::Kind::qso_logged) << older.error.toStdString();
    EXPECT_TRUE(older.qso.operator_call.isEmpty());
    EXPECT_EQ(older.qso.dx_call, QStringLiteral("YB1ABC"));

    // The length 7 has to be given because the literal starts with zero bytes and would otherwise
    // end at once. The bytes are a four-byte length of 2, the text "zz" and one more byte: 4 + 2 +
    // 1 = 7.
    const WsjtxMessage newer = logger::read_wsjtx_message(
        qso_logged_datagram(sample_qso(), {3, true, QByteArray("\x00\x00\x00\x02zz\x01", 7)}));
    ASSERT_EQ(newer.kind, WsjtxMessage::Kind::qso_logged) << newer.error.toStdString();
    expect_same_qso(newer.qso, sample_qso());

    // Times the sender keeps in local time or with an offset are the same instants.
    WsjtxQsoLogged offset = sample_qso();
    // Both conversions change how a time is written, not the instant: 7 * 3600 is 25200 seconds
    // east of UTC, while the local time follows the zone of the machine that runs the test.
    offset.time_on = offset.time_on.toOffsetFromUtc(7 * 3600);
    offset.time_off = offset.time_off.toLocalTime();
    const WsjtxMessage shifted = logger::read_wsjtx_message(qso_logged_datagram(offset));
    ASSERT_EQ(shifted.kind, WsjtxMessage::Kind::qso_logged);
    EXPECT_EQ(shifted.qso.time_on.toUTC(), sample_qso().time_on);
    EXPECT_EQ(shifted.qso.time_off.toUTC(), sample_qso().time_off);
}

TEST(WsjtxMessage, OtherTypesAreNotContacts) {
    for (const quint32 type : {0u, 1u, 6u, 12u}) {
        SCOPED_TRACE(type);
        const WsjtxMessage message = logger::read_wsjtx_message(test_support::message_datagram(type));
        EXPECT_EQ(message.kind, WsjtxMessage::Kind::other);
        // The type number is kept for messages that are not contacts, which sets them apart from
        // damaged ones.
        EXPECT_EQ(message.type, type);
    }
    // Even an ADIF record that names a station counts as other; the contact is taken only from the
    // binary message.
    EXPECT_EQ(
        logger::read_wsjtx_message(test_support::logged_adif_datagram(QStringLiteral("<call:6>YB1ABC <eor>")))
            .kind,
        WsjtxMessage::Kind::other);
}

TEST(WsjtxMessage, ForeignAndDamagedDatagramsAreInvalid) {
    const QByteArray good = qso_logged_datagram(sample_qso());
    QByteArray wrong_magic = good;
    wrong_magic[0] = 0x00;
    QByteArray schema_9 = good;
    // The schema is a big-endian number in bytes 4 to 7, after the four-byte magic, so setting the
    // last of them gives schema 9.
    schema_9[7] = 0x09;
    WsjtxQsoLogged no_call = sample_qso();
    // Two blanks, not an empty string: a check for emptiness alone would let this call through.
    no_call.dx_call = QStringLiteral("  ");
    WsjtxQsoLogged no_time = sample_qso();
    no_time.time_on = QDateTime();
    // The id is preceded by its four-byte length, so cutting 4 bytes before the text removes the
    // length as well and leaves a header ready for a forged one.
    QByteArray huge_string = good.left(good.indexOf("WSJT-X") - 4);
    // The length claims 0x7fffffff bytes, about 2 GiB, but only the four of "WSJT" follow. The
    // decoder has to compare the claim with what is left.
    huge_string.append("\x7f\xff\xff\xffWSJT", 8);
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"empty", {}},
        {"text", "hello, logger"},
        {"wrong magic", wrong_magic},
        {"unknown schema", schema_9},
        {"empty call", qso_logged_datagram(no_call)},
        {"no time on", qso_logged_datagram(no_time)},
        {"id longer than the datagram", huge_string},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const WsjtxMessage message = logger::read_wsjtx_message(bytes);
        EXPECT_EQ(message.kind, WsjtxMessage::Kind::invalid);
        EXPECT_FALSE(message.error.isEmpty());
    }
}

TEST(WsjtxMessage, EveryCutOfAContactIsInvalidOrAnOlderSendersWhole) {
    const QByteArray full = qso_logged_datagram(sample_qso());
    // The size of a message that stops after the time on is the shortest that can be whole; any
    // shorter prefix lacks part of a required field.
    const qsizetype older = qso_logged_datagram(sample_qso(), {3, false}).size();
    for (qsizetype length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        const WsjtxMessage message = logger::read_wsjtx_message(full.left(length));
        // From this size on a cut may fall between two optional fields, which reads as a contact,
        // or inside one, so neither kind is demanded.
        if (length < older) {
            EXPECT_EQ(message.kind, WsjtxMessage::Kind::invalid);
        } else if (message.kind == WsjtxMessage::Kind::qso_logged) {
            // Only where a later field ends, with every field before it whole.
            EXPECT_EQ(message.qso.dx_call, QStringLiteral("YB1ABC"));
        }
    }
    // Random bytes after a good header, and random flips of a good message, never crash.
    std::mt19937 random(7);
    // The fixed seed gives the same bytes in each run, so a crash can be repeated. Even rounds
    // keep 16 bytes, the header and the id's length, and add 64 random ones; odd rounds overwrite
    // one byte of the full message.
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = round % 2 == 0 ? full.left(16) : full;
        if (round % 2 == 0) {
            for (int i = 0; i < 64; ++i) {
                bytes.append(static_cast<char>(random() & 0xff));
            }
        } else {
            bytes[static_cast<qsizetype>(random() % static_cast<unsigned>(bytes.size()))] =
                static_cast<char>(random() & 0xff);
        }
        (void)logger::read_wsjtx_message(bytes);
    }
}

TEST(DigitalSaveRequest, TakesTheContactsOwnValues) {
    // Name and province come from the looked-up details, the rest from the contact itself.
    const logger::SaveRequest request = logger::digital_save_request(
        sample_qso(), logger::ContactDetails{QStringLiteral("BUDI"), QStringLiteral("DKI")});
    EXPECT_EQ(request.call, QStringLiteral("YB1ABC"));
    EXPECT_EQ(request.name, QStringLiteral("BUDI"));
    EXPECT_EQ(request.prov, QStringLiteral("DKI"));
    EXPECT_EQ(request.grid, QStringLiteral("OI33ab"));
    EXPECT_EQ(request.utc, sample_qso().time_on);
    EXPECT_EQ(request.utc_off, sample_qso().time_off);
    EXPECT_EQ(request.freq, QStringLiteral("14.074"));
    EXPECT_EQ(request.band, QStringLiteral("20M"));
    EXPECT_EQ(request.mode, QStringLiteral("FT8"));
    EXPECT_EQ(request.operator_, QStringLiteral("YB0OP"));
    // The two reports differ, so swapping sent and received would show.
    EXPECT_EQ(std::make_pair(request.rst_s, request.rst_r),
              std::make_pair(QStringLiteral("-12"), QStringLiteral("+04")));

    // Unknown frequency and operator, and a frequency outside every band, leave the station's own.
    WsjtxQsoLogged bare = sample_qso();
    // Zero stands for an unknown frequency and must give no value at all, not the text "0".
    bare.tx_frequency_hz = 0;
    bare.operator_call.clear();
    const logger::SaveRequest station = logger::digital_save_request(bare, {});
    EXPECT_EQ(station.freq, std::nullopt);
    EXPECT_EQ(station.band, std::nullopt);
    EXPECT_EQ(station.operator_, std::nullopt);
    EXPECT_EQ(station.name, QStringLiteral("-"));
    // 27,205,000 Hz becomes "27.205" MHz. It lies between the 12 m and 10 m bands, so the
    // frequency is kept while the band stays unset.
    bare.tx_frequency_hz = 27'205'000;
    const logger::SaveRequest eleven = logger::digital_save_request(bare, {});
    EXPECT_EQ(eleven.freq, QStringLiteral("27.205"));
    EXPECT_EQ(eleven.band, std::nullopt);
}

TEST(WsjtxEndpointFromSettings, DefaultsPortZeroAndBadValues) {
    using common::Json;
    // The result has three outcomes: a failure for unusable settings, success without an endpoint
    // for port 0, and success with an address and port.
    const auto endpoint = [](const Json& settings) { return logger::wsjtx_endpoint(settings); };
    const auto fallback = endpoint(Json::object());
    ASSERT_TRUE(fallback.ok());
    EXPECT_EQ(fallback.value(), (logger::WsjtxEndpoint{QHostAddress(QStringLiteral("127.0.0.1")), 2237}));
    const auto group = endpoint(Json{{"wsjtx_address", "239.255.0.1"}, {"wsjtx_port", 2238}});
    ASSERT_TRUE(group.ok());
    EXPECT_EQ(group.value(), (logger::WsjtxEndpoint{QHostAddress(QStringLiteral("239.255.0.1")), 2238}));
    EXPECT_EQ(endpoint(Json{{"wsjtx_port", 0}}).value(), std::nullopt);
    EXPECT_EQ(endpoint(Json{{"wsjtx_port", "0"}}).value(), std::nullopt);
    // 70000 is above the largest port, 65535, and "localhost:2237" is a host name with a port, not
    // an IP address.
    for (const Json& bad : {Json{{"wsjtx_port", 70000}}, Json{{"wsjtx_port", "x"}}, Json{{"wsjtx_port", -1}},
                            Json{{"wsjtx_address", "localhost:2237"}}}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_FALSE(endpoint(bad).ok());
    }
}

class WsjtxListenerTest : public ::testing::Test {
protected:
    logger::WsjtxListener listener;
    // Declared after the listener because it connects to it when constructed; members are built in
    // this order and destroyed in reverse.
    QSignalSpy logged{&listener, &logger::WsjtxListener::qso_logged};
};

TEST_F(WsjtxListenerTest, HandsOnContactsAndCountsWhatItDrops) {
    const quint16 port = test_support::free_udp_port();
    ASSERT_TRUE(listener.listen({QHostAddress::LocalHost, port}).ok());
    // The good contact goes last and has another call, so the one signal expected can only come
    // from it, after the others were sent.
    for (const QByteArray& datagram :
         {QByteArray("garbage"), test_support::logged_adif_datagram(QStringLiteral("<call:6>YB1ABC <eor>")),
          test_support::message_datagram(0), qso_logged_datagram(sample_qso()).left(40),
          qso_logged_datagram(sample_qso(QStringLiteral("YB2ABC")))}) {
        ASSERT_TRUE(test_support::send_datagram(datagram, port));
    }
    // qWaitFor runs the event loop, without which the socket would not report the datagrams.
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged.size() == 1; }, 10000));
    EXPECT_EQ(logged[0][0].value<WsjtxQsoLogged>().dx_call, QStringLiteral("YB2ABC"));
    // Only the garbage and the contact cut to 40 bytes count as dropped; the ADIF message and type
    // 0 are well formed and are passed over without being counted.
    EXPECT_EQ(listener.dropped(), 2);
}

TEST_F(WsjtxListenerTest, ATakenPortIsAFailureAndAGroupIsJoined) {
    QUdpSocket taken;
    // Port 0 lets the system choose a free port, which stays occupied as long as this socket
    // lives.
    ASSERT_TRUE(taken.bind(QHostAddress::LocalHost, 0));
    const auto refused = listener.listen({QHostAddress::LocalHost, taken.localPort()});
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error().isEmpty());
    EXPECT_EQ(listener.endpoint(), std::nullopt);

    // The same listener is used again, so a refused attempt must leave it able to listen.
    const QHostAddress group(QStringLiteral("239.255.0.1"));
    const quint16 port = test_support::free_udp_port();
    const auto joined = listener.listen({group, port});
    if (!joined.ok()) {
        GTEST_SKIP() << "no multicast on this machine: " << joined.error().toStdString();
    }
    QUdpSocket sender;
    // Loopback makes the group's datagrams reach listeners on the sending machine too.
    sender.setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    const QByteArray datagram = qso_logged_datagram(sample_qso());
    ASSERT_EQ(sender.writeDatagram(datagram, group, port), datagram.size());
    EXPECT_TRUE(QTest::qWaitFor([&] { return logged.size() == 1; }, 10000));
}

} // namespace
