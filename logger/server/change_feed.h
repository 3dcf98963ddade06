// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/house_json.h"
#include "logger/server/pg_connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace logger {

// The schema version this logger speaks.
inline constexpr int event_schema_version = 2;
// The channel on which the server hints that the feed has moved.
inline constexpr const char* change_channel = "station_contacts";

// The thirteen record members, in the order of the log and of the table's columns.
inline constexpr std::array<const char*, 13> record_members = {
    "date", "time", "time_off", "call",  "name",  "prov", "operator",
    "mode", "band", "freq",     "rst_s", "rst_r", "grid"};

// One contact row as the server has it now, with its place in the change feed.
struct ServerRow {
    qint64 id = 0;       // the server's order of the event
    qint64 change = 0;   // the feed's number of the row's last insert, removal or revision
    qint64 revision = 1; // 1 when inserted, one more for each revision of the contact itself
    QString uuid;
    QString station;
    bool removed = false;
    QString changed_station; // who made the last change (a removal, a revision, the insert)
    QString changed_login;
    common::Json record; // the thirteen members
    // Of a row read by read_removed: when ("YYYYMMDD HHMMSS", UTC) and by which station it was removed.
    QString removed_utc;
    QString removed_station;
};

// The columns of a row, for the statements of the feed and of the writes that answer with a row.
extern const char* const server_row_columns;
// A row from the texts of those columns, or nothing when they are not what the server sends (a
// number that is not one, a UUID that is not one, a member missing).
std::optional<ServerRow> parse_server_row(const QStringList& fields);
std::optional<ServerRow> server_row_at(const PgResult& result, int row);

// A notification's payload: which event's feed moved, and to which number. Only a hint (any role
// may send one): it starts a read of the feed, never a change of the files.
struct ChangeHint {
    QString event;
    qint64 change = 0;
};
std::optional<ChangeHint> read_change_hint(std::string_view payload);

// What a logger checks before it trusts its place in the feed. `identity` names this event server
// (the schema's server_id and the contacts table itself): a re-created, restored or other server
// has another one. `high` is the event's last change number.
struct FeedState {
    QString identity;
    qint64 high = 0;
};

// The server's schema is the one this logger speaks; else why not, and whether waiting can mend it.
bool check_schema(PgConnection& conn, QString& error, bool& fatal);
bool read_feed_state(PgConnection& conn, const QString& event, FeedState& state, PgError& error);
// The event's rows changed after `after`, in the feed's order.
bool read_changes(PgConnection& conn, const QString& event, qint64 after, std::vector<ServerRow>& rows,
                  PgError& error);
// The UUIDs of every row of the event, removed ones included.
bool read_uuids(PgConnection& conn, const QString& event, std::set<QString>& uuids, PgError& error);
// One row by UUID; `found` false when the server has none (or this login may not see it).
bool read_row(PgConnection& conn, const QString& event, const QString& uuid, std::optional<ServerRow>& row,
              PgError& error);
// The event's removed rows, newest removal first, each with its removal's time and station.
bool read_removed(PgConnection& conn, const QString& event, std::vector<ServerRow>& rows, PgError& error);

} // namespace logger
