-- SPDX-License-Identifier: GPL-3.0-or-later
-- The shared event: every station of an event logs into one contacts table.
-- Applied once by the organiser, connected to the event's database:
--   psql -d hut81 -f server/schema.sql
-- A database made with version 1 of this file is brought up to date with server/upgrade-1-2.sql
-- instead. Logins are then bound to their stations in station_logins (see the README).

BEGIN;

-- The logger reads this at connect and refuses to work against any other version. server_id is
-- made anew whenever the schema is applied: a logger that meets another one knows that the
-- event's server was re-created, and sends back what the new one lacks.
CREATE TABLE schema_version (
    version   integer NOT NULL,
    server_id uuid NOT NULL DEFAULT gen_random_uuid()
);
INSERT INTO schema_version (version) VALUES (2);

-- Which station each login logs for, and the events it may see and log ('*': every event of this
-- database). Filled by the organiser; a login that is not here (and not an organiser) sees nothing.
CREATE TABLE station_logins (
    login   name PRIMARY KEY,
    station text NOT NULL CHECK (station <> ''),
    events  text[] NOT NULL DEFAULT '{*}'
);

-- Numbers every insert, removal and revision of a contact: the change feed. A logger keeps the
-- last number it applied and reads the rows changed after it.
CREATE SEQUENCE contact_changes;

CREATE TABLE contacts (
    -- The server's order of the event: every logger writes its local files in this order.
    id              bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    uuid            uuid NOT NULL UNIQUE,
    -- Event names name files on every machine; no file system takes longer names.
    event           text NOT NULL CHECK (octet_length(event) BETWEEN 1 AND 200),
    station         text NOT NULL,
    date            text NOT NULL,
    time            text NOT NULL,
    time_off        text NOT NULL,
    call            text NOT NULL,
    name            text NOT NULL,
    prov            text NOT NULL,
    operator        text NOT NULL,
    mode            text NOT NULL,
    band            text NOT NULL,
    freq            text NOT NULL,
    rst_s           text NOT NULL,
    rst_r           text NOT NULL,
    grid            text NOT NULL,
    inserted_at     timestamptz NOT NULL DEFAULT now(),
    login           text NOT NULL DEFAULT current_user,
    -- The rest is kept by the trigger below, never by the loggers.
    revision        integer NOT NULL DEFAULT 1,
    change          bigint NOT NULL,
    changed_at      timestamptz NOT NULL DEFAULT now(),
    changed_station text NOT NULL DEFAULT '',
    changed_login   text NOT NULL DEFAULT current_user,
    -- A removal is a mark on the row, kept so that it can be seen and undone.
    removed_at      timestamptz,
    removed_station text,
    removed_login   text
);

\ir event_rules.sql

COMMIT;
