/*
 * Walks the history rows in SEQ order and recomputes each row's hash from its fields, which
 * include the previous row's hash. It checks that the numbers run 1, 2, 3 without a gap and that
 * each row chains to the one before it. The first fault fills brokenAt and problem. Only a clean
 * walk goes on to compare the last row with the stored chain head, and the verdict is intact only
 * when both match.
 */
#include "db/history_verify.h"

#include "db/history_rows.h"
#include "platform/sql/history_hash.h"

namespace {

// removed(4, 4) gives "row 4 was removed"; removed(4, 6) gives "rows 4 to 6 were removed".
QString removed(qint64 first, qint64 last)
{
    return first == last ? QStringLiteral("row %1 was removed").arg(first)
                         : QStringLiteral("rows %1 to %2 were removed").arg(first).arg(last);
}

}  // namespace

HistoryVerdict VerifyHistory(DbSession& session)
{
    HistoryVerdict verdict;
    qint64 lastSeq = 0;
    QString lastHash = kHistoryFirstPrevHash;
    // Records the first fault and returns false, which the row callback hands back to
    // ForEachHistoryRow.
    const auto broken = [&verdict](qint64 seq, const QString& problem) {
        verdict.brokenAt = seq;
        verdict.problem = problem;
        return false;
    };
    ForEachHistoryRow(session, {}, [&](const HistoryRow& row) {
        const HistoryHashFields fields = {row.prevHash,    QString::number(row.seq),
                                          row.changedAt,   row.login,
                                          row.workstation, row.clientAddress,
                                          row.operation,   row.table,
                                          row.rowKey,      row.changes};
        if (HistoryRowHash(fields) != row.rowHash)
            return broken(row.seq,
                          QStringLiteral("row %1 was altered: its content does not give its hash").arg(row.seq));
        // Example: row 7 comes right after row 4. Then brokenAt is 5 and the problem reads "rows 5
        // to 6 were removed: row 7 follows row 4". A row numbered 4 or less at that point counts
        // as inserted.
        if (row.seq != lastSeq + 1) {
            if (row.seq > lastSeq + 1)
                return broken(lastSeq + 1, removed(lastSeq + 1, row.seq - 1) +
                                               QStringLiteral(": row %1 follows row %2").arg(row.seq).arg(lastSeq));
            return broken(row.seq,
                          QStringLiteral("row %1 was inserted: it does not follow row %2").arg(row.seq).arg(lastSeq));
        }
        if (row.prevHash != lastHash)
            return broken(row.seq,
                          lastSeq == 0
                              ? QStringLiteral("row %1 was inserted: the chain does not start with it").arg(row.seq)
                              : QStringLiteral("row %1 was inserted or row %2 replaced: it does not chain to "
                                               "row %2")
                                    .arg(row.seq)
                                    .arg(lastSeq));
        lastSeq = row.seq;
        lastHash = row.rowHash;
        ++verdict.rows;
        return true;
    });
    if (!verdict.problem.isEmpty()) return verdict;
    const std::optional<HistoryHead> head = ReadHistoryHead(session);
    if (!head) {
        verdict.problem =
            QStringLiteral("the chain head (%1) is missing or was altered").arg(QLatin1String(kHistoryHeadTable));
        return verdict;
    }
    // With no rows, the head must name SEQ 0 and the starting hash. A head naming 9 after row 7
    // reports rows 8 to 9 removed. A lower SEQ or a different hash reports that the head does not
    // name the last row.
    if (head->seq != lastSeq || head->rowHash != lastHash) {
        verdict.problem =
            head->seq > lastSeq
                ? removed(lastSeq + 1, head->seq) + QStringLiteral(": the chain head names row %1").arg(head->seq)
                : QStringLiteral("the chain head does not name the last row %1").arg(lastSeq);
        verdict.brokenAt = lastSeq + 1;
        return verdict;
    }
    verdict.intact = true;
    return verdict;
}
