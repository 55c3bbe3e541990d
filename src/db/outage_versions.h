#pragma once
// Outages as they stood earlier, rebuilt from the history: the rows as they
// stand now, with every recorded change made after the chosen point taken
// back, newest first (an insert taken back removes the outage, a removal
// taken back brings it back, an update puts back the old values).  A mark
// of deletion is an update of DEL_PROP, so an outage deleted later shows as
// it was, and one added later does not show at all.

#include "platform/day_date.h"

#include <QString>
#include <optional>
#include <vector>

class DbSession;

// One outage row, NULLs read as zero and empty texts; texts in stored form.
struct OutageValues {
    int id = 0;
    int groupId = 0, resId = 0, species = 0;
    DayDate off = 0, on = 0;
    QString podst, rpTp, fider, region, reason;
    double power = 0;
    int delProp = 0;

    bool operator==(const OutageValues&) const = default;
};

// The outage as the history row seq left it: nothing when that row is not
// one of the outage's versions or left no outage (a removal).
// Throws DbError.
std::optional<OutageValues> OutageVersionValues(DbSession& session, int outageId, qint64 seq);

// Every outage (deleted ones too, by DEL_PROP) as it stood at the end of
// the second atUtc ('YYYY-MM-DD HH:MM:SS', UTC, as the history keeps
// time); with species, only those of that species then.  By identifier.
// Throws DbError.
std::vector<OutageValues> OutagesAsOf(DbSession& session, const QString& atUtc, std::optional<int> species = {});
