// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a connection made ends on this machine is decided on its socket, not on the names that
// led to it.
#include "logger/server/pg_connection.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connected socket from this process to `address`.
bool connected_to(QTcpServer& server, QTcpSocket& socket, const QHostAddress& address) {
    if (!server.listen(address, 0)) {
        return false;
    }
    socket.connectToHost(address, server.serverPort());
    return socket.waitForConnected(5000);
}

TEST(PgConnectionPeer, LoopbackAndUnixSocketsAreLocalAndAnyOtherAddressIsNot) {
    QTcpServer loopback_server;
    QTcpSocket loopback;
    ASSERT_TRUE(connected_to(loopback_server, loopback, QHostAddress::LocalHost));
    EXPECT_TRUE(logger::socket_peer_is_local(static_cast<int>(loopback.socketDescriptor())));

    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(logger::socket_peer_is_local(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(logger::socket_peer_is_local(-1));

    // This machine's own network address is not a loopback address: a server there is "another
    // machine" as far as the wire is concerned, whatever the host name said.
    QHostAddress outside;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            outside = address;
            break;
        }
    }
    if (outside.isNull()) {
        GTEST_SKIP() << "no network address besides loopback";
    }
    QTcpServer outside_server;
    QTcpSocket to_outside;
    ASSERT_TRUE(connected_to(outside_server, to_outside, outside));
    EXPECT_FALSE(logger::socket_peer_is_local(static_cast<int>(to_outside.socketDescriptor())));
}

} // namespace
