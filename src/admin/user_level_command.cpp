// user set-level DATABASE --tabnum N --level L: moves a user to another
// access level: the group in the user tables and, on PostgreSQL, the login
// role's one group role.
#include "access/server_roles.h"
#include "admin/admin_command.h"
#include "admin/admin_database.h"
#include "admin/program_rights.h"
#include "admin/user_roles_setup.h"
#include "platform/sql/db_session.h"

#include <climits>

namespace {

// The login comes from the user tables before anything changes. The program grant is moved to the
// new level, and on PostgreSQL so is the login role's group role; one commit covers both.
int runUserSetLevel(const AdminArguments& args)
{
    const int tabNum = args.integer(QStringLiteral("tabnum"), 1, INT_MAX);
    const int level = args.integer(QStringLiteral("level"), 1, 4);
    DbSession session;
    openRegisterDatabase(session, args);
    const QString login = loginOfUser(session, tabNum);
    grantProgram(session, registerProgram(session), tabNum, level);
    QString roleNote;
    if (session.serverKind() == DbServerKind::Postgres) {
        const QString role = LoginRoleName(login);
        // A missing login role is not created here. The report points to 'user password', which
        // makes it.
        if (LoginRoleExists(session, role)) {
            SetLoginRoleLevel(session, role, level);
            roleNote = QStringLiteral("; login role '%1' in %2").arg(role, GroupRoleName(level));
        } else {
            roleNote = QStringLiteral("; no login role '%1' yet: 'user password' makes it").arg(role);
        }
    }
    session.commit();
    printResultLine(QStringLiteral("user set-level: '%1' (personnel number %2) is in group %3 \"%4\"%5")
                        .arg(login)
                        .arg(tabNum)
                        .arg(level)
                        .arg(accessGroupName(level))
                        .arg(roleNote));
    return 0;
}

}  // namespace

// The level option takes 1..4, the same range that runUserSetLevel enforces.
AdminCommand userSetLevelCommand()
{
    return AdminCommand{
        {"user", "set-level"},
        "DATABASE",
        "Move a user to another access level (on PostgreSQL also the login role's group role).",
        withDatabaseOptions({
            {"tabnum", "N", true, "personnel number (TABNUM)"},
            {"level", "1..4", true, "access level: 1 Диспетчер, 2 Наблюдатель, 3 Администратор, 4 Руководитель"},
        }),
        runUserSetLevel};
}
