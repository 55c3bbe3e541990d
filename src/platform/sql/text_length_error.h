#pragma once
// A text longer than its column allows, reported alike by both servers: with
// SQLSTATE 22001 and a Russian message instead of the server's own words.
// PostgreSQL refuses it by the column's type (VARCHAR(N)); SQLite by a CHECK
// constraint named COLUMN_MAX_N.

#include <QString>

inline const QString kTextTooLongState = QStringLiteral("22001");

// The message; column empty and limit 0 when the server did not say.
QString TextTooLongMessage(const QString& column, int limit);

// For a failed SQLite statement: the message when serverMessage reports a
// length constraint (COLUMN_MAX_N); empty otherwise.
QString SqliteTextTooLongMessage(const QString& serverMessage);

// For PostgreSQL's 22001: the limit taken from "character varying(N)" in the
// server's message (in whatever language the server speaks).
QString PostgresTextTooLongMessage(const QString& serverMessage);
