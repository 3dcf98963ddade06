// SPDX-License-Identifier: GPL-3.0-or-later
// Two real logger programs on one event of the shared server, one of them killed again and again
// while both save the digital-mode program's contacts: afterwards each station's log is the event
// as the server has it, and nothing is doubled anywhere.
#include "tests/logger/server_fixture.h"
#include "tests/support/wsjtx_datagrams.h"

#include <QProcess>
#include <QRandomGenerator>
#include <set>

namespace {

using namespace server_test;

const auto* environment = ::testing::AddGlobalTestEnvironment(new SharedServerEnvironment);

const QString event = QStringLiteral("BUNUH");

class LoggerProgram {
public:
    explicit LoggerProgram(const QString& call) : port_(test_support::free_udp_port()) {
        const Json settings = {{"event_name", common::utf8(event)},
                               {"my_call", common::utf8(call)},
                               {"operator", common::utf8(call)},
                               {"mode", "FT8"},
                               {"band", "20m"},
                               {"freq", "14.074"},
                               {"wsjtx_port", port_},
                               {"event_server", common::utf8(server().station_conninfo(call))}};
        QFile file(QDir(dir_.path()).filePath(QStringLiteral("settings.json")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(common::to_house_json_bytes(settings));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(dir_.path());
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~LoggerProgram() { kill(); }

    void start() {
        process_.start(QStringLiteral(STATION_BIN_DIR "/logger"),
                       {QStringLiteral("--station-folder"), dir_.path()});
        EXPECT_TRUE(process_.waitForStarted(10'000));
        // Datagrams sent before the program holds its port are lost, as they would be for any
        // listener; a loaded machine may take seconds to get there.
        EXPECT_TRUE(wait_until([&] { return listening(); }, 60'000));
    }
    // Read from the kernel's table of UDP sockets rather than by binding the port, which would take
    // it from the program at the moment it binds.
    bool listening() const {
        QFile table(QStringLiteral("/proc/net/udp"));
        if (!table.open(QIODevice::ReadOnly)) {
            return true;
        }
        const QByteArray local =
            QStringLiteral(":%1 ").arg(port_, 4, 16, QLatin1Char('0')).toUpper().toLatin1();
        const QList<QByteArray> lines = table.readAll().split('\n');
        for (const QByteArray& line : lines) {
            const QList<QByteArray> columns = line.simplified().split(' ');
            if (columns.size() > 1 && (columns[1] + ' ').endsWith(local)) {
                return true;
            }
        }
        return false;
    }
    void kill() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10'000);
        }
    }
    // The digital-mode program logged a contact with `call`.
    void logged(const QString& call) const {
        test_support::send_datagram(test_support::qso_logged_datagram(test_support::sample_qso(call)), port_);
    }
    Json log() const {
        return read_json(QDir(dir_.path()).filePath(QStringLiteral("logs/%1.json").arg(event)));
    }

private:
    QTemporaryDir dir_;
    quint16 port_;
    QProcess process_;
};

// The calls of a log's records; none while the log reads as no array (read without the event's
// lock, it may be met halfway through a save written in place).
std::multiset<std::string> calls_of(const Json& records) {
    std::multiset<std::string> calls;
    if (!records.is_array()) {
        return calls;
    }
    for (const Json& record : records) {
        calls.insert(record.value("call", std::string()));
    }
    return calls;
}

TEST(EventServerPrograms, LoggerKilledThirtyTimesWhileBothSaveLosesAndDoublesNothing) {
    LoggerProgram a(QStringLiteral("YA1AAA"));
    LoggerProgram b(QStringLiteral("YB2BBB"));
    a.start();
    b.start();
    QRandomGenerator random(18);
    int next = 0;
    constexpr int kills = 30;
    for (int kill = 0; kill < kills; ++kill) {
        // Contacts of both, and now and then the same contact at both stations (one of them is
        // refused as the other's duplicate).
        const int burst = 3 + static_cast<int>(random.bounded(5));
        for (int i = 0; i < burst; ++i) {
            ++next;
            a.logged(QStringLiteral("YD%1").arg(next));
            b.logged(QStringLiteral("YE%1").arg(next));
            if (next % 4 == 0) {
                a.logged(QStringLiteral("YF%1").arg(next));
                b.logged(QStringLiteral("YF%1").arg(next));
            }
            QThread::msleep(20 + random.bounded(60));
        }
        // The kill comes amid the burst's saves, but never before the first of them: however slow
        // the machine, every round leaves the killed station a contact of its own to send.
        const std::string first = QStringLiteral("YD%1").arg(next - burst + 1).toStdString();
        ASSERT_TRUE(wait_until([&] { return calls_of(a.log()).count(first) > 0; }, 60'000)) << first;
        a.kill();
        a.start();
    }
    // Both left to settle: the killed one sends what it kept and reads what it missed.
    ASSERT_TRUE(wait_until(
        [&] {
            const Json on_server = server_records(event);
            return !on_server.empty() && a.log() == on_server && b.log() == on_server;
        },
        120'000))
        << "server " << server_records(event).size() << ", a " << a.log().size() << ", b " << b.log().size();
    const Json on_server = server_records(event);
    const std::multiset<std::string> calls = calls_of(on_server);
    EXPECT_EQ(std::set<std::string>(calls.begin(), calls.end()).size(), calls.size());
    EXPECT_EQ(server().query(
                  QStringLiteral("SELECT count(*) = count(DISTINCT uuid) FROM contacts WHERE event = '%1'")
                      .arg(event)),
              QStringLiteral("t"));
    // b, never killed, saved every contact it was sent that a did not have first; a, killed, saved
    // at least one of its own in each round between the kills.
    EXPECT_GE(on_server.size(), static_cast<size_t>(next));
    const int by_a =
        server()
            .query(QStringLiteral("SELECT count(*) FROM contacts WHERE event = '%1' AND station = 'YA1AAA'")
                       .arg(event))
            .toInt();
    EXPECT_GE(by_a, kills) << by_a << " of " << next;
}

} // namespace
