// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/postgres_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#ifndef STATION_SOURCE_DIR
#error "STATION_SOURCE_DIR must name the source tree"
#endif

namespace test_support {

namespace {

const QString pg_bin_dir = QStringLiteral("/usr/lib/postgresql/15/bin");

// Port 0 lets the system pick. The probe closes on return, which frees the number for the server;
// 0 means that listening failed.
int free_loopback_port() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    return probe.serverPort();
}

QString unprivileged_user() {
    for (const char* name : {"postgres", "nobody"}) {
        if (getpwnam(name) != nullptr) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

} // namespace

PostgresServer::PostgresServer(bool durable) : durable_(durable) {
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    data_dir_ = QDir(dir_.path()).filePath(QStringLiteral("data"));
    if (geteuid() == 0) {
        // PostgreSQL refuses to run as root.
        run_as_ = unprivileged_user();
        const passwd* user = getpwnam(run_as_.toLocal8Bit().constData());
        // The temporary folder is open to its owner alone, so the server's user must own it before
        // initdb can make the data folder inside. It is still empty here, so one chown is enough.
        if (user == nullptr ||
            chown(dir_.path().toLocal8Bit().constData(), user->pw_uid, user->pw_gid) != 0) {
            error_ = QStringLiteral("cannot hand %1 to an unprivileged user").arg(dir_.path());
            return;
        }
    }
    // Picked once and kept, so connection strings handed out earlier still hold after stop() and
    // start().
    port_ = free_loopback_port();
    // The steps depend on one another: the cluster must exist before the server starts, and the
    // server must run before psql can create the database. --auth=trust asks for no password,
    // which is why the connection strings carry none.
    if (!run(bin(QStringLiteral("initdb")),
             {QStringLiteral("-D"), data_dir_, QStringLiteral("-U"), QStringLiteral("postgres"),
              QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")},
             true) ||
        !start() || !create_event_database(QStringLiteral("station"))) {
        return;
    }
    // The group role must exist by now, so this follows the schema. Roles belong to the whole
    // server, not to one database, so op serves databases created later as well.
    query(QStringLiteral("CREATE ROLE op LOGIN IN ROLE station_organiser"), QStringLiteral("postgres"));
}

PostgresServer::~PostgresServer() {
    // The members are destroyed after this body, so the server has been told to stop before dir_
    // removes its files.
    stop();
}

QString PostgresServer::bin(const QString& name) const {
    return QDir(pg_bin_dir).filePath(name);
}

QString PostgresServer::conninfo(const QString& database) const {
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=op").arg(port_).arg(database);
}

QString PostgresServer::station_login(const QString& station, const QString& database,
                                      const QString& events) {
    // PostgreSQL folds unquoted names to lower case, so the role made by CREATE ROLE matches the
    // quoted texts below only in this form.
    const QString login = station.toLower();
    // CREATE ROLE has no IF NOT EXISTS, hence the block. The role may be there already from
    // another database of this server.
    query(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN "
                         "CREATE ROLE %1 LOGIN IN ROLE station_logger; END IF; END $$")
              .arg(login),
          database);
    query(QStringLiteral("INSERT INTO station_logins VALUES ('%1', '%2', '%3') ON CONFLICT (login) DO UPDATE "
                         "SET station = EXCLUDED.station, events = EXCLUDED.events")
              .arg(login, station, events),
          database);
    // The key takes the station as given, not the lower-case login; station_conninfo() looks it up
    // in the same form.
    bound_.insert(database + QLatin1Char('/') + station);
    return login;
}

QString PostgresServer::station_conninfo(const QString& station, const QString& database) {
    // A binding made before (to some events only) is left as it is.
    const QString login = bound_.contains(database + QLatin1Char('/') + station)
                              ? station.toLower()
                              : station_login(station, database);
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=%3").arg(port_).arg(database, login);
}

bool PostgresServer::run(const QString& program, const QStringList& arguments, bool as_server_user,
                         QString* output, QString* error) {
    QProcess process;
    // The server's user may have no access to the caller's folder, but it can enter this one.
    // Relative paths given to dump(), restore() or apply_sql_file() therefore resolve inside the
    // temporary folder.
    process.setWorkingDirectory(dir_.path());
    // Only the server's own tools change user; psql, pg_dump and pg_restore connect over TCP and
    // run as the caller. The -- keeps runuser from reading the program's options as its own.
    if (as_server_user && !run_as_.isEmpty()) {
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), run_as_, QStringLiteral("--"), program} + arguments);
    } else {
        process.start(program, arguments);
    }
    // A program that cannot start, takes over 60 seconds, crashes or returns non-zero counts as
    // failed. The message goes to the caller's text, or to error_ without one; success leaves that
    // text as it was.
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        (error != nullptr ? *error : error_) =
            QStringLiteral("%1 failed: %2 %3")
                .arg(program, QString::fromLocal8Bit(process.readAllStandardError()), process.errorString());
        return false;
    }
    if (output != nullptr) {
        *output = QString::fromUtf8(process.readAllStandardOutput());
    }
    return true;
}

