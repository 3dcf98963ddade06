// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace logger {

inline constexpr quint32 wsjtx_magic = 0xadbccbda;

// A "QSO Logged" message (type 5) of the digital-mode program, its fields in the sender's order.
// The fields from the operator call on came with later senders; an older one leaves them empty.
struct WsjtxQsoLogged {
    QDateTime time_off;
    QString dx_call;
    QString dx_grid;
    quint64 tx_frequency_hz = 0;
    QString mode;
    QString report_sent;
    QString report_received;
    QString tx_power;
    QString comments;
    QString name;
    QDateTime time_on;
    QString operator_call;
    QString my_call;
    QString my_grid;
    QString exchange_sent;
    QString exchange_received;
};

// One datagram, read.
struct WsjtxMessage {
    enum class Kind {
        qso_logged, // `qso` holds the contact
        other,      // a well-formed message of another type, such as a heartbeat or "Logged ADIF"
        invalid,    // not one of these messages, or cut short: `error` says why
    };
    Kind kind = Kind::invalid;
    quint32 schema = 0;
    quint32 type = 0;
    QString id; // the sender's key
    WsjtxQsoLogged qso;
    QString error;
};

// Reads one datagram. Any bytes at all give a message (an invalid one, if need be), never a crash;
// fields appended by later senders are ignored.
WsjtxMessage read_wsjtx_message(const QByteArray& datagram);

} // namespace logger
