// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/rigctld.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace test_support {

int free_tcp_port() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

Rigctld::Rigctld() {
    // Another program may take the port between the probe and rigctld's bind: try a few.
    for (int attempt = 0; attempt < 5 && !running(); ++attempt) {
        start_on(free_tcp_port());
    }
}

Rigctld::~Rigctld() {
    kill();
}

bool Rigctld::start_on(int port) {
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->start(QStringLiteral("rigctld"),
                    {QStringLiteral("-m"), QStringLiteral("1"), QStringLiteral("-T"),
                     QStringLiteral("127.0.0.1"), QStringLiteral("-t"), QString::number(port)});
    if (!process_->waitForStarted(5000)) {
        process_.reset();
        return false;
    }
    port_ = port;
    // Ready once it answers a reading of the frequency: a bare connection is not enough, since a
    // loaded machine now and then sees the first connections closed unanswered.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && process_->state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (probe.waitForConnected(500)) {
            probe.write("f\n");
            if (probe.waitForReadyRead(1000) && probe.canReadLine()) {
                // The answer may have come from another test's rigctld on the same port, ours then
                // ends at once for want of it.
                if (!process_->waitForFinished(300)) {
                    return true;
                }
                break;
            }
        }
        QThread::msleep(20);
    }
    kill();
    return false;
}

bool Rigctld::running() const {
    return process_ && process_->state() == QProcess::Running;
}

QString Rigctld::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

bool Rigctld::set(quint64 freq_hz, const QString& mode) {
    // A loaded machine now and then sees rigctld close a new connection unanswered: ask again.
    for (int attempt = 0; attempt < 5 && running(); ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
        if (!socket.waitForConnected(5000)) {
            return false;
        }
        socket.write(QStringLiteral("F %1\nM %2 0\n").arg(freq_hz).arg(mode).toLatin1());
        QByteArray replies;
        while (replies.count("RPRT") < 2 && socket.waitForReadyRead(5000)) {
            replies += socket.readAll();
        }
        if (replies.count("RPRT") == 2) {
            return replies.count("RPRT 0") == 2;
        }
        QThread::msleep(100);
    }
    return false;
}

void Rigctld::kill() {
    if (process_) {
        process_->kill();
        process_->waitForFinished(5000);
        process_.reset();
    }
}

} // namespace test_support
