// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/digital/wsjtx_message.h"

#include <QCoreApplication>
#include <QDataStream>

namespace logger {

namespace {

// Turns the bytes of one datagram into a WsjtxMessage. read_wsjtx_message checks the magic number,
// lets the schema choose the stream version, and then reads the type, the id and, for type 5
// alone, the contact. FieldReader keeps no state but the stream it refers to: a failed read leaves
// the stream's status failed, so one ok() after a chain of reads covers the whole chain.
constexpr quint32 qso_logged_type = 5;

// The stream version that each schema names.
std::optional<QDataStream::Version> stream_version(quint32 schema) {
    switch (schema) {
    case 2:
        return QDataStream::Qt_5_2;
    case 3:
        return QDataStream::Qt_5_4;
    default:
        return std::nullopt;
    }
}

// Fields of one message, read in order; the first field that cannot be read whole stops it.
class FieldReader {
public:
    explicit FieldReader(QDataStream& stream) : stream_(stream) {}

    bool ok() const { return stream_.status() == QDataStream::Ok; }
    bool at_end() const { return stream_.atEnd(); }

    // "utf8": a byte string, null when its length is 0xffffffff.
    FieldReader& operator>>(QString& text) {
        QByteArray bytes;
        stream_ >> bytes;
        text = ok() ? QString::fromUtf8(bytes) : QString();
        return *this;
    }
    // Strings go to the overload above, since a plain function wins over a template; QDataStream's
    // own QString format is UTF-16 and would misread these fields.
    template <typename T> FieldReader& operator>>(T& value) {
        stream_ >> value;
        return *this;
    }

private:
    QDataStream& stream_;
};

// Works on a copy that keeps what was read before the failure, even a partly filled `qso`: look at
// `kind` before using it.
WsjtxMessage invalid(WsjtxMessage message, const QString& why) {
    message.kind = WsjtxMessage::Kind::invalid;
    message.error = why;
    return message;
}

} // namespace

WsjtxMessage read_wsjtx_message(const QByteArray& datagram) {
    WsjtxMessage message;
    QDataStream stream(datagram);
    stream.setByteOrder(QDataStream::BigEndian);
    FieldReader in(stream);

    quint32 magic = 0;
    in >> magic >> message.schema;
    if (!in.ok() || magic != wsjtx_magic) {
        return invalid(message,
                       QCoreApplication::translate("logger::Digital", "bukan pesan program digital"));
    }
    const auto version = stream_version(message.schema);
    if (!version) {
        return invalid(
            message,
            QCoreApplication::translate("logger::Digital", "skema %1 tidak dikenal").arg(message.schema));
    }
    // Must come before the first QDateTime, whose encoding depends on the stream version.
    stream.setVersion(*version);
    in >> message.type >> message.id;
    if (!in.ok()) {
        return invalid(message, QCoreApplication::translate("logger::Digital", "pesan terpotong"));
    }
    if (message.type != qso_logged_type) {
        message.kind = WsjtxMessage::Kind::other;
        return message;
    }

    WsjtxQsoLogged& qso = message.qso;
    in >> qso.time_off >> qso.dx_call >> qso.dx_grid >> qso.tx_frequency_hz >> qso.mode >> qso.report_sent >>
        qso.report_received >> qso.tx_power >> qso.comments >> qso.name >> qso.time_on;
    if (!in.ok()) {
        return invalid(message, QCoreApplication::translate("logger::Digital", "pesan QSO terpotong"));
    }
    // Older senders end here; a field begun but not ended is a message cut short.
    for (QString* field :
         {&qso.operator_call, &qso.my_call, &qso.my_grid, &qso.exchange_sent, &qso.exchange_received}) {
        // With only two of the five fields present, operator_call and my_call are filled and the
        // other three stay empty.
        if (in.at_end()) {
            break;
        }
        in >> *field;
        if (!in.ok()) {
            return invalid(message, QCoreApplication::translate("logger::Digital", "pesan QSO terpotong"));
        }
    }
    // A null date and time can be read whole, so the stream's status does not show it.
    if (!qso.time_on.isValid() || !qso.time_off.isValid()) {
        return invalid(message, QCoreApplication::translate("logger::Digital", "waktu QSO tidak valid"));
    }
    if (qso.dx_call.trimmed().isEmpty()) {
        return invalid(message, QCoreApplication::translate("logger::Digital", "callsign kosong"));
    }
    message.kind = WsjtxMessage::Kind::qso_logged;
    return message;
}

} // namespace logger
