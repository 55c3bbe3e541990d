-- Tables of the outage register for the embedded SQLite server.
-- SQLite keeps texts of any length in any column: each text column has the
-- length that PostgreSQL's VARCHAR(N) gives it as a CHECK constraint named
-- COLUMN_MAX_N (the program reads the name to say which limit was passed).
-- Dates are stored as 'YYYY-MM-DD HH:MM:SS' text (declared TIMESTAMP), so
-- that comparisons and ORDER BY work on them as on dates.

CREATE TABLE KESTRUNS (
    ID_KESTRUNS    INTEGER NOT NULL PRIMARY KEY,
    ID_GRRES       INTEGER,
    ID_RES         INTEGER,
    SPECIES        INTEGER,
    DATE_TIME_OFF  TIMESTAMP,
    DATE_TIME_ON   TIMESTAMP,
    NAME_PODST     VARCHAR(1000) CONSTRAINT NAME_PODST_MAX_1000 CHECK (length(NAME_PODST) <= 1000),
    NAME_RP_TP     VARCHAR(1000) CONSTRAINT NAME_RP_TP_MAX_1000 CHECK (length(NAME_RP_TP) <= 1000),
    FIDER          VARCHAR(1000) CONSTRAINT FIDER_MAX_1000 CHECK (length(FIDER) <= 1000),
    REGION_OFF     VARCHAR(1000) CONSTRAINT REGION_OFF_MAX_1000 CHECK (length(REGION_OFF) <= 1000),
    REASON         VARCHAR(1000) CONSTRAINT REASON_MAX_1000 CHECK (length(REASON) <= 1000),
    POWER_NOT_GIVE DOUBLE PRECISION,
    DEL_PROP       INTEGER DEFAULT 0 NOT NULL,
    HWO_EDIT       VARCHAR(255) DEFAULT NULL CONSTRAINT HWO_EDIT_MAX_255 CHECK (length(HWO_EDIT) <= 255)
);
CREATE INDEX KESTRUNS_SPECIES_OFF ON KESTRUNS (SPECIES, DATE_TIME_OFF);
CREATE INDEX KESTRUNS_OFF ON KESTRUNS (DATE_TIME_OFF);
-- The statistics list the outages switched on before they were switched off;
-- with the switch-on beside the switch-off in the index that test needs no
-- visit to the rows.
CREATE INDEX KESTRUNS_OFF_ON ON KESTRUNS (DATE_TIME_OFF, DATE_TIME_ON);

CREATE TABLE KESTRUN_GRRES (
    ID_GRRES    INTEGER NOT NULL PRIMARY KEY,
    NAME_GRRES  VARCHAR(64) CONSTRAINT NAME_GRRES_MAX_64 CHECK (length(NAME_GRRES) <= 64),
    CREATE_DATE TIMESTAMP,
    DEL_PROP    INTEGER DEFAULT 0 NOT NULL,
    DELETE_DATE TIMESTAMP DEFAULT NULL
);

CREATE TABLE KESTRUN_RES (
    ID_RES      INTEGER NOT NULL PRIMARY KEY,
    NAME_RES    VARCHAR(64) CONSTRAINT NAME_RES_MAX_64 CHECK (length(NAME_RES) <= 64),
    CREATE_DATE TIMESTAMP,
    DEL_PROP    INTEGER DEFAULT 0 NOT NULL,
    DELETE_DATE TIMESTAMP DEFAULT NULL
);

-- Exactly these five columns in this order: rows are inserted by position.
CREATE TABLE KESTRUN_RES_IN_GR (
    ID_GRRES    INTEGER NOT NULL,
    ID_RES      INTEGER NOT NULL,
    DEL_PROP    INTEGER DEFAULT 0 NOT NULL,
    CREATE_DATE TIMESTAMP,
    DELETE_DATE TIMESTAMP DEFAULT NULL
);
CREATE INDEX KESTRUN_RES_IN_GR_GROUP ON KESTRUN_RES_IN_GR (ID_GRRES, ID_RES);
CREATE INDEX KESTRUN_RES_IN_GR_RES ON KESTRUN_RES_IN_GR (ID_RES);

-- The server's state row: its own mode, the other server's mode, read-only flag.
CREATE TABLE SRV (
    MAIN   INTEGER,
    SECOND INTEGER,
    RO     INTEGER
);

-- The program's own catch-up journal.  Every change made on this server while
-- it works as main is recorded here in the change's own transaction, as data:
-- the table, the row's key (JSON), the operation, the rows before and as this
-- server stored them (JSON arrays).  A row stays until the other server has
-- stored the change; whoever copies changes next applies these rows in SEQ
-- order through the program's own statements.  Nothing here is ever run.
CREATE TABLE OUTAGE_MIRROR_JOURNAL (
    SEQ        INTEGER PRIMARY KEY AUTOINCREMENT,
    CHANGE_KEY VARCHAR(40) NOT NULL UNIQUE,
    TABLE_NAME TEXT NOT NULL,
    ROW_KEY    TEXT NOT NULL,
    OPERATION  TEXT NOT NULL,
    OLD_VALUES TEXT,
    NEW_VALUES TEXT NOT NULL,
    CREATED    TIMESTAMP
);

