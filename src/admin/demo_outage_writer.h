#pragma once
// Writes generated outages into KESTRUNS.
//
// On SQLite a statement costs no round trip and the connection keeps the
// compiled form of a text it runs again, so every row binds its values into
// the same one-row INSERT.  On PostgreSQL the access pack prepares each
// statement anew on every execute (and wraps it in a savepoint), so one row
// per statement costs three round trips; 200,000 outages would take minutes.
// There a few hundred rows go into one multi-row INSERT of literals, which is
// safe only because every value is produced by the demo generator itself
// (fixed vocabularies, numbers and dates): no user text ever goes this way.
// Both ways store the same values.

#include "admin/demo_outages.h"
#include "platform/sql/db_statement.h"

#include <QString>

class DbSession;

class DemoOutageWriter {
public:
    explicit DemoOutageWriter(DbSession& session);

    void add(qint64 id, const DemoOutage& outage);
    // Writes the rows still held; call before commit.
    void flush();

private:
    static constexpr int kRowsPerStatement = 250;

    void writeBound(qint64 id, const DemoOutage& outage);
    void addLiteral(qint64 id, const DemoOutage& outage);

    DbSession& session_;
    const bool bindRows_;
    DbStatement rowInsert_;
    QString values_;
    int rows_ = 0;
};

// A date to the minute as TO_DATE('DD.MM.YYYY hh:mm', ...), or NULL for no date.
QString demoDateLiteral(DayDate value);
// The same date as the text 'YYYY-MM-DD hh:mm:00' that literal stands for,
// or empty (bound as NULL) for no date.
QString demoDateText(DayDate value);
