// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"
#include "common/settings_store.h"
#include "logger/digital/wsjtx_message.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <atomic>
#include <optional>

class QTimer;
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
// that are not such messages are counted and dropped. It may live on a thread of its own: the
// counts can be read from any thread.
class WsjtxListener final : public QObject {
    Q_OBJECT
public:
    // Asked of the system for the socket's receive buffer, so that a burst waits there while the
    // messages before it are read.
    static constexpr qint64 receive_buffer_asked = 8 * 1024 * 1024;

    explicit WsjtxListener(QObject* parent = nullptr);
    ~WsjtxListener() override;

    // Binds to `endpoint`, leaving any earlier one; a port that is taken is a failure.
    common::Status listen(const WsjtxEndpoint& endpoint);
    void stop();
    const std::optional<WsjtxEndpoint>& endpoint() const { return endpoint_; }
    // Datagrams dropped since the start because they could not be read.
    qsizetype dropped() const { return dropped_; }
    // Datagrams read since the start, whatever they held.
    qsizetype received() const { return received_; }
    // Datagrams that the system dropped because the receive buffer was full, where it tells
    // (Linux), since the start; updated about once a second.
    qsizetype kernel_dropped() const { return kernel_dropped_; }
    // The receive buffer that the system granted; 0 while not listening.
    qint64 receive_buffer() const { return receive_buffer_; }

signals:
    // `datagram`: the bytes it came in, which hold it in the least memory (see DigitalPipeline).
    void qso_logged(const logger::WsjtxQsoLogged& qso, const QByteArray& datagram);

private:
    void read_pending();
    void read_kernel_drops();

    QUdpSocket* socket_ = nullptr;
    QTimer* drops_timer_ = nullptr;
    std::optional<WsjtxEndpoint> endpoint_;
    std::atomic<qsizetype> dropped_ = 0;
    std::atomic<qsizetype> received_ = 0;
    std::atomic<qsizetype> kernel_dropped_ = 0;
    std::atomic<qint64> receive_buffer_ = 0;
    qsizetype kernel_base_ = 0;      // of sockets left earlier
    qsizetype kernel_of_socket_ = 0; // of the current socket
};

} // namespace logger
