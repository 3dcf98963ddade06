-- SPDX-License-Identifier: GPL-3.0-or-later
-- The rules of the shared event's tables: the duplicate rule, the change feed, the rights of each
-- station. Read by schema.sql and by upgrade-1-2.sql (inside their transaction); not applied alone.

-- The duplicate rule: one contact per callsign, UTC date, band and frequency text in an event,
-- whichever station logged it; a removed contact no longer counts. The mode plays no part. Text
-- equality is exact (the collation is deterministic).
CREATE UNIQUE INDEX contacts_duplicate_rule ON contacts (event, call, date, band, freq)
    WHERE removed_at IS NULL;
CREATE UNIQUE INDEX contacts_change ON contacts (change);
CREATE INDEX contacts_feed ON contacts (event, change);

-- Who does a change: the station bound to the login, or the login itself (an organiser).
CREATE FUNCTION logger_station() RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT station FROM station_logins WHERE login = current_user
$$;

CREATE FUNCTION logger_may_log(event_name text) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (SELECT FROM station_logins
                   WHERE login = current_user AND (event_name = ANY (events) OR '*' = ANY (events)))
$$;

-- Every insert and update takes the next number of the feed, and says who did it. Writers take
-- their number one at a time (the lock is held until their commit), so numbers become visible in
-- their order: a logger that has read up to N never later meets a smaller number it has not seen.
CREATE FUNCTION contacts_change() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    who text := coalesce(logger_station(), current_user::text);
BEGIN
    PERFORM pg_advisory_xact_lock(1800, 2);
    NEW.change := nextval('contact_changes');
    NEW.changed_at := now();
    NEW.changed_login := current_user;
    NEW.changed_station := who;
    IF TG_OP = 'INSERT' THEN
        NEW.login := current_user;
        NEW.inserted_at := now();
        NEW.revision := 1;
        NEW.removed_at := NULL;
        NEW.removed_station := NULL;
        NEW.removed_login := NULL;
        RETURN NEW;
    END IF;
    -- A revision is a change of the contact itself; a removal or its undoing is not.
    IF (NEW.date, NEW.time, NEW.time_off, NEW.call, NEW.name, NEW.prov, NEW.operator, NEW.mode,
        NEW.band, NEW.freq, NEW.rst_s, NEW.rst_r, NEW.grid)
       IS DISTINCT FROM
       (OLD.date, OLD.time, OLD.time_off, OLD.call, OLD.name, OLD.prov, OLD.operator, OLD.mode,
        OLD.band, OLD.freq, OLD.rst_s, OLD.rst_r, OLD.grid) THEN
        NEW.revision := OLD.revision + 1;
    ELSE
        NEW.revision := OLD.revision;
    END IF;
    IF NEW.removed_at IS NULL THEN
        NEW.removed_station := NULL;
        NEW.removed_login := NULL;
    ELSIF OLD.removed_at IS NULL THEN
        NEW.removed_at := now();
        NEW.removed_station := who;
        NEW.removed_login := current_user;
    ELSE
        NEW.removed_at := OLD.removed_at;
        NEW.removed_station := OLD.removed_station;
        NEW.removed_login := OLD.removed_login;
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER contacts_change
    BEFORE INSERT OR UPDATE ON contacts
    FOR EACH ROW EXECUTE FUNCTION contacts_change();

-- Every logger listens on one channel. A notification is only a hint that the feed has moved (any
-- role may send one): loggers read the changes from the table itself.
CREATE FUNCTION contacts_notify() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_notify('station_contacts',
        json_build_object('event', NEW.event, 'change', NEW.change)::text);
    RETURN NEW;
END;
$$;

CREATE TRIGGER contacts_notify
    AFTER INSERT OR UPDATE ON contacts
    FOR EACH ROW EXECUTE FUNCTION contacts_notify();

-- Roles belong to the whole cluster: a second event database on the same server shares them.
-- station_logger: what a station's login needs. station_organiser: everything.
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'station_logger') THEN
        CREATE ROLE station_logger NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'station_organiser') THEN
        CREATE ROLE station_organiser NOLOGIN;
    END IF;
END;
$$;

REVOKE ALL ON schema_version, station_logins, contacts FROM PUBLIC;
REVOKE ALL ON schema_version, station_logins, contacts FROM station_logger;
REVOKE ALL ON SEQUENCE contact_changes FROM PUBLIC;
-- A station reads the event, adds contacts, and marks its own removed or revised: never the id,
-- the station, the feed's columns, nor a DELETE.
GRANT SELECT ON schema_version, station_logins, contacts TO station_logger;
GRANT INSERT (uuid, event, station, date, time, time_off, call, name, prov, operator, mode, band,
              freq, rst_s, rst_r, grid) ON contacts TO station_logger;
GRANT UPDATE (date, time, time_off, call, name, prov, operator, mode, band, freq, rst_s, rst_r,
              grid, removed_at) ON contacts TO station_logger;
GRANT USAGE ON SEQUENCE contact_changes TO station_logger;
GRANT ALL ON schema_version, station_logins, contacts TO station_organiser;
GRANT ALL ON SEQUENCE contact_changes TO station_organiser;

ALTER TABLE station_logins ENABLE ROW LEVEL SECURITY;
CREATE POLICY own_login ON station_logins FOR SELECT TO station_logger
    USING (login = current_user);
CREATE POLICY organiser ON station_logins TO station_organiser USING (true) WITH CHECK (true);

-- Row-level security: a station sees its events only, adds rows of its own station only, and
-- marks removed (or revises) only its own station's rows.
ALTER TABLE contacts ENABLE ROW LEVEL SECURITY;
CREATE POLICY station_reads ON contacts FOR SELECT TO station_logger
    USING (logger_may_log(event));
CREATE POLICY station_adds ON contacts FOR INSERT TO station_logger
    WITH CHECK (logger_may_log(event) AND station = logger_station());
CREATE POLICY station_marks ON contacts FOR UPDATE TO station_logger
    USING (logger_may_log(event) AND station = logger_station())
    WITH CHECK (logger_may_log(event) AND station = logger_station());
CREATE POLICY organiser ON contacts TO station_organiser USING (true) WITH CHECK (true);
