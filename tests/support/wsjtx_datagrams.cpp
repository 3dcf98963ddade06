// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/wsjtx_datagrams.h"

#include <QDataStream>
#include <QIODevice>
#include <QNetworkProxy>
#include <QTimeZone>
#include <QUdpSocket>

namespace test_support {

namespace {

// Every schema other than 2 gets the Qt 5.4 format, not just 3.
QDataStream::Version version_of(quint32 schema) {
    return schema == 2 ? QDataStream::Qt_5_2 : QDataStream::Qt_5_4;
}

// "utf8" fields are byte strings.
void put(QDataStream& out, const QString& text) {
    // QDataStream writes a byte array as a 32-bit length and then the bytes, so "tnx" becomes 00
    // 00 00 03 and three letters. A null string keeps its own mark, the length FF FF FF FF, while
    // an empty one has length 0.
    out << (text.isNull() ? QByteArray() : text.toUtf8());
}

void header(QDataStream& out, quint32 schema, quint32 type) {
    // Byte order and version must be set before the first value is written. They stay with the
    // stream, so the fields the caller writes next are encoded the same way.
    out.setByteOrder(QDataStream::BigEndian);
    out.setVersion(version_of(schema));
    out << logger::wsjtx_magic << schema << type;
    put(out, QStringLiteral("WSJT-X"));
}

} // namespace

logger::WsjtxQsoLogged sample_qso(const QString& call) {
    logger::WsjtxQsoLogged qso;
    qso.time_on = QDateTime(QDate(2026, 5, 5), QTime(10, 20, 0), QTimeZone::utc());
    qso.time_off = QDateTime(QDate(2026, 5, 5), QTime(10, 21, 15), QTimeZone::utc());
    qso.dx_call = call;
    qso.dx_grid = QStringLiteral("OI33ab");
    qso.tx_frequency_hz = 14'074'000;
    qso.mode = QStringLiteral("FT8");
    qso.report_sent = QStringLiteral("-12");
    qso.report_received = QStringLiteral("+04");
    qso.tx_power = QStringLiteral("50");
    qso.comments = QStringLiteral("tnx");
    qso.name = QStringLiteral("Budi");
    qso.operator_call = QStringLiteral("YB0OP");
    qso.my_call = QStringLiteral("YB0XYZ");
    qso.my_grid = QStringLiteral("OI33");
    return qso;
}

// The format has no field names: a reader knows each value only by its position, so the order of
// the writes here is the message layout. The end time comes first and the start time only after
// the name.
QByteArray qso_logged_datagram(const logger::WsjtxQsoLogged& qso, const DatagramOptions& options) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    header(out, options.schema, 5);
    out << qso.time_off;
    put(out, qso.dx_call);
    put(out, qso.dx_grid);
    out << qso.tx_frequency_hz;
    for (const QString* field :
         {&qso.mode, &qso.report_sent, &qso.report_received, &qso.tx_power, &qso.comments, &qso.name}) {
        put(out, *field);
    }
    out << qso.time_on;
    // The five newer fields are written together or not at all.
    if (options.newer_fields) {
        for (const QString* field :
             {&qso.operator_call, &qso.my_call, &qso.my_grid, &qso.exchange_sent, &qso.exchange_received}) {
            put(out, *field);
        }
    }
    // Raw data carries no length prefix, so the trailing bytes follow the last field directly, and
    // an empty array adds nothing.
    out.writeRawData(options.trailing.constData(), static_cast<int>(options.trailing.size()));
    return bytes;
}

QByteArray message_datagram(quint32 type, const QByteArray& fields, quint32 schema) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    header(out, schema, type);
    out.writeRawData(fields.constData(), static_cast<int>(fields.size()));
    return bytes;
}

QByteArray logged_adif_datagram(const QString& adif) {
    QByteArray fields;
    QDataStream out(&fields, QIODevice::WriteOnly);
    // These bytes are later copied raw behind a header from another stream, so the length prefix
    // must already be in that header's byte order.
    out.setByteOrder(QDataStream::BigEndian);
    put(out, adif);
    return message_datagram(12, fields);
}

bool send_datagram(const QByteArray& datagram, quint16 port, const QHostAddress& address) {
    QUdpSocket socket;
    // writeDatagram returns -1 on an error, which never equals a size. True means the system took
    // the datagram, not that anyone received it.
    return socket.writeDatagram(datagram, address, port) == datagram.size();
}

qsizetype send_datagrams(const QList<QByteArray>& datagrams, quint16 port, const QHostAddress& address) {
    QUdpSocket socket;
    qsizetype sent = 0;
    for (const QByteArray& datagram : datagrams) {
        // A failed send adds nothing and the loop goes on, so a result below the size of the list
        // tells that some were lost, but not which.
        sent += socket.writeDatagram(datagram, address, port) == datagram.size() ? 1 : 0;
    }
    return sent;
}

quint16 free_udp_port() {
    QUdpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy); // as the listener: no proxy thread for a local port
    // Port 0 lets the system choose a free port. The socket closes on return, which frees the port
    // for the test but also for any other program.
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

} // namespace test_support
