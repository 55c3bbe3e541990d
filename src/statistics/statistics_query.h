#pragma once
// The statistics are computed by the database: one GROUP BY statement over
// KESTRUNS for the breakdown's rows and one short statement for the outages
// whose switch-on precedes their switch-off.  The interval, the page and
// every other value travel as bind variables; the statement texts hold only
// the program's own words.  Texts (causes, protections, element names) are
// grouped by the server as stored and merged here by their folded form
// (case, blanks, line separators, "ё"), which touches one row per distinct
// text, not one per outage.  Groups and RES are grouped by identifier and
// named here from the structure tables.

#include "platform/sql/db_session.h"
#include "statistics/statistics_result.h"

#include <QStringList>

// Lines of the aggregate statement for the server kind (the duration in
// hours and the month of a switch-off are written in the server's own terms).
QStringList StatisticsStatementLines(const StatisticsRequest& request, DbServerKind server);
// Lines of the statement listing the outages with reversed times.
QStringList ReversedOutagesStatementLines(const StatisticsRequest& request);

// Runs the statements on session.  Deleted outages and outages on no page
// never count.  Throws DbError when the server refuses.
StatisticsResult ReadStatistics(DbSession& session, const StatisticsRequest& request);