bool PostgresServer::start() {
    if (running_) {
        return true;
    }
    // fsync off for tests: the server lives in a temporary folder; the logger's side is not affected.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=%3")
                                .arg(port_)
                                .arg(dir_.path(), durable_ ? QStringLiteral("on") : QStringLiteral("off"));
    // -w returns once the server accepts connections, so a query may follow directly.
    running_ = run(bin(QStringLiteral("pg_ctl")),
                   {QStringLiteral("-D"), data_dir_, QStringLiteral("-l"),
                    QDir(dir_.path()).filePath(QStringLiteral("server.log")), QStringLiteral("-o"), options,
                    QStringLiteral("-w"), QStringLiteral("start")},
                   true);
    return running_;
}

bool PostgresServer::stop() {
    if (!running_) {
        return true;
    }
    // Fast mode ends open connections instead of waiting for clients to leave. If pg_ctl fails,
    // running_ stays true and a later stop() tries again.
    running_ = !run(bin(QStringLiteral("pg_ctl")),
                    {QStringLiteral("-D"), data_dir_, QStringLiteral("-m"), QStringLiteral("fast"),
                     QStringLiteral("-w"), QStringLiteral("stop")},
                    true);
    return !running_;
}

QString PostgresServer::query(const QString& sql, const QString& database) {
    QString output;
    // run() writes this on failure alone, so it must be emptied first. An empty result also comes
    // from a statement without rows, so callers test this text to tell success from failure.
    query_error_.clear();
    // -X skips the user's psqlrc, which could alter the output. Several statements in one -c text
    // run as one transaction.
    if (!run(bin(QStringLiteral("psql")),
             {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port_),
              QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"), database,
              QStringLiteral("-X"), QStringLiteral("-Atq"), QStringLiteral("-v"),
              QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql},
             false, &output, &query_error_)) {
        return {};
    }
    return output.trimmed();
}

bool PostgresServer::create_event_database(const QString& database) {
    // On a database that already exists this fails and the schema is still applied;
    // recreate_event_schema() relies on that. The returned value speaks for the script alone.
    query(QStringLiteral("CREATE DATABASE %1").arg(database), QStringLiteral("postgres"));
    return apply_sql_file(database, QStringLiteral(STATION_SOURCE_DIR "/server/schema.sql"));
}

bool PostgresServer::apply_sql_file(const QString& database, const QString& path) {
    return run(bin(QStringLiteral("psql")),
               {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                QString::number(port_), QStringLiteral("-U"), QStringLiteral("postgres"),
                QStringLiteral("-d"), database, QStringLiteral("-X"), QStringLiteral("-q"),
                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-f"), path},
               false, nullptr, &query_error_);
}

bool PostgresServer::recreate_event_schema(const QString& database) {
    // Sent as one text, so if one object is missing nothing is dropped and the old schema stays.
    query(QStringLiteral("DROP TABLE contacts, schema_version, station_logins CASCADE; DROP SEQUENCE "
                         "contact_changes; DROP FUNCTION contacts_change, contacts_notify, logger_station, "
                         "logger_may_log"),
          database);
    if (!query_error_.isEmpty()) {
        return false;
    }
    // The rows behind these bindings are gone, so station_conninfo() has to make them again. The
    // slash in the prefix keeps "station" from matching "station2/...". The login roles themselves
    // remain.
    for (auto it = bound_.begin(); it != bound_.end();) {
        it = it->startsWith(database + QLatin1Char('/')) ? bound_.erase(it) : std::next(it);
    }
    return create_event_database(database);
}

bool PostgresServer::dump(const QString& database, const QString& file) {
    return run(bin(QStringLiteral("pg_dump")),
               {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                QString::number(port_), QStringLiteral("-U"), QStringLiteral("postgres"),
                QStringLiteral("-Fc"), QStringLiteral("-f"), file, database},
               false, nullptr, &query_error_);
}

bool PostgresServer::restore(const QString& database, const QString& file) {
    // Sent from the postgres database, as a database cannot be dropped over its own connection,
    // and apart from the CREATE, as neither may run inside a transaction.
    query(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(database), QStringLiteral("postgres"));
    query(QStringLiteral("CREATE DATABASE %1").arg(database), QStringLiteral("postgres"));
    // This holds the outcome of the CREATE, which also covers the DROP: if the old database is
    // still there, creating it fails.
    return query_error_.isEmpty() &&
           run(bin(QStringLiteral("pg_restore")),
               {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                QString::number(port_), QStringLiteral("-U"), QStringLiteral("postgres"),
                QStringLiteral("--single-transaction"), QStringLiteral("-d"), database, file},
               false, nullptr, &query_error_);
}

namespace {
std::unique_ptr<PostgresServer> shared_server;
} // namespace

PostgresServer& shared_postgres() {
    // The check takes no lock, so the first use must not come from two threads at once. A server
    // that failed to start is kept too, not tried again.
    if (!shared_server) {
        shared_server = std::make_unique<PostgresServer>();
    }
    return *shared_server;
}

void stop_shared_postgres() {
    // References from shared_postgres() end here; a later call builds a new, empty server.
    shared_server.reset();
}

} // namespace test_support
