// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/adif_scan.h"
#include "common/adif_writer.h"
#include "common/band_plan.h"
#include "logger/rig/rig_link.h"
#include "logger/rig/rig_poller.h"
#include "tests/support/recorders.h"
#include "tests/support/rigctld.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using common::Json;
using logger::RigReading;
using logger::RigSettings;
using test_support::Rigctld;

namespace {

// Follows a rig's frequency and mode from raw values to what a contact record and its ADIF line
// carry, then tests the link that fetches them. The conversions, the settings parser and the model
// list are checked as plain function calls. The link itself runs against a pseudo-terminal in
// place of a serial port, and against a rigctld process for one-off reads and for the poller. The
// poller works on its own thread, so its tests wait for a state with a time limit instead of
// expecting it at once.
TEST(BandPlan, FrequencyTextKeepsThreeDecimalsAtLeast) {
    // Zeros are dropped only after the third decimal: 14074500 Hz gives "14.0745" and 14000000 Hz
    // keeps "14.000". A single hertz still shows, as in "14.074001".
    const std::vector<std::pair<quint64, const char*>> cases = {
        {14'074'000, "14.074"}, {14'074'500, "14.0745"},   {7'135'000, "7.135"}, {144'500'000, "144.500"},
        {14'000'000, "14.000"}, {14'074'001, "14.074001"}, {1'840'000, "1.840"}, {0, "0.000"},
    };
    for (const auto& [hz, text] : cases) {
        SCOPED_TRACE(hz);
        EXPECT_EQ(common::mhz_text(hz), QString::fromLatin1(text));
    }
}

TEST(BandPlan, BandsFollowTheAdifTableWithItsEdges) {
    // Band edges belong to the band: 1800000 Hz is already 160M and 7300000 Hz is still 40M, while
    // one hertz more has no band. Outside a band the result is empty, not the nearest band.
    const std::vector<std::pair<quint64, std::optional<QString>>> cases = {
        {1'800'000, QStringLiteral("160M")},
        {3'573'000, QStringLiteral("80M")},
        {7'074'000, QStringLiteral("40M")},
        {7'300'000, QStringLiteral("40M")},
        {7'300'001, std::nullopt},
        {14'074'000, QStringLiteral("20M")},
        {21'074'000, QStringLiteral("15M")},
        {28'074'000, QStringLiteral("10M")},
        {50'313'000, QStringLiteral("6M")},
        {144'500'000, QStringLiteral("2M")},
        {432'100'000, QStringLiteral("70CM")},
        {27'205'000, std::nullopt}, // the 11 m band is no ADIF band
        {1'240'000'000, std::nullopt},
    };
    for (const auto& [hz, band] : cases) {
        SCOPED_TRACE(hz);
        EXPECT_EQ(common::band_of_frequency(hz), band);
    }
}

TEST(RigValues, ModesMapToTheRecordsModes) {
    struct Case {
        const char* rig;
        const char* configured;
        const char* expected;
    };
    // A voice, CW or RTTY mode of the rig wins over the configured one, with sidebands folded into
    // SSB and the reversed CWR and RTTYR into CW and RTTY. A PKT mode says only that data is sent,
    // so the configured mode is taken, in capitals ("ft4" gives "FT4"), or SSB when none is
    // configured. DSB passes through unchanged.
    const std::vector<Case> cases = {
        {"USB", "FT8", "SSB"},    {"LSB", "SSB", "SSB"},    {"CW", "SSB", "CW"},      {"CWR", "SSB", "CW"},
        {"FM", "SSB", "FM"},      {"WFM", "SSB", "FM"},     {"AM", "SSB", "AM"},      {"RTTY", "SSB", "RTTY"},
        {"RTTYR", "SSB", "RTTY"}, {"PKTUSB", "FT8", "FT8"}, {"PKTLSB", "ft4", "FT4"}, {"PKTFM", "SSB", "SSB"},
        {"PKTUSB", "CW", "CW"},   {"PKTUSB", "", "SSB"},    {"FM-D", "FM", "FM"},     {"DSB", "SSB", "DSB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rig << " / " << c.configured);
        EXPECT_EQ(logger::contact_mode(QString::fromLatin1(c.rig), QString::fromLatin1(c.configured)),
                  QString::fromLatin1(c.expected));
    }
}

// What the live file says for each rig mode and configured mode: never a mode outside ADIF's
// enumeration, the sideband when the rig gives one, and the strip's word when the configured mode
// stands in for the rig's data mode.
TEST(RigValues, RigAndConfiguredModesGiveTheAdifModeWritten) {
    struct Case {
        const char* rig;
        const char* configured;
        const char* mode;
        const char* submode;
        // True when the rig is in a data mode but the configured mode is a voice or CW one, as
        // with PKTUSB and SSB. PKTUSB with FT8 is false, since the two agree.
        bool saved_as_configured;
    };
    // FT4, JS8 and Q65 are written as submodes of MFSK, while FT8 is a mode of its own. USB and
    // LSB become submodes of SSB, but PKTUSB saved as SSB gets no submode. DSB, which contact_mode
    // lets through, leaves the mode empty here.
    const Case cases[] = {
        {"USB", "SSB", "SSB", "USB", false},     {"LSB", "SSB", "SSB", "LSB", false},
        {"USB", "FT8", "SSB", "USB", false},     {"CW", "SSB", "CW", "", false},
        {"FM", "FM", "FM", "", false},           {"PKTUSB", "FT8", "FT8", "", false},
        {"PKTUSB", "FT4", "MFSK", "FT4", false}, {"PKTUSB", "JS8", "MFSK", "JS8", false},
        {"PKTLSB", "Q65", "MFSK", "Q65", false}, {"PKTUSB", "SSB", "SSB", "", true},
        {"PKTLSB", "CW", "CW", "", true},        {"PKTFM", "FM", "FM", "", true},
        {"FM-D", "FM", "FM", "", true},          {"PKTFM", "SSB", "SSB", "", true},
        {"RTTY", "SSB", "RTTY", "", false},      {"DSB", "SSB", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rig << " / " << c.configured);
        logger::StationValues station;
        station.mode = QString::fromLatin1(c.configured);
        station.band = QStringLiteral("40M");
        const logger::RigValues values =
            logger::rig_values(RigReading{14'074'000, QString::fromLatin1(c.rig)}, station);
        const Json record{{"call", "YB1ABC"},
                          {"mode", values.mode.toStdString()},
                          {"submode", values.submode.toStdString()}};
        // The checks read the finished ADIF line, so they cover rig_values and the record writer
        // together.
        const QByteArray line =
            QByteArray::fromStdString(common::adif_record_line(record, QStringLiteral("YB0ZZ")));
        // Scans the line from its start on each call and returns the first field of that name. A
        // missing field gives an empty string, so an expected "" holds for an absent field as well
        // as an empty one.
        const auto field = [&](const std::string& name) {
            common::AdifScanner scanner(line);
            while (scanner.next() == common::AdifScanner::Item::field) {
                if (scanner.name().toByteArray().toStdString() == name) {
                    return scanner.value().toByteArray().toStdString();
                }
            }
            return std::string();
        };
        EXPECT_EQ(field("mode"), c.mode);
        EXPECT_EQ(field("submode"), c.submode);
        EXPECT_EQ(values.saved_as_configured, c.saved_as_configured);
    }
}

TEST(RigValues, OutsideEveryBandKeepsTheConfiguredBand) {
    logger::StationValues station;
    station.mode = QStringLiteral("FM");
    // 27.205 MHz has no band of its own, so the configured 11M stays, while the frequency still
    // comes from the rig.
    station.band = QStringLiteral("11M");
    const logger::RigValues values =
        logger::rig_values(RigReading{27'205'000, QStringLiteral("FM")}, station);
    EXPECT_EQ(values.freq, QStringLiteral("27.205"));
    EXPECT_EQ(values.mode, QStringLiteral("FM"));
    EXPECT_EQ(values.band, QStringLiteral("11M"));
}

TEST(RigSettingsFromMap, NoPortMeansNoRig) {
    struct Case {
        Json settings;
        // Compared only when no refusal is expected. An empty value then means that no rig is
        // configured, which is a success and not an error.
        std::optional<RigSettings> expected;
        const char* refusal; // the failure's beginning, when it fails
    };
    const char* const bad_model = "Model rig tidak valid: ";
    const char* const bad_speed = "Kecepatan rig tidak valid: ";
    // The port decides whether there is a rig: a model without a port, or a port of blanks, gives
    // none. A port alone gets model 2. The model may be a number or digits in a string; zero, a
    // name, and a speed that is negative or not a number are refused.
    const std::vector<Case> cases = {
        {Json::object(), std::nullopt, nullptr},
        {Json{{"rig_model", 2}}, std::nullopt, nullptr},
        {Json{{"rig_port", "  "}}, std::nullopt, nullptr},
        {Json{{"rig_port", "127.0.0.1:4532"}}, RigSettings{2, QStringLiteral("127.0.0.1:4532")}, nullptr},
        {Json{{"rig_model", 1035}, {"rig_port", "/dev/ttyUSB0"}},
         RigSettings{1035, QStringLiteral("/dev/ttyUSB0")}, nullptr},
        {Json{{"rig_model", "3073"}, {"rig_port", "/dev/ttyUSB0"}, {"rig_speed", 19200}},
         RigSettings{3073, QStringLiteral("/dev/ttyUSB0"), 19200}, nullptr},
        {Json{{"rig_model", "ic7300"}, {"rig_port", "/dev/ttyUSB0"}}, std::nullopt, bad_model},
        {Json{{"rig_model", 0}, {"rig_port", "/dev/ttyUSB0"}}, std::nullopt, bad_model},
        {Json{{"rig_model", 3073}, {"rig_port", "/dev/ttyUSB0"}, {"rig_speed", "fast"}}, std::nullopt,
         bad_speed},
        {Json{{"rig_model", 3073}, {"rig_port", "/dev/ttyUSB0"}, {"rig_speed", -9600}}, std::nullopt,
         bad_speed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.dump());
        const auto rig = logger::rig_settings(c.settings);
        // The result has two layers: ok() tells whether the settings were readable, and the
        // optional inside whether they name a rig.
        ASSERT_EQ(rig.ok(), c.refusal == nullptr) << rig.error().toStdString();
        if (rig) {
            EXPECT_EQ(rig.value(), c.expected);
        } else {
            EXPECT_TRUE(rig.error().startsWith(QString::fromLatin1(c.refusal))) << rig.error().toStdString();
        }
    }
}

// The linked Hamlib's rigs by maker and name: rigctld's model first, a serial rig among the rest.
TEST(RigModels, ListRigctldFirstThenEveryRigByMakerAndName) {
    const std::vector<logger::RigModel>& models = logger::rig_models();
    ASSERT_GT(models.size(), 100u);
    EXPECT_EQ(models.front().number, logger::default_rig_model);
    EXPECT_EQ(models.front().label(), QStringLiteral("Hamlib NET rigctl"));
    EXPECT_FALSE(models.front().serial);
    // The check starts at the second entry because rigctld's model is put first regardless of its
    // maker. Only makers are compared, ignoring case; the order of names within a maker is not
    // tested here.
    EXPECT_TRUE(std::is_sorted(models.begin() + 1, models.end(), [](const auto& a, const auto& b) {
        return a.maker.compare(b.maker, Qt::CaseInsensitive) < 0;
    }));

    const logger::RigModel* ic7300 = logger::find_rig_model(3073);
    ASSERT_NE(ic7300, nullptr);
    EXPECT_EQ(ic7300->label(), QStringLiteral("Icom IC-7300"));
    EXPECT_TRUE(ic7300->serial);
    // An unknown number gives a null pointer, so callers must test the result before using it.
    EXPECT_EQ(logger::find_rig_model(999999), nullptr);
}

// A serial rig's port is opened at the speed of the settings, not the rig's default: seen on a
// pseudo-terminal standing in for the rig's serial port.
TEST(RigLinkSerial, OpensThePortAtTheChosenSpeed) {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process. The
    // other end can be opened only after grantpt and unlockpt.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const QString port = QString::fromLocal8Bit(ptsname(master));
    // The test's own handle on the port, held across both rounds so that tcgetattr can read what
    // the link has set.
    const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // With two speeds, a link that ignored the setting and used one default would fail at least
    // one round.
    for (const auto& [speed, expected] : {std::pair{38400, B38400}, std::pair{9600, B9600}}) {
        SCOPED_TRACE(speed);
        logger::RigConnection rig;
        (void)rig.open(RigSettings{1020, port, speed}, 200); // FT-817: nothing answers on the port
        termios settings{};
        ASSERT_EQ(tcgetattr(slave, &settings), 0);
        // termios stores speeds as B constants, not always equal to the plain number, so the
        // expected value is B38400 and not 38400.
        EXPECT_EQ(cfgetospeed(&settings), expected);
    }
    ::close(slave);
    ::close(master);
}

// GoogleTest builds a new fixture for each test, so a rigctld killed in one test is not missed by
// the next.
class RigLinkTest : public ::testing::Test {
protected:
    Rigctld rigctld;
    RigSettings settings() const { return RigSettings{2, rigctld.address()}; }
};

TEST_F(RigLinkTest, ReadsFrequencyAndModeFromRigctld) {
    ASSERT_TRUE(rigctld.running());
    ASSERT_TRUE(rigctld.set(14'074'000, QStringLiteral("PKTUSB")));
    // A loaded machine now and then sees rigctld close a new connection unanswered (see Rigctld);
    // the poller tries again too.
    auto reading = logger::read_rig_once(settings());
    // With the read above this makes at most three attempts; the assertion below reports the error
    // of the last one.
    for (int attempt = 1; attempt < 3 && !reading.ok(); ++attempt) {
        reading = logger::read_rig_once(settings());
    }
    ASSERT_TRUE(reading.ok()) << reading.error().toStdString();
    EXPECT_EQ(reading.value(), (RigReading{14'074'000, QStringLiteral("PKTUSB")}));
}

TEST_F(RigLinkTest, NothingListeningFailsAtOnceWithHamlibsMessage) {
    const RigSettings nowhere{2, QStringLiteral("127.0.0.1:%1").arg(test_support::free_tcp_port())};
    QElapsedTimer timer;
    timer.start();
    const auto reading = logger::read_rig_once(nowhere);
    ASSERT_FALSE(reading.ok());
    EXPECT_FALSE(reading.error().isEmpty());
    // Staying under the link's timeout shows that the refused connection itself ended the read,
    // not the expiry of the wait.
    EXPECT_LT(timer.elapsed(), logger::rig_timeout_ms);
    // The address is that of the running rigctld, so the unknown model number alone must cause the
    // failure.
    EXPECT_FALSE(logger::read_rig_once(RigSettings{999999, rigctld.address()}).ok());
}

TEST_F(RigLinkTest, PollerFollowsTheRigAndSeesItDie) {
    ASSERT_TRUE(rigctld.set(7'135'000, QStringLiteral("LSB")));
    logger::RigPoller poller(settings(), logger::RigPollTiming{500, 100, 200});
    // The first reading comes from the poller's thread, so the test waits up to ten seconds and
    // prints the poller's last error if none arrives.
    ASSERT_TRUE(QTest::qWaitFor([&] { return poller.reading().has_value(); }, 10000))
        << poller.error().toStdString();
    EXPECT_EQ(*poller.reading(), (RigReading{7'135'000, QStringLiteral("LSB")}));

    ASSERT_TRUE(rigctld.set(21'074'000, QStringLiteral("PKTUSB")));
    // An empty reading compares unequal to any value, so a brief loss of contact only prolongs the
    // wait instead of ending it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return poller.reading() == RigReading{21'074'000, QStringLiteral("PKTUSB")};
        },
        10000));

    rigctld.kill();
    // The last reading must be withdrawn when the rig goes, or a later save would use a stale
    // frequency.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !poller.reading().has_value(); }, 10000));
    EXPECT_TRUE(poller.tried());
    EXPECT_FALSE(poller.error().isEmpty());
}

TEST_F(RigLinkTest, PollerWaitsNoLongerThanItsStopToGoAway) {
    QElapsedTimer timer;
    timer.start();
    {
        const RigSettings nowhere{2, QStringLiteral("127.0.0.1:%1").arg(test_support::free_tcp_port())};
        // The third number is the pause before a new attempt, here 60 seconds. Once tried() is
        // true, leaving the block destroys the poller during that pause. Up to ten seconds may
        // already have gone into the wait, so the limit of 30 leaves room for it and still lies
        // well below the pause.
        logger::RigPoller poller(nowhere, logger::RigPollTiming{500, 100, 60000});
        ASSERT_TRUE(QTest::qWaitFor([&] { return poller.tried(); }, 10000));
    }
    // The thread now sleeps a minute before its next attempt; the owner going away does not wait.
    EXPECT_LT(timer.elapsed(), 30000);
}

} // namespace
