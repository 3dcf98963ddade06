// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/server/change_feed.h"

#include <QCoreApplication>
#include <QUuid>

namespace logger {

using common::Json;

namespace {

// Reads an event's contacts from the PostgreSQL server and turns the answers into checked values.
// The queries for contact rows share one column list, which parse_server_row takes apart by
// position, so the two must change together. Other functions judge the schema version, read how
// far an event's changes have come, and decode a change notice. Each query gets a deadline of its
// own, and the query functions return false with an error filled in when they fail.
constexpr auto statement_time = std::chrono::seconds(5);

Clock::time_point deadline() {
    return Clock::now() + statement_time;
}

// The whole text must be a number; nullopt keeps a bad field apart from a real 0.
std::optional<qint64> number(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

// The first eight columns describe the row, the other thirteen are the contact. Those thirteen
// must stand in the order of record_members, or values would be stored under the wrong names.
const char* const server_row_columns =
    "id, change, revision, uuid, station, removed_at IS NOT NULL, changed_station, changed_login, date, "
    "time, time_off, call, name, prov, operator, mode, band, freq, rst_s, rst_r, grid";

std::optional<ServerRow> parse_server_row(const QStringList& fields) {
    constexpr qsizetype leading = 8;
    if (fields.size() != leading + static_cast<qsizetype>(record_members.size())) {
        return std::nullopt;
    }
    const auto id = number(fields[0]);
    const auto change = number(fields[1]);
    const auto revision = number(fields[2]);
    const QUuid uuid(fields[3]);
    // Booleans arrive as PostgreSQL's text "t" or "f"; anything else rejects the row, as does a
    // change number below 1.
    if (!id || !change || !revision || *change <= 0 || uuid.isNull() ||
        (fields[5] != QLatin1String("t") && fields[5] != QLatin1String("f"))) {
        return std::nullopt;
    }
    ServerRow row;
    row.id = *id;
    row.change = *change;
    row.revision = *revision;
    // Rewritten in QUuid's lower-case form without braces, the form PostgreSQL prints, so uuids
    // can be compared as text.
    row.uuid = uuid.toString(QUuid::WithoutBraces);
    row.station = fields[4];
    row.removed = fields[5] == QLatin1String("t");
    row.changed_station = fields[6];
    row.changed_login = fields[7];
    row.record = Json::object();
    for (size_t m = 0; m < record_members.size(); ++m) {
        // Member 0 comes from field 8, the date, and member 3 from field 11, the call.
        row.record[record_members[m]] = common::utf8(fields[leading + static_cast<qsizetype>(m)]);
    }
    return row;
}

// Reads only the shared columns, so a query may append more after them, as read_removed does.
std::optional<ServerRow> server_row_at(const PgResult& result, int row) {
    QStringList fields;
    for (int c = 0; c < 8 + static_cast<int>(record_members.size()); ++c) {
        fields.append(result.text(row, c));
    }
    return parse_server_row(fields);
}

// The notice must be a JSON object with a text "event" and an integer "change", such as
// {"event":"A","change":42}. A change written as "42" or 42.0 gives nullopt.
std::optional<ChangeHint> read_change_hint(std::string_view payload) {
    const auto parsed =
        common::parse_json(QByteArray(payload.data(), static_cast<qsizetype>(payload.size())));
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    const Json& note = parsed.value();
    const auto event = note.find("event");
    const auto change = note.find("change");
    if (event == note.end() || !event->is_string() || change == note.end() || !change->is_number_integer()) {
        return std::nullopt;
    }
    return ChangeHint{QString::fromStdString(event->get<std::string>()), change->get<qint64>()};
}

// `fatal` separates failures that trying again will not cure from passing ones. It and `error` are
// written only when the answer is false.
bool check_schema(PgConnection& conn, QString& error, bool& fatal) {
    PgResult result;
    PgError failure;
    if (!conn.exec("SELECT version FROM schema_version", {}, deadline(), result, failure)) {
        // A database without the schema may be one being set up or restored: tried again soon.
        const bool no_schema = failure.sql_state == QStringLiteral("42P01");
        error = no_schema ? QCoreApplication::translate(
                                "logger::EventServer",
                                "server tidak memiliki skema event (terapkan server/schema.sql)")
                          : failure.message;
        // A lost connection or a missing table may pass; any other failure of the query counts as
        // final.
        fatal = !failure.connection_lost && !no_schema;
        return false;
    }
    // Has to come before the general test below, which would also catch version 1 but without
    // naming the upgrade script.
    if (result.rows() == 1 && result.number(0, 0) == 1) {
        error = QCoreApplication::translate(
                    "logger::EventServer",
                    "versi skema server 1, logger ini memerlukan versi %1: perbarui server dengan "
                    "server/upgrade-1-2.sql")
                    .arg(event_schema_version);
        fatal = true;
        return false;
    }
    if (result.rows() != 1 || result.number(0, 0) != event_schema_version) {
        error = QCoreApplication::translate(
                    "logger::EventServer",
                    "versi skema server %1, logger ini memerlukan versi %2 (server/schema.sql)")
                    .arg(result.rows() == 1
                             ? result.text(0, 0)
                             : QCoreApplication::translate("logger::EventServer", "tidak diketahui"))
                    .arg(event_schema_version);
        fatal = true;
        return false;
    }
    return true;
}

// The identity joins the server's id with the object id of the contacts table, so a table dropped
// and created again gives a new one. `high` is 0 for an event without contacts. One statement
// reads both, so they belong to the same moment.
bool read_feed_state(PgConnection& conn, const QString& event, FeedState& state, PgError& error) {
    PgResult result;
    if (!conn.exec(
            "SELECT (SELECT server_id::text FROM schema_version) || '/' || 'contacts'::regclass::oid::text, "
            "(SELECT coalesce(max(change), 0) FROM contacts WHERE event = $1)",
            {event}, deadline(), result, error)) {
        return false;
    }
    if (result.rows() != 1) {
        error.message =
            QCoreApplication::translate("logger::EventServer", "server tidak menjawab keadaan event");
        return false;
    }
    state.identity = result.text(0, 0);
    state.high = result.number(0, 1);
    return true;
}

namespace {

// `removal`: two more columns after the row's, the removal's time and station.
bool read_rows(PgConnection& conn, const QString& sql, const QStringList& params,
               std::vector<ServerRow>& rows, PgError& error, bool removal = false) {
    PgResult result;
    const QByteArray text = sql.toUtf8();
    if (!conn.exec(text.constData(), params, deadline(), result, error)) {
        return false;
    }
    constexpr int after_row = 8 + static_cast<int>(record_members.size());
    for (int r = 0; r < result.rows(); ++r) {
        // Rows that do not parse are left out without failing the call. The others are appended;
        // `rows` is not cleared first.
        if (auto row = server_row_at(result, r)) {
            if (removal) {
                row->removed_utc = result.text(r, after_row);
                row->removed_station = result.text(r, after_row + 1);
            }
            rows.push_back(std::move(*row));
        }
    }
    return true;
}

// `rest` becomes part of the SQL as it stands, so values belong in parameters such as $1.
QString select_rows(const char* rest) {
    return QStringLiteral("SELECT %1 FROM contacts %2")
        .arg(QString::fromLatin1(server_row_columns), QString::fromLatin1(rest));
}

} // namespace

bool read_changes(PgConnection& conn, const QString& event, qint64 after, std::vector<ServerRow>& rows,
                  PgError& error) {
    // The bound is exclusive: after 40 come 41 and up, in ascending order. Removed contacts are
    // included, marked by their `removed` flag.
    static const QString sql = select_rows("WHERE event = $1 AND change > $2::bigint ORDER BY change");
    return read_rows(conn, sql, {event, QString::number(after)}, rows, error);
}

bool read_row(PgConnection& conn, const QString& event, const QString& uuid, std::optional<ServerRow>& row,
              PgError& error) {
    static const QString sql = select_rows("WHERE event = $1 AND uuid = $2::uuid");
    std::vector<ServerRow> rows;
    if (!read_rows(conn, sql, {event, uuid}, rows, error)) {
        return false;
    }
    // True with an empty `row` means that the query worked but gave no usable contact; on false
    // `row` is untouched.
    row = rows.empty() ? std::nullopt : std::optional<ServerRow>(std::move(rows.front()));
    return true;
}

bool read_removed(PgConnection& conn, const QString& event, std::vector<ServerRow>& rows, PgError& error) {
    // The latest removal comes first. Its time is UTC text such as "20240131 235959", and a
    // missing station becomes empty text.
    static const QString sql =
        QStringLiteral("SELECT %1, to_char(removed_at AT TIME ZONE 'UTC', 'YYYYMMDD HH24MISS'), "
                       "coalesce(removed_station, '') FROM contacts WHERE event = $1 AND removed_at IS NOT "
                       "NULL ORDER BY removed_at DESC, change DESC")
            .arg(QString::fromLatin1(server_row_columns));
    return read_rows(conn, sql, {event}, rows, error, true);
}

// Includes the uuids of removed contacts and adds to whatever the set already holds.
bool read_uuids(PgConnection& conn, const QString& event, std::set<QString>& uuids, PgError& error) {
    PgResult result;
    if (!conn.exec("SELECT uuid FROM contacts WHERE event = $1", {event}, deadline(), result, error)) {
        return false;
    }
    for (int r = 0; r < result.rows(); ++r) {
        uuids.insert(result.text(r, 0));
    }
    return true;
}

} // namespace logger
