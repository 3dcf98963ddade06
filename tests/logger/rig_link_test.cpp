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
#include <gtest/gtest.h>

using common::Json;
using logger::RigReading;
using logger::RigSettings;
using test_support::Rigctld;

namespace {

TEST(BandPlan, FrequencyTextKeepsThreeDecimalsAtLeast) {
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
        bool saved_as_configured;
    };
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
        const QByteArray line =
            QByteArray::fromStdString(common::adif_record_line(record, QStringLiteral("YB0ZZ")));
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
        std::optional<RigSettings> expected;
        bool fails;
    };
    const std::vector<Case> cases = {
        {Json::object(), std::nullopt, false},
        {Json{{"rig_model", 2}}, std::nullopt, false},
        {Json{{"rig_port", "  "}}, std::nullopt, false},
        {Json{{"rig_port", "127.0.0.1:4532"}}, RigSettings{2, QStringLiteral("127.0.0.1:4532")}, false},
        {Json{{"rig_model", 1035}, {"rig_port", "/dev/ttyUSB0"}},
         RigSettings{1035, QStringLiteral("/dev/ttyUSB0")}, false},
        {Json{{"rig_model", "3073"}, {"rig_port", "/dev/ttyUSB0"}},
         RigSettings{3073, QStringLiteral("/dev/ttyUSB0")}, false},
        {Json{{"rig_model", "ic7300"}, {"rig_port", "/dev/ttyUSB0"}}, std::nullopt, true},
        {Json{{"rig_model", 0}, {"rig_port", "/dev/ttyUSB0"}}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.dump());
        const auto rig = logger::rig_settings(c.settings);
        ASSERT_EQ(rig.ok(), !c.fails) << rig.error().toStdString();
        if (rig) {
            EXPECT_EQ(rig.value(), c.expected);
        } else {
            EXPECT_TRUE(rig.error().startsWith(QStringLiteral("Model rig tidak valid: ")))
                << rig.error().toStdString();
        }
    }
}

class RigLinkTest : public ::testing::Test {
protected:
    Rigctld rigctld;
    RigSettings settings() const { return RigSettings{2, rigctld.address()}; }
};

TEST_F(RigLinkTest, ReadsFrequencyAndModeFromRigctld) {
    ASSERT_TRUE(rigctld.running());
    ASSERT_TRUE(rigctld.set(14'074'000, QStringLiteral("PKTUSB")));
    const auto reading = logger::read_rig_once(settings());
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
    EXPECT_LT(timer.elapsed(), logger::rig_timeout_ms);
    EXPECT_FALSE(logger::read_rig_once(RigSettings{999999, rigctld.address()}).ok());
}

TEST_F(RigLinkTest, PollerFollowsTheRigAndSeesItDie) {
    ASSERT_TRUE(rigctld.set(7'135'000, QStringLiteral("LSB")));
    logger::RigPoller poller(settings(), logger::RigPollTiming{500, 100, 200});
    ASSERT_TRUE(QTest::qWaitFor([&] { return poller.reading().has_value(); }, 10000))
        << poller.error().toStdString();
    EXPECT_EQ(*poller.reading(), (RigReading{7'135'000, QStringLiteral("LSB")}));

    ASSERT_TRUE(rigctld.set(21'074'000, QStringLiteral("PKTUSB")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return poller.reading() == RigReading{21'074'000, QStringLiteral("PKTUSB")};
        },
        10000));

    rigctld.kill();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !poller.reading().has_value(); }, 10000));
    EXPECT_TRUE(poller.tried());
    EXPECT_FALSE(poller.error().isEmpty());
}

TEST_F(RigLinkTest, PollerWaitsNoLongerThanItsStopToGoAway) {
    QElapsedTimer timer;
    timer.start();
    {
        const RigSettings nowhere{2, QStringLiteral("127.0.0.1:%1").arg(test_support::free_tcp_port())};
        logger::RigPoller poller(nowhere, logger::RigPollTiming{500, 100, 60000});
        ASSERT_TRUE(QTest::qWaitFor([&] { return poller.tried(); }, 10000));
    }
    // The thread now sleeps a minute before its next attempt; the owner going away does not wait.
    EXPECT_LT(timer.elapsed(), 30000);
}

} // namespace
