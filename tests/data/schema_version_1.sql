-- SPDX-License-Identifier: GPL-3.0-or-later
-- The shared event: every station of an event logs into one contacts table.
-- Applied once by whoever sets up the server, connected to the event's database:
--   psql -d hut81 -f server/schema.sql
-- Login roles of the operators are then made members of station_logger (see the README).

BEGIN;

-- The logger reads this at connect and refuses to work against any other version.
CREATE TABLE schema_version (
    version integer NOT NULL
);
INSERT INTO schema_version (version) VALUES (1);

CREATE TABLE contacts (
    -- The server's order of the event: every logger writes its local files in this order.
    id          bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    uuid        uuid NOT NULL UNIQUE,
    -- Event names name files on every machine; no file system takes longer names.
    event       text NOT NULL CHECK (octet_length(event) BETWEEN 1 AND 200),
    station     text NOT NULL,
    date        text NOT NULL,
    time        text NOT NULL,
    time_off    text NOT NULL,
    call        text NOT NULL,
    name        text NOT NULL,
    prov        text NOT NULL,
    operator    text NOT NULL,
    mode        text NOT NULL,
    band        text NOT NULL,
    freq        text NOT NULL,
    rst_s       text NOT NULL,
    rst_r       text NOT NULL,
    grid        text NOT NULL,
    inserted_at timestamptz NOT NULL DEFAULT now()
);

-- The duplicate rule: one contact per callsign, UTC date, band and frequency text in an event,
-- whichever station logged it. The mode plays no part. Text equality is exact (the collation is
-- deterministic).
CREATE UNIQUE INDEX contacts_duplicate_rule ON contacts (event, call, date, band, freq);

-- Every logger listens on one channel. The payload is kept small (a notification may not exceed
-- 8000 bytes, whatever the row holds); loggers fetch inserted rows by id.
CREATE FUNCTION contacts_notify() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM pg_notify('station_contacts',
            json_build_object('op', 'insert', 'id', NEW.id, 'uuid', NEW.uuid, 'event', NEW.event)::text);
        RETURN NEW;
    END IF;
    PERFORM pg_notify('station_contacts',
        json_build_object('op', 'delete', 'id', OLD.id, 'uuid', OLD.uuid, 'event', OLD.event)::text);
    RETURN OLD;
END;
$$;

CREATE TRIGGER contacts_notify
    AFTER INSERT OR DELETE ON contacts
    FOR EACH ROW EXECUTE FUNCTION contacts_notify();

-- What a logger needs and nothing more: read the event, add contacts (never the id or the insert
-- time, which the server sets), remove contacts. No UPDATE, no TRUNCATE, no DDL.
-- Roles belong to the whole cluster: a second event database on the same server shares it.
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'station_logger') THEN
        CREATE ROLE station_logger NOLOGIN;
    END IF;
END;
$$;
REVOKE ALL ON schema_version, contacts FROM PUBLIC;
GRANT SELECT ON schema_version TO station_logger;
GRANT SELECT, DELETE ON contacts TO station_logger;
GRANT INSERT (uuid, event, station, date, time, time_off, call, name, prov, operator, mode, band,
              freq, rst_s, rst_r, grid) ON contacts TO station_logger;

COMMIT;
