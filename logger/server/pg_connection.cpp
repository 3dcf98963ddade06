// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/server/pg_connection.h"

#include "logger/server/secret_mask.h"

#include <QCoreApplication>
#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace logger {

using common::Result;

namespace {

int millis_until(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Waits until the socket is readable (or writable), or the deadline passes.
bool wait_socket(int fd, bool for_write, Clock::time_point deadline) {
    while (true) {
        pollfd p{fd, static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
        const int timeout = millis_until(deadline);
        const int n = ::poll(&p, 1, timeout);
        if (n > 0) {
            return true;
        }
        if (n == 0 || (n < 0 && errno != EINTR)) {
            return false;
        }
    }
}

// libpq may quote the connection string in its messages.
QString libpq_message(pg_conn* conn) {
    return mask_secrets(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
}

} // namespace

PgResult::PgResult(pg_result* result) : result_(result) {}

void PgResult::Clear::operator()(pg_result* result) const {
    PQclear(result);
}

int PgResult::rows() const {
    return result_ ? PQntuples(result_.get()) : 0;
}

QString PgResult::text(int row, int column) const {
    return QString::fromUtf8(PQgetvalue(result_.get(), row, column));
}

qint64 PgResult::number(int row, int column) const {
    return QByteArray(PQgetvalue(result_.get(), row, column)).toLongLong();
}

QString PgResult::sql_state() const {
    const char* state = result_ ? PQresultErrorField(result_.get(), PG_DIAG_SQLSTATE) : nullptr;
    return state != nullptr ? QString::fromLatin1(state) : QString();
}

QString PgResult::constraint() const {
    const char* name = result_ ? PQresultErrorField(result_.get(), PG_DIAG_CONSTRAINT_NAME) : nullptr;
    return name != nullptr ? QString::fromUtf8(name) : QString();
}

void PgConnection::Finish::operator()(pg_conn* conn) const {
    PQfinish(conn);
}

Result<PgConnection>
PgConnection::start_connect(const std::vector<std::pair<std::string, std::string>>& options) {
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : options) {
        keywords.push_back(keyword.c_str());
        values.push_back(value.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);

    PgConnection connection;
    connection.conn_.reset(PQconnectStartParams(keywords.data(), values.data(), 0));
    pg_conn* conn = connection.conn_.get();
    if (conn == nullptr) {
        return Result<PgConnection>::failure(
            QCoreApplication::translate("logger::EventServer", "libpq: tidak cukup memori"));
    }
    if (PQstatus(conn) == CONNECTION_BAD) {
        return Result<PgConnection>::failure(libpq_message(conn));
    }
    return connection;
}

PgConnection::ConnectStep PgConnection::connect_poll(QString& error) {
    pg_conn* conn = conn_.get();
    switch (PQconnectPoll(conn)) {
    case PGRES_POLLING_READING:
        return ConnectStep::read;
    case PGRES_POLLING_WRITING:
        return ConnectStep::write;
    case PGRES_POLLING_OK:
        break;
    default:
        error = libpq_message(conn);
        return ConnectStep::failed;
    }
    // The server's notices (such as its shutdown) are not for the console of a desktop program.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    // Notifications and results are read without blocking the worker.
    if (PQsetnonblocking(conn, 1) != 0) {
        error = libpq_message(conn);
        return ConnectStep::failed;
    }
    return ConnectStep::done;
}

Result<PgConnection> PgConnection::connect(const std::vector<std::pair<std::string, std::string>>& options,
                                           Clock::time_point deadline) {
    auto started = start_connect(options);
    if (!started) {
        return started;
    }
    PgConnection connection = std::move(started.value());
    // libpq's first step after the start is to wait for the socket to be writable.
    ConnectStep step = ConnectStep::write;
    QString error;
    while (step != ConnectStep::done) {
        if (!wait_socket(connection.socket(), step == ConnectStep::write, deadline)) {
            return Result<PgConnection>::failure(
                QCoreApplication::translate("logger::EventServer", "server tidak menjawab (batas waktu)"));
        }
        step = connection.connect_poll(error);
        if (step == ConnectStep::failed) {
            return Result<PgConnection>::failure(error);
        }
    }
    return connection;
}

int PgConnection::socket() const {
    return conn_ ? PQsocket(conn_.get()) : -1;
}

bool PgConnection::exec(const char* sql, const QStringList& params, Clock::time_point deadline,
                        PgResult& result, PgError& error) {
    pg_conn* conn = conn_.get();
    error = PgError{};
    if (conn == nullptr) {
        error.message = QCoreApplication::translate("logger::EventServer", "tidak terhubung");
        error.connection_lost = true;
        return false;
    }
    std::vector<QByteArray> bytes;
    bytes.reserve(static_cast<size_t>(params.size()));
    std::vector<const char*> values;
    for (const QString& param : params) {
        bytes.push_back(param.toUtf8());
        values.push_back(bytes.back().constData());
    }
    const auto lost = [&](const QString& message) {
        error.message = message;
        error.connection_lost = true;
        close();
        return false;
    };
    if (PQsendQueryParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                          nullptr, 0) == 0) {
        return lost(libpq_message(conn));
    }
    // Non-blocking: the query may still sit in libpq's buffer.
    while (true) {
        const int flushed = PQflush(conn);
        if (flushed == 0) {
            break;
        }
        if (flushed < 0 || !wait_socket(PQsocket(conn), true, deadline)) {
            return lost(flushed < 0 ? libpq_message(conn)
                                    : QCoreApplication::translate("logger::EventServer",
                                                                  "server tidak menjawab (batas waktu)"));
        }
    }
    bool ok = true;
    PgResult last;
    while (true) {
        while (PQisBusy(conn) != 0) {
            if (!wait_socket(PQsocket(conn), false, deadline)) {
                return lost(QCoreApplication::translate("logger::EventServer",
                                                        "server tidak menjawab (batas waktu)"));
            }
            if (PQconsumeInput(conn) == 0) {
                return lost(libpq_message(conn));
            }
        }
        pg_result* next = PQgetResult(conn);
        if (next == nullptr) {
            break;
        }
        const ExecStatusType status = PQresultStatus(next);
        PgResult taken(next);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            if (ok) {
                error.message = mask_secrets(QString::fromUtf8(PQresultErrorMessage(next)).trimmed());
                error.sql_state = taken.sql_state();
                error.constraint = taken.constraint();
            }
            ok = false;
        }
        last = std::move(taken);
    }
    if (!ok && PQstatus(conn) == CONNECTION_BAD) {
        return lost(error.message);
    }
    result = std::move(last);
    return ok;
}

bool PgConnection::take_notifications(const char* channel, std::vector<std::string>& payloads) {
    pg_conn* conn = conn_.get();
    if (conn == nullptr) {
        return false;
    }
    if (PQconsumeInput(conn) == 0 || PQstatus(conn) == CONNECTION_BAD) {
        close();
        return false;
    }
    while (PGnotify* notify = PQnotifies(conn)) {
        if (std::strcmp(notify->relname, channel) == 0) {
            payloads.emplace_back(notify->extra);
        }
        PQfreemem(notify);
    }
    return true;
}

bool PgConnection::ssl_in_use() const {
    return conn_ && PQsslInUse(conn_.get()) != 0;
}

bool socket_peer_is_local(int fd) {
    sockaddr_storage peer{};
    socklen_t length = sizeof(peer);
    if (fd < 0 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        return false;
    }
    switch (peer.ss_family) {
    case AF_UNIX:
        return true;
    case AF_INET: {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    case AF_INET6: {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&peer);
        if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr)) {
            return true;
        }
        // ::ffff:127.x.x.x
        return IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr) && in6->sin6_addr.s6_addr[12] == 127;
    }
    default:
        return false;
    }
}

bool PgConnection::peer_is_local() const {
    return conn_ && socket_peer_is_local(PQsocket(conn_.get()));
}

QString PgConnection::host() const {
    return conn_ ? QString::fromUtf8(PQhost(conn_.get())) : QString();
}

QString PgConnection::server_version() const {
    if (!conn_) {
        return {};
    }
    const int version = PQserverVersion(conn_.get());
    return QStringLiteral("%1.%2").arg(version / 10000).arg(version % 10000);
}

} // namespace logger
