-- SPDX-License-Identifier: GPL-3.0-or-later
-- Brings a shared event's database from schema version 1 to version 2, keeping every row:
--   psql -d hut81 -f server/upgrade-1-2.sql
-- Version 2 keeps removals as marks on the rows, numbers every change (the loggers read changes
-- rather than trusting notifications), and binds each login to its station. After the upgrade,
-- bind every login in station_logins (see the README): until then a station's login sees nothing.
-- Stop the loggers first; they refuse version 1 anyway.

BEGIN;

DO $$
BEGIN
    IF (SELECT version FROM schema_version) IS DISTINCT FROM 1 THEN
        RAISE EXCEPTION 'this database is not at schema version 1';
    END IF;
END;
$$;

ALTER TABLE schema_version ADD COLUMN server_id uuid NOT NULL DEFAULT gen_random_uuid();
UPDATE schema_version SET version = 2;

CREATE TABLE station_logins (
    login   name PRIMARY KEY,
    station text NOT NULL CHECK (station <> ''),
    events  text[] NOT NULL DEFAULT '{*}'
);

DROP TRIGGER contacts_notify ON contacts;
DROP FUNCTION contacts_notify();
DROP INDEX contacts_duplicate_rule;

-- Rows of version 1 do not say which login added them.
ALTER TABLE contacts
    ADD COLUMN login text NOT NULL DEFAULT '',
    ADD COLUMN revision integer NOT NULL DEFAULT 1,
    ADD COLUMN change bigint,
    ADD COLUMN changed_at timestamptz NOT NULL DEFAULT now(),
    ADD COLUMN changed_station text NOT NULL DEFAULT '',
    ADD COLUMN changed_login text NOT NULL DEFAULT '',
    ADD COLUMN removed_at timestamptz,
    ADD COLUMN removed_station text,
    ADD COLUMN removed_login text;
ALTER TABLE contacts ALTER COLUMN login SET DEFAULT current_user;
ALTER TABLE contacts ALTER COLUMN changed_login SET DEFAULT current_user;
UPDATE contacts SET changed_station = station, changed_at = inserted_at;

-- The feed starts with every row there is, in the server's order.
CREATE SEQUENCE contact_changes;
UPDATE contacts SET change = numbered.n
    FROM (SELECT id, row_number() OVER (ORDER BY id) AS n FROM contacts) AS numbered
    WHERE contacts.id = numbered.id;
SELECT setval('contact_changes', (SELECT coalesce(max(change), 0) + 1 FROM contacts), false);
ALTER TABLE contacts ALTER COLUMN change SET NOT NULL;

\ir event_rules.sql

COMMIT;
