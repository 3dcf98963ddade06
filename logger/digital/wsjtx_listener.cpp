// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/digital/wsjtx_listener.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QTimer>
#include <QUdpSocket>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

namespace logger {

using Endpoint = std::optional<WsjtxEndpoint>;

common::Result<Endpoint> wsjtx_endpoint(const common::SettingsMap& settings) {
    const QString port_text =
        common::text_member(settings, "wsjtx_port", QString::number(default_wsjtx_port)).trimmed();
    bool ok = false;
    const uint port = port_text.toUInt(&ok);
    if (!ok || port > 65535) {
        return common::Result<Endpoint>::failure(
            QCoreApplication::translate("logger::Digital", "port UDP tidak valid: %1").arg(port_text));
    }
    if (port == 0) {
        return Endpoint();
    }
    const QString address_text =
        common::text_member(settings, "wsjtx_address", QString::fromLatin1(default_wsjtx_address)).trimmed();
    WsjtxEndpoint endpoint;
    endpoint.port = static_cast<quint16>(port);
    if (!endpoint.address.setAddress(address_text)) {
        return common::Result<Endpoint>::failure(
            QCoreApplication::translate("logger::Digital", "alamat UDP tidak valid: %1").arg(address_text));
    }
    return Endpoint(endpoint);
}

namespace {

// The drops that the system counted for the UDP socket `fd`, from its table of sockets; none where
// it keeps no such table.
std::optional<qsizetype> kernel_drops_of(qintptr fd) {
#ifdef Q_OS_LINUX
    struct stat info {};
    if (fd < 0 || ::fstat(static_cast<int>(fd), &info) != 0) {
        return std::nullopt;
    }
    const QByteArray inode = QByteArray::number(static_cast<qulonglong>(info.st_ino));
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "sl local remote st tx:rx tr:when retrnsmt uid timeout inode ref pointer drops"
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 13 && fields[9] == inode) {
                return fields[12].toLongLong();
            }
        }
    }
#else
    Q_UNUSED(fd);
#endif
    return std::nullopt;
}

} // namespace

WsjtxListener::WsjtxListener(QObject* parent) : QObject(parent), drops_timer_(new QTimer(this)) {
    drops_timer_->setInterval(1000);
    connect(drops_timer_, &QTimer::timeout, this, &WsjtxListener::read_kernel_drops);
}

WsjtxListener::~WsjtxListener() = default;

QString socket_error_text(QAbstractSocket::SocketError error, const QString& qt_text) {
    const char* text = nullptr;
    switch (error) {
    case QAbstractSocket::AddressInUseError:
        text = QT_TRANSLATE_NOOP("logger::WsjtxListener", "alamat dan port sudah dipakai program lain");
        break;
    case QAbstractSocket::SocketAddressNotAvailableError:
        text = QT_TRANSLATE_NOOP("logger::WsjtxListener", "alamat ini bukan milik komputer ini");
        break;
    case QAbstractSocket::SocketAccessError:
        text = QT_TRANSLATE_NOOP("logger::WsjtxListener", "izin ditolak (port di bawah 1024?)");
        break;
    case QAbstractSocket::SocketResourceError:
        text = QT_TRANSLATE_NOOP("logger::WsjtxListener", "sumber daya sistem habis");
        break;
    case QAbstractSocket::UnsupportedSocketOperationError:
        text = QT_TRANSLATE_NOOP("logger::WsjtxListener", "jenis alamat ini tidak didukung");
        break;
    default:
        break;
    }
    // Qt's own text, in English, only where no text of ours says it.
    return text != nullptr ? QCoreApplication::translate("logger::WsjtxListener", text) : qt_text;
}

common::Status WsjtxListener::listen(const WsjtxEndpoint& endpoint) {
    stop();
    auto* socket = new QUdpSocket(this);
    // Datagrams from the local network never pass a proxy; asking the system for one would start
    // Qt's proxy thread for nothing.
    socket->setProxy(QNetworkProxy::NoProxy);
    const bool group = endpoint.address.isMulticast();
    // A group is shared with the other programs that listen to it; a plain address is ours alone,
    // so that a second listener on it shows as a taken port.
    const bool bound =
        group ? socket->bind(endpoint.address.protocol() == QAbstractSocket::IPv6Protocol
                                 ? QHostAddress::AnyIPv6
                                 : QHostAddress::AnyIPv4,
                             endpoint.port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)
              : socket->bind(endpoint.address, endpoint.port, QUdpSocket::DontShareAddress);
    if (!bound || (group && !socket->joinMulticastGroup(endpoint.address))) {
        const QString error = socket_error_text(socket->error(), socket->errorString());
        delete socket;
        return common::Status::failure(error);
    }
    socket_ = socket;
    endpoint_ = endpoint;
    // The system may grant less than asked (Linux: up to twice net.core.rmem_max); what it granted
    // is shown.
    socket_->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, receive_buffer_asked);
    receive_buffer_ = socket_->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toLongLong();
    kernel_of_socket_ = 0;
    drops_timer_->start();
    connect(socket_, &QUdpSocket::readyRead, this, &WsjtxListener::read_pending);
    return common::Status::success();
}

void WsjtxListener::stop() {
    if (socket_ != nullptr) {
        read_kernel_drops();
        kernel_base_ += kernel_of_socket_;
        kernel_of_socket_ = 0;
        drops_timer_->stop();
        receive_buffer_ = 0;
        // Closed now, so that the port is free for a new bind; deleted once its signals are done.
        socket_->close();
        socket_->deleteLater();
    }
    socket_ = nullptr;
    endpoint_.reset();
}

void WsjtxListener::read_kernel_drops() {
    if (socket_ == nullptr) {
        return;
    }
    if (const auto drops = kernel_drops_of(socket_->socketDescriptor())) {
        kernel_of_socket_ = *drops;
        kernel_dropped_ = kernel_base_ + kernel_of_socket_;
    }
}

void WsjtxListener::read_pending() {
    // A long burst is read in slices, so that a stop or a new bind waiting for this thread gets its
    // turn in between: the socket tells again while datagrams wait. (Reading on from a call of our
    // own instead could leave a later readyRead with nothing to read, after which Qt tells no more.)
    constexpr int slice = 1024;
    for (int i = 0; i < slice; ++i) {
        if (socket_ == nullptr || !socket_->hasPendingDatagrams()) {
            return;
        }
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        ++received_;
        const WsjtxMessage message = read_wsjtx_message(datagram.data());
        switch (message.kind) {
        case WsjtxMessage::Kind::invalid:
            ++dropped_;
            break;
        case WsjtxMessage::Kind::other:
            break;
        case WsjtxMessage::Kind::qso_logged:
            emit qso_logged(message.qso, datagram.data());
            break;
        }
    }
}

} // namespace logger
