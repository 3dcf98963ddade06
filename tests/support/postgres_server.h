// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace test_support {

// A real PostgreSQL 15 server of its own in a temporary folder, on a free loopback port, with the
// event schema applied to the database "station" and a login role "op" that has only the
// logger's rights. Run as root, the server runs as the unprivileged "postgres" user (or "nobody").
// Stopped and removed when it goes away.
class PostgresServer {
public:
    // `durable`: the server flushes its log on every commit, as a real one does; tests leave that
    // off, benchmarks turn it on.
    explicit PostgresServer(bool durable = false);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Empty when the server runs; else what went wrong.
    const QString& error() const { return error_; }
    int port() const { return port_; }
    // The connection string of role op, an organiser of the events (it may log for any station),
    // on database `database`.
    QString conninfo(const QString& database = QStringLiteral("station")) const;
    // The connection string of a station's own login (its callsign in lower case), made at the
    // first use and bound to `station` for every event of `database`.
    QString station_conninfo(const QString& station, const QString& database = QStringLiteral("station"));
    // The login of `station` for `database`, bound there (again) to `station` and `events` ("{*}": all).
    QString station_login(const QString& station, const QString& database = QStringLiteral("station"),
                          const QString& events = QStringLiteral("{*}"));

    bool stop();
    bool start();

    // Runs SQL as the superuser and returns psql's unaligned output (rows on lines, "|" between
    // columns); on failure an empty text, and the failure in last_query_error().
    QString query(const QString& sql, const QString& database = QStringLiteral("station"));
    const QString& last_query_error() const { return query_error_; }
    // Creates `database` with the schema applied.
    bool create_event_database(const QString& database);
    // Runs the SQL file at `path` (psql -f) on `database`.
    bool apply_sql_file(const QString& database, const QString& path);
    // Drops the event's tables from `database` and applies the schema again, as an organiser who
    // sets the server up anew does; the bindings of the logins go with them.
    bool recreate_event_schema(const QString& database);
    // A backup of `database` (pg_dump's custom format) into `file`, and its restore: the database
    // dropped (its connections ended), created again, and the backup restored in one transaction.
    bool dump(const QString& database, const QString& file);
    bool restore(const QString& database, const QString& file);

private:
    bool run(const QString& program, const QStringList& arguments, bool as_server_user,
             QString* output = nullptr, QString* error = nullptr);
    QString bin(const QString& name) const;

    QTemporaryDir dir_;
    QString data_dir_;
    QString run_as_; // the unprivileged user, when run as root
    int port_ = 0;
    bool durable_ = false;
    bool running_ = false;
    QString error_;
    QString query_error_;
    QSet<QString> bound_; // database and station of the logins made
};

// The one server of a test executable, started at its first use.
PostgresServer& shared_postgres();
// Stops and removes it, if it was started.
void stop_shared_postgres();

} // namespace test_support