-- Changes of the other server's journal that this server has stored, written
-- in the same transaction as the change itself, so that a replay interrupted
-- at any point never applies a change twice.  Pruned once the other server
-- has forgotten the change.
CREATE TABLE OUTAGE_MIRROR_APPLIED (
    CHANGE_KEY VARCHAR(40) NOT NULL PRIMARY KEY,
    APPLIED    TIMESTAMP
);

-- Changes of this server's journal that the other server could not take: a
-- conflict (the row there was not as the change found it here), a refusal
-- (a constraint, a text too long) or a journal row that is not a change of a
-- copied table.  Kept with both versions and the reason until an operator
-- settles them (outage-admin sync).
CREATE TABLE OUTAGE_MIRROR_SET_ASIDE (
    SEQ           INTEGER PRIMARY KEY AUTOINCREMENT,
    CHANGE_KEY    TEXT,
    TABLE_NAME    TEXT,
    ROW_KEY       TEXT,
    OPERATION     TEXT,
    OLD_VALUES    TEXT,
    NEW_VALUES    TEXT,
    TARGET_VALUES TEXT,
    TARGET_SERVER TEXT,
    REASON        TEXT NOT NULL,
    SET_ASIDE     TIMESTAMP
);

-- Which server this is, for the identifiers it gives out: each server gives
-- out only identifiers whose remainder modulo 10 is its own SERVER_NO (1 to
-- 9), so two servers that worked apart never give out the same one.
CREATE TABLE OUTAGE_SERVER (
    SERVER_NO INTEGER NOT NULL
);

-- Users this server refuses (WENABLED = 'F').
CREATE TABLE USER_PSW (
    TABNUM   INTEGER NOT NULL,
    WENABLED CHAR(1) CONSTRAINT WENABLED_MAX_1 CHECK (length(WENABLED) <= 1)
);

-- The user tables shared with the company's other programs.
CREATE TABLE QVL_USER_PSW (
    TABNUM   INTEGER NOT NULL PRIMARY KEY,
    NAME     VARCHAR(64) CONSTRAINT NAME_MAX_64 CHECK (length(NAME) <= 64),
    PWD      VARCHAR(64),
    IPADR    VARCHAR(1000) CONSTRAINT IPADR_MAX_1000 CHECK (length(IPADR) <= 1000),
    WENABLED CHAR(1) CONSTRAINT WENABLED_MAX_1 CHECK (length(WENABLED) <= 1),
    ALLNAME  VARCHAR(255) CONSTRAINT ALLNAME_MAX_255 CHECK (length(ALLNAME) <= 255),
    IP       VARCHAR(64) CONSTRAINT IP_MAX_64 CHECK (length(IP) <= 64)
);

CREATE TABLE QVL_PROGRAMMEXE (
    ID_PROGRAMMEXE INTEGER NOT NULL PRIMARY KEY,
    PRNAME         VARCHAR(255) CONSTRAINT PRNAME_MAX_255 CHECK (length(PRNAME) <= 255)
);

CREATE TABLE QVL_PROG_FOR_USER (
    TABNUM      INTEGER NOT NULL,
    ID_PROGRAMM INTEGER NOT NULL,
    PRIMARY KEY (TABNUM, ID_PROGRAMM)
);

CREATE TABLE QVL_GROUP_FOR_USER (
    TABNUM      INTEGER NOT NULL,
    ID_PROGRAMM INTEGER NOT NULL,
    ID_GROUP    INTEGER NOT NULL,
    PRIMARY KEY (TABNUM, ID_PROGRAMM, ID_GROUP)
);

CREATE TABLE QVL_GROUP_FOR_PROG (
    ID_GROUP    INTEGER NOT NULL,
    ID_PROGRAMM INTEGER NOT NULL,
    GROUP_NAME  VARCHAR(255) CONSTRAINT GROUP_NAME_MAX_255 CHECK (length(GROUP_NAME) <= 255),
    PRIMARY KEY (ID_GROUP, ID_PROGRAMM)
);

-- Oracle's one-row table, for statements of the form "SELECT ... from dual".
CREATE TABLE DUAL (
    DUMMY VARCHAR(1)
);
INSERT INTO DUAL (DUMMY) VALUES ('X');

-- The version of the program's tables, for outage-admin upgrade and for the
-- window's check that it works on tables of its own version.
CREATE TABLE OUTAGE_SCHEMA (
    VERSION INTEGER NOT NULL
);
INSERT INTO OUTAGE_SCHEMA (VERSION) VALUES (3);
