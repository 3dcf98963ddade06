// SPDX-License-Identifier: GPL-3.0-or-later
// The digital-mode program's datagrams on any bytes: never a crash, and a contact read from them
// always has a callsign.
#include "logger/digital/wsjtx_message.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const logger::WsjtxMessage message = logger::read_wsjtx_message(bytes);
    if (message.kind == logger::WsjtxMessage::Kind::qso_logged && message.qso.dx_call.trimmed().isEmpty()) {
        std::abort();
    }
    if (message.kind == logger::WsjtxMessage::Kind::invalid && message.error.isEmpty()) {
        std::abort();
    }
    return 0;
}
