// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logger/digital/wsjtx_message.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace test_support {

// Datagrams as the digital-mode program writes them: QDataStream, big-endian, the stream version
// of the schema (2: Qt 5.2, 3: Qt 5.4).
struct DatagramOptions {
    DatagramOptions(quint32 schema = 3, bool newer_fields = true, QByteArray trailing = {})
        : schema(schema), newer_fields(newer_fields), trailing(std::move(trailing)) {}

    quint32 schema;
    // The operator call and the fields after it, which older senders do not write.
    bool newer_fields;
    // Bytes that a later sender appends after the fields known here.
    QByteArray trailing;
};

// A contact as the sender would log it: YB1ABC on 14.074 MHz FT8, on 2026-05-05 10:20:00 UTC to
// 10:21:15 UTC, reports -12 / +04, DX grid OI33ab, operator YB0OP.
logger::WsjtxQsoLogged sample_qso(const QString& call = QStringLiteral("YB1ABC"));

QByteArray qso_logged_datagram(const logger::WsjtxQsoLogged& qso, const DatagramOptions& options = {});
// A message of another type with the given fields' bytes after the id (heartbeat, "Logged ADIF", ...).
QByteArray message_datagram(quint32 type, const QByteArray& fields = {}, quint32 schema = 3);
// "Logged ADIF" (type 12) with the contact as ADIF text.
QByteArray logged_adif_datagram(const QString& adif);

// Sends `datagram` to 127.0.0.1 or to `address` on `port`; false when it could not be sent.
bool send_datagram(const QByteArray& datagram, quint16 port,
                   const QHostAddress& address = QHostAddress::LocalHost);

// Sends every datagram from one socket, back to back; how many were sent whole.
qsizetype send_datagrams(const QList<QByteArray>& datagrams, quint16 port,
                         const QHostAddress& address = QHostAddress::LocalHost);

// A loopback UDP port that nothing was bound to a moment ago.
quint16 free_udp_port();

} // namespace test_support
