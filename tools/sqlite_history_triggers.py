#!/usr/bin/env python3
"""Prints the history part of schema/sqlite.sql: the history tables and one
trigger per recorded table and operation.  SQLite has no way to walk a row's
columns, so each trigger names them; run this after a recorded table changes
and replace everything from "-- History of changes." to the end of the file:

    python3 tools/sqlite_history_triggers.py > /tmp/h.sql
"""

# name, key columns, recorded columns, has DEL_PROP, columns recorded without values
TABLES = [
    ("KESTRUNS", ["ID_KESTRUNS"],
     ["ID_KESTRUNS", "ID_GRRES", "ID_RES", "SPECIES", "DATE_TIME_OFF", "DATE_TIME_ON", "NAME_PODST", "NAME_RP_TP",
      "FIDER", "REGION_OFF", "REASON", "POWER_NOT_GIVE", "DEL_PROP"], True, []),
    ("KESTRUN_GRRES", ["ID_GRRES"], ["ID_GRRES", "NAME_GRRES", "CREATE_DATE", "DEL_PROP", "DELETE_DATE"], True, []),
    ("KESTRUN_RES", ["ID_RES"], ["ID_RES", "NAME_RES", "CREATE_DATE", "DEL_PROP", "DELETE_DATE"], True, []),
    ("KESTRUN_RES_IN_GR", ["ID_GRRES", "ID_RES"], ["ID_GRRES", "ID_RES", "DEL_PROP", "CREATE_DATE", "DELETE_DATE"],
     True, []),
    ("USER_PSW", ["TABNUM"], ["TABNUM", "WENABLED"], False, []),
    ("QVL_USER_PSW", ["TABNUM"], ["TABNUM", "NAME", "PWD", "IPADR", "WENABLED", "ALLNAME", "IP"], False, ["PWD"]),
    ("QVL_PROGRAMMEXE", ["ID_PROGRAMMEXE"], ["ID_PROGRAMMEXE", "PRNAME"], False, []),
    ("QVL_PROG_FOR_USER", ["TABNUM", "ID_PROGRAMM"], ["TABNUM", "ID_PROGRAMM"], False, []),
    ("QVL_GROUP_FOR_USER", ["TABNUM", "ID_PROGRAMM", "ID_GROUP"], ["TABNUM", "ID_PROGRAMM", "ID_GROUP"], False, []),
    ("QVL_GROUP_FOR_PROG", ["ID_GROUP", "ID_PROGRAMM"], ["ID_GROUP", "ID_PROGRAMM", "GROUP_NAME"], False, []),
]

HEADER = """-- History of changes.  Every insert, update and delete of an outage, of the
-- company structure and of the user tables leaves one row here, written by
-- the triggers below in the change's own transaction (the triggers are made
-- by tools/sqlite_history_triggers.py):
--   CHANGED_AT   time of the change, UTC, 'YYYY-MM-DD HH:MM:SS'
--   LOGIN        the user logged on in the program (outage_login(), which
--                the program answers for its connection)
--   WORKSTATION  the workstation the program named (outage_workstation())
--   CLIENT_ADDR  NULL here (PostgreSQL: the address the server saw)
--   OPERATION    insert, update or delete (an update that sets DEL_PROP to 1
--                is the program's delete and is recorded as delete)
--   ROW_KEY      the changed row's key as a JSON array, e.g. [12]
--   CHANGES      a JSON object {"COLUMN": [old, new], ...} of the changed
--                columns; a password is never recorded, only that it changed
--                ("***").  The busy mark (HWO_EDIT) is not a change.
-- ROW_HASH chains each row to the one before: SHA-256 (hex) over PREV_HASH
-- and the row's fields (outage_history_hash(), which the program registers;
-- the fields' order and form are those the PostgreSQL schema describes).
-- OUTAGE_HISTORY_HEAD holds the last SEQ and hash, so that removing the last
-- rows shows too.  The file's permissions are all that protects these tables.
CREATE TABLE OUTAGE_HISTORY (
    SEQ         INTEGER NOT NULL PRIMARY KEY,
    CHANGED_AT  TIMESTAMP NOT NULL,
    LOGIN       TEXT,
    WORKSTATION TEXT,
    CLIENT_ADDR TEXT,
    OPERATION   TEXT NOT NULL,
    TABLE_NAME  TEXT NOT NULL,
    ROW_KEY     TEXT NOT NULL,
    CHANGES     TEXT NOT NULL,
    PREV_HASH   TEXT NOT NULL,
    ROW_HASH    TEXT NOT NULL
);
CREATE INDEX OUTAGE_HISTORY_ROW ON OUTAGE_HISTORY (TABLE_NAME, ROW_KEY);

CREATE TABLE OUTAGE_HISTORY_HEAD (
    SEQ      INTEGER NOT NULL,
    ROW_HASH TEXT NOT NULL
);
INSERT INTO OUTAGE_HISTORY_HEAD (SEQ, ROW_HASH)
VALUES (0, '0000000000000000000000000000000000000000000000000000000000000000');

-- Recording changes in the history: everything from here on can run again.
-- The tables' triggers write a change here; this one trigger chains it.
CREATE VIEW OUTAGE_HISTORY_ENTRY AS
SELECT OPERATION, TABLE_NAME, ROW_KEY, CHANGES FROM OUTAGE_HISTORY WHERE 0;

CREATE TRIGGER OUTAGE_HISTORY_APPEND INSTEAD OF INSERT ON OUTAGE_HISTORY_ENTRY
BEGIN
    INSERT INTO OUTAGE_HISTORY (SEQ, CHANGED_AT, LOGIN, WORKSTATION, CLIENT_ADDR, OPERATION, TABLE_NAME, ROW_KEY,
                                CHANGES, PREV_HASH, ROW_HASH)
    SELECT s, t, l, w, NULL, NEW.OPERATION, NEW.TABLE_NAME, NEW.ROW_KEY, NEW.CHANGES, p,
           outage_history_hash(p, s, t, l, w, NULL, NEW.OPERATION, NEW.TABLE_NAME, NEW.ROW_KEY, NEW.CHANGES)
    FROM (SELECT h.SEQ + 1 s, datetime('now') t, outage_login() l, outage_workstation() w, h.ROW_HASH p
          FROM OUTAGE_HISTORY_HEAD h);
    UPDATE OUTAGE_HISTORY_HEAD SET SEQ = SEQ + 1,
        ROW_HASH = (SELECT ROW_HASH FROM OUTAGE_HISTORY WHERE SEQ = OUTAGE_HISTORY_HEAD.SEQ + 1);
END;"""


