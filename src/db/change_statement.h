#pragma once
// What a changing statement of the program does, read from its own text:
// which copied table it changes, and which rows (the condition of an UPDATE
// or DELETE, the key values of an INSERT).  The journal records the rows so
// found as values; the text itself is never copied.

#include "db/mirror_rows.h"
#include "platform/sql/db_statement.h"

#include <QString>
#include <optional>
#include <vector>

struct ChangeStatement {
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Update;
    const MirrorTable* table = nullptr;
    // UPDATE and DELETE: the condition after WHERE, as written (empty: every
    // row of the table).
    QString condition;
    // INSERT: the key of the new row, when the key columns are given as
    // numbers or bind variables.
    std::optional<MirrorRow> insertKey;
};

namespace change_statement {

// nullopt, with the reason in *why, for a statement that is not a single
// INSERT ... VALUES, UPDATE or DELETE of a copied table, or that changes a
// key column.
std::optional<ChangeStatement> parse(const QString& sql, const std::vector<DbStatement::Variable>& variables,
                                     QString* why);

// The key named by "COLUMN = value" terms joined by AND at the top of the
// condition, when every key column has one; nullopt otherwise.
std::optional<MirrorRow> keyFromCondition(const MirrorTable& table, const QString& condition,
                                          const std::vector<DbStatement::Variable>& variables);

}  // namespace change_statement
