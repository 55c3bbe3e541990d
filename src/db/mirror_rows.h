#pragma once
// Rows of a copied table as plain values: read by key from a server, compared,
// written to and read from the journal's text, and stored on a server by the
// program's own fixed statements (column names only from mirror_tables).

#include "db/mirror_tables.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class DbSession;

// One value per column of the table, in its order; a null QVariant is SQL
// NULL.  Integers are qint64, texts QString (never empty: an empty text is
// NULL), dates the 'YYYY-MM-DD HH:MM:SS' text, floats double.
using MirrorRow = std::vector<QVariant>;
using MirrorRows = std::vector<MirrorRow>;

namespace mirror_rows {

// The key columns' values of a row.
MirrorRow keyOf(const MirrorTable& table, const MirrorRow& row);
// A value after the rules above, from what a statement or a journal gave.
QVariant normalized(DbType type, const QVariant& value);

// Every row under the key, in a stable order.  forUpdate: locked for this
// transaction.
MirrorRows readByKey(DbSession& session, const MirrorTable& table, const MirrorRow& key, bool forUpdate);

// Same rows, whatever their order.
bool sameRows(const MirrorTable& table, const MirrorRows& a, const MirrorRows& b);

// Stores `after` in place of the rows under the key (which the caller has
// checked): one UPDATE when one row becomes another, otherwise DELETE and
// INSERT.  Throws DbError when the server refuses.
void writeRows(DbSession& session, const MirrorTable& table, const MirrorRow& key, const MirrorRows& before,
               const MirrorRows& after);
void insertRow(DbSession& session, const MirrorTable& table, const MirrorRow& row);
void updateRow(DbSession& session, const MirrorTable& table, const MirrorRow& row);

// Journal text: a JSON object of column names and values (the key), or a
// JSON array of such objects (rows).
QString keyText(const MirrorTable& table, const MirrorRow& key);
QString rowsText(const MirrorTable& table, const MirrorRows& rows);
// Back from the journal; nullopt with the reason in *why when the text names
// a column the table does not have, lacks one, or holds a value of the wrong
// kind.
std::optional<MirrorRow> keyFromText(const MirrorTable& table, const QString& text, QString* why);
std::optional<MirrorRows> rowsFromText(const MirrorTable& table, const QString& text, QString* why);

// "ID_KESTRUNS=17" for messages.
QString describeKey(const MirrorTable& table, const MirrorRow& key);
// "{NAME_GRRES=Север, DEL_PROP=0}" (no rows: "нет строки").
QString describeRows(const MirrorTable& table, const MirrorRows& rows);

}  // namespace mirror_rows
