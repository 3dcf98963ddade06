// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/digital/wsjtx_listener.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace logger {

using Endpoint = std::optional<WsjtxEndpoint>;

common::Result<Endpoint> wsjtx_endpoint(const common::SettingsMap& settings) {
    const QString port_text =
        common::text_member(settings, "wsjtx_port", QString::number(default_wsjtx_port)).trimmed();
    bool ok = false;
    const uint port = port_text.toUInt(&ok);
    if (!ok || port > 65535) {
        return common::Result<Endpoint>::failure(QStringLiteral("port UDP tidak valid: %1").arg(port_text));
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
            QStringLiteral("alamat UDP tidak valid: %1").arg(address_text));
    }
    return Endpoint(endpoint);
}

WsjtxListener::WsjtxListener(QObject* parent) : QObject(parent) {}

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
    connect(socket_, &QUdpSocket::readyRead, this, &WsjtxListener::read_pending);
    return common::Status::success();
}

void WsjtxListener::stop() {
    if (socket_ != nullptr) {
        // Closed now, so that the port is free for a new bind; deleted once its signals are done.
        socket_->close();
        socket_->deleteLater();
    }
    socket_ = nullptr;
    endpoint_.reset();
}

void WsjtxListener::read_pending() {
    while (socket_ != nullptr && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        const WsjtxMessage message = read_wsjtx_message(datagram.data());
        switch (message.kind) {
        case WsjtxMessage::Kind::invalid:
            ++dropped_;
            break;
        case WsjtxMessage::Kind::other:
            break;
        case WsjtxMessage::Kind::qso_logged:
            emit qso_logged(message.qso);
            break;
        }
    }
}

} // namespace logger
