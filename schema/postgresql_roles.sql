-- Who may do what in a register database on PostgreSQL.  Run by
-- "outage-admin init" and "outage-admin upgrade" as a superuser (or a role
-- with CREATEROLE that is a member of outage_owner); running it again
-- changes nothing.
--
-- Roles are the cluster's, not the database's: the owner and the four group
-- roles are shared by every register database of one cluster, so a user has
-- the same access level in each of them.  Each user logs on with a login role
-- of their own, named as the login in lower case, a member of exactly one
-- group role (outage-admin user add / set-level).
--
--   outage_owner       NOLOGIN; owns every table and sequence: the only one
--                      with DDL, TRUNCATE, the PWD column and tables that no
--                      grant below names
--   outage_dispatcher  level 1: reads; adds and changes outages (no DELETE:
--                      a deletion is the DEL_PROP mark) and their busy marks;
--                      writes the catch-up journal and the server number
--   outage_observer    level 2: reads
--   outage_admin       level 3: as level 1, plus the company structure, the
--                      server-state row and the user tables (never PWD)
--   outage_head        level 4: reads; changes outages only as its fault-distance
--                      form does (see the end), never adds one
--
-- Every level may record its workstation's address (QVL_USER_PSW.IP) at
-- log-on.  Updates of the outages are granted per column, not per table, so
-- that no level can take a table lock stronger than its own row changes
-- need (LOCK TABLE needs a table-wide UPDATE, DELETE or TRUNCATE right).

DO $roles$
DECLARE
    name TEXT;
BEGIN
    FOREACH name IN ARRAY ARRAY['outage_owner', 'outage_dispatcher', 'outage_observer', 'outage_admin', 'outage_head']
    LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = name) THEN
            EXECUTE format('CREATE ROLE %I NOLOGIN', name);
        END IF;
    END LOOP;
    -- Only the groups' members connect to this database.
    EXECUTE format('REVOKE CONNECT, TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
    EXECUTE format('GRANT CONNECT ON DATABASE %I TO outage_dispatcher, outage_observer, outage_admin, outage_head',
                   current_database());
    -- Every table and sequence of the register belongs to the owner role.
    FOR name IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' LOOP
        EXECUTE format('ALTER TABLE public.%I OWNER TO outage_owner', name);
    END LOOP;
    FOR name IN SELECT sequencename FROM pg_sequences WHERE schemaname = 'public' LOOP
        EXECUTE format('ALTER SEQUENCE public.%I OWNER TO outage_owner', name);
    END LOOP;
    -- The history's recording functions run with their owner's rights
    -- (SECURITY DEFINER): the owner role, not the superuser that made them.
    FOR name IN SELECT p.oid::regprocedure::text FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
                WHERE n.nspname = 'public' AND p.proname LIKE 'outage\_history\_%' LOOP
        EXECUTE format('ALTER FUNCTION %s OWNER TO outage_owner', name);
    END LOOP;
END
$roles$;

REVOKE CREATE ON SCHEMA public FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM PUBLIC;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM outage_dispatcher, outage_observer, outage_admin, outage_head;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM outage_dispatcher, outage_observer, outage_admin, outage_head;
GRANT USAGE ON SCHEMA public TO outage_dispatcher, outage_observer, outage_admin, outage_head;

-- Every level reads the register, the structure, the server's state and the
-- user tables without the password column.
GRANT SELECT ON KESTRUNS, KESTRUN_GRRES, KESTRUN_RES, KESTRUN_RES_IN_GR, SRV, DUAL, OUTAGE_SERVER, OUTAGE_SCHEMA, USER_PSW,
    QVL_PROGRAMMEXE, QVL_PROG_FOR_USER, QVL_GROUP_FOR_USER, QVL_GROUP_FOR_PROG,
    OUTAGE_MIRROR_JOURNAL, OUTAGE_MIRROR_APPLIED, OUTAGE_MIRROR_SET_ASIDE, OUTAGE_HISTORY, OUTAGE_HISTORY_HEAD
    TO outage_dispatcher, outage_observer, outage_admin, outage_head;
GRANT SELECT (TABNUM, NAME, IPADR, WENABLED, ALLNAME, IP) ON QVL_USER_PSW
    TO outage_dispatcher, outage_observer, outage_admin, outage_head;
GRANT UPDATE (IP) ON QVL_USER_PSW TO outage_dispatcher, outage_observer, outage_admin, outage_head;

-- Levels 1 and 3: outages and busy marks, the catch-up journal, the server number.
GRANT INSERT ON KESTRUNS TO outage_dispatcher, outage_admin;
GRANT UPDATE (ID_KESTRUNS, ID_GRRES, ID_RES, SPECIES, DATE_TIME_OFF, DATE_TIME_ON, NAME_PODST, NAME_RP_TP, FIDER,
              REGION_OFF, REASON, POWER_NOT_GIVE, DEL_PROP, HWO_EDIT) ON KESTRUNS TO outage_dispatcher, outage_admin;
GRANT INSERT, UPDATE, DELETE ON OUTAGE_MIRROR_JOURNAL, OUTAGE_MIRROR_APPLIED, OUTAGE_MIRROR_SET_ASIDE
    TO outage_dispatcher, outage_admin;
GRANT INSERT, DELETE ON OUTAGE_SERVER TO outage_dispatcher, outage_admin;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO outage_dispatcher, outage_admin;

-- Level 3: the company structure, the server-state row, the user tables.
GRANT INSERT, UPDATE, DELETE ON KESTRUN_GRRES, KESTRUN_RES, KESTRUN_RES_IN_GR, USER_PSW,
    QVL_PROGRAMMEXE, QVL_PROG_FOR_USER, QVL_GROUP_FOR_USER, QVL_GROUP_FOR_PROG TO outage_admin;
GRANT UPDATE (MAIN, SECOND, RO) ON SRV TO outage_admin;
GRANT INSERT (TABNUM, NAME, IPADR, WENABLED, ALLNAME, IP), UPDATE (TABNUM, NAME, IPADR, WENABLED, ALLNAME),
    DELETE ON QVL_USER_PSW TO outage_admin;

-- Level 4 records the fault distance of 110 kV outages: its form rewrites the
-- outage's row under the busy mark, so the head may update the outage columns
-- (never insert outages) and writes the catch-up journal like a dispatcher.
-- The window limits the head to the fault distance.
GRANT UPDATE (ID_KESTRUNS, ID_GRRES, ID_RES, SPECIES, DATE_TIME_OFF, DATE_TIME_ON, NAME_PODST, NAME_RP_TP, FIDER,
              REGION_OFF, REASON, POWER_NOT_GIVE, DEL_PROP, HWO_EDIT) ON KESTRUNS TO outage_head;
GRANT INSERT, UPDATE, DELETE ON OUTAGE_MIRROR_JOURNAL, OUTAGE_MIRROR_APPLIED, OUTAGE_MIRROR_SET_ASIDE TO outage_head;
GRANT INSERT, DELETE ON OUTAGE_SERVER TO outage_head;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO outage_head;
