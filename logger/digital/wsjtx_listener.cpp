// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/digital/wsjtx_listener.h"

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
        const QString error = socket->errorString();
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
