/*
 * Records the register program in the shared user tables and gives users the right to run it,
 * through DbStatement with declared, bound variables. registerProgram finds or adds the program
 * row, adds only the access groups it lacks, and returns the identifier that grantProgram takes.
 * grantProgram removes the personnel number's earlier rows for that program and inserts one
 * program row and one group row.
 */
#include "admin/program_rights.h"

#include "admin/admin_database.h"
#include "db/server_number.h"
#include "platform/sql/db_statement.h"

#include <array>

namespace {

// Level 1 edits the register, 2 only reads it, 3 also keeps the company
// structure, 4 reads and records fault distances.
const std::array<QString, 4> kGroupNames = {QStringLiteral("Диспетчер"), QStringLiteral("Наблюдатель"),
                                            QStringLiteral("Администратор"), QStringLiteral("Руководитель")};

// A variable is declared with its type before its value is set; this does both for integers.
void bindInteger(DbStatement& statement, const QString& name, qint64 value)
{
    statement.declareVariable(name, DbType::Integer);
    statement.setInteger(name, value);
}

qint64 findProgram(DbSession& session)
{
    DbStatement statement(&session);
    statement.setSql(QStringLiteral("SELECT ID_PROGRAMMEXE FROM QVL_PROGRAMMEXE WHERE PRNAME = :prname"));
    statement.declareVariable(QStringLiteral("prname"), DbType::Text);
    statement.setText(QStringLiteral("prname"), kRegisterProgramName);
    return firstInteger(statement);
}

}  // namespace

// Levels outside 1 to 4 give an empty name.
QString accessGroupName(int level) { return level >= 1 && level <= 4 ? kGroupNames[level - 1] : QString(); }

qint64 registerProgram(DbSession& session)
{
    qint64 programId = findProgram(session);
    // A result of 0 is read as no row for the program yet.
    if (programId == 0) {
        DbStatement next(&session);
        next.setSql(QStringLiteral("SELECT MAX(ID_PROGRAMMEXE) FROM QVL_PROGRAMMEXE"));
        // In this server's class of identifiers, as the program gives them out
        // (server_number.h); a server not numbered yet counts as the first.
        const int number = server_number::read(session);
        programId = server_number::nextAbove(firstInteger(next), number == 0 ? 1 : number);
        DbStatement insert(&session);
        insert.setSql(QStringLiteral("INSERT INTO QVL_PROGRAMMEXE (ID_PROGRAMMEXE, PRNAME) VALUES (:id, :prname)"));
        bindInteger(insert, QStringLiteral("id"), programId);
        insert.declareVariable(QStringLiteral("prname"), DbType::Text);
        insert.setText(QStringLiteral("prname"), kRegisterProgramName);
        insert.execute();
    }
    // Group identifiers are the levels 1 to 4 themselves; each pair is checked separately, so
    // existing groups keep their names and only missing ones are inserted.
    for (int level = 1; level <= 4; ++level) {
        DbStatement exists(&session);
        exists.setSql(
            QStringLiteral("SELECT COUNT(*) FROM QVL_GROUP_FOR_PROG WHERE ID_GROUP = :grp AND ID_PROGRAMM = :prog"));
        bindInteger(exists, QStringLiteral("grp"), level);
        bindInteger(exists, QStringLiteral("prog"), programId);
        if (firstInteger(exists) > 0) continue;
        DbStatement insert(&session);
        insert.setSql(QStringLiteral(
            "INSERT INTO QVL_GROUP_FOR_PROG (ID_GROUP, ID_PROGRAMM, GROUP_NAME) VALUES (:grp, :prog, :name)"));
        bindInteger(insert, QStringLiteral("grp"), level);
        bindInteger(insert, QStringLiteral("prog"), programId);
        insert.declareVariable(QStringLiteral("name"), DbType::Text);
        insert.setText(QStringLiteral("name"), accessGroupName(level));
        insert.execute();
    }
    return programId;
}

void grantProgram(DbSession& session, qint64 programId, int tabNum, int level)
{
    // Every statement binds tabnum and prog; only the group insert also binds grp.
    const auto run = [&](const QString& sql, bool withGroup) {
        DbStatement statement(&session);
        statement.setSql(sql);
        bindInteger(statement, QStringLiteral("tabnum"), tabNum);
        bindInteger(statement, QStringLiteral("prog"), programId);
        if (withGroup) bindInteger(statement, QStringLiteral("grp"), level);
        statement.execute();
    };
    // The deletes come before the inserts, so once all four statements succeed the personnel
    // number holds exactly one row in each table for this program, whatever it held before.
    run(QStringLiteral("DELETE FROM QVL_PROG_FOR_USER WHERE TABNUM = :tabnum AND ID_PROGRAMM = :prog"), false);
    run(QStringLiteral("DELETE FROM QVL_GROUP_FOR_USER WHERE TABNUM = :tabnum AND ID_PROGRAMM = :prog"), false);
    run(QStringLiteral("INSERT INTO QVL_PROG_FOR_USER (TABNUM, ID_PROGRAMM) VALUES (:tabnum, :prog)"), false);
    run(QStringLiteral("INSERT INTO QVL_GROUP_FOR_USER (TABNUM, ID_PROGRAMM, ID_GROUP) VALUES (:tabnum, :prog, :grp)"),
        true);
}
