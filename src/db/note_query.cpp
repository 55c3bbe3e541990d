#include "db/note_query.h"

#include "db/change_capture.h"
#include "db/db_failure.h"
#include "db/mirror_journal.h"
#include "db/ora_message.h"
#include "db/oracle_base.h"
#include "db/server_number.h"
#include "platform/sql/db_error.h"

#include <limits>
#include <memory>
#include <stdexcept>

namespace {

TFOracleBase* moduleOrDefault(TFOracleBase* base)
{
    TFOracleBase* module = base ? base : TFOracleBase::Default();
    if (!module) throw std::logic_error("statement wrapper created before the database module");
    return module;
}

// The routed execution shared by both wrappers.  While the state rows ask
// for a copy on the other server, what each changing statement did is
// recorded as data in the main server's catch-up journal in the same
// transaction, so that it reaches the other server later if it cannot now.
// The copy on the reserve waits for the main server's commit (CommitAll): a
// reserve that stops answering then never holds the main server's row locks,
// on which the other workstations would queue.
void routedExecute(DbStatement& statement, TFOracleBase& base)
{
    // A main session without its connection checks the server again first:
    // the flags below are otherwise those of a server that was away, and a
    // change would be skipped as if the server took none.  Throws while the
    // server stays away.
    if (statement.session()) statement.session()->reconnectIfLost();
    const bool mainOnly = IsMainOnlyStatement(statement.sql());
    if (!base.MainWritable) {
        // A changing statement on a read-only main server is skipped and
        // counts as done.  Not when the flags changed under the operation (a
        // check on another thread lost the server, or logged the session
        // off): then the change is refused, never reported stored.
        if (!mainOnly && (!base.ADatabase.isLoggedOn() || base.ADatabase.inTransaction()))
            throw DbError(base.MainUnreachableText(), statement.sql(), QStringLiteral("08001"));
        if (mainOnly) statement.execute();
        return;
    }
    if (mainOnly || !base.JournalChanges) {
        statement.execute();
        return;
    }
    std::vector<MirrorChange> changes =
        change_capture::around(base.ADatabase, statement, [&statement] { statement.execute(); });
    for (MirrorChange& change : changes) {
        change.changeKey = mirror_journal::newChangeKey();
        mirror_journal::record(base.ADatabase, change);
        base.NoteJournalled(change.changeKey);
        if (base.MirrorToReserve) base.DeferMirror(std::move(change));
    }
}

// While the main server is read-only, CommitAll and RollbackAll do nothing,
// yet main-only statements (AUTO_HOUR, RMT_QUERY) still run there; their
// transaction is ended here so that it neither holds its locks until log-off
// nor vanishes with it.
void endMainOnlyTransaction(TFOracleBase& base, bool commit)
{
    if (base.MainWritable || !base.ADatabase.inTransaction()) return;
    if (commit)
        base.ADatabase.commit();
    else
        base.ADatabase.rollback();
}

void rollbackQuietly(TFOracleBase& base)
{
    try {
        base.RollbackAll();
        endMainOnlyTransaction(base, false);
    } catch (...) {
        // The session is gone; there is nothing left to roll back.
    }
}

// NoteExecSQL of both wrappers: run, commit when asked; on failure roll both
// sessions back and answer false.
template <typename Run>
bool noteExec(DbStatement& statement, TFOracleBase& base, bool commit, const char* prefix, Run run)
{
    try {
        statement.setSession(&base.ADatabase);
        run();
        if (commit) {
            base.CommitAll();
            endMainOnlyTransaction(base, true);
        }
        return true;
    } catch (const std::exception& error) {
        rollbackQuietly(base);
        ReportDbFailure(base, prefix, error, statement.sql());
        return false;
    }
}

}  // namespace

void ReportDbFailure(TFOracleBase& base, const char* prefix, const std::exception& error, const QString& statementText)
{
    const DbFailure failure = DbFailure::from(error);
    if (DbFailureCapture* capture = DbFailureCapture::current()) {
        capture->take(failure);
        if (!base.ADatabase.isLoggedOn()) base.NoteMainConnectionLost();
        return;
    }
    if (!base.ADatabase.isLoggedOn()) {
        // The server went away (or stayed away): that is what the user must
        // hear, with the server's own words among the details.
        base.NoteMainConnectionLost();
        if (!base.ShowDbErrors) return;
        const QString unreachable = base.MainUnreachableText();
        ShowOraError(unreachable, failure.message == unreachable
                                      ? statementText
                                      : failure.message + QStringLiteral("\r\n\r\n") + statementText);
        return;
    }
    if (!base.ShowDbErrors) return;
    ShowOraError(QLatin1String(prefix) + QStringLiteral("\r\n") + failure.message, statementText);
}

bool IsMainOnlyStatement(const QString& text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20) ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20) --last;
    QString head = text.mid(first, std::min<qsizetype>(6, last - first));
    for (QChar& c : head)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    if (head == QLatin1String("SELECT")) return true;
    return text.contains(QLatin1String("RMT_QUERY")) || text.contains(QLatin1String("AUTO_HOUR"));
}

TNoteQuery::TNoteQuery(TFOracleBase* base)
    : DbStatement(&moduleOrDefault(base)->ADatabase), base_(moduleOrDefault(base))
{
}

void TNoteQuery::Execute() { routedExecute(*this, *base_); }

bool TNoteQuery::NoteExecSQL(bool commit)
{
    return noteExec(*this, *base_, commit, "NoteQuery.NoteExecSQL", [this] { Execute(); });
}

TNoteDataSet::TNoteDataSet(TFOracleBase* base)
    : DbStatement(&moduleOrDefault(base)->ADatabase), base_(moduleOrDefault(base))
{
}

void TNoteDataSet::RoutedExecSQL() { routedExecute(*this, *base_); }

bool TNoteDataSet::NoteExecSQL(bool commit)
{
    return noteExec(*this, *base_, commit, "NoteDataSet.NoteExecSQL", [this] { RoutedExecSQL(); });
}

void TNoteDataSet::OpenOnMain()
{
    setSession(&base_->ADatabase);
    open();
}

bool TNoteDataSet::NoteOpen()
{
    try {
        OpenOnMain();
        return true;
    } catch (const std::exception& error) {
        ReportDbFailure(*base_, "NoteDataSet.NoteOpen", error, sql());
        return false;
    }
}

bool TNoteDataSet::NoteNext()
{
    try {
        next();
        return true;
    } catch (const std::exception& error) {
        ReportDbFailure(*base_, "NoteDataSet.NoteNext", error, sql());
        return false;
    }
}

int NextId(const QString& text, TFOracleBase* base)
{
    TNoteDataSet dataSet(base);
    dataSet.setSql(text);
    if (!dataSet.NoteOpen()) return -1;
    if (dataSet.eof()) return 0;
    qint64 largest = 0;
    try {
        largest = dataSet.fieldAsInteger(QStringLiteral("ID"));
    } catch (const std::exception&) {
        return -1;  // a query without an ID column
    }
    // Only identifiers of this server's own class: the other server never
    // gives out the same one, whatever it did while the two were apart.
    const int number = dataSet.base().ServerNumber();
    if (number == 0) return -1;
    const qint64 next = server_number::nextAbove(largest, number);
    return next > std::numeric_limits<int>::max() ? -1 : static_cast<int>(next);
}
