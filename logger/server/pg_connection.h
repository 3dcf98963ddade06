// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace logger {

// Whether the peer of the connected socket `fd` is this machine (a Unix socket or a loopback
// address).
bool socket_peer_is_local(int fd);

// One libpq result, cleared when it goes away.
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* result);

    int rows() const;
    QString text(int row, int column) const;
    qint64 number(int row, int column) const;
    // SQLSTATE of a failed statement, such as "23505"; empty otherwise.
    QString sql_state() const;
    QString constraint() const;

private:
    struct Clear {
        void operator()(pg_result* result) const;
    };
    std::unique_ptr<pg_result, Clear> result_;
};

// A failed statement: the server's message (passwords masked) and its SQLSTATE, and whether the
// connection is gone.
struct PgError {
    QString message;
    QString sql_state;
    QString constraint;
    bool connection_lost = false;
};

using Clock = std::chrono::steady_clock;

// One libpq connection, closed when it goes away. Every wait is a poll() on the connection's
// socket with a deadline: a server that stops answering costs the deadline, never a hang.
class PgConnection {
public:
    PgConnection() = default;
    // Connects with the keywords and values given (never a string put together from pieces), by
    // `deadline`.
    static common::Result<PgConnection>
    connect(const std::vector<std::pair<std::string, std::string>>& options, Clock::time_point deadline);

    // The same, step by step for a caller with its own event loop: start, then poll each time the
    // socket is ready as the last step asked, until done or failed.
    enum class ConnectStep { read, write, done, failed };
    static common::Result<PgConnection>
    start_connect(const std::vector<std::pair<std::string, std::string>>& options);
    ConnectStep connect_poll(QString& error);

    bool is_open() const { return conn_ != nullptr; }
    void close() { conn_.reset(); }
    pg_conn* raw() const { return conn_.get(); }
    int socket() const;

    // Runs one statement with bound parameters (text format); `sql` itself is a constant of the
    // program. A statement that does not end by the deadline drops the connection.
    bool exec(const char* sql, const QStringList& params, Clock::time_point deadline, PgResult& result,
              PgError& error);

    // Reads what the server sent without waiting, and returns the payloads of notifications on
    // `channel`. False when the connection is gone.
    bool take_notifications(const char* channel, std::vector<std::string>& payloads);

    // TLS in use on this connection; the server's host as libpq reached it.
    bool ssl_in_use() const;
    // Whether the connection made ends on this machine: a Unix socket, or a loopback address as
    // the socket's peer (whatever host, hostaddr, service file or environment named).
    bool peer_is_local() const;
    QString host() const;
    QString server_version() const;

private:
    struct Finish {
        void operator()(pg_conn* conn) const;
    };
    std::unique_ptr<pg_conn, Finish> conn_;
};

} // namespace logger
