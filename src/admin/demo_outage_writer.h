#pragma once
// Writes generated outages into KESTRUNS in multi-row INSERT statements.
//
// The access pack prepares each statement anew on every execute (and wraps
// it in a savepoint on PostgreSQL), so one row per statement costs three
// round trips; 200,000 outages would take minutes.  A few hundred rows per
// statement keep it to seconds.  The values are literals, which is safe here
// only because every one of them is produced by the demo generator itself
// (fixed vocabularies, numbers and dates): no user text ever goes this way.

#include "admin/demo_outages.h"

#include <QString>

class DbSession;

class DemoOutageWriter {
public:
    explicit DemoOutageWriter(DbSession& session) : session_(session) {}

    void add(qint64 id, const DemoOutage& outage);
    // Writes the rows still held; call before commit.
    void flush();

private:
    static constexpr int kRowsPerStatement = 250;

    DbSession& session_;
    QString values_;
    int rows_ = 0;
};

// A date to the minute as TO_DATE('DD.MM.YYYY hh:mm', ...), or NULL for no date.
QString demoDateLiteral(DayDate value);
