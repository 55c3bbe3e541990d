/*
 * Works out which operation turns a key's earlier rows into its later ones, and checks a journal
 * change's claimed operation against its rows.
 */
#include "db/mirror_change.h"

namespace mirror_change {

QString operationOf(const MirrorTable& table, const MirrorRows& before, const MirrorRows& after)
{
    if (before.empty()) return QStringLiteral("insert");
    if (after.empty()) return QStringLiteral("delete");
    const int deleted = table.columnIndex(QStringLiteral("DEL_PROP"));
    if (deleted >= 0 && before.size() == 1 && after.size() == 1 && before[0][size_t(deleted)].toLongLong() == 0 &&
        after[0][size_t(deleted)].toLongLong() == 1)
        return QStringLiteral("mark-deleted");
    return QStringLiteral("update");
}

// A change with unknown earlier rows fits only "copy". Since operationOf never yields "copy", a
// "copy" claim with known earlier rows never fits.
bool operationFits(const MirrorChange& change)
{
    if (!change.before) return change.operation == QLatin1String("copy");
    return change.operation == operationOf(*change.table, *change.before, change.after);
}

}  // namespace mirror_change