def value(row, column, hidden):
    if column in hidden:
        return f"CASE WHEN {row}.{column} IS NULL THEN NULL ELSE '***' END"
    return f"{row}.{column}"


def trigger(name, keys, columns, del_prop, hidden, op):
    old = op != "INSERT"
    new = op != "DELETE"
    row = "OLD" if op == "DELETE" else "NEW"
    # The changed columns as {"COLUMN": [old, new], ...}: json_object names
    # every column, NULL for one that did not change, and json_patch onto an
    # empty object drops the NULL members.  One expression, where a union of
    # one row per column would make each statement that runs the trigger
    # compile a query per column.  Never empty: the condition of an update
    # holds only when a recorded column changed, and an insert or delete
    # records the row's key, which is never NULL.
    members = []
    for c in columns:
        o = value("OLD", c, hidden) if old else "NULL"
        n = value("NEW", c, hidden) if new else "NULL"
        differs = f"OLD.{c} IS NOT NEW.{c}" if old and new else f"{row}.{c} IS NOT NULL"
        members.append(f"'{c}', CASE WHEN {differs} THEN json_array({o}, {n}) END")
    if op == "UPDATE" and del_prop:
        operation = "CASE WHEN NEW.DEL_PROP = 1 AND OLD.DEL_PROP IS NOT 1 THEN 'delete' ELSE 'update' END"
    else:
        operation = f"'{op.lower()}'"
    key = "json_array(" + ", ".join(f"{row}.{k}" for k in keys) + ")"
    changes = "json_patch('{}', json_object(\n        " + ",\n        ".join(members) + "))"
    # An update of nothing recorded (a busy mark taken or freed) does not
    # run the trigger at all: saves take and free the mark around each write.
    # The column list keeps the trigger out of a statement that sets none of
    # the recorded columns (SQLite then does not even compile it into the
    # statement); the condition skips a row whose recorded columns stayed.
    event = op
    when = ""
    if op == "UPDATE":
        event = "UPDATE OF " + ", ".join(columns)
        when = "\n    WHEN " + "\n      OR ".join(f"OLD.{c} IS NOT NEW.{c}" for c in columns)
    return f"""
CREATE TRIGGER {name}_HISTORY_{op} AFTER {event} ON {name}{when}
BEGIN
    INSERT INTO OUTAGE_HISTORY_ENTRY (OPERATION, TABLE_NAME, ROW_KEY, CHANGES)
    VALUES ({operation}, '{name}', {key}, {changes});
END;"""


print(HEADER)
for table in TABLES:
    for op in ("INSERT", "UPDATE", "DELETE"):
        print(trigger(*table, op))
