/*
 * Keeps one number per server in that server's own table and uses it to pick identifiers the other
 * server of a pair does not give out. ensureTable creates the table from the schema script, write
 * replaces its content with one row and commits, and readStrict and read return the smallest
 * stored number. settle assigns numbers with the main server first, so the other server's number
 * is derived from the main server's. nextAbove finds the next identifier whose last digit is a
 * given number.
 */
#include "db/server_number.h"

#include "platform/sql/db_driver.h"
#include "platform/sql/db_error.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"

#include <mutex>

namespace server_number {

namespace {

constexpr int kOwnModeReserve = 1;

QString table() { return QString::fromLatin1(kTable); }

}  // namespace

bool ensureTable(DbSession& session)
{
    std::lock_guard lock(session.mutex());
    DbDriver& driver = session.driver();
    if (driver.tableExists(table())) return true;
    // With a transaction open, the table is not created.
    if (session.inTransaction()) return false;
    const QString script =
        schemaScript(driver.kind() == DbServerKind::Postgres ? QStringLiteral("postgresql") : QStringLiteral("sqlite"));
    // Only this table's CREATE TABLE statement is cut from the full schema script, from its start
    // through the closing ");", so no other table is touched.
    const qsizetype first = script.indexOf(QStringLiteral("CREATE TABLE ") + table() + QStringLiteral(" ("));
    const qsizetype end = first < 0 ? -1 : script.indexOf(QStringLiteral(");"), first);
    if (end < 0) return false;
    driver.executeScript(script.mid(first, end + 2 - first));
    return true;
}

namespace {

void write(DbSession& session, int number)
{
    // When the table is missing and cannot be made, nothing is written or committed.
    if (!ensureTable(session)) return;
    DbStatement clear(&session);
    clear.setSql(QStringLiteral("DELETE FROM %1").arg(table()));
    clear.execute();
    DbStatement insert(&session);
    insert.setSql(QStringLiteral("INSERT INTO %1 (SERVER_NO) VALUES (:N)").arg(table()));
    insert.declareVariable(QStringLiteral("N"), DbType::Integer);
    insert.setInteger(QStringLiteral("N"), number);
    insert.execute();
    session.commit();
}

// 1 gives 2, and any other number gives 1.
int otherThan(int number) { return number == 1 ? 2 : 1; }

}  // namespace

namespace {

// As read(), but a server that cannot be read throws instead of answering 0.
int readStrict(DbSession& session)
{
    std::lock_guard lock(session.mutex());
    if (!session.isLoggedOn()) throw DbError(QStringLiteral("not logged on"));
    if (!session.driver().tableExists(table())) return 0;
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("SELECT MIN(SERVER_NO) N FROM %1").arg(table()));
    statement.open();
    const qint64 number = statement.eof() ? 0 : statement.fieldAsInteger(0);
    // Only numbers from 1 to kModulus - 1 count; anything else, like an empty table, reads as 0.
    return number >= 1 && number < kModulus ? int(number) : 0;
}

}  // namespace

int read(DbSession& session)
{
    try {
        return readStrict(session);
    } catch (const std::exception&) {
        return 0;
    }
}

qint64 nextAbove(qint64 largest, int number)
{
    const qint64 next = largest + 1;
    const qint64 remainder = ((next % kModulus) + kModulus) % kModulus;
    // For example, with largest 1234 and number 7, next is 1235 with remainder 5, so 2 is added to
    // give 1237. With number 3 the gap wraps: (3 - 5) mod 10 is 8, giving 1243. Adding kModulus in
    // both modulo steps keeps them non-negative when largest is negative.
    return next + ((number - remainder) % kModulus + kModulus) % kModulus;
}

void settle(DbSession& main, DbSession* other, int ownModeOfMain)
{
    try {
        // Nothing is written while any transaction is open, because write commits and may create
        // the table.
        if (main.inTransaction() || (other && other->inTransaction())) return;
        int mainNumber = readStrict(main);
        const int otherNumber = other ? readStrict(*other) : 0;
        if (mainNumber == 0) {
            // For example, if the other server has 1, main takes 2. If neither has a number, main
            // takes 2 when its own mode is reserve (1) and 1 otherwise.
            mainNumber = otherNumber != 0 ? otherThan(otherNumber) : ownModeOfMain == kOwnModeReserve ? 2 : 1;
            write(main, mainNumber);
        }
        // The other server is rewritten when it has no number or the same number as main, so the
        // pair ends with two different numbers.
        if (other && (otherNumber == 0 || otherNumber == mainNumber)) write(*other, otherThan(mainNumber));
    } catch (const std::exception&) {
        // Settled at the next check.
    }
}

}  // namespace server_number
