#pragma once
// One change of one row (or of the rows under one key) as the journal keeps
// it: the table, the key, what the rows were before and what the server that
// made the change stored.

#include "db/mirror_rows.h"

#include <QString>
#include <optional>

struct MirrorChange {
    QString changeKey;  // names the change on both servers
    const MirrorTable* table = nullptr;
    MirrorRow key;
    // "insert", "update", "mark-deleted", "delete"; "copy" for a change
    // taken over from an older journal, whose earlier values are not known.
    QString operation;
    std::optional<MirrorRows> before;  // nullopt: not known
    MirrorRows after;
};

namespace mirror_change {

// The operation that turns `before` into `after`.
QString operationOf(const MirrorTable& table, const MirrorRows& before, const MirrorRows& after);
// Whether the operation fits the rows (a journal row could claim anything).
bool operationFits(const MirrorChange& change);

}  // namespace mirror_change
