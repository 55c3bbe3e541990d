#pragma once
// The link of the history chain: SHA-256 (lower-case hex) over the previous
// row's hash and one history row's fields.  Each field is written as its
// UTF-8 byte length, ':' and its text, or '-' when it is NULL, so that no
// text can pass for a field boundary.  The embedded server computes it in its
// triggers through this function; the PostgreSQL schema computes the same in
// SQL; outage-admin history --verify computes it again from what is stored.

#include <QString>
#include <array>
#include <optional>

// PREV_HASH, SEQ, CHANGED_AT ('YYYY-MM-DD HH:MM:SS'), LOGIN, WORKSTATION,
// CLIENT_ADDR, OPERATION, TABLE_NAME, ROW_KEY, CHANGES.
using HistoryHashFields = std::array<std::optional<QString>, 10>;

QString HistoryRowHash(const HistoryHashFields& fields);

// The PREV_HASH of the first row.
inline const QString kHistoryFirstPrevHash = QString(64, QLatin1Char('0'));
