/*
 * Gives the admin commands two helpers: one runs the PostgreSQL roles script while holding the
 * session's mutex, and the other turns a personnel number into its QVL_USER_PSW login name,
 * refusing a missing row or a blank name.
 */
#include "admin/user_roles_setup.h"

#include "admin/admin_command.h"
#include "platform/sql/db_driver.h"
#include "platform/sql/db_session.h"
#include "platform/sql/db_statement.h"
#include "platform/sql/schema_setup.h"

#include <mutex>

void applyRoleGrants(DbSession& session)
{
    std::lock_guard lock(session.mutex());
    session.driver().executeScript(schemaScript(QStringLiteral("postgresql_roles")));
}

QString loginOfUser(DbSession& session, int tabNum)
{
    DbStatement query(&session);
    query.setSql(QStringLiteral("SELECT NAME FROM QVL_USER_PSW WHERE TABNUM = :tabnum"));
    query.declareVariable(QStringLiteral("tabnum"), DbType::Integer);
    query.setInteger(QStringLiteral("tabnum"), tabNum);
    query.open();
    if (query.eof()) throw AdminFailure(QStringLiteral("no user with personnel number %1 in QVL_USER_PSW").arg(tabNum));
    const QString name = query.fieldAsText(0);
    query.close();
    // A name made only of spaces is refused too, since the test is made on the trimmed text, while
    // the name is returned untrimmed.
    if (name.trimmed().isEmpty()) throw AdminFailure(QStringLiteral("the user %1 has no login name").arg(tabNum));
    return name;
}
