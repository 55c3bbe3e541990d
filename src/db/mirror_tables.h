#pragma once
// The tables and columns that travel between the two servers.  A change is
// copied only to a table named here, and only in the columns named here: the
// names read from a journal are checked against this list and never put into
// a statement otherwise.

#include "platform/sql/db_statement.h"

#include <QString>
#include <QStringList>
#include <vector>

struct MirrorColumn {
    const char* name;
    DbType type;
};

struct MirrorTable {
    const char* name;
    // The row key: the first keyColumns columns.  Tables without a primary
    // key (memberships, disabled users) are keyed by the columns that name
    // the row; all rows under one key travel together.
    int keyColumns;
    std::vector<MirrorColumn> columns;

    QString tableName() const { return QLatin1String(name); }
    QString columnName(size_t index) const { return QLatin1String(columns[index].name); }
    // Index of the column (case-insensitive); -1 when the table has none.
    int columnIndex(const QString& name) const;
    bool isKey(size_t index) const { return int(index) < keyColumns; }
    // "A, B, C": every column in order.
    QString columnList() const;
};

namespace mirror_tables {

const std::vector<MirrorTable>& all();
// The table of that name (case-insensitive); nullptr when it is not copied.
const MirrorTable* find(const QString& name);

}  // namespace mirror_tables
