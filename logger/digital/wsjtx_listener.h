// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"
#include "common/settings_store.h"
#include "logger/digital/wsjtx_message.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <optional>

class QUdpSocket;

namespace logger {

inline constexpr quint16 default_wsjtx_port = 2237;
inline constexpr const char* default_wsjtx_address = "127.0.0.1";

// Where the digital-mode program's messages arrive: settings `wsjtx_address` (a multicast group
// address joins the group) and `wsjtx_port`.
struct WsjtxEndpoint {
    QHostAddress address;
    quint16 port = default_wsjtx_port;

    bool operator==(const WsjtxEndpoint& other) const = default;
};

// The endpoint of the settings; none when `wsjtx_port` is 0 (listening off). An address or port
// that cannot be used is a failure that names it.
common::Result<std::optional<WsjtxEndpoint>> wsjtx_endpoint(const common::SettingsMap& settings);

// The error of a socket that could not bind or join, in the program's words for the usual causes.
QString socket_error_text(QAbstractSocket::SocketError error, const QString& qt_text);

// Listens for the digital-mode program's UDP messages and hands on each "QSO Logged" message.
// "Logged ADIF" messages carry the same contacts and are ignored with every other type; datagrams
// that are not such messages are counted and dropped.
class WsjtxListener final : public QObject {
    Q_OBJECT
public:
    explicit WsjtxListener(QObject* parent = nullptr);
    ~WsjtxListener() override;

    // Binds to `endpoint`, leaving any earlier one; a port that is taken is a failure.
    common::Status listen(const WsjtxEndpoint& endpoint);
    void stop();
    const std::optional<WsjtxEndpoint>& endpoint() const { return endpoint_; }
    // Datagrams dropped since the start because they could not be read.
    qsizetype dropped() const { return dropped_; }

signals:
    void qso_logged(const logger::WsjtxQsoLogged& qso);

private:
    void read_pending();

    QUdpSocket* socket_ = nullptr;
    std::optional<WsjtxEndpoint> endpoint_;
    qsizetype dropped_ = 0;
};

} // namespace logger
