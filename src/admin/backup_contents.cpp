/*
 * Compares, checks and prints the per-table row counts of a backup. Table names are matched
 * without regard to case by findTable, a linear search, so comparing two lists costs the product
 * of their sizes. shownName strips the "public." prefix for messages, for the listing and for the
 * KESTRUNS check. requireSameCounts walks expected first, so a missing or differing table is
 * reported before any extra table in found. verifyRecordChain opens nothing itself: it works on a
 * session the caller has already logged on.
 */
#include "admin/backup_contents.h"

#include "admin/admin_command.h"
#include "db/history_verify.h"
#include "platform/sql/db_driver.h"
#include "platform/sql/db_session.h"

#include <mutex>

#include <algorithm>

namespace {

// startsWith is case-sensitive here, so only the lower-case prefix is stripped: "public.kestruns"
// gives "kestruns", while "PUBLIC.kestruns" keeps its prefix.
QString shownName(const QString& table)
{
    static const QString publicSchema = QStringLiteral("public.");
    return table.startsWith(publicSchema) ? table.mid(publicSchema.size()) : table;
}

// Returns the first entry whose name equals table ignoring case, or nullptr. "KESTRUNS" matches
// "kestruns", but not "public.kestruns": the prefix is kept in this comparison.
const TableCount* findTable(const TableCounts& counts, const QString& table)
{
    for (const TableCount& count : counts)
        if (count.table.compare(table, Qt::CaseInsensitive) == 0) return &count;
    return nullptr;
}

}  // namespace

void sortTableCounts(TableCounts& counts)
{
    // std::sort is not stable, so two names that differ only in case may end up in either order.
    std::sort(counts.begin(), counts.end(), [](const TableCount& a, const TableCount& b) {
        return a.table.compare(b.table, Qt::CaseInsensitive) < 0;
    });
}

void requireSameCounts(const TableCounts& expected, const TableCounts& found, const QString& what, bool extraAllowed)
{
    for (const TableCount& count : expected) {
        const TableCount* other = findTable(found, count.table);
        if (!other) throw AdminFailure(QStringLiteral("%1 lacks the table %2").arg(what, shownName(count.table)));
        if (other->rows != count.rows)
            throw AdminFailure(QStringLiteral("%1 holds %2 rows of %3 instead of %4")
                                   .arg(what)
                                   .arg(other->rows)
                                   .arg(shownName(count.table))
                                   .arg(count.rows));
    }
    // With extraAllowed only the tables named in expected are checked; otherwise the second pass
    // rejects any table that found holds and expected lacks.
    if (extraAllowed) return;
    for (const TableCount& count : found)
        if (!findTable(expected, count.table))
            throw AdminFailure(QStringLiteral("%1 holds a table %2 it should not").arg(what, shownName(count.table)));
}

void requireRegisterTables(const TableCounts& counts, const QString& what)
{
    for (const TableCount& count : counts)
        if (shownName(count.table).compare(QLatin1String("KESTRUNS"), Qt::CaseInsensitive) == 0) return;
    throw AdminFailure(QStringLiteral("%1 holds no outage register (no table KESTRUNS)").arg(what));
}

QString describeTableCounts(const TableCounts& counts)
{
    // The names are padded on the right to the longest shown name (the negative field width), and
    // the counts are right-aligned in ten places. With KESTRUNS and USERS, width is 8, so USERS
    // gets three trailing spaces.
    qsizetype width = 0;
    for (const TableCount& count : counts) width = std::max(width, shownName(count.table).size());
    QString text;
    for (const TableCount& count : counts)
        text += QStringLiteral("  %1  %2\n").arg(shownName(count.table), -int(width)).arg(count.rows, 10);
    return text;
}

void verifyRecordChain(DbSession& session)
{
    {
        // The inner braces release the lock as soon as the existence check is done, before
        // VerifyHistory runs on the same session.
        std::lock_guard lock(session.mutex());
        if (!session.driver().tableExists(QStringLiteral("OUTAGE_HISTORY"))) return;  // made before the history
    }
    const HistoryVerdict verdict = VerifyHistory(session);
    if (!verdict.intact)
        throw AdminFailure(QStringLiteral("the history of changes in the copy does not verify: %1").arg(verdict.problem));
}
