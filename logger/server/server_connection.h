// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logger/server/pg_connection.h"
#include "logger/server/server_settings.h"

#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;
class QTimer;

namespace logger {

// The event worker's connection to the server, on the worker's thread. It is made step by step on
// the thread's event loop, so that a save made while the server is slow to answer goes to the
// outbox at once instead of waiting for the attempt; it is tried again after a pause while the
// server cannot be reached; once up, its socket is watched for notifications and a poll comes at an
// interval, whatever the notifications say.
class ServerConnection final : public QObject {
public:
    struct Handlers {
        std::function<void()> connected;                    // libpq is done: check, then ready() or fail()
        std::function<void(const QString&)> attempt_failed; // libpq refused, or no answer in time
        std::function<void()> readable;                     // the socket has something to read
        std::function<void()> poll;                         // the interval has passed
    };
    ServerConnection(ConnectOptions options, int retry_ms, int poll_ms, Handlers handlers, QObject* parent);

    // Starts an attempt unless one runs or the connection is up.
    void attempt();
    void stop();

    PgConnection& pg() { return conn_; }
    bool is_open() const { return conn_.is_open(); }

    // The connection is checked and in step: notifications and polls start.
    void ready();
    // Closed; tried again after the pause (`fatal`: a failure that waiting does not mend, such as
    // the schema, TLS or the login's rights, tried again after 30 s at the soonest, since the server
    // may be mended while the logger runs).
    void fail(bool fatal);
    // Closed during work; tried again after the pause unless an attempt is due already.
    void lose();

private:
    void watch(PgConnection::ConnectStep step);
    void stop_watching();
    void advance();
    void timed_out();
    void drop_notifier();

    ConnectOptions options_;
    int retry_ms_;
    int poll_ms_;
    Handlers handlers_;
    bool stopping_ = false;
    PgConnection conn_;
    PgConnection pending_; // being connected
    QSocketNotifier* connect_notifier_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* deadline_ = nullptr;
    QTimer* retry_ = nullptr;
    QTimer* poll_ = nullptr;
};

} // namespace logger
