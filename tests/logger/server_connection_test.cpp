// SPDX-License-Identifier: GPL-3.0-or-later
// The event worker's connection on a real PostgreSQL server: made step by step, watched once up,
// polled, and tried again while nothing answers.
#include "logger/server/server_connection.h"
#include "tests/logger/server_fixture.h"

namespace {

using namespace server_test;

const auto* environment = ::testing::AddGlobalTestEnvironment(new SharedServerEnvironment);

struct Calls {
    int connected = 0;
    int readable = 0;
    int polls = 0;
    QStringList failures;
};

logger::ServerConnection::Handlers handlers(Calls& calls) {
    return {[&calls] { ++calls.connected; }, [&calls](const QString& error) { calls.failures.append(error); },
            [&calls] { ++calls.readable; }, [&calls] { ++calls.polls; }};
}

TEST(ServerConnection, MadeWatchedAndPolledOnceReady) {
    Calls calls;
    logger::ServerConnection connection(logger::event_server_options(server().conninfo()).value(), 100, 50,
                                        handlers(calls), nullptr);
    connection.attempt();
    connection.attempt(); // one attempt at a time
    ASSERT_TRUE(wait_until([&] { return calls.connected == 1; }));
    ASSERT_TRUE(connection.is_open());
    EXPECT_TRUE(connection.pg().peer_is_local());
    logger::PgResult result;
    logger::PgError error;
    ASSERT_TRUE(connection.pg().exec("LISTEN station_contacts", {},
                                     logger::Clock::now() + std::chrono::seconds(5), result, error));
    EXPECT_EQ(calls.polls, 0); // nothing before it is ready
    connection.ready();
    server().query(QStringLiteral("NOTIFY station_contacts, 'x'"));
    EXPECT_TRUE(wait_until([&] { return calls.readable > 0 && calls.polls > 1; }));

    // Lost during work: closed, the polls stop, and it comes back.
    connection.lose();
    EXPECT_FALSE(connection.is_open());
    const int polls = calls.polls;
    EXPECT_TRUE(wait_until([&] { return calls.connected == 2; }));
    EXPECT_EQ(calls.polls, polls);
    EXPECT_TRUE(calls.failures.isEmpty());
    connection.stop();
}

TEST(ServerConnection, NothingListeningIsAFailureTriedAgainAfterThePause) {
    Calls calls;
    // The worker answers a failed attempt by failing the connection, which waits and tries again.
    logger::ServerConnection* connection = nullptr;
    logger::ServerConnection::Handlers on = handlers(calls);
    on.attempt_failed = [&](const QString& error) {
        calls.failures.append(error);
        connection->fail(false);
    };
    logger::ServerConnection offline(
        logger::event_server_options(QStringLiteral("host=127.0.0.1 port=1 dbname=station user=op")).value(),
        50, 1000, on, nullptr);
    connection = &offline;
    offline.attempt();
    ASSERT_TRUE(wait_until([&] { return calls.failures.size() >= 2; }));
    EXPECT_TRUE(calls.failures[0].contains(QStringLiteral("127.0.0.1"))) << calls.failures[0].toStdString();
    EXPECT_EQ(calls.connected, 0);
    offline.stop();
    const auto failed = calls.failures.size();
    EXPECT_FALSE(
        wait_until([&] { return calls.failures.size() > failed; }, 300)); // stopped: no more attempts
}

} // namespace
